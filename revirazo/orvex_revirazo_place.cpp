// Placement: lens tries by kind, the interior and exterior eye-level placements, and the
// through-wall placement with its clipping plane.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orvex_revirazo {

namespace {

const char* close_reason(bool tight) { return tight ? "tight_close" : "too_close"; }

}  // namespace

PlannedShot Planner::_placed(const char* kind, double lens, const ShotSpec& sh, const Vector& eye, const Vector& target,
                             double eye_above_floor) const {
  PlannedShot shot;
  shot.kind = kind;
  shot.lens_mm = lens;
  shot.aspect = sh.aspect;
  shot.eye = eye;
  shot.target = target;
  shot.eye_z_mm = whole_mm(eye_above_floor);
  shot.margin_mm = std::nullopt;
  shot.shift = 0.0;
  shot.through_wall = false;
  return shot;
}

std::optional<PlannedShot> Planner::_place(const ShotSpec& sh, const Vector& d) {
  for (const ShotTry& t : tries_of(sh)) {
    std::optional<PlannedShot> cand;
    if (t.clip) {
      if (env.clip) cand = _place_clip(sh, d, t.lens);
    } else if (sh.name == "detail") {
      cand = _place_detail(sh, d, t.lens);
    } else if (sh.kind == "aerial") {
      cand = _place_aerial(sh, d, t.lens);
    } else {
      cand = _place_level(sh, d, t.lens);
    }
    if (cand) return cand;
  }
  return std::nullopt;
}

std::optional<PlannedShot> Planner::_place_level(const ShotSpec& sh, const Vector& d, double lens) {
  if (env.ext) return _place_level_ext(sh, d, lens);
  const Plan& plan = env.plan;
  const Vector fwd = mul(d, -1.0);
  const double ez = _eye_z(sh);
  const double ms = _shift_limit(sh);
  const double max_d = env.max_d && *env.max_d != 0.0 ? *env.max_d : plan.max_dist_mm;
  const std::vector<Vector> corners = env.tight ? _tight_corners(d) : env.corners;
  const Vector c = env.c;
  const std::optional<double> dist =
      sh.fill ? cam_fit(corners, {c.x, c.y, ez}, d, lens, sh.aspect, *sh.fill, max_d, ms) : std::nullopt;
  if (!dist) {
    _reject("no_fit");
    return std::nullopt;
  }
  const std::optional<double> fr = probe.free({c.x, c.y, ez}, d, max_d);
  const double room = fr ? *fr - plan.wall_gap_mm : max_d;
  const double d0 = std::min(*dist, room);
  for (double k : plan.pull) {
    const double dd = d0 * k;
    if (dd <= 0.0) continue;
    const Vector eye{c.x + d.x * dd, c.y + d.y * dd, ez};
    const std::optional<FrameExtent> ex = cam_extent(corners, eye, fwd, lens, sh.aspect, ms);
    if (!_frame_ok(ex, sh)) {
      _reject(close_reason(env.tight));
      continue;
    }
    if (!_indoors(eye)) {
      _reject("outdoors");
      continue;
    }
    if (!_clear(eye, fwd)) {
      _reject("in_wall");
      continue;
    }
    PlannedShot shot = _placed("level", lens, sh, eye, eye, ez - env.floor_z);
    shot.margin_mm = room - dd;
    _with_shift(shot, eye, fwd, ex->shift);
    if (env.tight) shot.tight = true;
    return shot;
  }
  return std::nullopt;
}

std::optional<PlannedShot> Planner::_place_level_ext(const ShotSpec& sh, const Vector& d, double lens) {
  const Plan& plan = env.plan;
  const Vector fwd = mul(d, -1.0);
  const double eye_h = _eye_z(sh) - env.floor_z;
  const double ms = _shift_limit(sh);
  const double max_d = env.max_d && *env.max_d != 0.0 ? *env.max_d : plan.max_dist_mm;
  const std::vector<Vector> corners = env.tight ? _tight_corners(d) : env.corners;
  const Vector c = env.c;
  double half = -INFINITY;
  for (const Vector& p : env.corners) half = std::max(half, dot(sub(p, c), d));
  const double floor_z = env.floor_z;
  if (!sh.fill) {
    _reject("no_fit");
    return std::nullopt;
  }
  std::optional<double> dist = cam_fit(corners, {c.x, c.y, floor_z + eye_h}, d, lens, sh.aspect, *sh.fill, max_d, ms);
  if (!dist) {
    _reject("no_fit");
    return std::nullopt;
  }
  const double g = _ground_for(d, *dist, half).first;
  if (std::fabs(g - floor_z) > 100.0) {
    dist = cam_fit(corners, {c.x, c.y, g + eye_h}, d, lens, sh.aspect, *sh.fill, max_d, ms);
    if (!dist) {
      _reject("no_fit");
      return std::nullopt;
    }
  }
  auto at = [&](double dd, double ground) { return Vector{c.x + d.x * dd, c.y + d.y * dd, ground + eye_h}; };
  double d0 = *dist;
  for (int round = 0; round < 3; ++round) {
    const std::optional<double> t = _sight(at(d0, _ground_for(d, d0, half).first), d0, half);
    if (!t) break;
    d0 = d0 - *t - plan.wall_gap_mm;
    if (d0 <= 0.0) {
      _reject("wall");
      return std::nullopt;
    }
    const std::optional<double> near = probe.free(at(d0, _ground_for(d, d0, half).first), d, plan.wall_gap_mm);
    if (near) d0 = d0 - (plan.wall_gap_mm - *near);
  }
  for (double k : plan.pull) {
    const double dd = d0 * k;
    if (dd <= 0.0) continue;
    const std::optional<FrameExtent> pre = cam_extent(corners, at(dd, floor_z), fwd, lens, sh.aspect, ms);
    if (!pre || pre->fill > _max_fill(sh)) {
      _reject(close_reason(env.tight));
      continue;
    }
    const Vector eye = at(dd, _ground_for(d, dd, half).first);
    const std::optional<FrameExtent> ex = cam_extent(corners, eye, fwd, lens, sh.aspect, ms);
    if (!_frame_ok(ex, sh)) {
      _reject(close_reason(env.tight));
      continue;
    }
    if (!_outdoors(eye)) {
      _reject("outdoors");
      continue;
    }
    if (k < 1.0 && _sight(eye, dd, half)) {
      _reject("wall");
      continue;
    }
    if (!_clear(eye, fwd)) {
      _reject("in_wall");
      continue;
    }
    const std::optional<double> back = probe.free(eye, d, 1000.0 + plan.wall_gap_mm);
    PlannedShot shot = _placed("level", lens, sh, eye, eye, eye_h);
    shot.margin_mm = back ? *back - plan.wall_gap_mm : max_d - dd;
    _with_shift(shot, eye, fwd, ex->shift);
    if (env.tight) shot.tight = true;
    if (!_look(shot, false, true)) continue;  // "hidden_centre" is counted by the sight check
    return shot;
  }
  return std::nullopt;
}

