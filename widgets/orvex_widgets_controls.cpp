// Elided, icon and meta labels; the host typing guard and the focus ring of buttons.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace orvex_widgets {

using detail::color;

namespace {

TypingGuard& typing_guard() {
  static TypingGuard guard;
  return guard;
}

// Integer division rounding toward negative infinity, as the layout rules count half sizes.
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

const QString SEPARATOR = QStringLiteral(" \u00b7 ");

}  // namespace

// ---- Host typing guard and focus ring ---------------------------------------------------------

void set_typing_guard(TypingGuard guard) { typing_guard() = std::move(guard); }

bool guard_max_typing(QWidget* widget) noexcept {
  try {
    const TypingGuard guard = typing_guard();  // looked up at every call
    if (!guard || widget == nullptr) return false;
    guard(widget, true);
    return true;
  } catch (...) {
    return false;
  }
}

void add_focus_ring(QWidget* widget, const QString& selector) {
  if (widget == nullptr) return;
  QString sel = selector.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : selector;
  if (!sel.startsWith(QLatin1Char('Q')))
    sel = qobject_cast<QPushButton*>(widget) != nullptr ? QStringLiteral("QPushButton") : QStringLiteral("QToolButton");
  const QString rule = sel + QStringLiteral(":focus { border:1px solid ") + color("border_focus") +
                       QStringLiteral("; border-radius:4px; }");
  widget->setStyleSheet(widget->styleSheet() + qss(rule));
}

// ---- Elided label -------------------------------------------------------------------------------

ElidedLabel_::ElidedLabel_(const QString& text, QWidget* parent) : QLabel(text, parent), _full_text(text) {
  setToolTip(text);
  QSizePolicy policy = sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Expanding);
  setSizePolicy(policy);
  setMinimumWidth(px(40));
}

void ElidedLabel_::setText(const QString& text) {
  _full_text = text;
  _elide_cache_key.reset();
  setToolTip(text);
  QLabel::setText(text);
  update();
}

void ElidedLabel_::set_horizontal_align(Qt::Alignment align) {
  _align = align;
  update();
}

void ElidedLabel_::resizeEvent(QResizeEvent* event) noexcept {
  _elide_cache_key.reset();
  orvex_qt::contain("Label resize failed: ", [&] { QLabel::resizeEvent(event); });
}

void ElidedLabel_::changeEvent(QEvent* event) noexcept {
  orvex_qt::contain("Label change failed: ", [&] {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) _elide_cache_key.reset();
    if (event->type() == QEvent::StyleChange) _read_sheet_color();
  });
}

bool ElidedLabel_::event(QEvent* event) noexcept {
  bool handled = false;
  orvex_qt::contain("Label event failed: ", [&] {
    handled = QLabel::event(event);
    // Qt sends no style change for a sheet set again before the label is first polished; the
    // colour is read once more at the polish, so the first paint never shows a stale colour.
    if (event->type() == QEvent::Polish) _read_sheet_color();
  });
  return handled;
}

void ElidedLabel_::_read_sheet_color() {
  _cached_fg.reset();
  const QString sheet = styleSheet();
  if (sheet.isEmpty()) return;
  // No word boundary: "background-color" matches too, as the first entry that says color.
  static const QRegularExpression pattern(QStringLiteral("color\\s*:\\s*([^;]+)"));
  const QRegularExpressionMatch m = pattern.match(sheet);
  if (!m.hasMatch()) return;
  const QColor c(m.captured(1).trimmed());
  if (c.isValid()) _cached_fg = c;
}

QColor ElidedLabel_::_main_color() const {
  return _cached_fg ? *_cached_fg : palette().color(QPalette::WindowText);
}

void ElidedLabel_::paintEvent(QPaintEvent* /*event*/) noexcept {
  orvex_qt::contain("Label paint failed: ", [&] {
    QPainter painter(this);  // ended by its destructor on every path
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A text set through the base class (an owner holding the label as a QLabel) bypasses the
    // own setter: take it up here, or the label would go on painting the old text.
    if (QLabel::text() != _full_text) {
      _full_text = QLabel::text();
      setToolTip(_full_text);
    }
    std::pair<QString, int> key{_full_text, width()};
    if (_elide_cache_key != key) {
      _elide_cache = QFontMetrics(font()).elidedText(_full_text, Qt::ElideRight, width());
      _elide_cache_key = std::move(key);
    }
    painter.setPen(_main_color());
    painter.drawText(rect(), static_cast<int>(_align | Qt::AlignVCenter), _elide_cache);
  });
}

