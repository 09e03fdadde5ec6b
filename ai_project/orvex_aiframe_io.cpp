// Image files of the AI side: decoding under one size limit and whole-file writes.
#include "ai_project/orvex_aiframe.h"

#include "platform/orx_platform.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <exception>
#include <mutex>

namespace orvex_aiframe {
namespace {

// Qt refuses to decode above its process-wide limit (128 MB by default, less than an 8K RGBA
// frame); raise it once, never lower what another part of the process set.
void ensure_decode_limit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QImageReader::allocationLimit() < DECODE_LIMIT_MB) QImageReader::setAllocationLimit(DECODE_LIMIT_MB);
  });
}

bool within_limit(const QSize& size) {
  const long long bytes = 4LL * size.width() * size.height();
  return bytes <= static_cast<long long>(DECODE_LIMIT_MB) * 1024 * 1024;
}

}  // namespace

std::optional<QSize> image_size(const std::string& path) {
  if (path.empty()) return std::nullopt;
  QImageReader reader(QString::fromStdString(path));
  const QSize size = reader.size();
  if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return std::nullopt;
  return size;
}

QImage read_image(const std::string& path) {
  if (path.empty()) return {};
  ensure_decode_limit();
  QImageReader reader(QString::fromStdString(path));
  const QSize size = reader.size();
  // A format that reports no size up front is left to Qt's own allocation check.
  if (size.isValid() && !within_limit(size)) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

bool save_whole(const QImage& image, const std::string& out, const char* format, int quality) {
  if (image.isNull() || out.empty()) return false;
  QByteArray fmt = format ? QByteArray(format) : QFileInfo(QString::fromStdString(out)).suffix().toLower().toLatin1();
  if (fmt.isEmpty() || !QImageWriter::supportedImageFormats().contains(fmt.toLower())) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, fmt);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) return false;
  try {
    orx::platform::atomic_write(out, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace orvex_aiframe