std::optional<PlannedShot> Planner::_place_clip(const ShotSpec& sh, const Vector& d, double lens) {
  const Vector fwd = mul(d, -1.0);
  const double ez = _eye_z(sh);
  const Vector c = env.c;
  const Vector b{c.x, c.y, ez};
  if (!sh.fill) return std::nullopt;
  const std::optional<double> dist = cam_fit(env.corners, b, d, lens, sh.aspect, *sh.fill, 30000.0);
  if (!dist) return std::nullopt;
  const std::optional<Hit> hit = probe.first(b, d, 30000.0);
  if (!hit || hit->dist >= *dist) return std::nullopt;
  if (!hit->is_face || !hit->normal || std::fabs(unit(*hit->normal).z) > 0.3) {
    _reject("clip_no_wall");
    return std::nullopt;
  }
  const Vector wall = hit->point;
  const Vector nv = unit(*hit->normal);
  const Vector eye{c.x + d.x * *dist, c.y + d.y * *dist, ez};
  const std::optional<ClipPlane> r = cam_clip(env.corners, eye, fwd, wall, nv, lens, sh.aspect);
  if (!r) {
    _reject("clip_fit");
    return std::nullopt;
  }
  const double near = r->clip_mm, hw = r->half_width, hh = r->half_height;
  if (eye.z - hh < env.floor_z + 20.0 || (env.has_roof && eye.z + hh > env.ceil_z - 20.0)) {
    _reject("clip_room");
    return std::nullopt;
  }
  if (!_clip_wedge_empty(eye, fwd, near, hw / near, hh / near, wall, nv)) {
    _reject("clip_slice");
    return std::nullopt;
  }
  if (!_frame_ok(cam_extent(env.corners, eye, fwd, lens, sh.aspect), sh)) {
    _reject(close_reason(env.tight));
    return std::nullopt;
  }
  PlannedShot shot = _placed("level", lens, sh, eye, add(eye, mul(fwd, 1000.0)), eye.z - env.floor_z);
  shot.through_wall = true;
  shot.clip_mm = whole_mm(near);
  if (env.tight) shot.tight = true;
  return shot;
}

bool Planner::_clip_wedge_empty(const Vector& eye, const Vector& fwd, double near, double th, double tv,
                                const Vector& wall, const Vector& nv) {
  const double sl = env.plan.clip_slice_mm;
  const Vector rt = unit(cross(fwd, {0.0, 0.0, 1.0}));
  const Vector base = add(eye, mul(fwd, near));
  std::vector<std::pair<double, double>> grid;  // (sx, sy)
  for (double sx : CLIP_GRID_X)
    for (double sy : CLIP_GRID_Y) grid.emplace_back(sx, sy);
  std::sort(grid.begin(), grid.end(), [](const auto& a, const auto& b) {
    return std::tuple(a.second, std::fabs(a.first), a.first) < std::tuple(b.second, std::fabs(b.first), b.first);
  });
  for (const auto& [sx, sy] : grid) {
    const Vector v{fwd.x + rt.x * sx * th, fwd.y + rt.y * sx * th, sy * tv};
    const Vector p = add(eye, mul(v, near));
    const double lp = length(sub(p, base));
    if (lp > 1.0 && probe.free(base, sub(p, base), lp)) return false;
    const std::optional<Hit> h = probe.first(p, mul(v, -1.0), near * length(v), true);
    if (!h) continue;
    if (std::fabs(dot(sub(h->point, wall), nv)) > sl) return false;
    if (!h->is_face || !h->normal) continue;
    if (dot(unit(*h->normal), nv) <= 0.9) return false;
  }
  return true;
}

}  // namespace orvex_revirazo
