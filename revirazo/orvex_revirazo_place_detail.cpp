// Detail placement (plain, wide and corner) with its probe helpers, and the aerial placement.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo {

namespace {

struct DetailPos {
  Vector aim, eye;
  double focus = 0.0;
};

}  // namespace

std::optional<PlannedShot> Planner::_place_detail(const ShotSpec& sh, const Vector& d, double lens) {
  const Plan& plan = env.plan;
  const double top = env.ceil_z - 150.0;
  const Vector back = mul(d, -1.0);
  auto wall_ok = [&](const DetailPos& p) {
    const Vector p0{p.aim.x, p.aim.y, p.eye.z};
    const std::optional<double> f = probe.free(p0, d, 15000.0);
    return !(f && *f < length(sub(p0, p.eye)) + 250.0);
  };
  auto shot_of = [&](const DetailPos& p) {
    PlannedShot s = _placed("detail", lens, sh, p.eye, p.aim, p.eye.z - env.floor_z);
    s.focus_mm = whole_mm(p.focus);
    return s;
  };
  // The corner and wide details count no reasons: a refused refinement leaves no trace.
  auto quiet = [&](const DetailPos& p) {
    return wall_ok(p) && _indoors(p.eye) && _clear(p.eye, back) && _detail_clear(p.eye, p.aim, p.focus);
  };

  if (sh.detail_corner && *sh.detail_corner != 0.0) {
    const std::optional<CornerShot> r =
        cam_detail_corner(env.corners, env.front, *sh.detail_corner, d, lens, sh.aspect, env.floor_z, top,
                          plan.corner_width_mm, plan.corner_inset, plan.corner_drop);
    if (!r) return std::nullopt;
    const DetailPos p{r->aim, r->eye, r->distance};
    if (!quiet(p)) return std::nullopt;
    if (sh.corner_end.value_or(false)) {
      const double de = length(sub(r->end, p.eye));
      const std::optional<Hit> hit = probe.first(p.eye, sub(r->end, p.eye), de + 30.0, true);
      if (hit && !(hit->selected && hit->dist > de - 60.0)) return std::nullopt;
    }
    return shot_of(p);
  }
  if (sh.detail_span && *sh.detail_span != 0.0) {
    const std::optional<DetailShot> r =
        cam_detail_wide(env.corners, d, lens, env.floor_z, top, *sh.detail_span, sh.detail_low.value_or(false));
    if (!r) return std::nullopt;
    const DetailPos p{r->aim, r->eye, r->distance};
    if (!quiet(p)) return std::nullopt;
    return shot_of(p);
  }

  const std::optional<DetailShot> first = cam_detail(env.corners, d, lens, env.floor_z, top);
  if (!first) {
    _reject("no_fit");
    return std::nullopt;
  }
  std::vector<DetailPos> list{{first->aim, first->eye, first->distance}};
  if (!_top_under(first->aim.x, first->aim.y)) {
    if (const std::optional<Vector> e = _detail_edge(first->aim))
      if (const auto r = cam_detail(env.corners, d, lens, env.floor_z, top, *e)) list.push_back({r->aim, r->eye, r->distance});
    if (const std::optional<Vector> q = _detail_point(first->aim, d))
      if (const auto r = cam_detail(env.corners, d, lens, env.floor_z, top, *q)) list.push_back({r->aim, r->eye, r->distance});
  }
  for (const DetailPos& p : list) {
    if (!wall_ok(p)) {
      _reject("wall");
      return std::nullopt;
    }
    if (!_indoors(p.eye)) {
      _reject("outdoors");
      return std::nullopt;
    }
    if (!_clear(p.eye, back)) {
      _reject("in_wall");
      return std::nullopt;
    }
    if (!_detail_clear(p.eye, p.aim, p.focus)) continue;
    return shot_of(p);
  }
  _reject("detail_blocked");
  return std::nullopt;
}

bool Planner::_detail_clear(const Vector& eye, const Vector& aim, double focus) {
  const std::optional<Hit> hit = probe.first(eye, sub(aim, eye), std::max(focus - 30.0, 1.0), true);
  if (!hit || hit->selected) return true;
  const Vector& p = hit->point;
  return bmin.x - DETAIL_HUG_MM <= p.x && p.x <= bmax.x + DETAIL_HUG_MM && bmin.y - DETAIL_HUG_MM <= p.y &&
         p.y <= bmax.y + DETAIL_HUG_MM;
}

