// Helpers the group mixins' files share.
#pragma once

#include "core/orx_error.h"
#include "core/orx_json.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"

#include <QString>

#include <exception>
#include <string>

namespace orvex_groups_ui {

// The scene's group colour map (or the test's).
orx::Json read_group_colors();
// A translated text with the fields `n` and `grp` filled.
QString fmt_n(const char* key, long long n, const QString& group);

// Runs a user action of the group mixins: a failure is logged as one line
// "Groups: <what>: <Type: message>" and goes no further.
template <class F>
bool group_step(const char* what, F&& body) noexcept {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Groups: ") + what + ": " + orx::one_line_report(e));
  } catch (...) {
    orvex_log::_err(std::string("Groups: ") + what + ": unknown failure");
  }
  return false;
}

}  // namespace orvex_groups_ui
