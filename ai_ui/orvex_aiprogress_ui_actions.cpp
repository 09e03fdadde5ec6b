// The render progress block's actions: Stop, Sign in, Try again, the finished-job summary,
// another camera's running job and its pick, and the draft render flag.
#include "ai_ui/orvex_aiprogress_ui.h"

#include "ai_ui/orvex_aistatus_ui.h"
#include "core/orx_numbers.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"
#include "widgets/orvex_widgets.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace orvex_aiprogress_ui {
namespace {

using orvex_aiprogress::detail::text;

long long whole(const Json& v, const char* what) { return orvex_aiprogress::detail::whole(v, 0, what); }

}  // namespace

void RenderProgressMixin::_on_flow_stop() {
  ProgressHub* hub = _hub();
  const std::string cam = _handle() ? _cam_id() : std::string();
  try {
    if (!hub || cam.empty()) return;
    const std::string job = hub->_flow_job_of(cam);
    const std::optional<bool> stopped = hub->flow_stop(cam);
    if (!stopped) return;  // the hub offers no stop
    if (*stopped) _flow_stopping = job;
  } catch (const std::exception& e) {
    orvex_log::_err("AI: job not stopped: " + one_line(e));
  }
  show_flow();
}

void RenderProgressMixin::_on_flow_login() {
  ProgressHub* hub = _hub();
  try {
    if (hub) hub->flow_login();
  } catch (const std::exception& e) {
    orvex_log::_err("AI: sign-in window not asked for: " + one_line(e));
  }
}

void RenderProgressMixin::_on_flow_retry() {
  ProgressHub* hub = _hub();
  const std::string cam = _handle() ? _cam_id() : std::string();
  try {
    if (hub && !cam.empty() && !_flow_edit.empty()) {
      const std::optional<Json> failed = hub->edit_failed(cam);
      if (failed && failed->is_object() && !failed->empty()) {
        hub->edit_retry(cam);
        show_flow();
        return;
      }
    }
  } catch (const std::exception& e) {
    orvex_log::_err("AI: edit not sent again: " + one_line(e));
    return;
  }
  _on_render_ai();
}

Json RenderProgressMixin::_progress_done(ProgressHub& hub, const std::string& cam_id, const Json& state) {
  Json summary = {{"n", state.is_array() && state.size() >= 2 ? whole(state[1], "image count") : 0}};
  Json versions = Json::array();
  try {
    const Json cams = orx::get(hub.data(), "cameras");
    const Json v = orx::get(orx::get(cams, cam_id), "versions");
    if (v.is_array()) versions = v;
  } catch (const std::exception& e) {
    orvex_log::_quiet("_progress_done", e);
    versions = Json::array();
  }
  const std::string word = state.is_array() && !state.empty() ? text(state[0]) : std::string();
  if (word != "imported" || versions.empty()) return summary;
  const Json& last = versions.back();
  summary["v"] = whole(orx::get(last, "v"), "version");
  summary["at"] = whole(orx::get(orx::get(last, "flow"), "in_at"), "import time");
  return summary;
}

std::optional<std::pair<QString, std::string>> RenderProgressMixin::_progress_other(ProgressHub* hub,
                                                                                    const std::string& cam_id) {
  if (!hub) return std::nullopt;
  try {
    const std::optional<Json> active = hub->flow_active();
    if (!active) return std::nullopt;
    std::vector<Json> others;
    if (active->is_array())
      for (const Json& entry : *active)
        if (entry.is_array() && !entry.empty() && text(entry[0]) != cam_id) others.push_back(entry);
    if (others.empty()) return std::nullopt;
    const Json& first = others.front();
    const std::string oc = text(first[0]);
    const long long queue = first.size() > 2 && orx::truthy(first[2]) ? orvex_aistatus_ui::_flow_queue(hub, oc) : 0;
    const orvex_aistatus_ui::OtherPhase phase = orvex_aistatus_ui::_other_phase(hub, oc, queue);
    std::optional<double> seconds;
    if (first.size() > 1 && orx::truthy(first[1])) seconds = static_cast<double>(whole(first[1], "running time"));
    std::optional<double> pct;
    if (phase.percent) pct = static_cast<double>(*phase.percent);
    const std::string line = orvex_aistatus_ui::flow_other_text(
        hub->name_of(oc), phase.word, pct, orvex_aistatus_ui::_clock(seconds), static_cast<double>(phase.queue),
        static_cast<double>(others.size() - 1), hub->job_engine(oc).value_or(""));
    return std::make_pair(QString::fromStdString(line), oc);
  } catch (const std::exception& e) {
    orvex_log::_err("AI: other Render AI job not read: " + one_line(e));
    return std::nullopt;
  }
}

void RenderProgressMixin::_progress_pick_other(const std::string& cam_id) {
  ProgressHub* hub = _hub();
  try {
    const Json cam = hub ? hub->camera_of(cam_id) : Json();
    if (!cam.is_object() || cam.empty()) return;
    ProgressHost* dialog = host();
    const std::optional<long long> handle = orx::py_int(orx::get(cam, "handle"));
    if (!dialog || !handle) return;
    orvex_widgets::CameraCard* card = dialog->_camera_card(*handle);
    if (!card) return;
    dialog->_on_camera_card_picked(card->_payload);
  } catch (const std::exception& e) {
    orvex_log::_err("AI: other view not selected: " + one_line(e));
  }
}

void RenderProgressMixin::set_drafting(std::optional<std::int64_t> handle, bool on) {
  _drafting_now = on;
  _draft_handle = on ? handle : std::nullopt;
  _draft_t0 = on ? orx::platform::wall_now() : 0.0;
  show_flow();
  // Paint the block before the caller starts the draft render; no user input is handled here.
  if (on) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orvex_aiprogress_ui
