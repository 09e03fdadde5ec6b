// The test-render row's plan and checks: which cameras a run would render, whether a run is on
// or the dialog is too busy, whether a finished test image is usable, whether a sky would help
// after a dark result, and the word the AI tab gets about a test render.
#include "dialog/orvex_host.h"
#include "dialog/orvex_sky.h"
#include "dialog/orvex_testrow_p.h"

#include <QObject>

#include "ai_project/orvex_aiframe.h"
#include "core/orx_error.h"

namespace orvex_testrow {

namespace {

std::function<std::string(const std::string&)>& unusable_check() {
  static std::function<std::string(const std::string&)> check;
  return check;
}

std::string unusable(const std::string& path) {
  if (const auto& check = unusable_check()) return check(path);
  return orvex_aiframe::unusable(path);
}

std::string reason_of(Host& host) { return host._test_render_reason.value_or(""); }

}  // namespace

void testing::set_unusable(std::function<std::string(const std::string& path)> check) {
  unusable_check() = std::move(check);
}

std::pair<std::vector<Json>, long long> plan(Host& host) {
  const std::vector<Json> cams = host._all_cameras;
  long long ticked = 0;
  for (const Json& cam : cams)
    if (orx::truthy(orx::get(cam, "checked", true))) ++ticked;
  return {pick(cams, [&host](const Json& cam) { return has_render(host, cam); }), ticked};
}

bool running(Host& host) {
  return host._test_row && orx::truthy(orx::get(*host._test_row, "on"));
}

bool _locked(Host& host) {
  return host._batch_ui_locked || host._batch_recovery_locked || host._camera_list_loading;
}

std::string image_problem(Host& host, const Json& cam) {
  try {
    const std::optional<Json> entry = detail::noted_render(host, detail::handle_or_selected(host, cam));
    if (!entry) return "";
    const Json path = orx::get(*entry, "path");
    if (!path.is_string() || path.get<std::string>().empty()) return "";
    return unusable(path.get<std::string>());
  } catch (const orx::LoadError&) {
    return "";
  } catch (...) {
    detail::log_current("Test render row: image not checked: ");
    return "";
  }
}

std::string sky_helps(Host& host, const Json& cam, bool result) {
  const std::string reason = reason_of(host);
  const std::string problem = result && reason.empty() ? image_problem(host, cam) : std::string();
  return orvex_sky::unusable_kind(reason, problem);
}

bool draft_sky(Host& host, const Json& cam, bool result) {
  try {
    if (sky_helps(host, cam, result).empty()) return false;
    return orvex_sky::offer_for_draw(host) == "added";
  } catch (...) {
    detail::log_current("Test render row: the sky not offered to a draw: ");
    return false;
  }
}

void tell_ai(Host& host, const Json& cam) {
  auto* panel = dynamic_cast<RenderResultNote*>(detail::panel_of(host));
  if (!panel) return;
  panel->note_render_result(detail::handle_or_selected(host, cam), reason_of(host));
}

}  // namespace orvex_testrow
