// Colour match arithmetic: YCbCr statistics, channel rules, the affine RGB transform and its
// fixed-point application to pixel buffers.
#include "ai_project/orvex_aimatch.h"

#include "core/orx_error.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orvex_aimatch {
namespace {

Table make_eq() {
  Table t{};
  t[IN_] = 255;
  return t;
}
Table make_gt() {
  Table t{};
  for (int i = IN_ + 1; i < 256; ++i) t[static_cast<std::size_t>(i)] = 255;
  return t;
}

// Rounds to the nearest integer, halves to the even neighbour (the default rounding mode).
long long round_even(double v) { return static_cast<long long>(std::nearbyint(v)); }

void check_coefficient(double v, const char* what) {
  if (!std::isfinite(v) || std::abs(v) > TRANSFORM_LIMIT)
    throw orx::ValueError(std::string("colour transform ") + what + " out of range: " + std::to_string(v));
}

Triple change(const Rules& rules, double r, double g, double b) {
  const Triple ycc = to_ycc(r, g, b);
  Triple mapped{};
  for (std::size_t c = 0; c < 3; ++c) mapped[c] = rules[c].gain * ycc[c] + rules[c].offset;
  return to_rgb(mapped[0], mapped[1], mapped[2]);
}

}  // namespace

const Table EQ_ = make_eq();
const Table GT_ = make_gt();

Triple to_ycc(double r, double g, double b) {
  return {0.299 * r + 0.587 * g + 0.114 * b, 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b,
          128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b};
}

Triple to_rgb(double y, double cb, double cr) {
  return {y + 1.402 * (cr - 128.0), y - 0.344136 * (cb - 128.0) - 0.714136 * (cr - 128.0), y + 1.772 * (cb - 128.0)};
}

ColourStats stats_bgra(ByteView data) {
  // Planes are paired up to the shortest, the red one (offset 2).
  const std::size_t n = data.size() >= 3 ? (data.size() - 2 + 3) / 4 : 0;
  if (n == 0) return {};
  Triple sum{}, sq{};
  for (std::size_t p = 0; p < n; ++p) {
    const std::uint8_t* px = data.data() + 4 * p;
    const Triple ycc = to_ycc(px[2], px[1], px[0]);
    for (std::size_t c = 0; c < 3; ++c) {
      sum[c] += ycc[c];
      sq[c] += ycc[c] * ycc[c];
    }
  }
  ColourStats out;
  const double dn = static_cast<double>(n);
  for (std::size_t c = 0; c < 3; ++c) {
    out.mean[c] = sum[c] / dn;
    double var = sq[c] / dn - out.mean[c] * out.mean[c];
    if (!(var > 0.0)) var = 0.0;  // rounding may leave a hair below zero
    out.std[c] = std::sqrt(var);
  }
  return out;
}

Rules channel_rules(const ColourStats& src_stats, const ColourStats& key_stats, double strength) {
  Rules rules{};
  for (std::size_t c = 0; c < 3; ++c) {
    double gain = src_stats.std[c] > 0.001 ? key_stats.std[c] / src_stats.std[c] : 1.0;
    if (!(gain < GAIN_RANGE.second)) gain = GAIN_RANGE.second;
    if (!(gain > GAIN_RANGE.first)) gain = GAIN_RANGE.first;
    rules[c] = {1.0 + strength * (gain - 1.0), strength * (key_stats.mean[c] - src_stats.mean[c] * gain)};
  }
  return rules;
}

Transform rgb_affine(const Rules& rules) {
  Transform t;
  t.const_ = change(rules, 0.0, 0.0, 0.0);
  const std::array<Triple, 3> cols{change(rules, 1.0, 0.0, 0.0), change(rules, 0.0, 1.0, 0.0),
                                   change(rules, 0.0, 0.0, 1.0)};
  for (std::size_t o = 0; o < 3; ++o)
    for (std::size_t i = 0; i < 3; ++i) t.matrix[o][i] = cols[i][o] - t.const_[o];
  return t;
}

