// Responsive push buttons: the icon-only switch with its full-label width, and the menu button.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

namespace orvex_widgets {

namespace D = orvex_data;

namespace {

QString text_or_empty(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// Padding the density functions recorded (design pixels); 12 when none was recorded.
int recorded_padding(const QWidget& w) {
  const int pad = _property_int(&w, "orxDensityHPadding", 0);
  return pad <= 0 ? 12 : pad;
}

}  // namespace

ResponsivePushButton::ResponsivePushButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), _full_text(text_or_empty(text)) {}

void set_button_text(QAbstractButton* button, const QString& text) {
  if (auto* responsive = qobject_cast<ResponsivePushButton*>(button)) responsive->setText(text);
  else if (button) button->setText(text);
}

void ResponsivePushButton::set_min_icon_only(bool on) {
  _min_icon_only = on;
  QSizePolicy policy = sizePolicy();
  policy.setHorizontalPolicy(on ? QSizePolicy::Preferred : QSizePolicy::Minimum);
  setSizePolicy(policy);
  updateGeometry();
}

QSize ResponsivePushButton::minimumSizeHint() const {
  QSize hint = QPushButton::minimumSizeHint();
  if (!_min_icon_only || _icon_only) return hint;
  hint.setWidth(std::min(px(ICON_ONLY_MIN_W), hint.width()));
  return hint;
}

void ResponsivePushButton::setText(const QString& text) {
  _full_text = text_or_empty(text);
  QPushButton::setText(_icon_only ? QStringLiteral("") : _full_text);
  _sync_icon_only_meta();
}

int ResponsivePushButton::full_width_hint() {
  ensurePolished();
  const int pad = recorded_padding(*this);
  const int border = detail::draws_border(*this) ? 1 : 0;
  const int icon_w = icon().isNull() ? 0 : icon().actualSize(iconSize()).width() + 4;
  const int text_w = fontMetrics().horizontalAdvance(_full_text);
  return icon_w + text_w + px(2 * pad) + 2 * border + px(2);
}

bool ResponsivePushButton::set_icon_only(bool icon_only) {
  const bool on = icon_only && !icon().isNull();
  if (on == _icon_only) return false;
  _icon_only = on;
  QPushButton::setText(on ? QStringLiteral("") : _full_text);
  setMinimumWidth(on ? px(ICON_ONLY_MIN_W) : 0);
  setProperty("orxIconOnly", on);
  _sync_icon_only_meta();
  updateGeometry();
  return true;
}

void ResponsivePushButton::_sync_icon_only_meta() {
  if (_icon_only) {
    if (toolTip().isEmpty() || _auto_tooltip) {
      setToolTip(_full_text);
      _auto_tooltip = true;
    }
    if (accessibleName().trimmed().isEmpty()) setAccessibleName(_full_text);
  } else if (_auto_tooltip) {
    setToolTip(QStringLiteral(""));
    _auto_tooltip = false;
  }
}

void MenuPushButton::setStyleSheet(const QString& sheet) {
  const QString text = text_or_empty(sheet);
  const QString written = detail::qs(ARROW);
  const QString arrow = qss(written);
  if (text.contains(written) || text.contains(arrow)) QPushButton::setStyleSheet(text);
  else QPushButton::setStyleSheet(text + arrow);
}

void MenuPushButton::mousePressEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain("Menu button press failed: ", [&] {
    if (event->button() == Qt::LeftButton && isEnabled() && menu() != nullptr &&
        rect().contains(event->position().toPoint())) {
      event->accept();
      // The menu runs its own event loop, in which the button may be deleted: after it
      // returns only the guard is read, and a button that is gone is left alone.
      const QPointer<MenuPushButton> alive(this);
      showMenu();
      if (!alive.isNull()) update();
      return;
    }
    ResponsivePushButton::mousePressEvent(event);
  });
}

void set_widget_style_sheet(QWidget* widget, const QString& sheet) {
  if (widget == nullptr) return;
  if (auto* menu_button = qobject_cast<MenuPushButton*>(widget)) menu_button->setStyleSheet(sheet);
  else widget->setStyleSheet(sheet);
}

}  // namespace orvex_widgets
