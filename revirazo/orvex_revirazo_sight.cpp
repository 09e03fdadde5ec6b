// What a placed camera sees: the centre test, visibility and depth shares, the frame
// visibility of exterior shots, the foreground in front of the lens, and the evaluation that
// puts them together into a scored candidate.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo {

std::optional<std::pair<double, double>> Planner::_look(const PlannedShot& cand, bool detail, bool centre_only) {
  const Vector E = cand.eye;
  const Vector F = unit(sub(cand.target, E));
  const double clip = cand.clip_mm.value_or(0.0);
  const Vector c = env.c;

  // Where a ray toward p starts: on the clipping plane, unless it runs almost across the view.
  auto from_ = [&](const Vector& p) -> std::pair<Vector, double> {
    const Vector v = sub(p, E);
    const double lv = length(v);
    const double cs = lv > 1e-9 ? dot(v, F) / lv : 0.0;
    if (clip == 0.0 || cs <= 0.05) return {E, 0.0};
    const double s = clip / cs;
    return {add(E, mul(unit(v), s)), s};
  };
  const std::function<bool(const Vector&)> seen = [&](const Vector& p) {
    const double dist = length(sub(p, E));
    const auto [o, s] = from_(p);
    const std::optional<Hit> h = probe.first(o, sub(p, E), dist - s + 30.0, true);
    return !h || h->selected || h->dist + s > dist - 30.0;
  };

  if (!detail) {
    const double tz = std::max(c.z, bmax.z - 20.0);
    const double qx = (bmax.x - bmin.x) / 4.0, qy = (bmax.y - bmin.y) / 4.0;
    std::vector<Vector> pts{c, {c.x, c.y, tz}};
    for (double sx : {-1.0, 1.0})
      for (double sy : {-1.0, 1.0}) pts.push_back({c.x + sx * qx, c.y + sy * qy, tz});
    bool any = false;
    for (const Vector& p : pts)
      if (seen(p)) {
        any = true;
        break;
      }
    if (!any) {
      _reject("hidden_centre");
      return std::nullopt;
    }
    if (centre_only) return std::pair(1.0, 1.0);
  }

  std::optional<double> vis;
  if (env.ext && !detail) vis = _frame_vis(cand, seen);
  if (!vis) {
    int facing = 0, ok = 0;
    for (const Sample& s : env.samples) {
      if (!(dot(s.normal, sub(E, s.point)) > 0.0)) continue;
      ++facing;
      if (seen(s.point)) ++ok;
    }
    vis = facing ? static_cast<double>(ok) / facing : 0.0;
  }

  const double dc = length(sub(E, c));
  double sum = 0.0;
  for (std::size_t i = 0; i < 2; ++i) {
    const Vector& q = env.corners[i];
    const Vector m{(q.x + c.x) / 2.0, (q.y + c.y) / 2.0, c.z};
    const auto [o, s] = from_(m);
    std::optional<double> fd = probe.free(o, sub(m, E), 20000.0);
    if (fd) *fd += s;
    sum += fd ? std::min(1.0, std::max(0.0, (*fd - dc) / 3000.0)) : 1.0;
  }
  return std::pair(*vis, sum / 2.0);
}

std::optional<double> Planner::_frame_vis(const PlannedShot& cand, const std::function<bool(const Vector&)>& seen) {
  if (!probe.offers_first_on_target()) return std::nullopt;
  const Vector eye = cand.eye;
  Vector f = sub(cand.target, eye);
  const double s = cand.shift.value_or(0.0);
  if (s != 0.0) f.z = 0.0;
  f = unit(f);
  const Vector r = unit(cross(f, {0.0, 0.0, 1.0}));
  const Vector u = cross(r, f);
  const auto [th, tv] = tans(cand.lens_mm, cand.aspect);
  double x0 = -1.0, x1 = 1.0, y0 = -1.0, y1 = 1.0;
  std::vector<std::pair<double, double>> proj;
  bool behind = false;
  for (const Vector& p : env.corners) {
    const Vector v = sub(p, eye);
    const double z = dot(v, f);
    if (z <= 1.0) {
      behind = true;
      break;
    }
    proj.emplace_back(dot(v, r) / (z * th), dot(v, u) / (z * tv) + s);
  }
  if (!behind) {
    double lx = INFINITY, gx = -INFINITY, ly = INFINITY, gy = -INFINITY;
    for (const auto& [x, y] : proj) lx = std::min(lx, x), gx = std::max(gx, x), ly = std::min(ly, y), gy = std::max(gy, y);
    x0 = std::max(lx, -1.0), x1 = std::min(gx, 1.0), y0 = std::max(ly, -1.0), y1 = std::min(gy, 1.0);
  }
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  const double half = 0.5 * length(sub(bmax, bmin));
  const double start = std::max(length(sub(env.c, eye)) - half - 1000.0, 0.0);
  int n = 0, visible = 0;
  for (int i = 0; i < VIS_NX; ++i) {
    const double x = x0 + (i + 0.5) * (x1 - x0) / VIS_NX;
    for (int j = 0; j < VIS_NY; ++j) {
      const double y = y0 + (j + 0.5) * (y1 - y0) / VIS_NY;
      const Vector d = unit(add(add(f, mul(r, x * th)), mul(u, (y - s) * tv)));
      const std::optional<Hit> hit = probe.first_on_target(add(eye, mul(d, start)), d, 2.0 * half + 2000.0);
      if (!hit) continue;
      ++n;
      if (seen(hit->point)) ++visible;
    }
  }
  if (n < VIS_MIN_CELLS) return std::nullopt;
  return static_cast<double>(visible) / n;
}

