// The hero preview box: painting (image, guide, labels, region outline, tag chips, frames),
// the overlay setters and the input that becomes its signals.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_geometry.h"
#include "widgets/orvex_widgets_p.h"

#include "i18n/orvex_i18n.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvex_widgets {

using detail::color;

namespace {

const QColor LABEL_BG(20, 20, 20, 190);
const QColor CHIP_BG(20, 20, 20, 200);

// The painter's font at 7.5 points, bold: the font of the label boxes and tag chips.
QFont label_font(const QPainter& p) {
  QFont f = p.font();
  f.setPointSizeF(7.5);
  f.setBold(true);
  return f;
}

int nearest_even(double v) { return static_cast<int>(std::nearbyint(v)); }

enum class Corner { BottomLeft, TopRight };

// One label box (caption or state label) in a corner of `r`.
void paint_label_box(QPainter& p, const QRect& r, const QString& text, const QColor& text_color, Corner corner) {
  p.setFont(label_font(p));
  const QFontMetrics fm = p.fontMetrics();
  const QString elided = fm.elidedText(text, Qt::ElideRight, std::max(r.width() - px(16), px(20)));
  const int bw = _text_width(fm, elided) + px(10);
  const int bh = fm.height() + px(2);
  const QRect box = corner == Corner::BottomLeft ? QRect(px(5), r.height() - bh - px(5), bw, bh)
                                                 : QRect(r.width() - bw - px(5), px(5), bw, bh);
  p.setPen(Qt::NoPen);
  p.setBrush(LABEL_BG);
  p.drawRoundedRect(box, px(3), px(3));
  p.setPen(text_color);
  p.drawText(box, Qt::AlignCenter, elided);
}

}  // namespace

// ---- Overlay setters ----------------------------------------------------------------------------

void HeroPreviewBox::set_guide(const QString& guide) {
  _guide = is_guide_key(guide) ? guide : QStringLiteral("Off");
  update();
}

void HeroPreviewBox::set_caption(const QString& text) {
  _caption = text;
  update();
}

void HeroPreviewBox::set_state(const QString& state) {
  const QString s = (state == QLatin1String("updating") || state == QLatin1String("stale")) ? state : QString();
  if (s == _state) return;
  _state = s;
  _sync_recapture();
  update();
}

void HeroPreviewBox::set_edit_frame(bool on) {
  if (on == _edit_frame) return;
  _edit_frame = on;
  update();
  _sync_region_button();
}

// ---- Painting -----------------------------------------------------------------------------------

void HeroPreviewBox::paintEvent(QPaintEvent* /*event*/) noexcept {
  orvex_qt::contain("Preview paint failed: ", [&] {
    QPainter p(this);  // ended by its destructor on every path
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(r), px(4), px(4));
    p.setClipPath(clip);
    p.fillRect(r, QColor(color("preview_bg")));

    const QString kind = shown();
    if (kind == QLatin1String("ai")) {
      _draw_pixmap_frame(p, QRectF(r), _ai_pm.value_or(QPixmap()));
      if (region_shown()) _paint_region(p, r);
      _paint_tags(p, r, _ai_tags, _ai_warn, _ai_tag_icon);
    } else if (!kind.isEmpty()) {
      _draw_pixmap_frame(p, QRectF(r), pixmap().value_or(QPixmap()));
      QColor guide_color(color("primary_light"));
      guide_color.setAlpha(210);
      paint_composition_guide(p, QRectF(r), _guide, guide_color);
      const QFont widget_font = p.font();
      if (!_caption.isEmpty()) paint_label_box(p, r, _caption, QColor(color("text")), Corner::BottomLeft);
      const bool render = kind == QLatin1String("render");
      if (render || !_state.isEmpty()) {
        const QString text = render ? _render_label : orvex_i18n::tq(("preview_state_" + _state).toStdString());
        const bool bright = render || _state == QLatin1String("updating");
        paint_label_box(p, r, text, QColor(color(bright ? "text" : "text_muted")), Corner::TopRight);
      }
      p.setFont(widget_font);
    } else {
      p.setPen(QColor(color("text_muted")));
      p.drawText(r.adjusted(px(6), px(6), -px(6), -px(6)), Qt::AlignCenter | Qt::TextWordWrap, _text);
    }

    if (hasFocus()) {
      p.setClipping(false);
      p.setPen(QPen(QColor(color("primary_light")), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), px(4), px(4));
    }
    if (_edit_frame) {
      p.setClipping(false);
      const int w = std::max(2, px(2));
      p.setPen(QPen(QColor(color("primary")), w));
      p.setBrush(Qt::NoBrush);
      const double in = w / 2.0;
      p.drawRoundedRect(QRectF(r).adjusted(in, in, -in, -in), px(4), px(4));
    }
  });
}

