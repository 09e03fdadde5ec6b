// Failures and warnings of a run, entered into its BatchResult.
#include "scene/orvex_batch_p.h"

#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"

namespace orvex_batch {

namespace {

std::string default_code(const std::string& stage) {
  static const std::map<std::string, std::string, std::less<>> table{
      {"camera_lookup", "ORX-CAM-001"}, {"environment", "ORX-ENV-002"}, {"visibility", "ORX-VIS-001"},
      {"render", "ORX-BAT-003"},        {"batch", "ORX-BAT-004"},       {"validation", "ORX-BAT-001"},
      {"restore", "ORX-RST-001"},       {"output", "ORX-BAT-005"}};
  auto it = table.find(stage);
  return it == table.end() ? "ORX-BAT-004" : it->second;
}

std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : orx::text_of(v); }

}  // namespace

void Run::_record_failure(const std::string& camera, const std::string& stage, const Json& errors,
                          const std::string& code) {
  Json& failed = summary["failed"];
  if (std::find(failed.begin(), failed.end(), Json(camera)) == failed.end()) failed.push_back(camera);
  std::string message;
  if (errors.is_array()) {
    for (const Json& e : errors) {
      const std::string t = text(e);
      if (t.empty()) continue;
      if (!message.empty()) message += "; ";
      message += t;
    }
  } else {
    message = text(errors);
  }
  const std::string chosen = code.empty() ? default_code(stage) : code;
  orvex_errors::IssueArgs args;
  args.camera = camera;
  args.stage = stage;
  args.message = message.empty() ? "Unknown error" : message;
  summary["failed_details"].push_back(orvex_errors::make_issue(chosen, args));
  orvex_log::_err(chosen + " batch_render_v2: camera '" + camera + "' failed at " + stage + ": " + message);
}

void Run::_record_warning(const std::string& camera, const std::string& stage, const Json& message,
                          const std::string& code) {
  const std::string m = text(message);
  summary["warnings"].push_back(camera + " [" + stage + "]: " + m);
  orvex_errors::IssueArgs args;
  args.camera = camera;
  args.stage = stage;
  args.message = m;
  args.severity = "warning";
  summary["warning_details"].push_back(orvex_errors::make_issue(code.empty() ? "ORX-REN-001" : code, args));
}

}  // namespace orvex_batch
