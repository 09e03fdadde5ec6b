// The preview zoom overlay.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_geometry.h"
#include "widgets/orvex_widgets_p.h"

#include "i18n/orvex_i18n.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvex_widgets {

using detail::color;

PreviewZoomOverlay::PreviewZoomOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PreviewZoomOverlay"));
  setFocusPolicy(Qt::StrongFocus);
  guard_max_typing(this);
  hide();
}

bool PreviewZoomOverlay::show_preview(const QPixmap& pixmap, std::optional<double> frame_w,
                                      std::optional<double> frame_h, const QString& guide, const QString& caption) {
  if (pixmap.isNull()) return false;
  _pixmap = pixmap;
  const auto side = [](std::optional<double> v, double fallback) {
    return (!v || *v == 0.0 || std::isnan(*v)) ? fallback : *v;
  };
  _frame = {side(frame_w, 16.0), side(frame_h, 9.0)};
  _guide = is_guide_key(guide) ? guide : QStringLiteral("Off");
  _caption = caption;
  sync_geometry();
  raise();
  show();
  setFocus(Qt::OtherFocusReason);
  return true;
}

void PreviewZoomOverlay::sync_geometry() {
  if (QWidget* parent = parentWidget()) setGeometry(parent->rect());
}

QRect PreviewZoomOverlay::image_rect() const {
  const int side = px(20), top = px(20), bottom = px(44);
  int aw = width() - 2 * side;
  if (aw <= 1) aw = 1;
  int ah = height() - top - bottom;
  if (ah <= 1) ah = 1;
  const auto [w, h] = fit_frame(_frame.first, _frame.second, aw, ah);
  const int x = static_cast<int>(std::trunc((width() - w) / 2.0));
  const int y = static_cast<int>(std::trunc(top + (ah - h) / 2.0));
  return {x, y, w, h};
}

void PreviewZoomOverlay::mousePressEvent(QMouseEvent* event) noexcept {
  event->accept();
  orvex_qt::contain("Zoom overlay close failed: ", [&] { hide(); });
}

void PreviewZoomOverlay::keyPressEvent(QKeyEvent* event) noexcept {
  const int key = event->key();
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    event->accept();
    orvex_qt::contain("Zoom overlay close failed: ", [&] { hide(); });
    return;
  }
  orvex_qt::contain("Zoom overlay key failed: ", [&] { QWidget::keyPressEvent(event); });
}

void PreviewZoomOverlay::paintEvent(QPaintEvent* /*event*/) noexcept {
  orvex_qt::contain("Zoom overlay paint failed: ", [&] {
    QPainter p(this);  // ended by its destructor on every path
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), QColor(12, 12, 12, 232));
    const QRect target = image_rect();
    _draw_pixmap_frame(p, QRectF(target), _pixmap.value_or(QPixmap()));
    QColor guide_color(color("primary_light"));
    guide_color.setAlpha(220);
    paint_composition_guide(p, QRectF(target), _guide, guide_color);

    p.setPen(QColor(color("text")));
    QStringList parts;
    if (!_caption.isEmpty()) parts << _caption;
    const QString hint = orvex_i18n::tq("zoom_close_hint");
    if (!hint.isEmpty()) parts << hint;
    const QString line = parts.join(QStringLiteral(" \u00b7 "));
    const int room = width() - px(24);
    const QString elided = p.fontMetrics().elidedText(line, Qt::ElideRight, room > px(40) ? room : px(40));
    p.drawText(QRect(px(12), target.bottom() + px(8), width() - px(24), px(24)), Qt::AlignHCenter | Qt::AlignTop,
               elided);
    p.drawPixmap(QPoint(width() - px(30), px(10)), icon_pixmap(QStringLiteral("close"), color("text"), 18));
  });
}

}  // namespace orvex_widgets
