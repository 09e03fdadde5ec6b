// The language switch of the main dialog's header.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

namespace orvex_widgets {

namespace D = orvex_data;
using detail::color;

LanguageSwitch::LanguageSwitch(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("OrxLanguageSwitch"));
  setCheckable(true);
  connect(this, &QAbstractButton::toggled, this, qslot([this](bool checked) noexcept {
            orvex_qt::contain("Language switch failed: ", [&] { _on_native_toggled(checked); });
          }));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_StyledBackground, true);
  _layout = new QHBoxLayout(this);
  _layout->setContentsMargins(px(1), px(1), px(1), px(1));
  _layout->setSpacing(0);
  setProperty("orxCustomDensity", true);
  setProperty("orxDensityRole", QStringLiteral("control"));
  _apply_style();
  apply_density(D::UI_DENSITY_COMFORTABLE);
}

void LanguageSwitch::_apply_style() {
  const QString sheet =
      QStringLiteral("QWidget#OrxLanguageSwitch { background: ") + color("bg_dark") +
      QStringLiteral("; border: 1px solid ") + color("secondary") + QStringLiteral("; border-radius: ") +
      QString::fromLatin1(D::RADIUS_CONTROL) + QStringLiteral("; }\n") +
      QStringLiteral("QPushButton#OrxLanguageSwitchItem { background: transparent; color: ") + color("text_muted") +
      QStringLiteral("; border: none; border-radius: ") + QString::fromLatin1(D::RADIUS_MICRO) +
      QStringLiteral("; padding: 0; margin: 0; min-height: 0; font-size: ") + detail::font_size("s") +
      QStringLiteral("; font-weight: normal; }\n") +
      QStringLiteral("QPushButton#OrxLanguageSwitchItem:hover { background: ") + color("bg_hover") +
      QStringLiteral("; color: ") + color("text") + QStringLiteral("; }\n") +
      QStringLiteral("QPushButton#OrxLanguageSwitchItem:checked { background: ") + color("seg_on") +
      QStringLiteral("; color: ") + color("seg_on_text") + QStringLiteral("; font-weight: bold; }\n") +
      QStringLiteral("QWidget#OrxLanguageSwitch:focus { border: 1px solid ") + color("primary_light") +
      QStringLiteral("; }");
  setStyleSheet(qss(sheet));
}

void LanguageSwitch::addItem(const QString& text, const QVariant& user_data) {
  const int n = count();
  _items.emplace_back(text, user_data);
  auto* b = new QPushButton(text, this);
  b->setObjectName(QStringLiteral("OrxLanguageSwitchItem"));
  b->setCheckable(true);
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  // A push button keeps its text height; the items fill the switch inside its 1-pixel frame.
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  connect(b, &QAbstractButton::clicked, this, qslot([this, n]() noexcept {
            orvex_qt::contain("Language switch failed: ", [&] { setCurrentIndex(n); });
          }));
  _buttons.push_back(b);
  _layout->addWidget(b, 1);
  _refresh_buttons();
}

void LanguageSwitch::addItems(const QStringList& items) {
  const QStringList copy = items;
  for (const QString& text : copy) addItem(text);
}

void LanguageSwitch::_refresh_buttons() {
  for (std::size_t k = 0; k < _buttons.size(); ++k) {
    _buttons[k]->setChecked(static_cast<int>(k) == _index);
    _buttons[k]->setAccessibleName(_items[k].first);
  }
  QAbstractButton::setChecked(_index == 1);
  const QString text = currentText();
  if (!text.isEmpty()) setAccessibleDescription(text);
}

void LanguageSwitch::setCurrentIndex(int index) {
  if (index < 0 || index >= count()) return;
  const bool changed = _index != index;
  _index = index;
  _refresh_buttons();
  if (changed && !signalsBlocked()) Q_EMIT currentIndexChanged(index);
}

QString LanguageSwitch::currentText() const {
  return _index >= 0 && _index < count() ? _items[static_cast<std::size_t>(_index)].first : QStringLiteral("");
}

QVariant LanguageSwitch::itemData(int index) const {
  if (index < 0) index += count();
  if (index < 0 || index >= count()) return QVariant();
  return _items[static_cast<std::size_t>(index)].second;
}

void LanguageSwitch::_on_native_toggled(bool checked) {
  const int target = checked ? 1 : 0;
  if (target < count() && target != _index) setCurrentIndex(target);
}

int LanguageSwitch::apply_density(const std::string& density) {
  const std::string d = normalize_ui_density(density);
  setProperty("orxDensity", detail::qs(d));
  const int h = density_height("control", d);
  setFixedSize(px(SWITCH_WIDTH), px(h));
  _refresh_buttons();
  updateGeometry();
  return h;
}

void LanguageSwitch::paintEvent(QPaintEvent* /*event*/) noexcept {
  orvex_qt::contain("Language switch paint failed: ", [&] {
    QStyleOption option;
    option.initFrom(this);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_Widget, option);
  });
}

void LanguageSwitch::mousePressEvent(QMouseEvent* event) noexcept {
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void LanguageSwitch::mouseReleaseEvent(QMouseEvent* event) noexcept { event->accept(); }

// A key that selects runs the owner's listeners: whatever fails there stays in this handler.
void LanguageSwitch::keyPressEvent(QKeyEvent* event) noexcept {
  orvex_qt::contain("Language switch failed: ", [&] {
    const int key = event->key();
    const bool plain = detail::has_no_modifier(*event);
    if (plain && (key == Qt::Key_Left || key == Qt::Key_Home)) {
      setCurrentIndex(0);
      event->accept();
    } else if (plain && (key == Qt::Key_Right || key == Qt::Key_End)) {
      setCurrentIndex(std::max(0, count() - 1));
      event->accept();
    } else if (detail::is_activation_key(key)) {
      if (plain) {
        setCurrentIndex(_index == 0 ? 1 : 0);
        event->accept();
      } else {
        event->ignore();
      }
    } else {
      QAbstractButton::keyPressEvent(event);
    }
  });
}

void LanguageSwitch::keyReleaseEvent(QKeyEvent* event) noexcept {
  detail::exact_key_release(event, "Language switch failed: ", [&] { QAbstractButton::keyReleaseEvent(event); });
}

}  // namespace orvex_widgets
