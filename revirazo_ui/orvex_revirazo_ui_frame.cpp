// The frame view: a shot's preview picture (or a placeholder text) in a rounded frame of the
// shot's aspect, centred in the widget, with the viewing tag as a pill or a dot.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvex_revirazo_ui {

namespace detail {
QString color(const char* role) { return QString::fromLatin1(orvex_data::COLORS[role]); }
QString font_size(const char* size) { return QString::fromLatin1(orvex_data::FONTS[size]); }
}  // namespace detail

namespace {
// The aspect a frame is drawn with: one that is not a positive finite number (a shot without
// its aspect, an owner's assignment) would divide by zero, so it draws as 16/9.
double usable(double aspect) { return std::isfinite(aspect) && aspect > 0.0 ? aspect : WIDE_ASPECT; }
}  // namespace

FrameView::FrameView(std::optional<double> aspect_, bool dot_tag, QWidget* parent) : QWidget(parent) {
  const double given = aspect_ && *aspect_ != 0.0 && std::isfinite(*aspect_) ? *aspect_ : WIDE_ASPECT;
  aspect = std::max(given, 0.3);
  _dot = dot_tag;
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QRect FrameView::frame_rect() const {
  const QRect r = rect();
  const int w = std::max(r.width(), 1), h = std::max(r.height(), 1);
  const double a = usable(aspect);
  int fw = w, fh = h;
  if (double(w) / double(h) > a)
    fw = int(round_even(h * a));
  else
    fh = int(round_even(w / a));
  // Floor division, as the frame may in theory overhang when rounding goes up.
  const auto half_floor = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  return QRect(r.left() + half_floor(w - fw), r.top() + half_floor(h - fh), fw, fh);
}

void FrameView::set_pixmap(const std::optional<QPixmap>& pm_in) {
  std::optional<QPixmap> pm = pm_in && !pm_in->isNull() ? pm_in : std::nullopt;
  if (!pm && !_pm) return;
  if (pm && _pm && pm->cacheKey() == _pm->cacheKey()) return;
  _pm = std::move(pm);
  _scaled.reset();
  update();
}

void FrameView::set_text(const QString& text) {
  _text = text;
  update();
}

void FrameView::set_tag(bool on) {
  if (on == _tag) return;
  _tag = on;
  update();
}

QFont FrameView::_text_font() const {
  QFont f = font();
  f.setPointSizeF(8.0);
  return f;
}

bool FrameView::text_fits() const {
  const QRect area = frame_rect().adjusted(orvex_data::px(8), orvex_data::px(4), -orvex_data::px(8), -orvex_data::px(4));
  const QRect need = QFontMetrics(_text_font())
                         .boundingRect(QRect(0, 0, area.width(), 10000), Qt::AlignCenter | Qt::TextWordWrap, _text);
  return need.height() <= area.height() && need.width() <= area.width();
}

QSize FrameView::_scaled_size(const QRect& frame, double dpr) {
  return QSize(int(whole(frame.width() * dpr)), int(whole(frame.height() * dpr)));
}

void FrameView::paintEvent(QPaintEvent*) noexcept {
  detail::guarded("frame paint", [&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect fr = frame_rect();
    QPainterPath path;
    const double radius = orvex_data::px(4);
    path.addRoundedRect(QRectF(fr), radius, radius);
    p.fillPath(path, QColor(detail::color("bg_dark")));
    if (_pm) {
      const double dpr = devicePixelRatioF();
      const QSize want = _scaled_size(fr, dpr);
      if (!_scaled || _scaled->size() != want) {
        _scaled = _pm->scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        _scaled->setDevicePixelRatio(dpr);
      }
      p.save();
      p.setClipPath(path);
      p.drawPixmap(fr.topLeft(), *_scaled);
      p.restore();
    } else if (!_text.isEmpty()) {
      p.setPen(QColor(detail::color("text_muted")));
      p.setFont(_text_font());
      p.drawText(fr.adjusted(orvex_data::px(8), orvex_data::px(4), -orvex_data::px(8), -orvex_data::px(4)),
                 Qt::AlignCenter | Qt::TextWordWrap, _text);
    }
    if (_tag) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(detail::color("primary")));
      if (_dot) {
        const int d = orvex_data::px(8);
        p.drawEllipse(QRect(fr.left() + orvex_data::px(4), fr.top() + orvex_data::px(4), d, d));
      } else {
        QFont f = font();
        f.setPointSizeF(7.5);
        f.setBold(true);
        p.setFont(f);
        const QString s = orvex_i18n::tq("sc_viewing_tag");
        const QFontMetrics fm(f);
        const QRect pill(fr.left() + orvex_data::px(6), fr.top() + orvex_data::px(6),
                         fm.horizontalAdvance(s) + orvex_data::px(10), fm.height() + orvex_data::px(4));
        const double r3 = orvex_data::px(3);
        p.drawRoundedRect(pill, r3, r3);
        p.setPen(QColor(detail::color("bg_main")));
        p.drawText(pill, Qt::AlignCenter, s);
      }
    }
    p.end();
  });
}

void FrameView::mousePressEvent(QMouseEvent* event) noexcept {
  detail::guarded("frame click", [&] {
    if (event->button() == Qt::LeftButton) Q_EMIT clicked();
  });
  // Left unaccepted: the press travels on to the owner.
  QWidget::mousePressEvent(event);
}

void FrameView::mouseDoubleClickEvent(QMouseEvent* event) noexcept {
  detail::guarded("frame double click", [&] {
    if (event->button() == Qt::LeftButton) Q_EMIT double_clicked();
  });
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace orvex_revirazo_ui
