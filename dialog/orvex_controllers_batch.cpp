// The batch controller's common core: the services it calls (the core facade, swappable in
// tests), its forwards, the cancel request, the dialog's batch lock and recovery lock, the
// batch counter and the two batch actions, and the check that no recipe preview is left on.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_batch_p.h"
#include "dialog/orvex_host.h"

#include "ai_project/orvex_aiframe.h"
#include "dialog/orvex_sky.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <mutex>

namespace orvex_controllers {

namespace {

BatchServices& overrides() {
  static BatchServices s;
  return s;
}

template <class F>
const F& pick(const F& over, const F& fallback) {
  return over ? over : fallback;
}

BatchServices facade() {
  BatchServices s;
  s.is_running = [] { return orvex_core::batch_is_running(); };
  s.cancel = [] { orvex_core::batch_cancel(); };
  s.preflight = [](const std::string& p, const std::string& f, bool sub) {
    return orvex_core::batch_preflight(p, f, sub);
  };
  s.render = [](const std::string& p, const std::string& f, bool sub, BatchProgress cb) {
    return orvex_core::batch_render_v2(p, f, sub, std::move(cb));
  };
  s.capture = [](const std::string& p, const std::string& f, bool sub, BatchProgress cb) {
    // The camera listing, output plan, format and viewport capture are the facade's, looked
    // up by the capture at each call.
    orvex_thumbnail::BatchCaptureFns fns;
    fns.progress_cb = std::move(cb);
    return orvex_thumbnail::batch_capture(p, f, sub, std::move(fns));
  };
  s.test_render = [](Handle handle, const std::string& out) { return orvex_core::test_render(handle, out); };
  s.test_render_stop = [] { return orvex_core::test_render_stop(); };
  s.detect_renderer = [] { return orvex_environment::detect_renderer(); };
  s.output_conflicts = [](const std::string& p, const std::string& f, bool sub) {
    return orvex_core::batch_output_conflicts(p, f, sub);
  };
  s.set_default_resolution = [](const Json& size) { return orvex_core::set_batch_default_resolution(size); };
  s.default_resolution_note = [] { return orvex_core::default_resolution_note(); };
  s.test_render_key = [](Handle handle) { return orvex_core::camera_test_render_key(handle); };
  s.esc_render_run = [](bool on) { orvex_core::esc_render_run(on); };
  s.is_blank = [](const std::string& path) { return orvex_aiframe::is_blank(path); };
  s.exposure_stats = [](const std::string& path) {
    return orvex_aiframe::stats_record(orvex_aiframe::source_check(path).stats);
  };
  s.exposure_watch = [] { orvex_sky::exposure_watch(); };
  return s;
}

}  // namespace

void set_batch_services_for_tests(BatchServices services) { overrides() = std::move(services); }

namespace batch_detail {

BatchServices services() {
  static const BatchServices base = facade();
  const BatchServices& o = overrides();
  BatchServices s;
  s.is_running = pick(o.is_running, base.is_running);
  s.cancel = pick(o.cancel, base.cancel);
  s.preflight = pick(o.preflight, base.preflight);
  s.render = pick(o.render, base.render);
  s.capture = pick(o.capture, base.capture);
  s.test_render = pick(o.test_render, base.test_render);
  s.test_render_stop = pick(o.test_render_stop, base.test_render_stop);
  s.detect_renderer = pick(o.detect_renderer, base.detect_renderer);
  s.output_conflicts = pick(o.output_conflicts, base.output_conflicts);
  s.set_default_resolution = pick(o.set_default_resolution, base.set_default_resolution);
  s.default_resolution_note = pick(o.default_resolution_note, base.default_resolution_note);
  s.test_render_key = pick(o.test_render_key, base.test_render_key);
  s.esc_render_run = pick(o.esc_render_run, base.esc_render_run);
  s.is_blank = pick(o.is_blank, base.is_blank);
  s.exposure_stats = pick(o.exposure_stats, base.exposure_stats);
  s.exposure_watch = pick(o.exposure_watch, base.exposure_watch);
  return s;
}

QString tx(const char* key, std::initializer_list<std::pair<const char*, QString>> fields) {
  return orvex_host::fill(orvex_i18n::tq(key), fields);
}

QString num(long long n) { return QString::number(n); }

long long count_of(const Json& summary, const char* key, long long fallback) {
  const Json v = orx::get(summary, key);
  if (v.is_null()) return fallback;
  const auto n = orx::py_int(v);
  if (!n) throw orx::ValueError("invalid " + std::string(key) + " in the run's result: " + orx::text_of(v));
  return *n;
}

std::size_t list_size(const Json& summary, const char* key) {
  const Json v = orx::get(summary, key);
  return v.is_array() ? v.size() : 0;
}

QObject* context(View& host) { return dynamic_cast<QObject*>(&host); }

void log_error(const std::string& what, const std::exception& e) { orvex_log::_err(what + e.what()); }

}  // namespace batch_detail

using namespace batch_detail;

// ---- facade forwards --------------------------------------------------------------------------

bool BatchController::is_running() const { return services().is_running(); }
void BatchController::cancel() const { services().cancel(); }
Json BatchController::preflight(const std::string& out_path, const std::string& out_format, bool use_subfolder) const {
  return services().preflight(out_path, out_format, use_subfolder);
}
Json BatchController::render(const std::string& out_path, const std::string& out_format, bool use_subfolder,
                             BatchProgress progress_cb) const {
  return services().render(out_path, out_format, use_subfolder, std::move(progress_cb));
}
Json BatchController::capture(const std::string& out_path, const std::string& out_format, bool use_subfolder,
                              BatchProgress progress_cb) const {
  return services().capture(out_path, out_format, use_subfolder, std::move(progress_cb));
}

// ---- cancel -----------------------------------------------------------------------------------

std::optional<bool> BatchController::request_cancel(View& host) const {
  if (host._test_render_active.value_or(false)) return stop_test_render(host);
  cancel();
  host.show_status(orvex_i18n::tq("status_batch_cancelling"));
  host.set_batch_action("render", orvex_i18n::tq("btn_stopping_batch"), orvex_i18n::tq("status_batch_cancelling"),
                        false);
  return std::nullopt;
}

// ---- locks ------------------------------------------------------------------------------------

void BatchController::set_ui_locked(View& host, bool locked, const std::optional<std::string>& cancel_action) const {
  std::optional<std::string> action = cancel_action;
  if (!locked && host._batch_recovery_locked) {
    locked = true;
    action.reset();
  }
  host._batch_ui_locked = locked;
  if (locked) {
    ThumbnailController::pause_for_batch(host);
  } else {
    ThumbnailController::resume_after_batch(host);
  }
  host.set_editing_enabled(!locked);
  // A QPointer reads null once the smart-camera window is gone, so there is nothing to catch.
  if (host._revirazo_dialog) host._revirazo_dialog->setEnabled(!locked);
  host.set_batch_action("capture", std::nullopt, std::nullopt, !locked);
  host.set_batch_action("render", std::nullopt, std::nullopt, !locked);
  if (locked && action == "render") host.set_batch_action("render", std::nullopt, std::nullopt, true);
}

void BatchController::set_recovery_locked(View& host, const Json& summary) const {
  host._batch_recovery_locked = true;
  set_ui_locked(host, true, std::nullopt);
  const long long n = host._checked_camera_count();
  const QString render_text = n > 0 ? tx("btn_batch_render_count", {{"n", num(n)}}) : orvex_i18n::tq("btn_batch_none");
  const QString capture_text =
      n > 0 ? tx("btn_batch_capture_count", {{"n", num(n)}}) : orvex_i18n::tq("btn_batch_capture_none");
  const QString tip = _terminal_message(summary, "render");
  host.set_batch_action("render", render_text, tip, false);
  host.set_batch_action("capture", capture_text, tip, false);
  host.set_batch_select_enabled(false);
}

void BatchController::update_summary(View& host) const {
  const auto total = static_cast<long long>(host._all_cameras.size());
  const long long checked = host._checked_camera_count();
  host.show_list_count(tx("camera_count", {{"checked", num(checked)}, {"total", num(total)}}));
  const bool busy = host._batch_ui_locked || host._batch_recovery_locked || is_running();
  const bool loading = host._camera_list_loading;
  if (busy || loading) {
    host.set_batch_select_enabled(false);
    if (loading && !busy) {
      host.set_batch_action("render", std::nullopt, std::nullopt, false);
      host.set_batch_action("capture", std::nullopt, std::nullopt, false);
    }
    return;
  }
  host.set_batch_select_enabled(total > 0);
  if (checked > 0) {
    const QString n = num(checked);
    host.set_batch_action("render", tx("btn_batch_render_count", {{"n", n}}), tx("tt_batch_render_count", {{"n", n}}),
                          true);
    host.set_batch_action("capture", tx("btn_batch_capture_count", {{"n", n}}),
                          tx("tt_batch_capture_count", {{"n", n}}), true);
  } else {
    const QString tip = orvex_i18n::tq("tt_batch_none");
    host.set_batch_action("render", orvex_i18n::tq("btn_batch_none"), tip, false);
    host.set_batch_action("capture", orvex_i18n::tq("btn_batch_capture_none"), tip, false);
  }
}

bool BatchController::_require_preview_restored(View& host) const {
  if (host._ensure_preview_restored()) return true;
  host.show_message("critical", orvex_i18n::tq("msg_error"), orvex_i18n::tq("status_preview_restore_failed"));
  return false;
}

}  // namespace orvex_controllers
