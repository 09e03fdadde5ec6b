#include "core/orx_numbers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orx {

std::optional<long long> trunc_int(double x) noexcept {
  const double t = std::trunc(x);
  // -2^63 is exact in a double; 2^63 is the first value out of range. NaN fails both tests.
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return std::nullopt;
  return static_cast<long long>(t);
}

std::optional<int> trunc_int32(double x) noexcept {
  const double t = std::trunc(x);
  if (!(t >= static_cast<double>(INT_MIN) && t <= static_cast<double>(INT_MAX))) return std::nullopt;
  return static_cast<int>(t);
}

double py_round(double x, int ndigits) {
  if (!std::isfinite(x)) return x;
  // printf rounds the exact binary value correctly, ties to even, as Python's round does.
  char buf[512];  // the widest double has 309 digits before the point
  std::snprintf(buf, sizeof buf, "%.*f", ndigits < 0 ? 0 : (ndigits > 100 ? 100 : ndigits), x);
  return std::strtod(buf, nullptr);
}

}  // namespace orx
