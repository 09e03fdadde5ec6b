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

// Pixels in a band of rows: a band's images (source, result and the temporaries of the
// saturation) stay in one core's cache while every composition runs over it.
constexpr long long BAND_PIXELS = 1 << 15;

// The image in the working format, its rows following each other without padding.
QImage working(const QImage& image) {
  const QImage out = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  return out.bytesPerLine() == static_cast<qsizetype>(out.width()) * 4 ? out : out.copy();
}

QImage new_image(QSize size) {
  QImage out(size, QImage::Format_RGB32);
  if (out.isNull() && !size.isEmpty()) throw orx::MemoryError("no memory for the adjusted image");
  return out;
}

bool is_identity_tables(const Tables& tabs) {
  return tabs[0] == IDENTITY && tabs[1] == IDENTITY && tabs[2] == IDENTITY;
}

// Runs fn(first row, end row) over bands of rows of an image `width` wide, the bands spread
// over the kernel threads.
void for_bands(int width, int height, const std::function<void(int, int)>& fn) {
  const int rows = static_cast<int>(std::max<long long>(1, BAND_PIXELS / std::max(1, width)));
  const long long bands = (height + rows - 1) / rows;
  detail::parallel_for(bands, 1, [&](long long b, long long e) {
    for (long long i = b; i < e; ++i) {
      const int y0 = static_cast<int>(i) * rows;
      fn(y0, std::min(height, y0 + rows));
    }
  });
}

// Rows y0..y1 of a working-format image as an image over the same memory (read-only when
// `Byte` is const).
template <class Byte>
QImage rows_of(Byte* bits, int width, int y0, int y1) {
  return QImage(bits + static_cast<qsizetype>(y0) * width * 4, width, y1 - y0, static_cast<qsizetype>(width) * 4,
                QImage::Format_RGB32);
}

// A new working-format image the size of `src`, made band by band: fn(from, band, y0) gets
// rows y0.. of `src` and the same rows of the new image to fill.
QImage by_bands(const QImage& src, const std::function<void(const QImage& from, QImage& band, int y0)>& fn) {
  QImage out = new_image(src.size());
  const unsigned char* in = src.constBits();
  unsigned char* dst = out.bits();
  const int width = src.width();
  for_bands(width, src.height(), [&](int y0, int y1) {
    const QImage from = rows_of(in, width, y0, y1);
    QImage band = rows_of(dst, width, y0, y1);
    fn(from, band, y0);
  });
  return out;
}

