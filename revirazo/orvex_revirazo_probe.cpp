// The probe's default operations, the seeded generator and the surface samples of the targets.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvex_revirazo {

std::optional<Hit> Probe::first_solid(const Vector& origin, const Vector& direction, double max_mm, bool keep_target) {
  return first(origin, direction, max_mm, keep_target);
}

std::vector<std::pair<Vector, Vector>> Probe::cameras() { return {}; }

std::optional<double> Probe::free(const Vector& origin, const Vector& direction, double max_mm) {
  const std::optional<Hit> h = first(origin, direction, max_mm, false);
  if (!h) return std::nullopt;
  return h->dist;
}

std::optional<Hit> Probe::first_on_target(const Vector&, const Vector&, double) {
  throw NotImplementedError("this probe offers no first_on_target");
}

// ---------------------------------------------------------------------------------------------
// MT19937 with the reference key-array initialisation, so that a seed gives the same sequence
// as the reference generator (std::mt19937(seed) seeds differently).

Random::Random(std::int64_t seed) {
  // The key: |seed| cut into 32-bit words, least significant first; 0 gives the word 0.
  std::uint64_t mag = seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
  std::vector<std::uint32_t> key;
  do {
    key.push_back(static_cast<std::uint32_t>(mag & 0xffffffffu));
    mag >>= 32;
  } while (mag != 0);

  mt_[0] = 19650218u;
  for (std::uint32_t i = 1; i < 624; ++i) mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + i;
  std::uint32_t i = 1, j = 0;
  const std::uint32_t n = static_cast<std::uint32_t>(key.size());
  for (std::uint32_t k = 624 > n ? 624 : n; k; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + key[j] + j;
    ++i, ++j;
    if (i >= 624) mt_[0] = mt_[623], i = 1;
    if (j >= n) j = 0;
  }
  for (std::uint32_t k = 623; k; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) - i;
    ++i;
    if (i >= 624) mt_[0] = mt_[623], i = 1;
  }
  mt_[0] = 0x80000000u;
  mti_ = 624;
}

std::uint32_t Random::next32() {
  constexpr std::uint32_t UPPER = 0x80000000u, LOWER = 0x7fffffffu, MATRIX = 0x9908b0dfu;
  if (mti_ >= 624) {
    for (int k = 0; k < 624; ++k) {
      const std::uint32_t y = (mt_[static_cast<std::size_t>(k)] & UPPER) | (mt_[static_cast<std::size_t>((k + 1) % 624)] & LOWER);
      mt_[static_cast<std::size_t>(k)] = mt_[static_cast<std::size_t>((k + 397) % 624)] ^ (y >> 1) ^ ((y & 1u) ? MATRIX : 0u);
    }
    mti_ = 0;
  }
  std::uint32_t y = mt_[static_cast<std::size_t>(mti_++)];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double Random::random() {
  const std::uint32_t a = next32() >> 5, b = next32() >> 6;
  return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

double Random::uniform(double lo, double hi) { return lo + (hi - lo) * random(); }

// ---------------------------------------------------------------------------------------------

std::vector<Sample> surface_samples(Probe& probe, const Vector& bmin, const Vector& bmax, int keep, int rays,
                                    std::int64_t seed) {
  std::vector<Sample> out;
  // "At most keep long": a keep of 0 or less wants nothing, so no ray is cast.
  if (keep <= 0) return out;
  Random rng(seed);
  const Vector c{(bmin.x + bmax.x) / 2.0, (bmin.y + bmax.y) / 2.0, (bmin.z + bmax.z) / 2.0};
  const double r = 0.5 * length(sub(bmax, bmin)) + 200.0;
  const bool on_target = probe.offers_first_on_target();
  for (int k = 0; k < rays; ++k) {
    // Five draws per ray, whether or not it finds anything.
    const double z = rng.uniform(-0.3, 1.0);
    const double a = rng.uniform(0.0, 2.0 * std::numbers::pi);
    const double tx = rng.uniform(bmin.x, bmax.x);
    const double ty = rng.uniform(bmin.y, bmax.y);
    const double tz = rng.uniform(bmin.z, bmax.z);
    const double s = std::sqrt(std::max(1.0 - z * z, 0.0));
    const Vector e{c.x + r * s * std::cos(a), c.y + r * s * std::sin(a), c.z + r * z};
    const Vector d = unit(sub({tx, ty, tz}, e));
    const std::optional<Hit> h = on_target ? probe.first_on_target(e, d, 2.0 * r) : probe.first(e, d, 2.0 * r, true);
    if (!h || !h->selected || !h->normal) continue;
    Vector n = unit(*h->normal);
    if (dot(n, d) > 0.0) n = mul(n, -1.0);  // face the ray's start
    out.push_back({h->point, n});
    if (static_cast<int>(out.size()) >= keep) break;
  }
  return out;
}

}  // namespace orvex_revirazo
