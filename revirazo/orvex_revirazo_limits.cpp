// What every placement applies: eye height, fill limit, room and sky tests, the ground under
// an exterior camera, blocked sight lines, clearance, and the lens shift of level shots.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo {

double Planner::_eye_z(const ShotSpec& sh) const {
  const double top = env.ceil_z - 150.0;
  if (sh.eye_fixed_mm && *sh.eye_fixed_mm != 0.0) return std::min(top, env.floor_z + *sh.eye_fixed_mm);
  const double h = bmax.z - bmin.z;
  const Plan& plan = env.plan;
  double eye = h >= env.tall ? sh.eye_high_mm : sh.eye_low_mm;
  if (h < plan.low_mm && sh.name != "context")
    eye = std::max(bmax.z - env.floor_z + plan.low_eye_above_mm, plan.low_eye_min_mm);
  return std::min(top, env.floor_z + eye);
}

double Planner::_max_fill(const ShotSpec& sh) const {
  if (env.tight) return env.plan.tight_fill;
  if (sh.max_fill) return *sh.max_fill;
  if (sh.name == "context") return env.plan.max_fill_context;
  return env.plan.max_fill;
}

bool Planner::_frame_ok(const std::optional<FrameExtent>& ex, const ShotSpec& sh) const {
  return ex && ex->inside && ex->fill <= _max_fill(sh);
}

bool Planner::_indoors(const Vector& eye) {
  if (env.floor_found.value_or(true) && !probe.free(eye, {0.0, 0.0, -1.0}, eye.z - env.floor_z + 300.0))
    return false;
  if (!env.has_roof) return true;
  return probe.free(eye, {0.0, 0.0, 1.0}, env.plan.roof_reach_mm).has_value();
}

bool Planner::_outdoors(const Vector& eye) {
  if (!env.plan.sky_mm) throw orx::KeyError("sky_mm");
  return !probe.free(eye, {0.0, 0.0, 1.0}, *env.plan.sky_mm).has_value();
}

std::optional<double> Planner::_ground_at(double x, double y) {
  const Plan& plan = env.plan;
  if (!plan.ground_reach_mm || !plan.ground_slope_nz) throw orx::KeyError("ground_reach_mm");
  const double reach = *plan.ground_reach_mm;
  double z = std::max(env.floor_z, bmax.z) + reach;
  const double lo = std::min(env.floor_z, bmin.z) - reach;
  std::optional<double> fallback;
  for (int k = 0; k < 6; ++k) {
    const std::optional<Hit> hit = probe.first_solid({x, y, z}, {0.0, 0.0, -1.0}, z - lo, true);
    if (!hit) return fallback;
    const double nz = hit->is_face && hit->normal ? unit(*hit->normal).z : 0.0;
    if (std::fabs(nz) >= *plan.ground_slope_nz && hit->span_mm >= FLOOR_SPAN_MM) {
      if (!hit->selected) return hit->point.z;
      if (!fallback) fallback = hit->point.z;
    }
    z = hit->point.z - 0.5;
    if (z <= lo) return fallback;
  }
  return fallback;
}

std::pair<double, bool> Planner::_ground_for(const Vector& d, double dd, double half) {
  const Vector& c = env.c;
  if (const std::optional<double> g = _ground_at(c.x + d.x * dd, c.y + d.y * dd)) return {*g, true};
  for (double f : env.plan.ground_back.value_or(std::vector<double>{})) {
    const double r = dd * f;
    if (r < half + 500.0) break;
    if (const std::optional<double> g = _ground_at(c.x + d.x * r, c.y + d.y * r)) return {*g, false};
  }
  return {env.floor_z, false};
}

std::optional<double> Planner::_sight(const Vector& eye, double dd, double half) {
  const double h = bmax.z - bmin.z;
  const double tz = std::min(bmax.z - 0.1 * h, std::max(bmin.z + 0.25 * h, eye.z));
  const Vector& c = env.c;
  const Vector v{c.x - eye.x, c.y - eye.y, tz - eye.z};
  const double flat = std::hypot(v.x, v.y);
  if (flat < 1.0 || dd - half - 300.0 <= 0.0) return std::nullopt;
  const double scale = length(v) / flat;
  const std::optional<Hit> hit = probe.first_solid(eye, v, (dd - half - 300.0) * scale);
  if (!hit || !hit->is_face || !hit->normal) return std::nullopt;
  const double t = hit->dist / scale;
  if (std::fabs(unit(*hit->normal).z) > env.plan.detect_wall_nz) return std::nullopt;
  if (t >= (dd - half) / 2.0) return std::nullopt;
  return t;
}

bool Planner::_clear(const Vector& eye, const Vector& fwd) {
  const double m = env.plan.clear_mm;
  const Vector side = unit(cross(fwd, {0.0, 0.0, 1.0}));
  for (const Vector& dir : {mul(fwd, -1.0), side, mul(side, -1.0)}) {
    const std::optional<double> f = probe.free(eye, dir, m + 60.0);
    if (f && *f < m) return false;
  }
  return true;
}

double Planner::_shift_limit(const ShotSpec& sh) const {
  double ms = sh.max_shift ? (env.shift_ok ? *sh.max_shift : 0.0) : env.shift;
  if (env.tight && env.shift_ok) ms = std::max(ms, env.plan.tight_shift);
  return ms;
}

std::vector<Vector> Planner::_tight_corners(const Vector& d) const {
  std::vector<Vector> out;
  const Vector& c = env.c;
  for (const Vector& q : env.corners) {
    const double t = (q.x - c.x) * d.x + (q.y - c.y) * d.y;
    out.push_back(t > 0.0 ? Vector{q.x - d.x * t, q.y - d.y * t, q.z} : q);
  }
  return out;
}

PlannedShot& Planner::_with_shift(PlannedShot& shot, const Vector& eye, const Vector& fwd, double s) {
  if (std::fabs(s) < 0.005) s = 0.0;
  const double tv = HALF_SENSOR / shot.lens_mm / shot.aspect;
  const double drop = s * tv * 1000.0;
  const Vector tgt = add(eye, mul(fwd, 1000.0));
  shot.target = {tgt.x, tgt.y, tgt.z - drop};
  shot.shift = s != 0.0 ? round_half_even(s, 3) : 0.0;
  return shot;
}

}  // namespace orvex_revirazo
