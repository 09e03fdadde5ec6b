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

void LinkLine::enterEvent(QEnterEvent* event) {
  _hot = true;
  _paint_state();
  ElidedLabel_::enterEvent(event);
}

void LinkLine::leaveEvent(QEvent* event) {
  _hot = false;
  _paint_state();
  ElidedLabel_::leaveEvent(event);
}

void LinkLine::focusInEvent(QFocusEvent* event) {
  ElidedLabel_::focusInEvent(event);
  _paint_state();
}

void LinkLine::focusOutEvent(QFocusEvent* event) {
  ElidedLabel_::focusOutEvent(event);
  _paint_state();
}

void LinkLine::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    Q_EMIT clicked();
    return;
  }
  ElidedLabel_::mousePressEvent(event);
}

void LinkLine::keyPressEvent(QKeyEvent* event) {
  if (_is_click_key(*event)) {
    event->accept();
    Q_EMIT clicked();
    return;
  }
  ElidedLabel_::keyPressEvent(event);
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

void NoteLine::enterEvent(QEnterEvent* event) {
  ElidedLabel_::enterEvent(event);  // not the link line's, which would mark the whole line hot
  _hover(mapFromGlobal(QCursor::pos()).x());
}

void NoteLine::mouseMoveEvent(QMouseEvent* event) {
  _hover(event->position().toPoint().x());
  ElidedLabel_::mouseMoveEvent(event);
}

void NoteLine::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();  // a press beside the text is swallowed too
    if (_in_text_zone(event->position().toPoint().x())) Q_EMIT clicked();
    return;
  }
  LinkLine::mousePressEvent(event);
}

void NoteLine::keyPressEvent(QKeyEvent* event) { LinkLine::keyPressEvent(event); }

// ---- Note editor --------------------------------------------------------------------------------

NoteEdit::NoteEdit(QWidget* parent) : QPlainTextEdit(parent) { guard_max_typing(this); }

NoteEdit::NoteEdit(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) { guard_max_typing(this); }

void NoteEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  Q_EMIT editingFinished();
}

}  // namespace orvex_widgets