std::array<int, 3> pixel(const std::array<Triple, 3>& matrix, const Triple& const_, double r, double g, double b) {
  std::array<int, 3> out{};
  for (std::size_t o = 0; o < 3; ++o) {
    const double v = matrix[o][0] * r + matrix[o][1] * g + matrix[o][2] * b + const_[o];
    if (std::isnan(v)) throw orx::ValueError("colour value is not a number");
    out[o] = static_cast<int>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
  }
  return out;
}

std::array<Table, 3> _tables(double coef, long long extra) {
  check_coefficient(coef, "coefficient");
  std::array<Table, 3> t{};
  const double scaled = 256.0 * coef;
  for (int x = 0; x < 256; ++x) {
    const long long entry = round_even(scaled * x) + BIAS_ + extra;
    const auto i = static_cast<std::size_t>(x);
    t[0][i] = static_cast<std::uint8_t>(entry & 0xFF);
    t[1][i] = static_cast<std::uint8_t>((entry >> 8) & 0xFF);
    t[2][i] = static_cast<std::uint8_t>((entry >> 16) & 0xFF);
  }
  return t;
}

Bytes _buffer(ByteView source) { return Bytes(source.begin(), source.end()); }
Bytes _buffer(std::size_t count) { return Bytes(count, 0); }

Bytes apply_bgra(ByteView data, const std::array<Triple, 3>& matrix, const Triple& const_) {
  for (const Triple& row : matrix)
    for (double v : row) check_coefficient(v, "matrix entry");
  for (double v : const_) check_coefficient(v, "offset");
  Bytes out = _buffer(data);
  if (out.empty()) return out;
  // Per output channel o and input channel i: round(256 * m[o][i] * v) for every byte v, with
  // the offset (and half a step, so that the shift rounds) folded into the red table. The
  // sum is the output value in 1/256 steps; the bounds above keep it far inside 64 bits.
  std::array<std::array<std::array<long long, 256>, 3>, 3> tab{};
  for (std::size_t o = 0; o < 3; ++o) {
    const long long lift = round_even(256.0 * (const_[o] + 1024.0)) + 128 - 262144;
    for (std::size_t i = 0; i < 3; ++i) {
      const double scaled = 256.0 * matrix[o][i];
      for (int v = 0; v < 256; ++v) tab[o][i][static_cast<std::size_t>(v)] = round_even(scaled * v);
      if (i == 0)
        for (long long& e : tab[o][0]) e += lift;
    }
  }
  auto byte_of = [](long long sum) {
    return static_cast<std::uint8_t>(std::clamp<long long>(sum >> 8, 0, 255));  // >> floors negatives
  };
  const std::size_t whole = out.size() / 4;
  const std::uint8_t* src = data.data();
  std::uint8_t* dst = out.data();
  for (std::size_t p = 0; p < whole; ++p, src += 4, dst += 4) {
    const std::uint8_t b = src[0], g = src[1], r = src[2];
    dst[2] = byte_of(tab[0][0][r] + tab[0][1][g] + tab[0][2][b]);
    dst[1] = byte_of(tab[1][0][r] + tab[1][1][g] + tab[1][2][b]);
    dst[0] = byte_of(tab[2][0][r] + tab[2][1][g] + tab[2][2][b]);
  }
  // A trailing partial pixel reads its missing channels as 0 and writes only the bytes it has.
  if (const std::size_t rest = out.size() - 4 * whole; rest > 0) {
    std::uint8_t px[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < rest; ++k) px[k] = src[k];
    const std::uint8_t b = px[0], g = px[1], r = px[2];
    const std::uint8_t res[3] = {byte_of(tab[2][0][r] + tab[2][1][g] + tab[2][2][b]),
                                 byte_of(tab[1][0][r] + tab[1][1][g] + tab[1][2][b]),
                                 byte_of(tab[0][0][r] + tab[0][1][g] + tab[0][2][b])};
    for (std::size_t k = 0; k < rest && k < 3; ++k) dst[k] = res[k];
  }
  return out;
}

Bytes match_bgra(ByteView data, const ColourStats& src_stats, const ColourStats& key_stats, double strength) {
  const Transform t = rgb_affine(channel_rules(src_stats, key_stats, strength));
  return apply_bgra(data, t.matrix, t.const_);
}

}  // namespace orvex_aimatch