std::pair<double, double> Planner::_foreground(const PlannedShot& cand) {
  double lim = env.plan.block_mm;
  if (lim == 0.0) return {0.0, 0.0};
  if (cand.focus_mm && *cand.focus_mm != 0.0) lim = std::min(lim, 0.5 * *cand.focus_mm);
  const double s = cand.shift.value_or(0.0);
  Vector v = sub(cand.target, cand.eye);
  if (s != 0.0) v.z = 0.0;
  const Vector f = unit(v);
  const Vector r = unit(cross(f, {0.0, 0.0, 1.0}));
  const Vector u = cross(r, f);
  const auto [th, tv] = tans(cand.lens_mm, cand.aspect);
  const double clip = cand.clip_mm.value_or(0.0);
  int centre = 0, centre_blocked = 0, edge = 0, edge_blocked = 0;
  for (double x : FG_X)
    for (double y : FG_Y) {
      const Vector ray = add(add(f, mul(r, x * th)), mul(u, (y - s) * tv));
      const Vector start = add(cand.eye, mul(ray, clip));
      const bool blocked = probe.free(start, ray, lim * length(ray)).has_value();
      if (std::fabs(x) <= 0.4 && y == 0.0)
        ++centre, centre_blocked += blocked;
      else
        ++edge, edge_blocked += blocked;
    }
  return {static_cast<double>(centre_blocked) / centre, static_cast<double>(edge_blocked) / edge};
}

std::optional<PlannedShot> Planner::_evaluate(const ShotSpec& sh, double az, const std::vector<double>& used) {
  const Plan& plan = env.plan;
  const Vector d = unit(rot_z(env.front, az));
  std::optional<PlannedShot> placed = _place(sh, d);
  if (!placed) return std::nullopt;
  PlannedShot shot = std::move(*placed);
  shot.az = az;
  bool near_used = false;
  if (sh.name != "frontal")
    for (double x : used)
      if (std::fabs(x - az) < 20.0) near_used = true;
  const std::optional<std::pair<double, double>> look = _look(shot, sh.name == "detail");
  if (!look) return std::nullopt;
  const auto [vis, depth] = *look;
  const auto [centre, edge] = _foreground(shot);
  if (centre > plan.block_center_max) {
    _reject("blocked");
    return std::nullopt;
  }
  shot.blocked = std::pair(round_half_even(centre, 2), round_half_even(edge, 2));
  std::optional<double> score = cam_score(vis, depth, az, sh.pref, shot.margin_mm, near_used, plan.min_vis);
  if (!score) {
    _reject("low_vis");
    return std::nullopt;
  }
  if (vis < VIS_CLEAR) shot.low_vis = true;
  double sc = *score;
  if (shot.through_wall) sc -= plan.clip_penalty;
  if (shot.tight.value_or(false)) sc -= plan.tight_penalty;
  if (shot.lens_mm < plan.wide_lens_mm) sc -= plan.wide_penalty;
  sc -= plan.block_penalty * (centre + std::max(edge - plan.block_edge_free, 0.0));
  const double out = _room_out(shot);
  if (out > 0.0) {
    shot.room_out_mm = whole_mm(out);
    sc -= plan.room_out_penalty * std::min(out / plan.room_out_full_mm, 1.0);
  }
  shot.vis = round_half_even(vis, 2);
  shot.depth = round_half_even(depth, 2);
  shot.score = round_half_even(sc, 3);
  shot.name = sh.name;
  shot.subject_mm = whole_mm(length(sub(env.c, shot.eye)));
  return shot;
}

double Planner::_room_out(const PlannedShot& shot) const {
  if (env.ext || shot.kind != "level" || shot.through_wall) return 0.0;
  const Vector c = env.c, eye = shot.eye;
  const std::vector<int> zeros(4, 0);
  const std::vector<int>& against = env.against.empty() ? zeros : env.against;
  double best = 0.0;
  const std::size_t n = std::min({env.axes.size(), env.walls.size(), against.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (!env.walls[i] || against[i] != 0) continue;
    const Vector& axis = env.axes[i];
    const double reach = (eye.x - c.x) * axis.x + (eye.y - c.y) * axis.y - *env.walls[i];
    best = std::max(best, reach);
  }
  return best;
}

}  // namespace orvex_revirazo
