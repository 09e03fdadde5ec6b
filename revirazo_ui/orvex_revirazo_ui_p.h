// Helpers shared by the smart-camera window's source files.
#pragma once

#include "foundation/orvex_log.h"

#include <QString>

class QPushButton;
namespace orvex_host {
class LegacyWidgetView;
}

#include <exception>
#include <initializer_list>
#include <utility>
#include <string>

namespace orvex_revirazo_ui::detail {

// Runs `fn`; a failure is logged as "Smart camera <what> failed: <message>" and goes no further.
// Every slot, timer callback and event override of the window runs its work through it.
template <class F>
void guarded(const char* what, F&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Smart camera ") + what + " failed: " + e.what());
  } catch (...) {
    orvex_log::_err(std::string("Smart camera ") + what + " failed: unknown error");
  }
}

// `text` with each "{name}" replaced by its value, in one pass (a value is never read again).
QString fill(const QString& text, std::initializer_list<std::pair<const char*, QString>> fields);

// A colour role or font size of the token tables as text.
QString color(const char* role);
QString font_size(const char* size);

// The main dialog's button sizing for the "control" role, when the host has one (a test host
// may not).
void apply_role(orvex_host::LegacyWidgetView& host, QPushButton* button, const QString& padding);

}  // namespace orvex_revirazo_ui::detail