std::optional<double> Planner::_top_under(double x, double y) {
  double z = bmax.z + 20.0;
  const double lo = bmin.z - 20.0;
  const bool on_target = probe.offers_first_on_target();
  for (int k = 0; k < 4; ++k) {
    const Vector o{x, y, z};
    const Vector down{0.0, 0.0, -1.0};
    const std::optional<Hit> hit = on_target ? probe.first_on_target(o, down, z - lo) : probe.first(o, down, z - lo, true);
    if (!hit) return std::nullopt;
    if (hit->selected) return hit->point.z;
    z = hit->point.z - 0.5;
    if (z <= lo) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Vector> Planner::_detail_edge(const Vector& aim) {
  const Vector c = env.c;
  std::optional<Vector> first;
  for (double k : DETAIL_EDGE_STEPS) {
    const double x = c.x + (aim.x - c.x) * k, y = c.y + (aim.y - c.y) * k;
    const std::optional<double> top = _top_under(x, y);
    if (!top) {
      if (first) return first;
      continue;
    }
    const Vector pt{x, y, std::min(aim.z, *top)};
    if (first) return pt;
    first = pt;
  }
  return first;
}

std::optional<Vector> Planner::_detail_point(const Vector& aim, const Vector& d) const {
  std::optional<std::pair<double, Vector>> best;
  for (const Sample& s : env.samples) {
    if (dot(s.normal, d) <= 0.1 && s.normal.z <= 0.7) continue;
    const double dd = length(sub(s.point, aim));
    if (!best || dd < best->first) best = std::pair(dd, s.point);
  }
  if (!best) return std::nullopt;
  return best->second;
}

std::optional<PlannedShot> Planner::_place_aerial(const ShotSpec& sh, const Vector& d, double lens) {
  const Plan& plan = env.plan;
  const Vector t{env.c.x, env.c.y, (bmin.z + bmax.z) / 2.0};
  const double max_d = env.max_d && *env.max_d != 0.0 ? *env.max_d : plan.max_dist_mm;
  auto fit = [&](double p) -> std::optional<double> {
    if (!sh.fill) return std::nullopt;
    return cam_fit_tilt(env.corners, t, d, p, lens, sh.aspect, *sh.fill, max_d);
  };
  const double spec_pitch = sh.pitch_deg.value_or(30.0);
  double pitch = spec_pitch;
  if (env.aerial_h && *env.aerial_h != 0.0) {
    if (!plan.aerial_pitch_min || !plan.aerial_pitch_max) throw orx::KeyError("aerial_pitch_min");
    const double want = env.floor_z + *env.aerial_h;
    double lo = *plan.aerial_pitch_min, hi = *plan.aerial_pitch_max;
    // One pitch that does not fit ends the search; the last pitch that fitted stands (the
    // spec's own when none did) instead of the one that just failed.
    std::optional<double> fitted;
    bool failed = false;
    for (int i = 0; i < 20; ++i) {
      const double mid = (lo + hi) / 2.0;
      const std::optional<double> dist = fit(mid);
      if (!dist) {
        failed = true;
        break;
      }
      fitted = mid;
      if (t.z + *dist * std::sin(radians(mid)) < want)
        lo = mid;
      else
        hi = mid;
    }
    pitch = failed ? fitted.value_or(spec_pitch) : (lo + hi) / 2.0;
  }
  const std::optional<double> dist = fit(pitch);
  if (!dist) {
    _reject("no_fit");
    return std::nullopt;
  }
  const double a = radians(pitch);
  const Vector eye = add(t, {d.x * *dist * std::cos(a), d.y * *dist * std::cos(a), *dist * std::sin(a)});
  if (!_clear(eye, mul(d, -1.0))) {
    _reject("in_wall");
    return std::nullopt;
  }
  return _placed("aerial", lens, sh, eye, t, eye.z - env.floor_z);
}

}  // namespace orvex_revirazo
