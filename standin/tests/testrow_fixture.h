// What the test-render row's stand-in tests share: a user's click and a wait on the event loop.
#pragma once

#include "gui_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

namespace testrow_test {

using standin_test::wait_for;

// A left-button press and release at the widget's centre, as a user's click.
inline void click(QWidget* w) {
  const QPointF at = QRectF(w->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

}  // namespace testrow_test
