// Adjusted images: reading, the preview proxy, tone tables over channel planes, grey and
// saturation from Qt raster compositions, the LUT blend, and the full-size save.
//
// Blends, adds and inversions stay QPainter compositions: their bytes are Qt's integer blends,
// which the preview and the saved image must both show.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"
#include "core/orx_text.h"

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace orvex_aiadjust {
namespace {

std::mutex g_hook_mu;
std::function<void(const QString&)> g_before_rename;

QImage working(const QImage& image) {
  return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

bool is_identity_tables(const Tables& tabs) {
  return tabs[0] == IDENTITY && tabs[1] == IDENTITY && tabs[2] == IDENTITY;
}

}  // namespace

QImage::Format _rgb32() { return QImage::Format_RGB32; }

QImage load(const QString& path) {
  if (path.isEmpty()) return QImage();
  // The reader keeps its allocation limit: an image too large to decode reads as no image.
  QImageReader reader(path);
  const QImage image = reader.read();
  if (image.isNull()) return QImage();
  return image.convertToFormat(_rgb32());
}

QImage proxy(const QImage& image, int edge) {
  if (image.width() <= edge && image.height() <= edge) return working(image).copy();
  return working(image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

Bytes _bytes_of(const QImage& image) { return orvex_aimatch::_bytes_of(image); }

QImage _image_of(ByteView data, int width, int height) {
  const std::size_t row = static_cast<std::size_t>(std::max(width, 0)) * 4;
  if (width < 0 || height < 0 || data.size() < row * static_cast<std::size_t>(height))
    throw orx::ValueError("pixel data too short for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
  QImage out(width, height, _rgb32());
  if (out.isNull() && width > 0 && height > 0) throw orx::MemoryError("no memory for the adjusted image");
  for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), data.data() + row * static_cast<std::size_t>(y), row);
  return out;
}

QImage apply_tables(const QImage& image, const Tables& tabs) {
  const QImage src = working(image);
  if (is_identity_tables(tabs)) return src.copy();
  QImage out(src.size(), _rgb32());
  if (out.isNull() && !src.isNull()) throw orx::MemoryError("no memory for the adjusted image");
  const long long pixels = static_cast<long long>(src.width()) * src.height();
  const unsigned char* in = src.constBits();  // rows are exactly 4 x width bytes in this format
  unsigned char* dst = out.bits();
  detail::parallel_for(pixels, 1 << 15, [&](long long b, long long e) {
    for (long long i = b; i < e; ++i) {
      const unsigned char* p = in + i * 4;
      unsigned char* q = dst + i * 4;
      q[0] = tabs[2][p[0]];
      q[1] = tabs[1][p[1]];
      q[2] = tabs[0][p[2]];
      q[3] = p[3];
    }
  });
  return out;
}

void _paint(QImage& dest, const QImage& source, double amount, bool plus) {
  QPainter painter(&dest);
  if (plus) painter.setCompositionMode(QPainter::CompositionMode_Plus);
  painter.setOpacity(std::clamp(std::isnan(amount) ? 0.0 : amount, 0.0, 1.0));
  painter.drawImage(0, 0, source);
  painter.end();
}

QImage _part(const QImage& image, double amount) {
  QImage out = working(image).copy();
  out.fill(0xFF000000u);
  _paint(out, image, amount);
  return out;
}

// The three grey shares of a pixel never add up to more than 255, so the saturating adds of
// drawing each share plane onto black never clamp: the grey level is their plain sum, formed
// here in one pass with the bytes the three draws would give.
QImage _grey(const QImage& image) {
  const QImage src = working(image);
  QImage out(src.size(), _rgb32());
  if (out.isNull() && !src.isNull()) throw orx::MemoryError("no memory for the grey image");
  const long long pixels = static_cast<long long>(src.width()) * src.height();
  const unsigned char* in = src.constBits();
  auto* dst = reinterpret_cast<std::uint32_t*>(out.bits());
  detail::parallel_for(pixels, 1 << 15, [&](long long b, long long e) {
    for (long long i = b; i < e; ++i) {
      const unsigned char* p = in + i * 4;
      const std::uint32_t g = GREY_SHARES[0][p[2]] + GREY_SHARES[1][p[1]] + GREY_SHARES[2][p[0]];
      dst[i] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
  });
  return out;
}

QImage saturate(const QImage& image, double factor) {
  const double f = std::isnan(factor) ? 1.0 : std::clamp(factor, 0.0, 2.0);
  QImage out = working(image).copy();
  if (std::fabs(f - 1.0) < 0.000001) return out;
  const QImage grey = _grey(image);
  if (f < 1.0) {
    _paint(out, grey, 1.0 - f);
    return out;
  }
  const double a = f - 1.0;
  QImage over = working(image).copy();  // max(0, image - grey)
  over.invertPixels();
  _paint(over, grey, 1.0, true);
  over.invertPixels();
  QImage under = grey.copy();  // max(0, grey - image)
  under.invertPixels();
  _paint(under, image, 1.0, true);
  under.invertPixels();
  _paint(out, _part(over, a), 1.0, true);
  out.invertPixels();
  _paint(out, _part(under, a), 1.0, true);
  out.invertPixels();
  return out;
}

QImage mix(const QImage& image, const QImage& done, const Json& amount) {
  const long long a = _int(amount, 0, 100, LUT_AMOUNT);
  if (a == 100) return working(done).copy();
  QImage out = working(image).copy();
  if (a != 0) _paint(out, done, static_cast<double>(a) / 100.0);
  return out;
}

QImage apply_lut(const QImage& image, const CubeTable* table, const Json& amount, int bits) {
  const long long a = _int(amount, 0, 100, LUT_AMOUNT);
  if (!table || table->size == 0 || a == 0) return working(image).copy();
  const QImage src = working(image);
  const QImage looked = _image_of(lut_bgra(_bytes_of(src), *table, bits), src.width(), src.height());
  return mix(src, looked, static_cast<long long>(a));
}

QImage after_lut(const QImage& image, const Json& params) {
  return saturate(apply_tables(image, tables(params)), saturation(params));
}

QImage render(const QImage& image, const Json& params, const CubeTable* table) {
  Json p = clean(params);
  if (p.empty()) p = clean(Json::object());
  QImage current = working(image);
  if (table && !p["lut"].get<std::string>().empty()) current = apply_lut(current, table, p["lut_amount"]);
  return after_lut(current, p);
}

std::string save(const QString& source, const QString& out, const Json& params) {
  const Json p = clean(params);
  if (is_identity(p)) return "same";
  const QImage image = load(source);
  if (image.isNull()) return "source";
  CubePtr table;
  if (!p["lut"].get<std::string>().empty() && p["lut_amount"].get<long long>() != 0) {
    try {
      table = load_cube(p["lut"].get<std::string>());
    } catch (const LutError&) {
      return "lut";
    }
  }
  const QImage done = render(image, p, table.get());

  // The writer's format comes from the target's extension; the image is written to a
  // temporary file beside the target and renamed over it only when it is whole, so a failed
  // or interrupted save never leaves a half-written file under the target's name.
  const std::string ext = orx::py_lower(detail::extension_of(out.toStdString(), false));
  const QByteArray format = ext.size() > 1 ? QByteArray::fromStdString(ext.substr(1)) : QByteArray();
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) return "write";
  const int quality = (ext == ".jpg" || ext == ".jpeg") ? JPG_QUALITY : -1;
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly)) return "write";
  QImageWriter writer(&file, format);
  writer.setQuality(quality);
  try {
    if (!writer.write(done) || !file.flush() || ::fsync(file.handle()) != 0) throw orx::OSError(EIO, "image not written");
    std::function<void(const QString&)> hook;
    {
      std::lock_guard lock(g_hook_mu);
      hook = g_before_rename;
    }
    if (hook) hook(file.fileName());
  } catch (const std::exception&) {
    file.cancelWriting();
    return "write";
  }
  return file.commit() ? "" : "write";
}

void testing::set_before_rename(std::function<void(const QString& target)> hook) {
  std::lock_guard lock(g_hook_mu);
  g_before_rename = std::move(hook);
}

}  // namespace orvex_aiadjust
