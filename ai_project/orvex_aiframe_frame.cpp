// Source framing: the padded canvas of a Render AI job, and returned images brought back to
// the source's shape.
#include "ai_project/orvex_aiframe.h"

#include "core/orx_error.h"
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "platform/orx_platform_folders.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvex_aiframe {
namespace {

namespace fs = std::filesystem;

bool is_framed(const Json& frame) {
  if (!orx::truthy(frame)) return false;
  Json box = orx::get(frame, "box");
  if (!orx::truthy(box)) return false;  // no box is the full box
  return !orx::same_value(box, Json::array({0.0, 0.0, 1.0, 1.0}));
}

// A pixel measure rounded half to even; none when it is no finite int.
std::optional<int> px(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return orx::trunc_int32(std::nearbyint(v));
}

QRect box_in(const Json& frame, int width, int height) {
  const auto [x0, y0, x1, y1] = _frame_box(frame);
  const auto x = px(x0 * width), y = px(y0 * height), r = px(x1 * width), b = px(y1 * height);
  if (!x || !y || !r || !b) throw orx::ValueError("frame box is no finite number");
  return QRect(*x, *y, std::max(1, *r - *x), std::max(1, *b - *y));
}

double ratio_of(const Json& frame) {
  const auto [x0, y0, x1, y1] = _frame_box(frame);
  double pw = 1.0, ph = 1.0;
  const Json pad = orx::get(frame, "pad");
  if (orx::truthy(pad) && pad.is_array() && pad.size() >= 2 && pad[0].is_number() && pad[1].is_number()) {
    pw = pad[0].get<double>();
    ph = pad[1].get<double>();
  }
  return (x1 - x0) * pw / std::max((y1 - y0) * ph, 1e-9);
}

// Canvas width and height from the frame's pad, fractions cut off.
std::pair<int, int> pad_of(const Json& frame) {
  const Json pad = orx::get(frame, "pad");
  if (!pad.is_array() || pad.size() != 2) throw orx::ValueError("frame pad must hold 2 numbers");
  std::array<int, 2> out{};
  for (std::size_t i = 0; i < 2; ++i) {
    if (!pad[i].is_number() || pad[i].is_boolean()) throw orx::TypeError("frame pad holds a value that is no number");
    const auto v = orx::trunc_int32(pad[i].get<double>());
    if (!v) throw orx::ValueError("frame pad is no finite size");
    out[i] = *v;
  }
  return {out[0], out[1]};
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A number from a number or a text that spells one; none when not finite.
std::optional<double> finite_number(const Json& v) {
  double d = 0;
  if (v.is_number() && !v.is_boolean()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    const std::string s = orx::py_strip(v.get<std::string>());
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Height for `w` at `ratio`, at least 1; none when it is no finite int.
std::optional<int> height_for(int w, double ratio) {
  const auto h = px(w / ratio);
  if (!h) return std::nullopt;
  return std::max(1, *h);
}

std::string text_form(const Json& v) { return v.is_string() ? v.get<std::string>() : orx::text_of(v); }

}  // namespace

// The job's frame record is owned by the flow exchange; its box is read here, by the rules the
// exchange applies, for both.
std::array<double, 4> _frame_box(const Json& frame) {
  const Json box = orx::get(frame, "box");
  if (!box.is_array()) throw orx::TypeError("frame has no box");
  if (box.size() != 4) throw orx::ValueError("frame box must hold 4 numbers, not " + std::to_string(box.size()));
  std::array<double, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!box[i].is_number() || box[i].is_boolean()) throw orx::TypeError("frame box holds a value that is no number");
    out[i] = box[i].get<double>();
  }
  return out;
}

QImage _blurred(const QImage& image, int w, int h) {
  const QImage small = image.scaled(std::max(1, w / BLUR_STEP), std::max(1, h / BLUR_STEP), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
  return small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::string pad_image(const std::string& src, const Json& frame, const std::string& out) {
  const QImage source = read_image(src);
  if (source.isNull() || !is_framed(frame)) return "";
  const int sw = source.width(), sh = source.height();
  const auto [pw, ph] = pad_of(frame);
  const QRect box = box_in(frame, pw, ph);
  const int x = box.x(), y = box.y(), w = box.width(), h = box.height();
  const bool grey = orx::get(frame, "fill") == Json("grey");
  if (pw <= 0 || ph <= 0 || 4LL * pw * ph > static_cast<long long>(DECODE_LIMIT_MB) * 1024 * 1024) return "";
  QImage canvas(pw, ph, QImage::Format_RGB32);
  if (canvas.isNull()) return "";
  canvas.fill(QColor(128, 128, 128));
  {
    QPainter painter(&canvas);  // ended when the block is left, also by a failure
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int edge = std::max(2, static_cast<int>(std::nearbyint(std::min(sw, sh) * 0.02)));
    if (!grey && y > 0) {
      const QImage top = source.copy(0, 0, sw, edge), bottom = source.copy(0, sh - edge, sw, edge);
      painter.drawImage(QRect(0, 0, pw, y), _blurred(top, pw, y));
      painter.drawImage(QRect(0, y + h, pw, ph - y - h), _blurred(bottom, pw, std::max(1, ph - y - h)));
    }
    if (x > 0 && !grey) {
      const QImage left = source.copy(0, 0, edge, sh), right = source.copy(sw - edge, 0, edge, sh);
      painter.drawImage(QRect(0, 0, x, ph), _blurred(left, x, ph));
      painter.drawImage(QRect(x + w, 0, pw - x - w, ph), _blurred(right, std::max(1, pw - x - w), ph));
    }
    painter.drawImage(QRect(x, y, w, h), source);
  }
  std::error_code ec;
  const fs::path parent = fs::path(out).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) return "";
  return save_whole(canvas, out, "png") ? out : "";
}

std::string framed_path(const std::string& path) {
  const bool windows = orx::platform::os_profile() == orx::platform::OsProfile::windows;
  const std::size_t cut = windows ? path.find_last_of("/\\") : path.rfind('/');
  const std::size_t start = cut == std::string::npos ? 0 : cut + 1;
  const std::size_t dot = path.rfind('.');
  const std::size_t first = path.find_first_not_of('.', start);
  const bool has_ext = dot != std::string::npos && dot > start && first != std::string::npos && first < dot;
  return (has_ext ? path.substr(0, dot) : path) + FRAMED_SUFFIX + ".png";
}

std::string crop_image(const std::string& path, const Json& frame) {
  const std::string out = framed_path(path);
  if (is_file(out)) return out;
  const QImage image = read_image(path);
  if (image.isNull()) return "";
  const QRect box = box_in(frame, image.width(), image.height());
  QImage cut = image.copy(box);
  const double ratio = ratio_of(frame);
  const auto want_h = std::isfinite(ratio) && ratio > 0 ? height_for(box.width(), ratio) : std::nullopt;
  if (!want_h) return "";  // a frame without a usable aspect
  if (*want_h != box.height()) cut = cut.scaled(box.width(), *want_h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return save_whole(cut, out, "png") ? out : "";
}

std::optional<double> source_ratio(const Json& job) {
  const Json images = job.is_object() ? orx::get(job, "images") : Json(nullptr);
  if (images.is_array() && !images.empty()) {
    if (const auto size = image_size(text_form(images[0])))
      return static_cast<double>(size->width()) / static_cast<double>(size->height());
  }
  const Json ratio = job.is_object() ? orx::get(job, "ratio", "") : Json("");
  const std::string text = ratio.is_null() ? "" : text_form(ratio);
  std::vector<std::optional<double>> parts;
  for (std::size_t from = 0;;) {
    const std::size_t colon = text.find(':', from);
    parts.push_back(finite_number(Json(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from))));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  if (parts.size() != 2 || !parts[0] || !parts[1] || !(*parts[0] > 0) || !(*parts[1] > 0)) return std::nullopt;
  const double r = *parts[0] / *parts[1];
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

std::string shape_image(const std::string& path, const Json& ratio_value) {
  const std::optional<double> ratio = finite_number(ratio_value);
  if (!ratio || *ratio <= 0) return path;
  const std::string out = framed_path(path);
  if (is_file(out)) return out;
  const auto size = image_size(path);
  if (!size) return path;
  const int w = size->width(), h = size->height();
  const auto want_h = height_for(w, *ratio);
  if (!want_h || *want_h == h || std::abs((static_cast<double>(w) / h) / *ratio - 1.0) > SHAPE_TOL) return path;
  const QImage image = read_image(path);
  if (image.isNull()) return path;
  const QImage shaped = image.scaled(w, *want_h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return save_whole(shaped, out, "png") ? out : path;
}

}  // namespace orvex_aiframe
