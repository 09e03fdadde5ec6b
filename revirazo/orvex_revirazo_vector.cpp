// Vector and box arithmetic shared by every measurement and placement.
#include "revirazo/orvex_revirazo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace orvex_revirazo {

Vector add(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector sub(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector mul(const Vector& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const Vector& a, const Vector& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

Vector cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(const Vector& a) { return std::sqrt(dot(a, a)); }

Vector unit(const Vector& a) {
  const double n = length(a);
  if (n > 1e-12) return {a.x / n, a.y / n, a.z / n};  // divided, not multiplied by 1/n
  return {0.0, 0.0, 0.0};
}

double radians(double deg) { return deg * (std::numbers::pi / 180.0); }
double degrees(double rad) { return rad * (180.0 / std::numbers::pi); }

Vector rot_z(const Vector& v, double deg) {
  const double r = radians(deg), c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

std::vector<Vector> bbox_corners(const Vector& bmin, const Vector& bmax) {
  std::vector<Vector> out;
  out.reserve(8);
  for (double z : {bmin.z, bmax.z})
    for (double y : {bmin.y, bmax.y})
      for (double x : {bmin.x, bmax.x}) out.push_back({x, y, z});
  return out;
}

double round_half_even(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  // The C library prints the exact binary value rounded half to even, which is the rounding
  // wanted here (2.675 is stored below the half and gives 2.67); reading the text back gives
  // the double nearest to that decimal.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return std::strtod(buf, nullptr);
}

}  // namespace orvex_revirazo