void copy_rows(const QImage& from, QImage& band) {
  std::memcpy(band.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
}

// `source` from its row `y0` on, drawn at the top left of `dest`: the bytes of drawing the
// whole source onto the whole image, for the rows `dest` holds.
void paint_rows(QImage& dest, const QImage& source, int y0, double amount, bool plus) {
  const int rows = std::min(dest.height(), source.height() - y0);
  if (rows <= 0 && y0 > 0) return;
  QPainter painter(&dest);
  if (plus) painter.setCompositionMode(QPainter::CompositionMode_Plus);
  painter.setOpacity(std::clamp(std::isnan(amount) ? 0.0 : amount, 0.0, 1.0));
  if (y0 == 0)
    painter.drawImage(0, 0, source);
  else
    painter.drawImage(QPoint(0, 0), source, QRect(0, y0, source.width(), rows));
  painter.end();
}

// Grey levels of `count` working-format pixels from the integer shares.
void grey_pixels(const unsigned char* in, std::uint32_t* out, long long count) {
  for (long long i = 0; i < count; ++i) {
    const unsigned char* p = in + i * 4;
    const std::uint32_t g = GREY_SHARES[0][p[2]] + GREY_SHARES[1][p[1]] + GREY_SHARES[2][p[0]];
    out[i] = 0xFF000000u | (g << 16) | (g << 8) | g;
  }
}

QImage grey_of(const QImage& src) {
  QImage out = new_image(src.size());
  grey_pixels(src.constBits(), reinterpret_cast<std::uint32_t*>(out.bits()),
              static_cast<long long>(src.width()) * src.height());
  return out;
}

QImage part_of(const QImage& image, int y0, QSize size, double amount) {
  QImage out = new_image(size);
  out.fill(0xFF000000u);
  paint_rows(out, image, y0, amount, false);
  return out;
}

// The saturation compositions over one band: `src` is the working-format band, `out` holds
// a copy of it and receives the result; `image` is what the caller passed, drawn from row y0.
void saturate_rows(const QImage& src, QImage& out, const QImage& image, int y0, double f) {
  const QImage grey = grey_of(src);
  if (f < 1.0) {
    paint_rows(out, grey, 0, 1.0 - f, false);
    return;
  }
  const double a = f - 1.0;
  QImage over = src.copy();  // max(0, image - grey)
  over.invertPixels();
  paint_rows(over, grey, 0, 1.0, true);
  over.invertPixels();
  QImage under = grey.copy();  // max(0, grey - image)
  under.invertPixels();
  paint_rows(under, image, y0, 1.0, true);
  under.invertPixels();
  paint_rows(out, part_of(over, 0, src.size(), a), 0, 1.0, true);
  out.invertPixels();
  paint_rows(out, part_of(under, 0, src.size(), a), 0, 1.0, true);
  out.invertPixels();
}

double saturation_factor(double factor) { return std::isnan(factor) ? 1.0 : std::clamp(factor, 0.0, 2.0); }
bool changes_saturation(double f) { return std::fabs(f - 1.0) >= 0.000001; }

// An image drawn with its pixels as they stand (a device pixel ratio would scale the draw).
QImage unscaled(const QImage& image) {
  if (image.devicePixelRatio() == 1.0) return image;
  QImage out = image;
  out.setDevicePixelRatio(1.0);
  return out;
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

namespace {

// Tone tables over `count` working-format pixels.
void table_pixels(const unsigned char* in, unsigned char* dst, long long count, const Tables& tabs) {
  for (long long i = 0; i < count; ++i) {
    const unsigned char* p = in + i * 4;
    unsigned char* q = dst + i * 4;
    q[0] = tabs[2][p[0]];
    q[1] = tabs[1][p[1]];
    q[2] = tabs[0][p[2]];
    q[3] = p[3];
  }
}

}  // namespace

QImage apply_tables(const QImage& image, const Tables& tabs) {
  const QImage src = working(image);
  if (is_identity_tables(tabs)) return src.copy();
  QImage out = new_image(src.size());
  const unsigned char* in = src.constBits();
  unsigned char* dst = out.bits();
  detail::parallel_for(static_cast<long long>(src.width()) * src.height(), BAND_PIXELS,
                       [&](long long b, long long e) { table_pixels(in + b * 4, dst + b * 4, e - b, tabs); });
  return out;
}

void _paint(QImage& dest, const QImage& source, double amount, bool plus) {
  // Bands draw into the destination's own memory, which needs plain 32-bit rows.
  if (dest.isNull() || dest.depth() != 32 || dest.colorCount() > 0 || dest.devicePixelRatio() != 1.0) {
    paint_rows(dest, source, 0, amount, plus);
    return;
  }
  const QImage src = unscaled(source);
  unsigned char* bits = dest.bits();
  const qsizetype bpl = dest.bytesPerLine();
  const QImage::Format format = dest.format();
  const int width = dest.width();
  for_bands(width, dest.height(), [&](int y0, int y1) {
    QImage band(bits + static_cast<qsizetype>(y0) * bpl, width, y1 - y0, bpl, format);
    paint_rows(band, src, y0, amount, plus);
  });
}

QImage _part(const QImage& image, double amount) { return part_of(unscaled(image), 0, image.size(), amount); }

// The three grey shares of a pixel never add up to more than 255, so the saturating adds of
// drawing each share plane onto black never clamp: the grey level is their plain sum, formed
// here in one pass with the bytes the three draws would give.
QImage _grey(const QImage& image) {
  const QImage src = working(image);
  QImage out = new_image(src.size());
  const unsigned char* in = src.constBits();
  auto* dst = reinterpret_cast<std::uint32_t*>(out.bits());
  detail::parallel_for(static_cast<long long>(src.width()) * src.height(), BAND_PIXELS,
                       [&](long long b, long long e) { grey_pixels(in + b * 4, dst + b, e - b); });
  return out;
}

// Built from Qt compositions (opacity draws, saturating adds and inversions), run band by
// band: every composition works pixel by pixel, so a band gives the bytes of the whole image.
QImage saturate(const QImage& image, double factor) {
  const double f = saturation_factor(factor);
  const QImage src = working(image);
  if (!changes_saturation(f)) return src.copy();
  const QImage drawn = unscaled(image);
  return by_bands(src, [&](const QImage& from, QImage& band, int y0) {
    copy_rows(from, band);
    saturate_rows(from, band, drawn, y0, f);
  });
}

QImage mix(const QImage& image, const QImage& done, const Json& amount) {
  const long long a = _int(amount, 0, 100, LUT_AMOUNT);
  if (a == 100) return working(done).copy();
  const QImage src = working(image);
  if (a == 0) return src.copy();
  const QImage drawn = unscaled(done);
  return by_bands(src, [&](const QImage& from, QImage& band, int y0) {
    copy_rows(from, band);
    paint_rows(band, drawn, y0, static_cast<double>(a) / 100.0, false);
  });
}

QImage apply_lut(const QImage& image, const CubeTable* table, const Json& amount, int bits) {
  const long long a = _int(amount, 0, 100, LUT_AMOUNT);
  if (!table || table->size == 0 || a == 0) return working(image).copy();
  const QImage src = working(image);
  QImage looked = new_image(src.size());
  // Rows of the working format follow each other: the whole image is one run of words.
  detail::lut_into(src.constBits(), looked.bits(), static_cast<long long>(src.width()) * src.height(), *table, bits);
  return a == 100 ? looked : mix(src, looked, static_cast<long long>(a));
}

// Tone tables and saturation fused band by band, with the bytes of `saturate(apply_tables(..))`.
QImage after_lut(const QImage& image, const Json& params) {
  const Tables tabs = tables(params);
  const double f = saturation_factor(saturation(params));
  const bool identity = is_identity_tables(tabs);
  const QImage src = working(image);
  if (identity && !changes_saturation(f)) return src.copy();
  return by_bands(src, [&](const QImage& from, QImage& band, int) {
    if (identity)
      copy_rows(from, band);
    else
      table_pixels(from.constBits(), band.bits(), static_cast<long long>(from.width()) * from.height(), tabs);
    if (changes_saturation(f)) {
      const QImage toned = band.copy();
      saturate_rows(toned, band, toned, 0, f);
    }
  });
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
