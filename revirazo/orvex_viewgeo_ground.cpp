// The ground below a reading point, the sample points of a box and the boxes in a camera's view.
#include "revirazo/orvex_viewgeo.h"

#include <cmath>

namespace orvex_viewgeo {

using namespace orvex_revirazo;

std::optional<double> _ground_below(Rays_& rays, const Vector& p) {
  std::optional<double> lowest;
  double walked = 0.0;
  for (int k = 0; k < DOWN_STEPS; ++k) {
    const std::optional<Hit> h = rays.first({p.x, p.y, p.z - walked}, {0.0, 0.0, -1.0}, FLOOR_REACH_MM - walked);
    if (!h) break;
    walked += h->dist;
    // An object at least SHELL_MM wide and tall encloses the scene (a sky dome, a site box):
    // it is walked through, never taken for the ground.
    if (!(h->span_mm >= SHELL_MM && h->height_mm >= SHELL_MM)) lowest = walked;
    walked += 0.5;
    if (walked >= FLOOR_REACH_MM) break;
  }
  return lowest;
}

std::vector<Vector> _box_points(const Vector& lo, const Vector& hi) {
  const double xs[3] = {lo.x, (lo.x + hi.x) * 0.5, hi.x};
  const double ys[3] = {lo.y, (lo.y + hi.y) * 0.5, hi.y};
  const double zs[3] = {lo.z, (lo.z + hi.z) * 0.5, hi.z};
  std::vector<Vector> out;
  out.reserve(27);
  for (double x : xs)
    for (double y : ys)
      for (double z : zs) out.push_back({x, y, z});
  return out;
}

int soft_in_view(const std::vector<Box>& boxes, const Vector& eye, const Vector& fwd_in, double tan_h, double tan_v,
                 int limit) {
  const Vector fwd = unit(fwd_in);
  Vector right = unit(cross(fwd, {0.0, 0.0, 1.0}));
  if (right == Vector{}) right = {1.0, 0.0, 0.0};
  const Vector up = cross(right, fwd);
  const double wide_h = tan_h * (1.0 + SOFT_MARGIN);
  const double wide_v = tan_v * (1.0 + SOFT_MARGIN);
  int found = 0;
  for (const Box& b : boxes) {
    const Vector &lo = b.bmin, &hi = b.bmax;
    bool seen = lo.x <= eye.x && eye.x <= hi.x && lo.y <= eye.y && eye.y <= hi.y && lo.z <= eye.z && eye.z <= hi.z;
    if (!seen) {
      for (const Vector& p : _box_points(lo, hi)) {
        const Vector d = sub(p, eye);
        const double z = dot(d, fwd);
        if (z > 0.0 && std::fabs(dot(d, right)) <= z * wide_h && std::fabs(dot(d, up)) <= z * wide_v) {
          seen = true;
          break;
        }
      }
    }
    if (seen && ++found >= limit) return found;
  }
  return found;
}

}  // namespace orvex_viewgeo
