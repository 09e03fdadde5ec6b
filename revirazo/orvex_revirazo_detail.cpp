// Placement of the close, wide and corner detail shots, and the near clipping plane of a
// camera that sees the subject through a wall.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo {

namespace {

constexpr double MIN_DIST_MM = 600.0;

bool lens_ok(double lens) { return 4.0 <= lens && lens <= 2000.0; }

// The distance at which a frame W mm wide fills a lens's view, never below 600 mm.
double frame_distance(double w, double lens) { return std::max(w / (2.0 * HALF_SENSOR / lens), MIN_DIST_MM); }

// What the three shots read of the corners.
struct Outline {
  double z0, z1, cx, cy, ext_x, ext_y;
  std::vector<Vector> top;  // corners strictly within 1 mm of the top, in corner order
};

Outline outline(const std::vector<Vector>& corners) {
  if (corners.empty()) throw orx::ValueError("min() arg is an empty sequence");
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0, z0 = corners[0].z, z1 = z0;
  for (const Vector& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    z0 = std::min(z0, c.z), z1 = std::max(z1, c.z);
  }
  Outline o{z0, z1, (x0 + x1) / 2.0, (y0 + y1) / 2.0, x1 - x0, y1 - y0, {}};
  for (const Vector& c : corners)
    if (std::fabs(c.z - z1) < 1.0) o.top.push_back(c);
  return o;
}

// Eye height of the close and wide details: 250 mm above the aim, at least 800 mm above the
// floor, at most 1700 mm above the floor unless the aim is higher, never above max_eye_z.
double detail_eye_z(double aim_z, double floor_z, double max_eye_z) {
  return std::min({std::max(aim_z + 250.0, floor_z + 800.0), std::max(aim_z, floor_z + DETAIL_EYE_MAX_MM), max_eye_z});
}

DetailShot place(const Vector& aim, double dx, double dy, double dist, double ez) {
  const Vector eye{aim.x + dx * dist, aim.y + dy * dist, ez};
  return {aim, eye, length(sub(eye, aim))};
}

}  // namespace

std::optional<DetailShot> cam_detail(const std::vector<Vector>& corners, PlanDir dir_xy, double lens, double floor_z,
                                     double max_eye_z, std::optional<Vector> near) {
  const double d = std::hypot(dir_xy.x, dir_xy.y);
  if (d < 1e-12 || !lens_ok(lens)) return std::nullopt;
  const double dx = dir_xy.x / d, dy = dir_xy.y / d;
  const Outline o = outline(corners);
  // The top corner furthest toward the camera; the first of equals wins.
  const Vector* f = &o.top[0];
  double best = (f->x - o.cx) * dx + (f->y - o.cy) * dy;
  for (const Vector& c : o.top) {
    const double v = (c.x - o.cx) * dx + (c.y - o.cy) * dy;
    if (v > best) best = v, f = &c;
  }
  Vector aim{0.75 * f->x + 0.25 * o.cx, 0.75 * f->y + 0.25 * o.cy, o.z1 - 0.15 * (o.z1 - o.z0)};
  const double mid = o.z0 + 0.5 * (o.z1 - o.z0);
  if (near) aim = *near;
  aim.z = std::min(aim.z, std::max(floor_z + DETAIL_AIM_MAX_MM, mid));
  const double w = 0.4 * std::max(o.ext_x, o.ext_y);
  return place(aim, dx, dy, frame_distance(w, lens), detail_eye_z(aim.z, floor_z, max_eye_z));
}

std::optional<DetailShot> cam_detail_wide(const std::vector<Vector>& corners, PlanDir dir_xy, double lens,
                                          double floor_z, double max_eye_z, double span, bool low) {
  const std::optional<DetailShot> base = cam_detail(corners, dir_xy, lens, floor_z, max_eye_z);
  if (!base || !(0.4 <= span && span <= 1.5)) return std::nullopt;
  const double d = std::hypot(dir_xy.x, dir_xy.y);
  const double dx = dir_xy.x / d, dy = dir_xy.y / d;
  const Outline o = outline(corners);
  // From the close detail's aim toward the plan centre as the span grows.
  const double t = std::min((span - 0.4) / 0.6, 1.0);
  const Vector& a = base->aim;
  const Vector aim{a.x + (o.cx - a.x) * t, a.y + (o.cy - a.y) * t,
                   std::min(a.z, o.z1 - (0.15 + 0.35 * t) * (o.z1 - o.z0))};
  const double w = span * std::max(o.ext_x, o.ext_y);
  const double ez = low ? std::min({std::max({aim.z + 150.0, o.z1 + 100.0, floor_z + 450.0}),
                                    std::max(aim.z, floor_z + DETAIL_EYE_MAX_MM), max_eye_z})
                        : detail_eye_z(aim.z, floor_z, max_eye_z);
  return place(aim, dx, dy, frame_distance(w, lens), ez);
}

