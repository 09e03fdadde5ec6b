// What the parts of the test-render row share: the dialog's parts they reach and the wording of
// a failure in one log line.
#pragma once

#include "dialog/orvex_testrow.h"

#include <exception>
#include <string>
#include <string_view>

class QObject;

namespace orvex_testrow::detail {

// The failure's description with its line breaks replaced by " | ".
std::string one_line(std::string_view text);
std::string one_line(const std::exception& e);
// Writes `prefix` + the description of the failure being handled (inside a catch block).
void log_current(std::string_view prefix) noexcept;

// The dialog's AI prompt panel; null when it has none.
QObject* panel_of(Host& host);
// The camera's noted test render from the dialog's thumbnail controller; none without one.
std::optional<Json> noted_render(Host& host, std::optional<Handle> handle);
// The camera's handle, or the selected camera's when the record has none.
std::optional<Handle> handle_or_selected(Host& host, const Json& cam);
// The dialog's single test render of `cam` with its own follow-ups (orx::TypeError when the host
// is no main dialog).
Json run_single(Host& host, const Json& cam);
// Asks the batch controller to stop the single test render that is running.
void stop_single(Host& host);
// The dialog's quick export.
void quick_export(Host& host);

}  // namespace orvex_testrow::detail
