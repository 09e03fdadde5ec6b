// The subject measured in a camera's frame, and the distance at which a camera frames it.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo {

namespace {

constexpr double MIN_DEPTH = 0.254;  // a corner must lie deeper than this in front of the camera

// max - min over a list that must not be empty.
double span_of(const std::vector<double>& v) {
  if (v.empty()) throw orx::ValueError("max() arg is an empty sequence");
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return *hi - *lo;
}

double fill_of(const std::vector<double>& xs, const std::vector<double>& ys) {
  return std::max(span_of(xs), span_of(ys)) / 2.0;
}

bool within(const std::vector<double>& v, double offset) {
  return std::all_of(v.begin(), v.end(), [&](double a) { return std::fabs(a + offset) <= EDGE; });
}

bool in_closed(double v, double lo, double hi) { return lo <= v && v <= hi; }

}  // namespace

std::pair<double, double> tans(double lens, double aspect) {
  if (lens == 0.0 || aspect == 0.0) throw ZeroDivisionError("float division by zero");
  const double tan_h = HALF_SENSOR / lens;
  return {tan_h, tan_h / aspect};
}

LevelExtent extent_level(const std::vector<Vector>& corners, const Vector& eye, PlanDir fwd_xy, double tan_h,
                         double tan_v, double max_shift) {
  const double n = std::hypot(fwd_xy.x, fwd_xy.y);
  if (n < 1e-12) return {};
  const double fx = fwd_xy.x / n, fy = fwd_xy.y / n;
  std::vector<double> xs, ys;
  xs.reserve(corners.size());
  ys.reserve(corners.size());
  for (const Vector& p : corners) {
    const double dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
    const double depth = dx * fx + dy * fy;
    if (depth <= MIN_DEPTH) return {};
    xs.push_back((dx * fy - dy * fx) / (depth * tan_h));
    ys.push_back(dz / (depth * tan_v));
  }
  if (ys.empty()) throw orx::ValueError("max() arg is an empty sequence");
  const auto [ylo, yhi] = std::minmax_element(ys.begin(), ys.end());
  const double want = -(*yhi + *ylo) / 2.0;
  double shift = 0.0;
  if (max_shift > 0) shift = std::min(std::max(want, 0.0), max_shift);
  else if (max_shift < 0) shift = std::min(std::max(want, max_shift), -max_shift);
  const bool inside = within(xs, 0.0) && within(ys, shift);
  return {true, fill_of(xs, ys), inside, shift};
}

LookExtent extent_look(const std::vector<Vector>& corners, const Vector& eye, const Vector& tgt, double tan_h,
                       double tan_v) {
  const Vector f = unit(sub(tgt, eye));
  const Vector r = unit(cross(f, {0.0, 0.0, 1.0}));
  if (length(r) < 0.5) return {};
  const Vector u = cross(r, f);
  std::vector<double> xs, ys;
  xs.reserve(corners.size());
  ys.reserve(corners.size());
  for (const Vector& p : corners) {
    const Vector d = sub(p, eye);
    const double z = dot(d, f);
    if (z <= MIN_DEPTH) return {};
    xs.push_back(dot(d, r) / (z * tan_h));
    ys.push_back(dot(d, u) / (z * tan_v));
  }
  const double fill = fill_of(xs, ys);
  return {true, fill, within(xs, 0.0) && within(ys, 0.0)};
}

std::optional<FrameExtent> cam_extent(const std::vector<Vector>& corners, const Vector& eye, PlanDir fwd_xy,
                                      double lens, double aspect, double max_shift) {
  if (!in_closed(lens, 4.0, 2000.0) || !in_closed(aspect, 0.1, 10.0) || !(std::fabs(max_shift) <= 2.0))
    return std::nullopt;
  const auto [tan_h, tan_v] = tans(lens, aspect);
  const LevelExtent e = extent_level(corners, eye, fwd_xy, tan_h, tan_v, max_shift);
  if (!e.ok) return std::nullopt;
  return FrameExtent{e.fill, e.inside, e.shift};
}

Vector _sizes(const std::vector<Vector>& corners) {
  std::vector<double> xs, ys, zs;
  for (const Vector& c : corners) xs.push_back(c.x), ys.push_back(c.y), zs.push_back(c.z);
  return {span_of(xs), span_of(ys), span_of(zs)};
}

// ---------------------------------------------------------------------------------------------
// Fitting: a bisection on the fill, then an outward scan in 5 % steps until the subject sits
// inside the margins. A distance at which the subject cannot be measured counts as too close.

namespace {

template <class Ext>
std::optional<double> bisect_and_scan(double lo, double hi, int steps, double fill, double max_d, Ext&& ext) {
  for (int i = 0; i < steps; ++i) {
    const double mid = (lo + hi) * 0.5;  // the same double as (lo + hi) / 2.0
    const auto e = ext(mid);
    if (!e.ok || e.fill > fill) lo = mid;
    else hi = mid;
  }
  for (double d = hi; d <= max_d; d = d * 1.05) {
    const auto e = ext(d);
    if (e.ok && e.inside) return d;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> cam_fit(const std::vector<Vector>& corners, const Vector& base, PlanDir dir_xy, double lens,
                              double aspect, double fill, double max_d, double max_shift) {
  if (!in_closed(lens, 4.0, 2000.0) || !in_closed(aspect, 0.1, 10.0) || !(0.0 < fill && fill < 2.0) ||
      !(0.0 < max_d && max_d < 254000000.0))
    return std::nullopt;
  const auto [tan_h, tan_v] = tans(lens, aspect);
  const double n = std::hypot(dir_xy.x, dir_xy.y);
  if (n < 1e-12) return std::nullopt;
  const double dx = dir_xy.x / n, dy = dir_xy.y / n;
  const Vector s = _sizes(corners);
  const double lo = std::max(s.x, s.y) / 2.0 + 300.0, hi = max_d;
  if (lo >= hi) return std::nullopt;
  return bisect_and_scan(lo, hi, 30, fill, max_d, [&](double d) {
    return extent_level(corners, {base.x + dx * d, base.y + dy * d, base.z}, {-dx, -dy}, tan_h, tan_v, max_shift);
  });
}

std::optional<double> cam_fit_tilt(const std::vector<Vector>& corners, const Vector& t, PlanDir dir_xy,
                                   double pitch_deg, double lens, double aspect, double fill, double max_d) {
  if (!(0.0 < pitch_deg && pitch_deg < 90.0) || !in_closed(lens, 4.0, 2000.0) || !in_closed(aspect, 0.1, 10.0) ||
      !(max_d < 2540000000.0))
    return std::nullopt;
  const auto [tan_h, tan_v] = tans(lens, aspect);
  const double n = std::hypot(dir_xy.x, dir_xy.y);
  if (n < 1e-12) return std::nullopt;
  const double p = radians(pitch_deg);
  const Vector k{dir_xy.x / n * std::cos(p), dir_xy.y / n * std::cos(p), std::sin(p)};
  const double hi = max_d;
  if (300.0 >= hi) return std::nullopt;
  return bisect_and_scan(300.0, hi, 40, fill, max_d,
                         [&](double d) { return extent_look(corners, add(t, mul(k, d)), t, tan_h, tan_v); });
}

}  // namespace orvex_revirazo
