// Helpers the centre column's files share.
#pragma once

#include "core/orx_error.h"
#include "dialog/orvex_viewer_ui.h"
#include "foundation/orvex_log.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace orvex_viewer_ui::detail_ {

// A version record's number, through the shared whole-number conversion; orx::ValueError when
// it has none.
long long version_number(const orx::Json& record);
std::vector<long long> version_numbers(const std::vector<orx::Json>& versions);
// "v" and the number with at least two digits ("v03").
QString version_label(long long v);

// Logs a failure of the centre view as one line: "Dang xem: <what>: <type and message>".
inline void log_failure(std::string_view what, const std::exception* e) noexcept {
  try {
    orvex_log::_err("Dang xem: " + std::string(what) + ": " + (e ? orx::one_line_report(*e) : "unknown failure"));
  } catch (...) {
  }
}

// A signal handler that keeps its failures in: each one is logged as above and goes no further.
template <class F>
auto slot(std::string_view what, F body) {
  return [what = std::string(what), body = std::move(body)](auto&&... args) noexcept {
    try {
      body(std::forward<decltype(args)>(args)...);
    } catch (const std::exception& e) {
      log_failure(what, &e);
    } catch (...) {
      log_failure(what, nullptr);
    }
  };
}

}  // namespace orvex_viewer_ui::detail_
