// Helpers shared by the layout mixin's source files.
#pragma once

#include "dialog/orvex_layout.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QString>

#include <string_view>

namespace orvex_layout::detail_ {

// A colour role of COLORS, a font size of FONTS.
inline QString C(std::string_view role) { return QString::fromLatin1(orvex_data::COLORS.at(role)); }
inline QString F(std::string_view key) { return QString::fromLatin1(orvex_data::FONTS.at(key)); }
// The text of a translation key in the current language.
inline QString tr(std::string_view key) { return QString::fromStdString(orvex_i18n::t(key)); }

// A vertical / horizontal layout on `widget` (none when null) without margins, with `spacing`
// device pixels between its items.
inline QVBoxLayout* column(QWidget* widget, int spacing = 0) {
  auto* lay = new QVBoxLayout(widget);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(spacing);
  return lay;
}
inline QHBoxLayout* row_of(QWidget* widget, int spacing = 0) {
  auto* lay = new QHBoxLayout(widget);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(spacing);
  return lay;
}

// Puts `object` into the view's member table under `name` and returns it.
template <class T>
T* put(LegacyWidgetView& view, std::string_view name, T* object) {
  view.ui[std::string(name)] = object;
  return object;
}

}  // namespace orvex_layout::detail_

#include "ui_base/orvex_qt.h"

#include <string>
#include <utility>

namespace orvex_layout::detail_ {

// A slot taking exactly `A...` (Qt hands it only those of the signal's arguments): runs `f`
// and logs a failure as "Layout: <what> failed: <message>" instead of passing it to Qt.
template <class... A, class F>
auto guarded(const char* what, F f) {
  return orvex_qt::qslot([what, f = std::move(f)](A... args) noexcept {
    orvex_qt::contain(std::string("Layout: ") + what + " failed: ", [&] { f(args...); });
  });
}

}  // namespace orvex_layout::detail_
