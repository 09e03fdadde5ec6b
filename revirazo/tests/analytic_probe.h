// A probe over a few analytic shapes (boxes and pieces of planes), for tests of everything
// that asks a scene through a Probe: each shape has its key, object height and span, a
// target flag, and a normal that can be left out or replaced; `first_on_target` can be
// switched off; every ray is logged.
#pragma once

#include "revirazo/orvex_revirazo.h"

#include <cmath>
#include <string>
#include <vector>

namespace orvex_revirazo::testing {

struct Shape {
  Vector lo, hi;                      // a box, or the bounds of a plane piece
  std::optional<Vector> plane;        // a plane piece: its normal, through `through`
  Vector through;
  Key key = 0;
  bool selected = false;
  bool is_face = true;
  bool with_normal = true;
  std::optional<Vector> normal_as;    // reported instead of the geometric normal
  std::optional<double> height, span; // of the object; from the bounds when not given

  Shape& target() { return selected = true, *this; }
  Shape& no_normal() { return with_normal = false, *this; }
  Shape& not_face() { return is_face = false, *this; }
  Shape& reports(const Vector& n) { return normal_as = n, *this; }
  Shape& span_mm(double v) { return span = v, *this; }
  Shape& height_mm(double v) { return height = v, *this; }
};

inline Shape box(Key key, const Vector& lo, const Vector& hi) {
  Shape s;
  s.key = key, s.lo = lo, s.hi = hi;
  return s;
}

// The part of the plane through `p` with normal `n` that lies within [lo, hi].
inline Shape plane(Key key, const Vector& p, const Vector& n, const Vector& lo, const Vector& hi) {
  Shape s = box(key, lo, hi);
  s.plane = n, s.through = p;
  return s;
}

// A level slab of `thickness` whose top is at z, over the square of half side `half` around (cx, cy).
inline Shape slab(Key key, double cx, double cy, double half, double z, double thickness = 50.0) {
  return box(key, {cx - half, cy - half, z - thickness}, {cx + half, cy + half, z});
}

struct LoggedRay {
  std::string op;  // "first", "first_on_target"
  Vector origin, direction;
  double max_mm;
  bool keep_target;
};

class AnalyticProbe : public Probe {
 public:
  std::vector<Shape> shapes;
  bool on_target = true;
  std::vector<LoggedRay> log;

  explicit AnalyticProbe(std::vector<Shape> s = {}, bool offers_on_target = true)
      : shapes(std::move(s)), on_target(offers_on_target) {}

  std::optional<Hit> first(const Vector& o, const Vector& d, double max_mm, bool keep_target = false) override {
    ++rays;
    log.push_back({"first", o, d, max_mm, keep_target});
    return nearest(o, d, max_mm, [&](const Shape& s) { return keep_target || !s.selected; });
  }

  bool offers_first_on_target() const override { return on_target; }

  std::optional<Hit> first_on_target(const Vector& o, const Vector& d, double max_mm) override {
    if (!on_target) return Probe::first_on_target(o, d, max_mm);
    ++rays;
    log.push_back({"first_on_target", o, d, max_mm, true});
    return nearest(o, d, max_mm, [](const Shape& s) { return s.selected; });
  }

 private:
  static constexpr double EPS = 1e-9;

  template <class Counts>
  std::optional<Hit> nearest(const Vector& o, const Vector& dir, double max_mm, Counts&& counts) const {
    const Vector d = unit(dir);
    if (!(max_mm > 0.0) || length(d) < 0.5) return std::nullopt;
    std::optional<Hit> best;
    for (const Shape& s : shapes) {
      if (!counts(s)) continue;
      Vector n;
      const std::optional<double> t = s.plane ? plane_hit(s, o, d, n) : box_hit(s, o, d, n);
      if (!t || *t > max_mm || (best && *t >= best->dist)) continue;
      Hit h{*t, add(o, mul(d, *t))};
      if (s.with_normal) h.normal = s.normal_as ? *s.normal_as : n;
      h.height_mm = s.height ? *s.height : s.hi.z - s.lo.z;
      h.selected = s.selected;
      h.is_face = s.is_face;
      h.span_mm = s.span ? *s.span : std::max(s.hi.x - s.lo.x, s.hi.y - s.lo.y);
      h.key = s.key;
      best = h;
    }
    return best;
  }

  // The nearest face ahead with its outward normal: the entry face, or the exit face for a
  // ray that starts inside the box.
  static std::optional<double> box_hit(const Shape& s, const Vector& o, const Vector& d, Vector& n) {
    double t0 = -INFINITY, t1 = INFINITY;
    int a0 = -1, a1 = -1;
    for (int k = 0; k < 3; ++k) {
      if (d[k] == 0.0) {
        if (o[k] < s.lo[k] || o[k] > s.hi[k]) return std::nullopt;
        continue;
      }
      double a = (s.lo[k] - o[k]) / d[k], b = (s.hi[k] - o[k]) / d[k];
      if (a > b) std::swap(a, b);
      if (a > t0) t0 = a, a0 = k;
      if (b < t1) t1 = b, a1 = k;
    }
    if (t0 > t1) return std::nullopt;
    const bool entering = t0 > EPS;
    if (!entering && !(t1 > EPS)) return std::nullopt;
    const int axis = entering ? a0 : a1;
    const double sign = (d[axis] > 0) == entering ? -1.0 : 1.0;
    n = {axis == 0 ? sign : 0.0, axis == 1 ? sign : 0.0, axis == 2 ? sign : 0.0};
    return entering ? t0 : t1;
  }

  static std::optional<double> plane_hit(const Shape& s, const Vector& o, const Vector& d, Vector& n) {
    n = *s.plane;
    const double den = dot(n, d);
    if (std::fabs(den) < 1e-15) return std::nullopt;
    const double t = dot(n, sub(s.through, o)) / den;
    if (!(t > EPS)) return std::nullopt;
    const Vector p = add(o, mul(d, t));
    for (int k = 0; k < 3; ++k)
      if (p[k] < s.lo[k] - 1e-6 || p[k] > s.hi[k] + 1e-6) return std::nullopt;
    return t;
  }
};

}  // namespace orvex_revirazo::testing
