// The view classification: the bounded sequence of ray tests that reads what a camera sees.
#include "revirazo/orvex_viewgeo.h"

#include <algorithm>
#include <cmath>

namespace orvex_viewgeo {

using namespace orvex_revirazo;

namespace {

// A pitch test against a threshold allows a millionth of a degree below it.
constexpr double PITCH_TOL = 1e-6;

}  // namespace

orx::Json ViewReading::to_json() const {
  orx::Json j = orx::Json::object();
  j["kind"] = kind;
  j["why"] = why;
  j["lean"] = lean;
  j["cover"] = cover;
  j["walls"] = walls;
  j["height_mm"] = height_mm;
  j["floor_mm"] = floor_mm ? orx::Json(*floor_mm) : orx::Json(nullptr);
  j["pitch_deg"] = pitch_deg;
  j["near"] = near;
  j["rays"] = rays;
  return j;
}

ViewReading read(Probe& probe, const Vector& eye, const Vector& fwd_in, double near_mm, double tan_h, double tan_v,
                 const Clock& clock, double budget_s, double max_rays, bool frame_check) {
  const Vector fwd = unit(fwd_in);
  ViewReading out;
  if (fwd == Vector{}) return out;
  out.pitch_deg = degrees(std::asin(std::clamp(-fwd.z, -1.0, 1.0)));
  // A camera that clips through a wall is read from the space it shows.
  const Vector p = near_mm > 0.0 ? add(eye, mul(fwd, near_mm + 10.0)) : eye;
  Rays_ rays(probe, clock, budget_s, max_rays);
  Outcome o;
  try {
    o = _read(rays, out, p, fwd, tan_h, tan_v, frame_check);
  } catch (const Over_&) {
    o = {"", WHY_BUDGET, ""};
  }
  out.kind = o.kind;
  out.why = o.why;
  out.lean = o.lean;
  out.rays = rays.n;
  return out;
}

Outcome _read(Rays_& rays, ViewReading& out, const Vector& p, const Vector& fwd, double tan_h, double tan_v,
              bool frame_check) {
  // 1-2: cover above and walls around.
  std::vector<Vector> cover_dirs{{0.0, 0.0, 1.0}};
  for (const Vector& d : _ring(COVER_RAYS - 1, COVER_LEAN_DEG)) cover_dirs.push_back(d);
  out.cover = _count(rays, p, cover_dirs, COVER_REACH_MM);
  const std::vector<Vector> wall_ring = _ring(WALL_RAYS, 90.0);
  out.walls = _count(rays, p, wall_ring, WALL_REACH_MM);
  // 3-4
  if (rays.near >= INSIDE_NEAR_MIN) return {"", WHY_INSIDE, ""};
  if (out.cover >= INTERIOR_COVER_MIN && out.walls >= INTERIOR_WALLS_MIN) return {"interior", WHY_ENCLOSED, ""};
  // 5-7: floor, ground and the frame.
  out.floor_mm = floor_below(rays, p, FLOOR_REACH_MM);
  const std::optional<double> ground = _ground_below(rays, p);
  const std::vector<Vector> dirs = _frame_dirs(fwd, tan_h, tan_v);
  // 8: nothing hit so far; the frame decides whether there is anything at all.
  if (rays.hits == 0) {
    bool any = false;
    for (const Vector& d : dirs)
      if (rays.first(p, d, FLOOR_REACH_MM)) {
        any = true;
        break;
      }
    if (!any) return {"", WHY_EMPTY, ""};
  }
  // 9-10
  out.height_mm = ground && *ground != 0.0 ? *ground : 0.0;
  const double pitch = out.pitch_deg;
  // 11: partly covered.
  if (out.cover >= LEAN_COVER_MIN) {
    if (out.cover >= INTERIOR_COVER_MIN && out.walls <= PORCH_WALLS_MAX) return {"", WHY_PORCH, "exterior"};
    return {"", WHY_PART_COVER, out.walls >= LEAN_WALLS_MIN ? "interior" : "exterior"};
  }
  // 12: a plan view down into a walled room.
  if (pitch >= PLAN_PITCH_DEG - PITCH_TOL) {
    if (const std::optional<Hit> h = rays.first(p, dirs[0], FLOOR_REACH_MM)) {
      const Vector q{h->point.x, h->point.y, h->point.z + PLAN_UP_MM};
      if (q.z < p.z && _count(rays, q, wall_ring, PLAN_WALL_REACH_MM) >= INTERIOR_WALLS_MIN)
        return {"", WHY_PLAN, "interior"};
    }
  }
  // 13-14
  if (out.walls >= INTERIOR_WALLS_MIN && out.floor_mm && *out.floor_mm < ROOM_HEIGHT_MM)
    return {"", WHY_NO_CEILING, "interior"};
  if (!ground) return {"", WHY_NO_GROUND, pitch >= AERIAL_PITCH_DEG - PITCH_TOL ? "aerial" : "exterior"};
  // 15-16: open sky.
  const double h = out.height_mm;
  if (out.cover <= OPEN_COVER_MAX) {
    if ((h >= AERIAL_HEIGHT_MM && pitch >= AERIAL_PITCH_DEG - PITCH_TOL) ||
        (h >= AERIAL_FAR_HEIGHT_MM && pitch >= AERIAL_FAR_PITCH_DEG - PITCH_TOL))
      return {"aerial", WHY_HIGH_DOWN, ""};
    if (!out.floor_mm) return {"", WHY_NO_GROUND, h >= AERIAL_HEIGHT_MM ? "aerial" : "exterior"};
    if (*out.floor_mm <= EXTERIOR_HEIGHT_MM && pitch < EXTERIOR_PITCH_DEG) {
      out.near = _count(rays, p, dirs, FRAME_NEAR_MM);
      if (frame_check && out.near >= FRAME_NEAR_MIN) return {"", WHY_NEAR_BLOCK, "exterior"};
      return {"exterior", WHY_OPEN, ""};
    }
  }
  // 17
  return {"", WHY_MID_AIR, h >= AERIAL_HEIGHT_MM ? "aerial" : "exterior"};
}

}  // namespace orvex_viewgeo
