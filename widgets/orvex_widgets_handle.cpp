// The column splitter handle and the two height-fitting containers.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace orvex_widgets {

namespace D = orvex_data;

namespace {
constexpr const char* kHandleFailed = "Column handle input failed: ";
}  // namespace

// ---- ColumnHandle -----------------------------------------------------------------------------

ColumnHandle::ColumnHandle(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OrxColumnHandle"));
  set_draggable(true);
}

void ColumnHandle::set_draggable(bool draggable) {
  _draggable = draggable;
  _press_x.reset();
  if (draggable) {
    setCursor(Qt::SplitHCursor);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setFixedWidth(px(D::COLUMN_HANDLE_W));
  } else {
    unsetCursor();
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setFixedHeight(px(1));
  }
  update();
}

void ColumnHandle::enterEvent(QEnterEvent* event) noexcept {
  orvex_qt::contain(kHandleFailed, [&] {
    _hover = true;
    update();
    QWidget::enterEvent(event);
  });
}

void ColumnHandle::leaveEvent(QEvent* event) noexcept {
  orvex_qt::contain(kHandleFailed, [&] {
    _hover = false;
    update();
    QWidget::leaveEvent(event);
  });
}

void ColumnHandle::mousePressEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kHandleFailed, [&] {
    if (_draggable && event->button() == Qt::LeftButton) {
      _press_x = _event_global_x(*event);
      update();
      event->accept();
      return;
    }
    QWidget::mousePressEvent(event);
  });
}

void ColumnHandle::mouseMoveEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kHandleFailed, [&] {
    if (_press_x) {
      // Halves go to the even neighbour.
      Q_EMIT dragged(static_cast<int>(std::nearbyint(_event_global_x(*event) - *_press_x)));
      event->accept();
      return;
    }
    QWidget::mouseMoveEvent(event);
  });
}

void ColumnHandle::mouseReleaseEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kHandleFailed, [&] {
    if (_press_x) {
      _press_x.reset();
      update();
      Q_EMIT released();
      event->accept();
      return;
    }
    QWidget::mouseReleaseEvent(event);
  });
}

void ColumnHandle::mouseDoubleClickEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kHandleFailed, [&] {
    if (_draggable) {
      Q_EMIT resetRequested();
      event->accept();
      return;
    }
    QWidget::mouseDoubleClickEvent(event);
  });
}

void ColumnHandle::paintEvent(QPaintEvent* /*event*/) noexcept {
  orvex_qt::contain("Column handle paint failed: ", [&] {
    const bool active = _draggable && (_hover || _press_x.has_value());
    const QColor c(detail::color(active ? "primary" : "border"));
    QPainter p(this);
    if (_draggable) {
      const int lw = active ? px(2) : 1;
      p.fillRect(QRect(static_cast<int>(std::floor((width() - lw) / 2.0)), 0, lw, height()), c);
    } else {
      p.fillRect(rect(), c);
    }
    p.end();
  });
}

// ---- HeightFitFrame ---------------------------------------------------------------------------

QSize HeightFitFrame::_fit(const QSize& base) const {
  const QLayout* lay = layout();
  const int w = width();
  if (lay == nullptr || w <= 0 || !lay->hasHeightForWidth()) return base;
  const int h = lay->heightForWidth(w);
  return QSize(base.width(), std::max(h, base.height()));
}

QSize HeightFitFrame::sizeHint() const { return _fit(QFrame::sizeHint()); }
QSize HeightFitFrame::minimumSizeHint() const { return _fit(QFrame::minimumSizeHint()); }

void HeightFitFrame::resizeEvent(QResizeEvent* event) noexcept {
  orvex_qt::contain("Height-fit frame resize failed: ", [&] {
    QFrame::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) updateGeometry();
  });
}

// ---- FollowScrollArea -------------------------------------------------------------------------

FollowScrollArea::FollowScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);
  setWidget(content);
  if (content != nullptr) {
    content->installEventFilter(this);
    setVisible(!content->isHidden());
  }
}

bool FollowScrollArea::eventFilter(QObject* obj, QEvent* event) noexcept {
  orvex_qt::contain("Scroll area follow failed: ", [&] {
    if (obj == nullptr || obj != widget()) return;
    if (event->type() == QEvent::ShowToParent) setVisible(true);
    else if (event->type() == QEvent::HideToParent) setVisible(false);
  });
  bool result = false;
  orvex_qt::contain("Scroll area filter failed: ", [&] { result = QScrollArea::eventFilter(obj, event); });
  return result;
}

}  // namespace orvex_widgets