// ---- Icon label ---------------------------------------------------------------------------------

IconLabel::IconLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void IconLabel::set_icon(const QString& name, const std::optional<QString>& color_name, const QString& post) {
  if (name == _icon && color_name == _icon_color && post == _post) return;
  _icon = name;
  _icon_color = color_name;
  _post = post;
  setIndent(name.isEmpty() ? -1 : px(ICON) + px(4));
  if (!name.isEmpty() && wordWrap()) setAlignment(Qt::AlignLeft | Qt::AlignTop);
  updateGeometry();
  update();
}

QSize IconLabel::sizeHint() const {
  QSize s = QLabel::sizeHint();
  if (!_post.isEmpty() && !wordWrap()) s.rwidth() += px(ICON) + px(4);
  return s;
}

QSize IconLabel::minimumSizeHint() const {
  QSize s = QLabel::minimumSizeHint();
  if (!_post.isEmpty() && !wordWrap()) s.rwidth() += px(ICON) + px(4);
  return s;
}

void IconLabel::paintEvent(QPaintEvent* event) noexcept {
  orvex_qt::contain("Icon label paint failed: ", [&] {
    QLabel::paintEvent(event);
    if (_icon.isEmpty() && _post.isEmpty()) return;
    const QRect r = contentsRect();
    const int s = px(ICON);
    const QFontMetrics fm(font());
    const bool top = wordWrap() || (alignment() & Qt::AlignTop);
    const int y = r.top() + std::max(0, floor_div((top ? fm.height() : r.height()) - s, 2));
    const QString c = (_icon_color && !_icon_color->isEmpty()) ? *_icon_color
                                                               : palette().color(QPalette::WindowText).name();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!_icon.isEmpty()) painter.drawPixmap(QRect(r.left(), y, s, s), icon_pixmap(_icon, c, ICON));
    if (!_post.isEmpty() && !wordWrap()) {
      const int x = r.left() + std::max(indent(), 0) + _text_width(fm, text()) + px(4);
      painter.drawPixmap(QRect(x, y, s, s), icon_pixmap(_post, c, ICON));
    }
  });
}

// ---- Meta label ---------------------------------------------------------------------------------

MetaLabel::MetaLabel(const QString& text, QWidget* parent) : ElidedLabel_(text, parent), _state_color(color("warning")) {}

void MetaLabel::set_tail(const MetaTail& tail) {
  _anchor = tail.anchor;
  _state = tail.state;
  _state_icon = _state.isEmpty() ? QString() : tail.icon;
  _state_color = tail.color.isEmpty() ? color("warning") : tail.color;
  _state_first = tail.first && !_state.isEmpty();
  _elide_cache_key.reset();
  updateGeometry();
  update();
}

QString MetaLabel::display_text() const {
  if (_state_first) return _full_text.isEmpty() ? _state : _state + SEPARATOR + _full_text;
  return _state.isEmpty() ? _full_text : _full_text + SEPARATOR + _state;
}

int MetaLabel::tail_width() const {
  if (!_anchor && _state.isEmpty()) return 0;
  const QFontMetrics fm(font());
  int w = 0;
  if (_anchor) w += px(11) + px(4);
  if (!_state.isEmpty()) w += _text_width(fm, SEPARATOR + _state) + px(2);
  if (!_state_icon.isEmpty()) w += px(11) + px(3);
  return w;
}

QSize MetaLabel::sizeHint() const {
  QSize s = ElidedLabel_::sizeHint();
  s.rwidth() += tail_width();
  return s;
}

int MetaLabel::_paint_state_icon(QPainter& painter, int x, int icon) {
  if (_state_icon.isEmpty()) return 0;
  const int y = floor_div(rect().height() - icon, 2);
  painter.drawPixmap(QRect(x, y, icon, icon), icon_pixmap(_state_icon, _state_color, 11));
  return icon + px(3);
}

