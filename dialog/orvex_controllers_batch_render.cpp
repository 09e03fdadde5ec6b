// The batch render command: stop request or start, the stop guard after a stopped test
// render, the output folder, default-resolution notes and preflight findings, the locked run
// with progress, the outputs noted for Render AI, and the end every run shares.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_batch_p.h"
#include "dialog/orvex_controllers_batch_run_p.h"
#include "dialog/orvex_host.h"

#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"

#include <QPointer>

#include <filesystem>

namespace orvex_controllers {

using namespace batch_detail;

// ---- what the runs share ----------------------------------------------------------------------

namespace batch_detail {

RunGuard::~RunGuard() {
  if (!held || !alive) return;
  orvex_log::_err(std::string(what) + " ended by an error while the dialog was locked; unlocking");
  try {
    host._test_render_active = false;
    host._test_stop_esc = false;
    if (result && BatchController::_terminal_state(*result) == "recovery") {
      ctl.set_recovery_locked(host, *result);
    } else {
      ctl.set_ui_locked(host, false);
      ctl.update_summary(host);
    }
  } catch (const std::exception& e) {
    log_error("Unlock after an error failed: ", e);
  }
}

Json prefilled_result(long long total) {
  Json r = Json::object();
  r["total"] = total;
  r["processed"] = 0;
  r["done"] = 0;
  r["failed"] = Json::array();
  r["failed_details"] = Json::array();
  r["warnings"] = Json::array();
  r["warning_details"] = Json::array();
  r["cancelled"] = false;
  r["scene_restore_ok"] = true;
  r["restore_errors"] = Json::array();
  return r;
}

void mark_raised(Json& result, const std::exception& e) {
  result["_exception"] = true;
  result["failed"] = Json::array({"Batch"});
  result["scene_restore_ok"] = false;
  result["restore_errors"] = Json::array({std::string(e.what())});
}

std::optional<orvex_host::OutputSettings> ready_to_start(const BatchController& ctl, View& host) {
  if (host._batch_ui_locked || host._batch_recovery_locked || host._camera_list_loading) return std::nullopt;
  if (!ctl._require_preview_restored(host)) return std::nullopt;
  auto output = host.output_settings();
  if (output.path.empty()) {
    host._focus_output_section();
    host.show_status(orvex_i18n::tq("status_output_required"));
    host.show_message("warning", orvex_i18n::tq("msg_warning"), orvex_i18n::tq("msg_no_path"));
    return std::nullopt;
  }
  return output;
}

void show_recovery_message(View& host, const Json& result, long long default_total) {
  const QString text = tx("status_batch_recovery_required", {{"processed", num(count_of(result, "processed", 0))},
                                                             {"total", num(count_of(result, "total", default_total))}});
  QStringList errors;
  const Json listed = orx::get(result, "restore_errors");
  if (listed.is_array())
    for (const Json& e : listed) errors << QString::fromStdString(e.is_string() ? e.get<std::string>() : orx::text_of(e));
  host.show_message("critical", orvex_i18n::tq("msg_error"), text + "\n" + errors.join("\n"));
}

void finish_run(const BatchController& ctl, View& host, Json& result, long long total, const std::string& operation,
                long long generation, RunGuard& guard, const std::function<void()>& before_unlock) {
  if (total > 0 && count_of(result, "total", 0) <= 0) result["total"] = total;
  guard.result = result;
  if (before_unlock) before_unlock();
  const std::string state = BatchController::_terminal_state(result);
  if (state == "recovery") {
    ctl.set_recovery_locked(host, result);
  } else {
    ctl.set_ui_locked(host, false);
    ctl.update_summary(host);
  }
  guard.held = false;
  host.show_status(BatchController::_terminal_message(result, operation));
  if (state == "recovery") show_recovery_message(host, result, total);
  if (list_size(result, "failed_details") > 0 || list_size(result, "warning_details") > 0 ||
      list_size(result, "warnings") > 0)
    ctl._show_result_details(host, result, operation);
  if (state != "recovery") _ProgressContract::finish(host, QString::fromStdString(operation), generation, 2000);
  // A close asked during the run is carried out once it has returned, unless the scene needs
  // checking first: the recovery lock keeps the dialog open.
  if (host._batch_close_pending) {
    host._batch_close_pending = false;
    if (state != "recovery") defer(context(host), 0, [h = &host] { h->close_dialog(); });
  }
}

}  // namespace batch_detail

// ---- preflight lines ----------------------------------------------------------------------------

std::vector<QString> BatchController::_issue_lines(const Json& items) {
  static const std::map<std::string, const char*, std::less<>> issue_keys{
      {"hdri_missing", "pf_hdri_missing"},
      {"layers_missing", "pf_layers_missing"},
      {"hdri_not_set", "pf_hdri_not_set"},
      {"rendhidden_on", "pf_rendhidden_on"},
      {"output_format_invalid", "pf_output_format_invalid"},
      {"output_name_collision", "pf_output_name_collision"},
      {"output_exists", "pf_output_exists"},
      {"camera_unreadable", "pf_camera_unreadable"},
      {"appdata_corrupt", "pf_appdata_corrupt"},
      {"res_default_f10", "pf_res_default_f10"},
      {"res_default_fixed", "pf_res_default_fixed"},
      {"corona_region", "pf_corona_region"},
  };
  const auto text = [](const Json& issue, const char* key) {
    const Json v = orx::get(issue, key);
    if (v.is_null()) return QString();
    return QString::fromStdString(v.is_string() ? v.get<std::string>() : orx::text_of(v));
  };
  std::vector<QString> lines;
  if (!items.is_array()) return lines;
  for (const Json& issue : items) {
    const auto found = issue_keys.find(orx::text_of(orx::get(issue, "type", "")));
    const char* key = found == issue_keys.end() ? "pf_layers_missing" : found->second;
    const QString line = tx(key, {{"cam", text(issue, "camera")},
                                  {"detail", text(issue, "detail")},
                                  {"n", text(issue, "detail")},
                                  {"w", text(issue, "width")},
                                  {"h", text(issue, "height")}});
    if (orx::get(issue, "severity") == "info") {
      lines.push_back(line);
    } else {
      QString code = text(issue, "code");
      if (orx::get(issue, "code").is_null()) code = settings_table::ISSUE_CODE_DEFAULT;
      lines.push_back("[" + code + "] " + line);
    }
  }
  return lines;
}

// ---- outputs for Render AI ------------------------------------------------------------------------

void BatchController::_note_batch_renders(View& host, const Json& summary) {
  if (!summary.is_object()) return;
  const Json outputs = orx::get(summary, "outputs");
  if (!outputs.is_object() || outputs.empty()) return;
  if (!host._batch_renders) host._batch_renders.emplace();
  for (const auto& [key, path] : outputs.items()) {
    try {
      const auto handle = orx::py_int(Json(key));
      if (!handle) throw orx::ValueError("invalid literal for int() with base 10: '" + key + "'");
      Json entry = Json::object();
      entry["path"] = path.is_string() ? path.get<std::string>() : orx::text_of(path);
      if (auto k = services().test_render_key(*handle)) entry["key"] = *k;
      (*host._batch_renders)[*handle] = entry;
    } catch (const std::exception& e) {
      orvex_log::_err("Batch render not noted for Render AI (" + key + "): " + e.what());
    }
  }
}

// ---- the command ----------------------------------------------------------------------------------

void BatchController::handle_render(View& host) const {
  if (is_running()) {
    request_cancel(host);
    return;
  }
  if (orx::platform::monotonic_now() < host._stop_guard_until.value_or(0.0)) {
    host.show_status(orvex_i18n::tq("status_stop_guard"));
    return;
  }
  const auto ready = ready_to_start(*this, host);
  if (!ready) return;
  const auto& output = *ready;
  {
    std::error_code ec;
    std::filesystem::create_directories(output.path, ec);
    if (ec || !std::filesystem::is_directory(output.path)) {
      host.show_message("warning", orvex_i18n::tq("msg_warning"), orvex_i18n::tq("msg_path_invalid"));
      return;
    }
  }
  const Json fallback = output.res_fallback ? Json::array({output.res_fallback->first, output.res_fallback->second})
                                            : Json(nullptr);
  const auto& svc = services();
  Json note = nullptr;
  try {
    svc.set_default_resolution(fallback);
    note = svc.default_resolution_note();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Default resolution check failed: ") + e.what());
    note = nullptr;
  }
  Json issues = preflight(output.path, output.format, output.subfolder);
  if (!issues.is_array()) issues = Json::array();
  if (note.is_object()) {
    Json issue = Json::object();
    issue["camera"] = orx::get(note, "names", "");
    issue["type"] = "res_default_" + orx::text_of(orx::get(note, "source", ""));
    issue["detail"] = orx::text_of(orx::get(note, "count", 0));
    issue["severity"] = "info";
    issue["code"] = "ORX-RES-001";
    issue["width"] = orx::get(note, "width");
    issue["height"] = orx::get(note, "height");
    issues.push_back(issue);
  }
  if (!issues.empty()) {
    Json blocking = Json::array(), others = Json::array();
    for (const Json& issue : issues) (orx::get(issue, "severity") == "blocking" ? blocking : others).push_back(issue);
    const auto joined = [](const std::vector<QString>& lines) {
      return QStringList(lines.begin(), lines.end()).join("\n");
    };
    if (!blocking.empty()) {
      host.show_message("critical", orvex_i18n::tq("dlg_preflight_title"),
                        tx("msg_preflight_blocking", {{"issues", joined(_issue_lines(blocking))}}));
      host.show_status(orvex_i18n::tq("status_preflight_blocked"));
      return;
    }
    if (!host.ask_yes_no(orvex_i18n::tq("dlg_preflight_title"),
                         tx("dlg_preflight_body", {{"issues", joined(_issue_lines(others))}})))
      return;
  }

  const long long total = host._checked_camera_count();
  host._batch_close_pending = false;
  QPointer<QObject> alive(context(host));
  RunGuard guard(*this, alive, host, "Batch render");
  set_ui_locked(host, true);
  host.set_batch_action("render", orvex_i18n::tq("btn_cancel_batch"), orvex_i18n::tq("status_batch_cancelling"));
  const long long generation = _ProgressContract::begin(host, "render", total);
  host.show_status(tx("status_batch_progress", {{"done", num(0)}, {"total", num(total)}, {"cam", "…"}}));
  host.repaint_feedback();
  Json result = prefilled_result(total);
  if (note.is_object()) svc.set_default_resolution(Json::array({orx::get(note, "width"), orx::get(note, "height")}));

  const auto progress = [this, alive, h = &host, generation](long long processed, long long count,
                                                              const std::string& camera) {
    // Once the dialog is gone the run is only asked to stop; nothing touches the dialog.
    if (!alive) {
      cancel();
      return;
    }
    try {
      if (_ProgressContract::update(*h, "render", generation, processed, count))
        h->show_status(tx("status_batch_progress",
                          {{"done", num(processed)}, {"total", num(count)}, {"cam", QString::fromStdString(camera)}}));
    } catch (const std::exception&) {
      // The progress display failing is no reason to stop the render.
    }
    h->process_events();
    if (!alive) cancel();
  };
  try {
    Json answer = render(output.path, output.format, output.subfolder, progress);
    if (answer.is_object() && !answer.empty()) result = std::move(answer);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-BAT-004 Batch render raised: ") + e.what());
    mark_raised(result, e);
  }
  try {
    svc.set_default_resolution(fallback);
  } catch (const std::exception&) {
    // The user's setting is put back on the next run.
  }
  guard.result = result;
  if (!alive) return;
  finish_run(*this, host, result, total, "render", generation, guard, [&] { _note_batch_renders(host, result); });
}

}  // namespace orvex_controllers
