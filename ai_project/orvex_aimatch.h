// Colour match: gives one image the mean and spread of another image's full-range YCbCr
// channels, as one affine RGB transform applied to a Qt pixel buffer (Format_RGB32: bytes
// blue, green, red, fourth byte per pixel). Free functions without state.
#pragma once

#include <QImage>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvex_aimatch {

inline constexpr double STRENGTH = 0.85;
inline constexpr std::pair<double, double> GAIN_RANGE{0.5, 2.0};
inline constexpr int STAT_W = 320;
inline constexpr int JPG_QUALITY = 95;
inline constexpr long long BIAS_ = 1048576;  // 2^20, keeps entries of negative coefficients positive
inline constexpr int IN_ = 52;               // top byte of a lane whose value lies in 0..255
// Largest magnitude of a matrix entry or offset that the transform accepts.
inline constexpr double TRANSFORM_LIMIT = 1048576.0;

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using Triple = std::array<double, 3>;
using Table = std::array<std::uint8_t, 256>;

extern const Table EQ_;  // 255 at IN_, 0 elsewhere
extern const Table GT_;  // 255 above IN_, 0 at and below

// Mean and population deviation of Y, Cb, Cr; an empty buffer gives the neutral record.
struct ColourStats {
  Triple mean{0.0, 128.0, 128.0};
  Triple std{0.0, 0.0, 0.0};
};
struct ChannelRule {
  double gain = 1.0;
  double offset = 0.0;
};
using Rules = std::array<ChannelRule, 3>;  // Y, Cb, Cr
// Rows are output channels, columns input channels, both red, green, blue.
struct Transform {
  std::array<Triple, 3> matrix{};
  Triple const_{};
};

Triple to_ycc(double r, double g, double b);
Triple to_rgb(double y, double cb, double cr);
ColourStats stats_bgra(ByteView data);
Rules channel_rules(const ColourStats& src_stats, const ColourStats& key_stats, double strength = STRENGTH);
Transform rgb_affine(const Rules& rules);
std::array<int, 3> pixel(const std::array<Triple, 3>& matrix, const Triple& const_, double r, double g, double b);
// Bits 0-7, 8-15 and 16-23 of round(256 * coef * x) + BIAS_ + extra for every byte x.
std::array<Table, 3> _tables(double coef, long long extra = 0);
Bytes _buffer(ByteView source);
Bytes _buffer(std::size_t count);
// Each output byte is floor((P + 128) / 256) limited to 0..255, P the output value in 1/256
// steps. orx::ValueError for a matrix entry or offset that is not finite or lies beyond
// TRANSFORM_LIMIT.
Bytes apply_bgra(ByteView data, const std::array<Triple, 3>& matrix, const Triple& const_);
Bytes match_bgra(ByteView data, const ColourStats& src_stats, const ColourStats& key_stats,
                 double strength = STRENGTH);

// The image in Format_RGB32, or nothing (empty path, missing, unreadable, too large).
std::optional<QImage> _load(const std::string& path);
Bytes _bytes_of(const QImage& image);
std::optional<ColourStats> file_stats(const std::string& path);
// Writes the matched copy of `src` to `out` (format from its suffix) as a whole file: true
// when written. Nothing is written on any failure.
bool match_file(const std::string& src, const std::string& key, const std::string& out, double strength = STRENGTH,
                const std::optional<ColourStats>& key_stats = std::nullopt);

}  // namespace orvex_aimatch