void HeroPreviewBox::_paint_region(QPainter& p, const QRect& rect) {
  if (!_ai_pm || _ai_pm->isNull()) return;
  const double iw = _ai_pm->width(), ih = _ai_pm->height();
  const bool cover = frame_fill_mode(iw, ih, rect.width(), rect.height()) == FILL_COVER;
  const double sx = rect.width() / iw, sy = rect.height() / ih;
  const double scale = cover ? std::max(sx, sy) : std::min(sx, sy);
  const int w = std::max(1, nearest_even(iw * scale));
  const int h = std::max(1, nearest_even(ih * scale));
  if (!_region_cache || _region_cache->path != _region_path || _region_cache->width != w ||
      _region_cache->height != h)
    _region_cache = RegionCache{_region_path, w, h, region_outline(_region_path, w, h)};  // kept also when empty
  if (!_region_cache->outline || _region_cache->outline->isNull()) return;
  p.save();
  p.setOpacity(0.85);
  p.drawImage(QPointF((rect.width() - w) / 2.0, (rect.height() - h) / 2.0), *_region_cache->outline);
  p.restore();
}

void HeroPreviewBox::_paint_tags(QPainter& p, const QRect& rect, const QStringList& tags, bool warn,
                                 const QString& lead_icon) {
  const QFont before = p.font();
  p.setFont(label_font(p));
  const QFontMetrics fm = p.fontMetrics();
  const int h = fm.height() + px(2);
  const int half = std::max(rect.width() / 2 - px(10), px(20));
  const QString mark = detail::qs(TAG_ANCHOR_MARK);
  for (qsizetype i = 0; i < tags.size(); ++i) {
    QString tag = tags[i];
    if (tag.isEmpty()) continue;  // its place stays empty
    QString icon = i == 0 ? lead_icon : QString();
    if (tag.startsWith(mark)) {
      icon = QStringLiteral("anchor");
      tag = tag.mid(mark.size());
      qsizetype k = 0;
      while (k < tag.size() && tag[k].isSpace()) ++k;
      tag = tag.mid(k);
    }
    const QString text = fm.elidedText(tag, Qt::ElideRight, i < 2 ? half : std::max(rect.width() - px(16), px(20)));
    const int s = std::max(h - px(4), px(10));
    const int chip_w = _text_width(fm, text) + px(10) + (icon.isEmpty() ? 0 : s + px(3));
    QPoint at;
    QColor chip_color(color("text"));
    if (i == 0) {
      at = QPoint(px(5), px(5));
      chip_color = warn ? QColor(color("warning")) : QColor(QString::fromLatin1(detail::WARM_ACCENT));
    } else if (i == 1) {
      at = QPoint(rect.width() - chip_w - px(5), px(5));
    } else {
      at = QPoint(px(5), rect.height() - h - px(5));
    }
    const QRect chip(at, QSize(chip_w, h));
    p.setPen(Qt::NoPen);
    p.setBrush(CHIP_BG);
    p.drawRoundedRect(chip, px(3), px(3));
    p.setPen(chip_color);
    QRect text_area = chip;
    if (!icon.isEmpty()) {
      const QRect icon_rect = QRectF(chip.left() + px(5), chip.top() + (h - s) / 2.0, s, s).toRect();
      const int size = std::max(8, nearest_even(s * 100.0 / std::max(px(100), 1)));
      p.drawPixmap(icon_rect, icon_pixmap(icon, chip_color.name(), size));
      text_area = QRect(chip.left() + s + px(3), chip.top(), chip.width() - s - px(3), h);
    }
    p.drawText(text_area, Qt::AlignCenter, text);
  }
  p.setFont(before);
}

// ---- Input --------------------------------------------------------------------------------------

void HeroPreviewBox::contextMenuEvent(QContextMenuEvent* event) noexcept {
  orvex_qt::contain("Preview menu request failed: ", [&] {
    if (shown() == QLatin1String("ai") && !_edit_frame) {
      event->accept();
      Q_EMIT menuAsked(QVariant(event->globalPos()));
      return;
    }
    QFrame::contextMenuEvent(event);
  });
}

void HeroPreviewBox::mouseReleaseEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain("Preview click failed: ", [&] {
    if (event->button() == Qt::LeftButton && has_image() && rect().contains(event->position().toPoint())) {
      event->accept();
      if (!_edit_frame) Q_EMIT clicked();
      return;
    }
    QFrame::mouseReleaseEvent(event);
  });
}

void HeroPreviewBox::keyPressEvent(QKeyEvent* event) noexcept {
  orvex_qt::contain("Preview click failed: ", [&] {
    if (detail::has_no_modifier(*event) && detail::is_activation_key(event->key())) {
      event->accept();
      if (has_image() && !_edit_frame) Q_EMIT clicked();
      return;
    }
    QFrame::keyPressEvent(event);
  });
}

}  // namespace orvex_widgets