std::optional<CornerShot> cam_detail_corner(const std::vector<Vector>& corners, PlanDir front_xy, double side,
                                            PlanDir dir_xy, double lens, double aspect, double floor_z,
                                            double max_eye_z, double width_mm, double inset, double drop) {
  const double fl = std::hypot(front_xy.x, front_xy.y), dl = std::hypot(dir_xy.x, dir_xy.y);
  if (fl < 1e-12 || dl < 1e-12 || !lens_ok(lens)) return std::nullopt;
  const double fx = front_xy.x / fl, fy = front_xy.y / fl;
  const double tx = -fy, ty = fx;  // across the front, a quarter turn counter-clockwise
  const double dx = dir_xy.x / dl, dy = dir_xy.y / dl;
  const Outline o = outline(corners);

  double t_lo = 0.0, t_hi = 0.0, f_lo = 0.0, f_hi = 0.0;
  for (std::size_t i = 0; i < o.top.size(); ++i) {
    const Vector& c = o.top[i];
    const double t = c.x * tx + c.y * ty, f = c.x * fx + c.y * fy;
    if (i == 0 || t < t_lo) t_lo = t;
    if (i == 0 || t > t_hi) t_hi = t;
    if (i == 0 || f < f_lo) f_lo = f;
    if (i == 0 || f > f_hi) f_hi = f;
  }
  const double w = std::min(t_hi - t_lo, width_mm);
  if (w < 1.0) return std::nullopt;

  // The front corner on `side`: the front coordinate to 0.1 mm (so the corners of the front
  // edge count as equal), then the across coordinate signed by side; the first of equals wins.
  const Vector* f = nullptr;
  std::pair<double, double> best;
  for (const Vector& c : o.top) {
    const std::pair<double, double> key{round_half_even(c.x * fx + c.y * fy, 1), side * (c.x * tx + c.y * ty)};
    if (!f || key > best) best = key, f = &c;
  }
  if (aspect == 0.0) throw ZeroDivisionError("float division by zero");
  const Vector aim{f->x - tx * side * inset * w, f->y - ty * side * inset * w, o.z1 - drop * w / aspect};
  const double dist = frame_distance(w, lens);
  // Unlike the other details, the cap of 1700 mm above the floor holds even above a high aim.
  const double ez = std::min({std::max(aim.z + 250.0, floor_z + 800.0), floor_z + DETAIL_EYE_MAX_MM, max_eye_z});
  const Vector eye{aim.x + dx * dist, aim.y + dy * dist, ez};
  const double hug = std::min((f_hi - f_lo) / 2.0, CORNER_END_MM);
  const Vector end{f->x - fx * hug, f->y - fy * hug, aim.z};
  return CornerShot{aim, eye, length(sub(eye, aim)), end};
}

// ---------------------------------------------------------------------------------------------

std::optional<ClipPlane> cam_clip(const std::vector<Vector>& corners, const Vector& eye, PlanDir fwd_xy,
                                  const Vector& wall, PlanDir n_xy, double lens, double aspect) {
  const double fl = std::hypot(fwd_xy.x, fwd_xy.y), nl = std::hypot(n_xy.x, n_xy.y);
  if (fl < 1e-12 || nl < 1e-12) return std::nullopt;
  const double fx = fwd_xy.x / fl, fy = fwd_xy.y / fl;
  const double nx = n_xy.x / nl, ny = n_xy.y / nl;
  const double h0 = (wall.x - eye.x) * nx + (wall.y - eye.y) * ny;
  const double rx = fy, ry = -fx;
  if (lens == 0.0) throw ZeroDivisionError("float division by zero");
  const double tan_h = HALF_SENSOR / lens;
  double deepest = 0.0;
  bool any = false;
  for (double s : {-1.0, 0.0, 1.0}) {
    // Not normalised: the component along the view axis is 1, so t is a depth.
    const double ray_x = fx + s * tan_h * rx, ray_y = fy + s * tan_h * ry;
    const double den = ray_x * nx + ray_y * ny;
    if (std::fabs(den) <= 1e-9) return std::nullopt;  // the ray runs along the wall
    const double t = h0 / den;
    if (t <= 0) return std::nullopt;                  // the wall is not ahead along this ray
    if (!any || t > deepest) deepest = t, any = true;
  }
  const double clip = deepest + 50.0;
  if (clip > 8000.0) return std::nullopt;
  if (corners.empty()) throw orx::ValueError("min() arg is an empty sequence");
  double depth = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const double v = (corners[i].x - eye.x) * fx + (corners[i].y - eye.y) * fy;
    if (i == 0 || v < depth) depth = v;
  }
  if (depth < clip + 150.0) return std::nullopt;
  if (aspect == 0.0) throw ZeroDivisionError("float division by zero");
  return ClipPlane{clip, clip * tan_h, clip * tan_h / aspect, depth};
}

}  // namespace orvex_revirazo