void MetaLabel::_paint_state_first(QPainter& painter, const QFontMetrics& metrics, int icon) {
  const QRect r = rect();
  const QColor fg = _main_color();
  const int anchor_w = _anchor ? icon + px(4) : 0;
  const int icon_w = _state_icon.isEmpty() ? 0 : icon + px(3);
  QString state = _state;
  QString rest = _full_text.isEmpty() ? QString() : SEPARATOR + _full_text;
  if (_text_width(metrics, state) + anchor_w + icon_w > r.width()) {
    state = metrics.elidedText(state, Qt::ElideRight, std::max(r.width() - anchor_w - icon_w, 0));
    rest.clear();
  }
  const int state_w = _text_width(metrics, state);
  const int room = r.width() - state_w - anchor_w - icon_w;
  if (!rest.isEmpty() && _text_width(metrics, rest) > room)
    rest = room >= px(28) ? metrics.elidedText(rest, Qt::ElideRight, room) : QString();
  _paint_state_icon(painter, 0, icon);
  painter.setPen(QColor(_state_color));
  painter.drawText(QRect(icon_w, 0, state_w + px(2), r.height()), Qt::AlignLeft | Qt::AlignVCenter, state);
  int x = icon_w + state_w;
  if (_anchor) {
    const int y = floor_div(r.height() - icon, 2);
    painter.drawPixmap(QRect(x + px(3), y, icon, icon), icon_pixmap(QStringLiteral("anchor"), detail::WARM_ACCENT, 11));
    x += anchor_w;
  }
  if (!rest.isEmpty()) {
    painter.setPen(fg);
    painter.drawText(QRect(x, 0, std::max(r.width() - x, 0), r.height()), Qt::AlignLeft | Qt::AlignVCenter, rest);
  }
}

void MetaLabel::paintEvent(QPaintEvent* event) noexcept {
  if (!_anchor && _state.isEmpty()) {
    ElidedLabel_::paintEvent(event);
    return;
  }
  orvex_qt::contain("Meta label paint failed: ", [&] {
    QPainter painter(this);  // ended by its destructor on every path
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QFontMetrics fm(font());
    const int icon = px(11);
    if (_state_first) {
      _paint_state_first(painter, fm, icon);
      return;
    }
    QString tail = _state.isEmpty() ? QString() : SEPARATOR + _state;
    const int extra = (_anchor ? icon + px(4) : 0) + (_state_icon.isEmpty() ? 0 : icon + px(3));
    const int main_w = _text_width(fm, _full_text);
    if (!tail.isEmpty() && main_w + extra + _text_width(fm, tail) > width())
      tail = fm.elidedText(tail, Qt::ElideRight, std::max(width() - main_w - extra, px(48)));
    const int tail_w = extra + (tail.isEmpty() ? 0 : _text_width(fm, tail));
    const QString main = fm.elidedText(_full_text, Qt::ElideRight, std::max(width() - tail_w, 0));
    painter.setPen(_main_color());
    const QRect r = rect();
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, main);
    int x = _text_width(fm, main);
    if (_anchor) {
      const int y = floor_div(r.height() - icon, 2);
      painter.drawPixmap(QRect(x + px(3), y, icon, icon), icon_pixmap(QStringLiteral("anchor"), detail::WARM_ACCENT, 11));
      x += icon + px(4);
    }
    if (tail.isEmpty()) return;
    if (!_state_icon.isEmpty()) {
      const int sep_w = _text_width(fm, SEPARATOR);
      painter.setPen(QColor(_state_color));
      painter.drawText(QRect(x, 0, sep_w + px(1), r.height()), Qt::AlignLeft | Qt::AlignVCenter, SEPARATOR);
      x += sep_w;
      x += _paint_state_icon(painter, x, icon);
      if (tail.startsWith(SEPARATOR)) tail = tail.mid(SEPARATOR.size());
    }
    painter.setPen(QColor(_state_color));
    painter.drawText(QRect(x, 0, std::max(r.width() - x, 0), r.height()), Qt::AlignLeft | Qt::AlignVCenter, tail);
  });
}

}  // namespace orvex_widgets
