// Private parts of orvex_widgets shared by its source files.
#pragma once

#include "widgets/orvex_widgets.h"

#include "ui_base/orvex_qt.h"

#include <QIcon>
#include <QKeyEvent>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_widgets::detail {

// Module-level values that change after loading.
struct State {
  std::optional<QIcon> app_icon;                              // _APP_ICON
  std::vector<std::pair<std::string, QString>> group_drop;    // _GROUP_DROP
};

State& st();

inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The warm accent of the anchor icon on a meta line and of the first tag chip over a preview.
inline constexpr const char* WARM_ACCENT = "#ffd98a";

inline QString color(std::string_view role) { return QString::fromLatin1(orvex_data::COLORS.at(role)); }
inline QString font_size(std::string_view key) { return QString::fromLatin1(orvex_data::FONTS.at(key)); }

// Left and right padding of a value pill (design pixels).
inline int value_pill_padding(std::string_view density) {
  return density == orvex_data::UI_DENSITY_COMPACT ? 7 : 8;
}

// Whether the widget's style-sheet class draws a one-pixel border (secondary and icon buttons).
inline bool draws_border(const QWidget& w) {
  const QString cls = w.property("class").toString();
  return cls == QLatin1String("secondary") || cls == QLatin1String("icon_btn");
}

// Space, Return or Enter: the keys that click a pill, a section header or the language switch.
inline bool is_activation_key(int key) {
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The modifier test is equality with the empty set: the keypad flag counts as a modifier.
inline bool has_no_modifier(const QKeyEvent& event) { return event.modifiers() == Qt::NoModifier; }

// Key handling of the buttons that click exactly once on an activation key: pressed without
// modifiers it clicks and is taken, with modifiers it passes to the parent; other keys go to
// the base class (`base`). The click runs the owner's listeners: whatever fails there stays
// in the handler and is logged after `failure`.
template <class Base, class Click>
void exact_key_press(QKeyEvent* event, const char* failure, Base&& base, Click&& click) noexcept {
  orvex_qt::contain(failure, [&] {
    if (!is_activation_key(event->key())) {
      base();
      return;
    }
    if (has_no_modifier(*event)) {
      click();
      event->accept();
    } else {
      event->ignore();
    }
  });
}

// The release of an activation key is ignored, so the base class cannot click a second time.
template <class Base>
void exact_key_release(QKeyEvent* event, const char* failure, Base&& base) noexcept {
  if (is_activation_key(event->key())) {
    event->ignore();
    return;
  }
  orvex_qt::contain(failure, [&] { base(); });
}

}  // namespace orvex_widgets::detail
