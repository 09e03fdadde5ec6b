// The pill group: construction, painting, item icons and icon-only mode, selection,
// accessible description, density and sizing.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvex_widgets {

namespace S = orvex_style;

// ---- Construction -----------------------------------------------------------------------------

PillGroup::PillGroup(const QStringList& items, int default_index, QWidget* parent, bool allow_none,
                     const QString& kind)
    : QWidget(parent), _items(items), _allow_none(allow_none) {
  setObjectName(QStringLiteral("OrxPillGroup"));
  if (!_items.isEmpty()) {
    _index = default_index;
    if (_index < 0 || _index >= count()) _index = _allow_none ? -1 : 0;
  } else {
    _index = -1;
  }
  _kind = (kind == QLatin1String("tab") || kind == QLatin1String("segment")) ? kind : QStringLiteral("value");
  const bool segment = _kind == QLatin1String("segment");
  const int margin = segment ? 2 : 0;
  const int spacing = _kind == QLatin1String("tab") ? 0 : (segment ? 2 : 4);
  _layout = new FlowLayout(this, margin, spacing, false);
  QSizePolicy policy(segment ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setProperty("orxCustomDensity", true);
  setProperty("orxDensityRole", QStringLiteral("pill"));
  _rebuild();
}

void PillGroup::_rebuild() {
  for (PillButton_* b : _buttons) {
    _layout->removeWidget(b);
    b->hide();
    b->deleteLater();
  }
  _buttons.clear();
  const PillKindStyle look = _pill_kind_style(_kind.toStdString(), _density);
  for (int i = 0; i < count(); ++i) {
    const QString& text = _items[i];
    auto* b = new PillButton_(text, this);
    b->pill_padding = _item_padding();
    b->setObjectName(look.object_name);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(qss(look.style));
    b->setFixedHeight(px(look.height));
    b->setAccessibleName(text);
    connect(b, &QAbstractButton::clicked, this, qslot([this, i]() noexcept {
              orvex_qt::contain("Pill click failed: ", [&] { _on_clicked(i); });
            }));
    _layout->addWidget(b);
    _buttons.push_back(b);
  }
  _apply_item_icons();
  if (_icon_only) _sync_icon_only();
  _sync_checks();
  updateGeometry();
}

int PillGroup::_item_padding() const {
  if (_kind == QLatin1String("tab")) return S::TAB_PAD;
  if (_kind == QLatin1String("segment")) return 12;
  return detail::value_pill_padding(_density);
}

void PillGroup::paintEvent(QPaintEvent* event) noexcept {
  orvex_qt::contain("Pill group paint failed: ", [&] {
    if (_kind == QLatin1String("value")) {
      QWidget::paintEvent(event);
      return;
    }
    QPainter p(this);
    if (_kind == QLatin1String("tab")) {
      p.fillRect(QRect(0, height() - 1, width(), 1), QColor(detail::color("border")));
    } else {
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(QColor(detail::color("border")), 1));
      p.setBrush(QColor(detail::color("bg_dark")));
      const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      p.drawRoundedRect(track, px(7), px(7));
    }
    p.end();
  });
}

// ---- Item icons and icon-only mode --------------------------------------------------------------

void PillGroup::set_item_icons(const QStringList& action_names, int size) {
  _icon_names = action_names;
  _icon_size = size;
  _apply_item_icons();
  if (_icon_only) {
    _icon_only = false;
    if (!set_icon_only(true)) _sync_icon_only();
  }
  updateGeometry();
}

bool PillGroup::set_icon_only(bool icon_only) {
  bool on = icon_only && !_items.isEmpty() && _icon_names.size() >= _items.size();
  for (qsizetype i = 0; on && i < _items.size(); ++i)
    if (_icon_names[i].isEmpty()) on = false;
  if (on == _icon_only) return false;
  _icon_only = on;
  _sync_icon_only();
  updateGeometry();
  return true;
}

void PillGroup::_sync_icon_only() {
  for (std::size_t i = 0; i < _buttons.size(); ++i) {
    PillButton_* b = _buttons[i];
    const QString text = static_cast<qsizetype>(i) < _items.size() ? _items[static_cast<qsizetype>(i)] : QString();
    b->setText(_icon_only ? QString() : text);
    const bool autotip = b->property("orxAutoTip").toBool();
    if (_icon_only) {
      if (autotip || b->toolTip().isEmpty()) {
        b->setToolTip(text);
        b->setProperty("orxAutoTip", true);
      }
    } else if (autotip) {
      b->setToolTip(QString());
      b->setProperty("orxAutoTip", false);
    }
    b->updateGeometry();
  }
}

