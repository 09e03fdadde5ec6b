// A finished run's result record turned into its terminal state, its one-line status and the
// report of errors, warnings and scene-restore problems.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_batch_p.h"
#include "dialog/orvex_host.h"

#include "foundation/orvex_errors.h"
#include "i18n/orvex_i18n.h"

namespace orvex_controllers {

using namespace batch_detail;

namespace {

Json list_of(const Json& summary, const char* key) {
  const Json v = orx::get(summary, key);
  return v.is_array() ? v : Json::array();
}

bool restore_ok(const Json& summary) { return orx::get(summary, "scene_restore_ok", true) != false; }

std::size_t warning_count(const Json& summary) {
  const std::size_t details = list_size(summary, "warning_details");
  return details > 0 ? details : list_size(summary, "warnings");
}

}  // namespace

std::string BatchController::_terminal_state(const Json& summary) {
  if (!restore_ok(summary)) return "recovery";
  if (orx::truthy(orx::get(summary, "_exception"))) return "failed";
  for (const Json& name : list_of(summary, "failed"))
    if (name == "Batch") return "failed";
  for (const Json& issue : list_of(summary, "failed_details"))
    if (orx::get(issue, "camera") == "Batch") return "failed";
  if (orx::truthy(orx::get(summary, "cancelled"))) return "cancelled";
  if (count_of(summary, "processed", 0) < count_of(summary, "total", settings_table::RESULT_TOTAL_DEFAULT))
    return "failed";
  if (list_size(summary, "failed") > 0 || warning_count(summary) > 0) return "issues";
  return "success";
}

QString BatchController::_terminal_message(const Json& summary, const std::string& operation) {
  const std::string state = _terminal_state(summary);
  const QString processed = num(count_of(summary, "processed", 0));
  const QString total = num(count_of(summary, "total", settings_table::RESULT_TOTAL_DEFAULT));
  const QString done = num(count_of(summary, "done", 0));
  if (state == "recovery") return tx("status_batch_recovery_required", {{"processed", processed}, {"total", total}});
  if (state == "failed") return tx("status_batch_failed", {{"processed", processed}, {"total", total}});
  if (state == "cancelled") return tx("status_batch_cancelled", {{"done", done}, {"total", total}});
  if (state == "issues") {
    return tx("status_batch_completed_issues",
              {{"processed", processed},
               {"total", total},
               {"done", done},
               {"failed", num(static_cast<long long>(list_size(summary, "failed")))},
               {"warnings", num(static_cast<long long>(warning_count(summary)))}});
  }
  if (operation == "capture") return tx("status_capture_done", {{"done", done}, {"total", total}});
  return tx("status_batch_done", {{"done", done}, {"total", total}});
}

std::string BatchController::_format_result_details(const Json& summary) {
  const Json failures = list_of(summary, "failed_details");
  Json warnings = list_of(summary, "warning_details");
  if (warnings.empty()) {
    for (const Json& text : list_of(summary, "warnings")) {
      warnings.push_back(orvex_errors::make_issue(
          "ORX-REN-001", {.camera = "", .stage = "warning", .message = text, .severity = "warning"}));
    }
  }
  std::vector<std::string> lines;
  const auto section = [&](const char* heading, const Json& items, bool issues) {
    if (items.empty()) return;
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(
        orvex_host::fill(orvex_i18n::tq(heading), {{"n", num(static_cast<long long>(items.size()))}}).toStdString());
    for (const Json& item : items)
      lines.push_back("- " + (issues ? orvex_errors::format_issue(item)
                                     : (item.is_string() ? item.get<std::string>() : orx::text_of(item))));
  };
  section("error_details_failures", failures, true);
  section("error_details_warnings", warnings, true);
  section("error_details_restore", list_of(summary, "restore_errors"), false);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

void BatchController::_show_result_details(View& host, const Json& summary, const std::string&) const {
  const std::string details = _format_result_details(summary);
  if (details.empty()) return;
  host.show_result_details(QString::fromStdString(details), static_cast<int>(list_size(summary, "failed_details")),
                           static_cast<int>(warning_count(summary)), !restore_ok(summary));
}

}  // namespace orvex_controllers
