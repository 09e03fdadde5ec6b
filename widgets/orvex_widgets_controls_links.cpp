// Link lines, the note line and the note editor.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

namespace orvex_widgets {

// ---- Link line ----------------------------------------------------------------------------------

LinkLine::LinkLine(const QString& text, QWidget* parent) : ElidedLabel_(text, parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void LinkLine::setStyleSheet(const QString& sheet) {
  _base_sheet = sheet;
  _paint_state();
}

void LinkLine::_paint_state() {
  const bool on = _hot || hasFocus();
  const QString decoration = on ? QStringLiteral(" color:%1; text-decoration:underline;").arg(detail::color("primary_light"))
                                : QString();
  QWidget::setStyleSheet(_base_sheet + decoration);
}

bool LinkLine::_is_click_key(const QKeyEvent& event) {
  return detail::is_activation_key(event.key());  // any modifiers, auto-repeats included
}

void LinkLine::enterEvent(QEnterEvent* event) noexcept {
  orvex_qt::contain("Link line hover failed: ", [&] {
    _hot = true;
    _paint_state();
    ElidedLabel_::enterEvent(event);
  });
}

void LinkLine::leaveEvent(QEvent* event) noexcept {
  orvex_qt::contain("Link line hover failed: ", [&] {
    _hot = false;
    _paint_state();
    ElidedLabel_::leaveEvent(event);
  });
}

void LinkLine::focusInEvent(QFocusEvent* event) noexcept {
  orvex_qt::contain("Link line focus failed: ", [&] {
    ElidedLabel_::focusInEvent(event);
    _paint_state();
  });
}

void LinkLine::focusOutEvent(QFocusEvent* event) noexcept {
  orvex_qt::contain("Link line focus failed: ", [&] {
    ElidedLabel_::focusOutEvent(event);
    _paint_state();
  });
}

void LinkLine::mousePressEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain("Link line click failed: ", [&] {
    if (event->button() == Qt::LeftButton) {
      event->accept();
      Q_EMIT clicked();
      return;
    }
    ElidedLabel_::mousePressEvent(event);
  });
}

void LinkLine::keyPressEvent(QKeyEvent* event) noexcept {
  orvex_qt::contain("Link line click failed: ", [&] {
    if (_is_click_key(*event)) {
      event->accept();
      Q_EMIT clicked();
      return;
    }
    ElidedLabel_::keyPressEvent(event);
  });
}

// ---- Note line ----------------------------------------------------------------------------------

NoteLine::NoteLine(QWidget* parent) : LinkLine(QString(), parent) { setMouseTracking(true); }

bool NoteLine::_in_text_zone(int x) const {
  // The whole text is measured, not the elided one painted: a long note links its whole width.
  return x <= fontMetrics().horizontalAdvance(text()) + px(12);
}

void NoteLine::_hover(int x) {
  const bool hot = _in_text_zone(x);
  if (hot != _hot) {  // restyle only when the state flips; a sheet change re-styles the widget
    _hot = hot;
    _paint_state();
  }
  setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void NoteLine::enterEvent(QEnterEvent* event) noexcept {
  orvex_qt::contain("Note line hover failed: ", [&] {
    ElidedLabel_::enterEvent(event);  // not the link line's, which would mark the whole line hot
    _hover(mapFromGlobal(QCursor::pos()).x());
  });
}

void NoteLine::mouseMoveEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain("Note line hover failed: ", [&] {
    _hover(event->position().toPoint().x());
    ElidedLabel_::mouseMoveEvent(event);
  });
}

void NoteLine::mousePressEvent(QMouseEvent* event) noexcept {
  if (event->button() != Qt::LeftButton) {
    LinkLine::mousePressEvent(event);
    return;
  }
  event->accept();  // a press beside the text is swallowed too
  orvex_qt::contain("Note line click failed: ", [&] {
    if (_in_text_zone(event->position().toPoint().x())) Q_EMIT clicked();
  });
}

void NoteLine::keyPressEvent(QKeyEvent* event) noexcept { LinkLine::keyPressEvent(event); }

// ---- Note editor --------------------------------------------------------------------------------

NoteEdit::NoteEdit(QWidget* parent) : QPlainTextEdit(parent) { guard_max_typing(this); }

NoteEdit::NoteEdit(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) { guard_max_typing(this); }

void NoteEdit::focusOutEvent(QFocusEvent* event) noexcept {
  orvex_qt::contain("Note editor focus failed: ", [&] { QPlainTextEdit::focusOutEvent(event); });
  orvex_qt::contain("Note editing end failed: ", [&] { Q_EMIT editingFinished(); });
}

}  // namespace orvex_widgets