void PillGroup::_apply_item_icons() {
  const std::string kind = _kind.toStdString();
  for (std::size_t i = 0; i < _buttons.size(); ++i) {
    PillButton_* b = _buttons[i];
    const QString name =
        static_cast<qsizetype>(i) < _icon_names.size() ? _icon_names[static_cast<qsizetype>(i)] : QString();
    if (name.isEmpty()) {
      if (!b->icon().isNull()) b->setIcon(QIcon());
      continue;
    }
    QIcon icon;
    icon.addPixmap(icon_pixmap(name, S::idle_text_color(kind), _icon_size), QIcon::Normal, QIcon::Off);
    icon.addPixmap(icon_pixmap(name, S::chosen_text_color(kind), _icon_size), QIcon::Normal, QIcon::On);
    b->setIcon(icon);
    b->setIconSize(QSize(px(_icon_size), px(_icon_size)));
  }
}

// ---- Selection ----------------------------------------------------------------------------------

void PillGroup::_sync_checks() {
  for (std::size_t i = 0; i < _buttons.size(); ++i) {
    PillButton_* b = _buttons[i];
    const bool was_blocked = b->blockSignals(true);
    b->setChecked(static_cast<int>(i) == _index);
    b->blockSignals(was_blocked);
  }
  _refresh_accessible_value();
}

void PillGroup::_on_clicked(int index) {
  if (index == _index) {
    _sync_checks();
    return;
  }
  setCurrentIndex(index);
}

void PillGroup::setCurrentIndex(int index) {
  if (index == -1 && !_allow_none) return;
  if (index != -1 && (index < 0 || index >= count())) return;
  if (index != _index) {
    _index = index;
    _sync_checks();
    Q_EMIT currentIndexChanged(index);
    return;
  }
  _sync_checks();
}

QString PillGroup::currentText() const { return itemText(_index); }

QString PillGroup::itemText(int index) const {
  return index >= 0 && index < count() ? _items[index] : QStringLiteral("");
}

void PillGroup::setItems(const QStringList& items) {
  if (items == _items) return;
  _items = items;
  if (_index >= count()) _index = _allow_none ? -1 : std::max(0, count() - 1);
  _rebuild();
}

void PillGroup::setItemText(int index, const QString& text) {
  if (index < 0 || index >= count() || _items[index] == text) return;
  _items[index] = text;
  PillButton_* b = _buttons[static_cast<std::size_t>(index)];
  b->setText(_icon_only ? QString() : text);
  b->setAccessibleName(text);
  b->updateGeometry();
  _refresh_accessible_value();
  updateGeometry();
}

void PillGroup::setItemToolTip(int index, const QString& text) {
  if (index < 0 || index >= static_cast<int>(_buttons.size())) return;
  PillButton_* b = _buttons[static_cast<std::size_t>(index)];
  b->setToolTip(text);
  b->setProperty("orxAutoTip", false);
}

void PillGroup::_refresh_accessible_value() {
  const QString name = accessibleName().trimmed();
  const QString value = currentText().trimmed();
  const QString tip = toolTip().trimmed();
  QString label;
  if (!name.isEmpty() && !value.isEmpty())
    label = name + QStringLiteral(": ") + value;
  else
    label = !name.isEmpty() ? name : value;
  QStringList parts;
  if (!label.isEmpty()) parts << label;
  if (!tip.isEmpty() && tip != name && tip != value && tip != label) parts << tip;
  setAccessibleDescription(parts.join(QStringLiteral(". ")));
}

// ---- Density and sizing -------------------------------------------------------------------------

void PillGroup::apply_density(const std::string& density) {
  _density = normalize_ui_density(density);
  setProperty("orxDensity", detail::qs(_density));
  const PillKindStyle look = _pill_kind_style(_kind.toStdString(), _density);
  for (PillButton_* b : _buttons) {
    b->pill_padding = _item_padding();
    b->setStyleSheet(qss(look.style));
    b->setFixedHeight(px(look.height));
    b->updateGeometry();
  }
  updateGeometry();
}

int PillGroup::requiredContentWidth() const {
  int widest = 0;
  for (const PillButton_* b : _buttons) widest = std::max(widest, b->sizeHint().width());
  return widest;
}

QSize PillGroup::sizeHint() const {
  if (_kind == QLatin1String("value") || _buttons.empty()) return _layout->sizeHint();
  int width = 0;
  for (const PillButton_* b : _buttons) width += b->sizeHint().width();
  const int n = static_cast<int>(_buttons.size());
  const QMargins m = _layout->contentsMargins();
  width += std::max(0, n - 1) * std::max(0, _layout->_hSpace) + m.left() + m.right();
  return {width, _layout->heightForWidth(width)};
}

QSize PillGroup::minimumSizeHint() const { return _layout->minimumSize(); }

int PillGroup::heightForWidth(int width) const { return _layout->heightForWidth(width); }

}  // namespace orvex_widgets
