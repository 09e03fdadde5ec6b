// Colour match of image files: loading, measuring at a reduced width, writing the match.
#include "ai_project/orvex_aimatch.h"

#include "ai_project/orvex_aiframe.h"
#include "core/orx_error.h"

#include <cstring>

namespace orvex_aimatch {
namespace {

// The image itself, or its copy scaled down to STAT_W pixels wide (never enlarged).
QImage statistics_image(const QImage& image) {
  return image.width() > STAT_W ? image.scaledToWidth(STAT_W, Qt::SmoothTransformation) : image;
}

}  // namespace

std::optional<QImage> _load(const std::string& path) {
  const QImage image = orvex_aiframe::read_image(path);
  if (image.isNull()) return std::nullopt;
  return image.convertToFormat(QImage::Format_RGB32);
}

Bytes _bytes_of(const QImage& image) {
  const auto size = static_cast<std::size_t>(image.bytesPerLine()) * static_cast<std::size_t>(image.height());
  Bytes out(size);
  if (size) std::memcpy(out.data(), image.constBits(), size);
  return out;
}

std::optional<ColourStats> file_stats(const std::string& path) {
  const std::optional<QImage> image = _load(path);
  if (!image) return std::nullopt;
  return stats_bgra(_bytes_of(statistics_image(*image)));
}

bool match_file(const std::string& src, const std::string& key, const std::string& out, double strength,
                const std::optional<ColourStats>& key_stats) {
  const std::optional<QImage> image = _load(src);
  const std::optional<ColourStats> kstats = key_stats ? key_stats : file_stats(key);
  if (!image || !kstats) return false;
  Bytes data;
  try {
    data = match_bgra(_bytes_of(*image), stats_bgra(_bytes_of(statistics_image(*image))), *kstats, strength);
  } catch (const orx::ValueError&) {
    return false;  // statistics that give no usable transform
  }
  const QImage matched =
      QImage(data.data(), image->width(), image->height(), image->bytesPerLine(), QImage::Format_RGB32).copy();
  return orvex_aiframe::save_whole(matched, out, nullptr, JPG_QUALITY);
}

}  // namespace orvex_aimatch
