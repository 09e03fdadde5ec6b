// The budgeted ray caster of one reading and the direction sets it casts.
#include "core/orx_numbers.h"
#include "revirazo/orvex_viewgeo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace orvex_viewgeo {

using namespace orvex_revirazo;

bool is_kind(const std::string& s) { return std::find(KINDS.begin(), KINDS.end(), s) != KINDS.end(); }

bool is_unsure(const std::string& why) {
  return std::find(UNSURE_KEEP.begin(), UNSURE_KEEP.end(), why) != UNSURE_KEEP.end();
}

double monotonic_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Rays_::Rays_(Probe& probe_, Clock clock_, double budget_s, double max_rays) : probe(probe_), clock(std::move(clock_)) {
  end = clock() + budget_s;
  const std::optional<long long> cap = orx::trunc_int(max_rays);
  if (!cap) throw orx::ValueError("max_rays is not a usable ray count: " + std::to_string(max_rays));
  left = *cap;
}

std::optional<Hit> Rays_::first(const Vector& origin, const Vector& direction, double max_mm, bool /*keep_target*/) {
  if (left <= 0) throw Over_();
  if (clock() > end) throw Over_();
  --left;
  ++n;
  ++rays;
  std::optional<Hit> h = probe.first(origin, direction, max_mm);
  if (!h) return h;
  ++hits;
  if (h->dist <= INSIDE_NEAR_MM) ++near;
  return h;
}

std::vector<Vector> _ring(int count, double lean_deg) {
  std::vector<Vector> out;
  if (count <= 0) return out;
  const double lean = radians(lean_deg);
  const double s = std::sin(lean), c = std::cos(lean);
  out.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double a = 2.0 * std::numbers::pi * k / count;
    out.push_back({s * std::cos(a), s * std::sin(a), c});
  }
  return out;
}

int _count(Rays_& rays, const Vector& p, const std::vector<Vector>& dirs, double reach) {
  int hit = 0;
  for (const Vector& d : dirs)
    if (rays.first(p, d, reach)) ++hit;
  return hit;
}

std::vector<Vector> _frame_dirs(const Vector& fwd, double tan_h, double tan_v) {
  Vector right = unit(cross(fwd, {0.0, 0.0, 1.0}));
  if (right == Vector{}) right = {1.0, 0.0, 0.0};
  const Vector up = cross(right, fwd);
  constexpr double S = FRAME_SPREAD;
  constexpr std::array<std::array<double, 2>, 5> spots{{{0.0, 0.0}, {-S, -S}, {-S, S}, {S, -S}, {S, S}}};
  std::vector<Vector> out;
  out.reserve(spots.size());
  for (const auto& [sx, sy] : spots)
    out.push_back(unit(add(fwd, add(mul(right, sx * tan_h), mul(up, sy * tan_v)))));
  return out;
}

}  // namespace orvex_viewgeo
