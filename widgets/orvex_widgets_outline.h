// The image kernel of the region outline: one morphology pass (per-channel largest minus
// smallest value over each pixel's edge neighbourhood) and the outline colour with that
// contrast as alpha. Header-only, so the benchmark runs the very code the widgets run.
//
// Pure functions on images the caller owns; safe on any thread (QImage is reentrant).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvex_widgets {

// Colour of every outline pixel; only the alpha varies.
inline constexpr int OUTLINE_R = 224;
inline constexpr int OUTLINE_G = 242;
inline constexpr int OUTLINE_B = 241;

namespace outline_detail {

// One row of the edge image: for every byte i (one channel of a pixel), the largest minus the
// smallest of cur[i], up[i], down[i] and, when they lie inside the row, cur[i - 4] and
// cur[i + 4] (the left and right pixel). `n` is the row length in bytes, a multiple of 4; the
// fourth byte of each pixel (RGB32's unused alpha) is written as 0xff.
inline void edge_row(const std::uint8_t* __restrict up, const std::uint8_t* __restrict cur,
                     const std::uint8_t* __restrict down, std::uint8_t* __restrict out, std::size_t n) noexcept {
  auto one = [&](std::size_t i) noexcept {
    std::uint8_t hi = std::max(cur[i], std::max(up[i], down[i]));
    std::uint8_t lo = std::min(cur[i], std::min(up[i], down[i]));
    if (i >= 4) hi = std::max(hi, cur[i - 4]), lo = std::min(lo, cur[i - 4]);
    if (i + 4 < n) hi = std::max(hi, cur[i + 4]), lo = std::min(lo, cur[i + 4]);
    out[i] = (i & 3u) == 3u ? std::uint8_t{0xff} : static_cast<std::uint8_t>(hi - lo);
  };
  std::size_t i = 0;
  for (; i < n && i < 4; ++i) one(i);
#if defined(__SSE2__)
  // Bytes whose left and right neighbours both lie inside the row, 16 at a time (four whole
  // pixels, since i starts at the second pixel).
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  for (; i + 4 + 16 <= n; i += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - 4));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i + 4));
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + i));
    const __m128i hi = _mm_max_epu8(_mm_max_epu8(_mm_max_epu8(c, l), _mm_max_epu8(r, u)), d);
    const __m128i lo = _mm_min_epu8(_mm_min_epu8(_mm_min_epu8(c, l), _mm_min_epu8(r, u)), d);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_sub_epi8(hi, lo), opaque));
  }
#endif
  for (; i < n; ++i) one(i);
}

// The outline pixel for each alpha 0..255, exactly as Qt's alpha merge (DestinationIn over the
// filled colour) makes it; built once, by Qt itself.
inline const std::array<std::uint32_t, 256>& premultiplied_outline() {
  static const std::array<std::uint32_t, 256> table = [] {
    QImage colour(256, 1, QImage::Format_ARGB32_Premultiplied);
    colour.fill(QColor(OUTLINE_R, OUTLINE_G, OUTLINE_B));
    QImage alpha(256, 1, QImage::Format_Alpha8);
    for (int a = 0; a < 256; ++a) alpha.scanLine(0)[a] = static_cast<std::uint8_t>(a);
    colour.setAlphaChannel(alpha);
    std::array<std::uint32_t, 256> t{};
    const auto* row = reinterpret_cast<const std::uint32_t*>(colour.constScanLine(0));
    for (std::size_t a = 0; a < t.size(); ++a) t[a] = row[a];
    return t;
  }();
  return table;
}

}  // namespace outline_detail

// The per-channel edge image of an image (taken as opaque RGB32): for each pixel, the largest
// minus the smallest value of each channel over the pixel and its four edge neighbours that lie
// inside the image (corner neighbours take no part). RGB32 of the same size; null for null.
inline QImage edge_image(const QImage& image) {
  if (image.isNull()) return {};
  const QImage src = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  QImage out(w, h, QImage::Format_RGB32);
  if (out.isNull()) return {};
  const std::size_t n = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* cur = src.constScanLine(y);
    const std::uint8_t* up = y > 0 ? src.constScanLine(y - 1) : cur;
    const std::uint8_t* down = y + 1 < h ? src.constScanLine(y + 1) : cur;
    outline_detail::edge_row(up, cur, down, out.scanLine(y), n);
  }
  return out;
}

