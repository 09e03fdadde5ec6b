// The camera card's input: pointer picks, keys, hover, and the card as source and target of
// camera drags. Every gesture ends in a signal with the card's record; the card acts on nothing.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_card_p.h"
#include "widgets/orvex_widgets_p.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace orvex_widgets {

namespace {

constexpr const char* kInputFailed = "Camera card input failed: ";

bool has_handle(const orx::Json& payload) {
  const orx::Json h = orx::get(payload, "handle");
  return !h.is_null();
}

}  // namespace

void CameraCard::mousePressEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    if (event->button() == Qt::LeftButton) {
      _press_pos = _event_global_point(*event);
      setFocus(Qt::MouseFocusReason);
      const Qt::KeyboardModifiers mods = event->modifiers();
      _pick_on_release = false;
      if (mods & (Qt::ControlModifier | Qt::ShiftModifier)) {
        Q_EMIT multiPicked(_payload, (mods & Qt::ShiftModifier) ? QStringLiteral("shift") : QStringLiteral("ctrl"));
      } else if (_multi == true) {
        _pick_on_release = true;
      } else {
        Q_EMIT clicked(_payload);
      }
    }
    QFrame::mousePressEvent(event);
  });
}

void CameraCard::mouseMoveEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    if (_press_pos && (event->buttons() & Qt::LeftButton)) {
      const QPointF pos = _event_global_point(*event);
      const double moved = std::abs(pos.x() - _press_pos->x()) + std::abs(pos.y() - _press_pos->y());
      if (moved >= QApplication::startDragDistance()) {
        _press_pos.reset();
        _start_group_drag();
        event->accept();
        return;
      }
    }
    QFrame::mouseMoveEvent(event);
  });
}

void CameraCard::mouseReleaseEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    const bool is_click =
        _press_pos.has_value() && event->button() == Qt::LeftButton &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
    _press_pos.reset();
    const bool pick = _pick_on_release;
    _pick_on_release = false;
    QFrame::mouseReleaseEvent(event);
    if (!is_click) return;
    if (pick) Q_EMIT clicked(_payload);
    Q_EMIT clickReleased(_payload);
  });
}

void CameraCard::mouseDoubleClickEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    _press_pos.reset();
    if (event->button() == Qt::LeftButton) {
      Q_EMIT doubleClicked(_payload);
      event->accept();
      return;
    }
    QFrame::mouseDoubleClickEvent(event);
  });
}

void CameraCard::contextMenuEvent(QContextMenuEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] { Q_EMIT contextRequested(event, _payload); });
}

void CameraCard::keyPressEvent(QKeyEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const char* action = nullptr;
    if (mods == Qt::NoModifier) {
      if (key == Qt::Key_Return || key == Qt::Key_Enter) action = "view";
      else if (key == Qt::Key_Space) action = "toggle_batch";
      else if (key == Qt::Key_F2) action = "rename";
      else if (key == Qt::Key_Delete) action = "delete";
    } else if (mods == Qt::ControlModifier && key == Qt::Key_D) {
      action = "duplicate";
    }
    if (action == nullptr) {
      QFrame::keyPressEvent(event);
      return;
    }
    Q_EMIT actionRequested(QString::fromLatin1(action), _payload);
    event->accept();
  });
}

void CameraCard::enterEvent(QEnterEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    _hovered = true;
    _update_more_visibility();
    QFrame::enterEvent(event);
  });
}

void CameraCard::leaveEvent(QEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    _hovered = false;
    _update_more_visibility();
    QFrame::leaveEvent(event);
  });
}

void CameraCard::_start_group_drag() {
  _pick_on_release = false;
  const orx::Json handle_v = orx::get(_payload, "handle");
  if (handle_v.is_null()) return;
  const std::optional<long long> handle = orx::py_int(handle_v);
  if (!handle) throw orx::ValueError("camera handle is no whole number: " + orx::text_of(handle_v));

  auto* drag = new QDrag(this);
  drag->setMimeData(camera_mime_data(*handle));
  const QPixmap pm = grab();
  if (!pm.isNull()) {
    drag->setPixmap(pm);
    const double ratio = std::max(pm.devicePixelRatio(), 1.0);
    drag->setHotSpot(QPoint(px(12), static_cast<int>(pm.height() / ratio / 2.0)));
  }
  take_group_drop();
  take_set_drop();

  // The drag's event loop may delete the card (its list rebuilt meanwhile); then the notes are
  // still cleared, and nothing is emitted or touched.
  const QPointer<CameraCard> alive(this);
  const QPointer<QDrag> drag_alive(drag);
  _drag_exec(*drag, Qt::MoveAction);
  const std::optional<QString> group = take_group_drop();
  const std::optional<QString> sid = take_set_drop();
  if (alive.isNull()) return;
  if (!drag_alive.isNull()) drag->deleteLater();

  if (sid && !sid->isEmpty()) {
    Q_EMIT setDropRequested(_payload, *sid);
    return;
  }
  if (!group) return;
  if (_multi == true || *group != card::text(_payload, "group"))
    Q_EMIT groupDropRequested(_payload, *group);
}

bool CameraCard::_accepts_drag(const QDropEvent& event) const {
  const std::optional<std::int64_t> handle = camera_mime_handle(event.mimeData());
  if (!handle) return false;
  const std::optional<long long> own = orx::py_int(orx::get(_payload, "handle"));
  if (!has_handle(_payload) || !own) return true;
  return *handle != *own;
}

void CameraCard::dragEnterEvent(QDragEnterEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    if (!_accepts_drag(*event)) {
      event->ignore();
      return;
    }
    _set_drop_hint(true);
    event->acceptProposedAction();
  });
}

void CameraCard::dragMoveEvent(QDragMoveEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    if (_accepts_drag(*event)) event->acceptProposedAction();
    else event->ignore();
  });
}

void CameraCard::dragLeaveEvent(QDragLeaveEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    _set_drop_hint(false);
    QFrame::dragLeaveEvent(event);
  });
}

void CameraCard::dropEvent(QDropEvent* event) noexcept {
  orvex_qt::contain(kInputFailed, [&] {
    _set_drop_hint(false);
    if (!_accepts_drag(*event)) {
      event->ignore();
      return;
    }
    if (!_set_key.isEmpty()) note_set_drop(_set_key);
    else note_group_drop(card::text(_payload, "group"));
    event->acceptProposedAction();
  });
}

}  // namespace orvex_widgets
