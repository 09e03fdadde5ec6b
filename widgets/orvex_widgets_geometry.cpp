// Image fitting, composition guides and the region outline.
#include "widgets/orvex_widgets_geometry.h"

#include "widgets/orvex_widgets.h"

#include <QLineF>
#include <QPen>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orvex_widgets {

namespace {

// A real size as a whole pixel count: NaN counts as 0, the rest is cut toward zero and kept
// inside the int range.
int whole_pixels(double v) noexcept {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v <= 0.0) return static_cast<int>(std::max(v, static_cast<double>(std::numeric_limits<int>::min())));
  return static_cast<int>(std::min(v, static_cast<double>(std::numeric_limits<int>::max())));
}

// Nearest whole number with halves to even, at least 1, kept inside the int range.
int rounded_side(double v) noexcept {
  if (std::isnan(v)) return 1;
  double r = std::nearbyint(v);
  r = std::min(r, static_cast<double>(std::numeric_limits<int>::max()));
  return std::max(1, static_cast<int>(std::max(r, 1.0)));
}

// An absent, zero or non-numeric frame side counts as 1.
double frame_side(std::optional<double> v) noexcept {
  if (!v || *v == 0.0 || std::isnan(*v)) return 1.0;
  return *v;
}

double at_least_one(double v) noexcept { return (std::isnan(v) || v < 1.0) ? 1.0 : v; }

}  // namespace

bool is_guide_key(std::string_view guide) noexcept {
  return std::find(GUIDE_KEYS.begin(), GUIDE_KEYS.end(), guide) != GUIDE_KEYS.end();
}

bool is_guide_key(const QString& guide) noexcept {
  const QByteArray utf8 = guide.toUtf8();
  return is_guide_key(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void paint_composition_guide(QPainter& painter, const QRectF& rect, const QString& guide, const QColor& color) {
  const QString key = guide.isEmpty() ? QStringLiteral("Off") : guide;
  if (key == QLatin1String("Off")) return;

  QPen pen(color, 1);
  pen.setCosmetic(true);
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);

  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  std::vector<QLineF> lines;
  auto grid = [&](double first, double second) {
    for (double f : {first, second}) {
      lines.emplace_back(QPointF(x + w * f, y), QPointF(x + w * f, y + h));
      lines.emplace_back(QPointF(x, y + h * f), QPointF(x + w, y + h * f));
    }
  };
  if (key == QLatin1String("Rule of Thirds")) {
    grid(1.0 / 3.0, 2.0 / 3.0);
  } else if (key == QLatin1String("Golden Ratio")) {
    grid(0.382, 0.618);
  } else if (key == QLatin1String("Crosshair")) {
    lines.emplace_back(QPointF(x + w / 2, y), QPointF(x + w / 2, y + h));
    lines.emplace_back(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2));
  } else if (key == QLatin1String("Diagonals")) {
    lines.emplace_back(QPointF(x, y), QPointF(x + w, y + h));
    lines.emplace_back(QPointF(x + w, y), QPointF(x, y + h));
  }
  for (const QLineF& line : lines) painter.drawLine(line.p1(), line.p2());
  painter.restore();
}

std::pair<int, int> fit_frame(std::optional<double> frame_w, std::optional<double> frame_h, double max_w,
                              double max_h) {
  const double fw = at_least_one(frame_side(frame_w));
  const double fh = at_least_one(frame_side(frame_h));
  const double mw = at_least_one(max_w);
  const double mh = at_least_one(max_h);
  const double scale = std::min(mw / fw, mh / fh);
  return {rounded_side(fw * scale), rounded_side(fh * scale)};
}

std::string_view frame_fill_mode(double src_w, double src_h, double frame_w, double frame_h) noexcept {
  if (std::isnan(src_w) || std::isnan(src_h) || std::isnan(frame_w) || std::isnan(frame_h)) return FILL_FIT;
  if (src_h == 0.0 || frame_h == 0.0) return FILL_FIT;
  const double src = src_w / src_h;
  const double frame = frame_w / frame_h;
  if (!(src > 0.0) || !(frame > 0.0)) return FILL_FIT;
  return std::fabs(src / frame - 1.0) <= FRAME_COVER_TOL ? FILL_COVER : FILL_FIT;
}

void _draw_pixmap_fit(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
  if (pixmap.isNull()) return;
  const double pw = pixmap.width(), ph = pixmap.height();
  if (pw <= 0 || ph <= 0) return;
  const double scale = std::min(target.width() / pw, target.height() / ph);
  const double dw = pw * scale, dh = ph * scale;
  const QRectF dest(target.x() + (target.width() - dw) / 2, target.y() + (target.height() - dh) / 2, dw, dh);
  painter.drawPixmap(dest, pixmap, QRectF(0, 0, pw, ph));
}

void _draw_pixmap_cover(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
  if (pixmap.isNull()) return;
  const double pw = pixmap.width(), ph = pixmap.height();
  if (pw <= 0 || ph <= 0) return;
  const double scale = std::max(target.width() / pw, target.height() / ph);
  if (!(scale > 0.0)) return;  // an empty target shows nothing of the pixmap
  const double sw = target.width() / scale, sh = target.height() / scale;
  painter.drawPixmap(target, pixmap, QRectF((pw - sw) / 2, (ph - sh) / 2, sw, sh));
}

std::string_view _draw_pixmap_frame(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
  if (pixmap.isNull() || !(target.width() > 0) || !(target.height() > 0)) return {};
  const std::string_view mode = frame_fill_mode(pixmap.width(), pixmap.height(), target.width(), target.height());
  if (mode == FILL_COVER)
    _draw_pixmap_cover(painter, target, pixmap);
  else
    _draw_pixmap_fit(painter, target, pixmap);
  return mode;
}

// ---- Region outline ----------------------------------------------------------------------

std::optional<QImage> region_outline(const QString& path, double width, double height) {
  if (path.isEmpty()) return std::nullopt;
  const QImage mask(path);
  if (mask.isNull()) return std::nullopt;
  return region_outline_image(mask, whole_pixels(width), whole_pixels(height));
}

}  // namespace orvex_widgets