// The outline colour over the whole image with each pixel's grey level of `edges` (Qt's grey
// conversion) as alpha, premultiplied.
inline QImage outline_from_edges(const QImage& edges) {
  QImage out(edges.width(), edges.height(), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  // Masks are grey as a rule, and Qt's grey level of a grey pixel is the pixel's value: the
  // alpha is then the edge value itself, and the pixel comes from Qt's own table. An edge image
  // with colour leaves the whole conversion to Qt.
  const auto& table = outline_detail::premultiplied_outline();
  bool grey = edges.format() == QImage::Format_RGB32;
  for (int y = 0; y < edges.height() && grey; ++y) {
    const auto* e = reinterpret_cast<const std::uint32_t*>(edges.constScanLine(y));
    auto* o = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    for (int x = 0; x < edges.width(); ++x) {
      const std::uint32_t p = e[x];
      const std::uint32_t b = p & 0xffu;
      if (((p >> 8) & 0xffu) != b || ((p >> 16) & 0xffu) != b) {
        grey = false;
        break;
      }
      o[x] = table[b];
    }
  }
  if (!grey) {
    out.fill(QColor(OUTLINE_R, OUTLINE_G, OUTLINE_B));
    out.setAlphaChannel(edges);
  }
  return out;
}

// The mask made opaque and stretched to width x height with nearest-pixel sampling; null for a
// size below 1.
inline QImage outline_mask(const QImage& mask, int width, int height) {
  if (mask.isNull() || width < 1 || height < 1) return {};
  return mask.convertToFormat(QImage::Format_RGB32).scaled(width, height, Qt::IgnoreAspectRatio,
                                                            Qt::FastTransformation);
}

// The outline of a mask image at width x height; null for a size below 1 or when the images
// cannot be allocated.
inline QImage region_outline_image(const QImage& mask, int width, int height) {
  const QImage scaled = outline_mask(mask, width, height);
  if (scaled.isNull()) return {};
  const QImage edges = edge_image(scaled);
  if (edges.isNull()) return {};
  return outline_from_edges(edges);
}

// ---- The painter-composition form, kept as the reference the kernel is checked against ----

// `image` with itself drawn over it four more times with `mode`, shifted by one pixel right,
// left, down and up: Lighten gives each pixel the per-channel maximum over its edge
// neighbourhood, Darken the minimum. Border pixels meet only the neighbours inside the image.
inline QImage grown(const QImage& image, QPainter::CompositionMode mode) {
  QImage copy = image.copy();
  if (copy.isNull()) return copy;
  QPainter painter(&copy);  // the destructor ends it on every path
  painter.setCompositionMode(mode);
  painter.drawImage(1, 0, image);
  painter.drawImage(-1, 0, image);
  painter.drawImage(0, 1, image);
  painter.drawImage(0, -1, image);
  painter.end();
  return copy;
}

// The edge image made with painter composition: dilated (Lighten), with the eroded image
// (Darken) drawn over it with Difference. `edge_image` must give the very same pixels.
inline QImage edge_image_reference(const QImage& image) {
  QImage dilated = grown(image, QPainter::CompositionMode_Lighten);
  if (dilated.isNull()) return dilated;
  QPainter painter(&dilated);
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  painter.drawImage(0, 0, grown(image, QPainter::CompositionMode_Darken));
  painter.end();
  return dilated;
}

// The outline made with painter composition and Qt's alpha merge, step by step: the reference
// edge image, the outline colour filled and the edge image set as its alpha channel.
inline QImage region_outline_reference(const QImage& mask, int width, int height) {
  const QImage scaled = outline_mask(mask, width, height);
  if (scaled.isNull()) return {};
  const QImage edges = edge_image_reference(scaled);
  QImage out(edges.width(), edges.height(), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  out.fill(QColor(OUTLINE_R, OUTLINE_G, OUTLINE_B));
  out.setAlphaChannel(edges);
  return out;
}

}  // namespace orvex_widgets
