// The test render of one camera: its stop (with the delayed Esc hint), its files (kept image,
// work file, blank copy), the run under the batch lock, and the check of the finished image.
//
// The render runs synchronously and the host keeps dispatching events meanwhile, so the
// dialog may be closed and destroyed inside it: the run holds the dialog by QPointer and,
// once it is gone, only puts the default resolution back. Whatever raises after the lock, a
// guard takes the unlock or recovery path on the way out, so no dialog stays locked.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_batch_p.h"
#include "dialog/orvex_controllers_batch_run_p.h"
#include "dialog/orvex_host.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_clock.h"
#include "scene/orvex_batch.h"

#include <QPointer>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace orvex_controllers {

using namespace batch_detail;
namespace fs = std::filesystem;

// ---- files --------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kWorkEnd = "__new.png";
constexpr std::string_view kBlankEnd = "__blank.png";

// The longest prefix of `s` that fits `bytes` UTF-8 bytes without cutting a code point.
std::string fit_utf8(const std::string& s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

}  // namespace

TestRenderFiles _test_render_files(View& host, const std::string& camera_name, Handle handle) {
  // Never the process's current folder: without a cache root or a temporary folder of the
  // dialog, the system's temporary folder.
  const bool has_root = !host._thumbnail_cache_root.value_or("").empty() || !host.temp_dir.empty();
  const std::string folder = has_root ? ThumbnailController::_test_render_folder(host)
                                      : (fs::path(orx::platform::temp_dir()) / "VLM_Orvex" / "test_render").string();
  // The blank copy has the longest ending; the safe name is cut so that it still fits.
  const std::string tail = "__h" + std::to_string(handle);
  const std::size_t room = orvex_batch::MAX_FILE_NAME_BYTES - tail.size() - kBlankEnd.size();
  std::string safe = fit_utf8(orvex_batch::_sanitize_filename(camera_name), room);
  if (safe.empty()) safe = "camera";
  const std::string kept = (fs::path(folder) / (safe + tail + ".png")).string();
  const std::string work = kept.substr(0, kept.size() - 4) + std::string(kWorkEnd);
  return {folder, kept, work};
}

std::string _blank_copy_path(const std::string& work) {
  if (work.size() >= kWorkEnd.size() && work.compare(work.size() - kWorkEnd.size(), kWorkEnd.size(), kWorkEnd) == 0)
    return work.substr(0, work.size() - kWorkEnd.size()) + std::string(kBlankEnd);
  return work + ".blank.png";
}

namespace {

bool is_regular_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Copies the content of `from` to `to`, replacing a regular file there but never writing
// through a link that stands at `to`.
void copy_content(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(to, ec))) fs::remove(to);
  std::ifstream in(from, std::ios::binary);
  if (!in) throw orx::OSError(errno, "cannot read " + from);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) throw orx::OSError(errno, "cannot write " + to);
  out << in.rdbuf();
  if (!out) throw orx::OSError(errno, "cannot write " + to);
}

}  // namespace

// ---- the run ------------------------------------------------------------------------------------

bool BatchController::handle_test_render(View& host, const Json& cam) const {
  if (is_running() && host._test_render_active.value_or(false)) return stop_test_render(host);
  if (is_running() || host._batch_ui_locked || host._batch_recovery_locked || host._camera_list_loading) {
    host.show_status(orvex_i18n::tq("status_test_render_busy"));
    return false;
  }
  const bool given = cam.is_object() && !cam.empty();
  std::optional<Handle> handle;
  if (given) {
    if (const Json h = orx::get(cam, "handle"); !h.is_null()) handle = orx::py_int(h);
  }
  if (!handle) handle = host._selected_cam_handle;
  if (!handle) {
    host.show_status(orvex_i18n::tq("status_preview_no_cam"));
    return false;
  }
  if (!_require_preview_restored(host)) return false;

  Json record = cam;
  if (!given) {
    record = nullptr;
    if (auto* card = host._camera_cards.find(*handle); card && *card && (*card)->_payload.is_object())
      record = (*card)->_payload;
    if (!record.is_object() || record.empty()) {
      record = Json::object();
      record["handle"] = *handle;
      record["name"] = host._selected_cam_name.empty() ? std::string(settings_table::CAMERA_NAME_DEFAULT)
                                                       : host._selected_cam_name;
    }
  }
  const Json name_value = orx::get(record, "name");
  std::string name = name_value.is_string()   ? name_value.get<std::string>()
                     : orx::truthy(name_value) ? orx::text_of(name_value)
                                               : "";
  if (name.empty()) name = settings_table::CAMERA_NAME_DEFAULT;
  const QString qname = QString::fromStdString(name);

  TestRenderFiles files;
  try {
    files = _test_render_files(host, name, *handle);
    fs::create_directories(files.folder);
    if (fs::exists(fs::symlink_status(files.work))) fs::remove(files.work);
  } catch (const std::exception& e) {
    log_error("ORX-BAT-001 Test render folder unavailable: ", e);
    host.show_status(tx("status_test_render_failed", {{"cam", qname}}));
    return false;
  }

  const auto output = host.output_settings();
  const Json fallback = output.res_fallback ? Json::array({output.res_fallback->first, output.res_fallback->second})
                                            : Json(nullptr);
  try {
    services().set_default_resolution(fallback);
  } catch (const std::exception& e) {
    log_error("Test render default resolution unavailable: ", e);
  }

  QPointer<QObject> alive(context(host));
  RunGuard lock(*this, alive, host, "Test render");
  set_ui_locked(host, true, "render");
  host._test_render_active = true;
  host.set_batch_action("render", orvex_i18n::tq("btn_stop_test_render"), orvex_i18n::tq("tt_stop_test_render"));
  if (test_stop_esc_only()) {
    host._test_stop_esc = true;
    host.set_batch_action("render", orvex_i18n::tq("btn_stop_test_render_esc"),
                          orvex_i18n::tq("tt_stop_test_render_esc"), false);
  }
  host.show_status(tx("status_test_render_running", {{"cam", qname}}));
  host.repaint_feedback();
  try {
    services().exposure_watch();
  } catch (const std::exception& e) {
    log_error("Test render: sky exposure not checked: ", e);
  }

  Json result;
  try {
    result = services().test_render(*handle, files.work);
    if (!result.is_object()) result = Json::object();
  } catch (const std::exception& e) {
    log_error("ORX-BAT-004 Test render raised: ", e);
    result = Json::object();
    result["total"] = 1;
    result["processed"] = 0;
    result["done"] = 0;
    result["failed"] = Json::array({"Batch"});
    result["failed_details"] = Json::array();
    result["warnings"] = Json::array();
    result["warning_details"] = Json::array();
    result["_exception"] = true;
    result["scene_restore_ok"] = false;
    result["restore_errors"] = Json::array({std::string(e.what())});
  }
  lock.result = result;
  if (!alive) {
    // The dialog went away during the render: its files are cleaned up, nothing else runs.
    std::error_code ec;
    fs::remove(files.work, ec);
    return false;
  }
  host._test_render_active = false;
  host._test_stop_esc = false;

  const bool blank = _test_render_checked(host, record, name, result, files.work);
  const std::string state = _terminal_state(result);
  if (state == "recovery") {
    set_recovery_locked(host, result);
  } else {
    set_ui_locked(host, false);
    update_summary(host);
  }
  lock.held = false;

  const bool cancelled = orx::truthy(orx::get(result, "cancelled"));
  bool good = count_of(result, "done", 0) != 0 && !cancelled && is_regular_file(files.work) && !blank;
  if (cancelled) host._stop_guard_until = orx::platform::monotonic_now() + STOP_GUARD_S;
  if (good) {
    std::error_code ec;
    fs::rename(files.work, files.kept, ec);
    if (ec) {
      orvex_log::_err("ORX-BAT-005 Test render image could not be kept: " + ec.message());
      good = false;
    }
  }
  if (!good) {
    std::error_code ec;
    fs::remove(files.work, ec);
  }

  const Json notes = orx::get(result, "quality_notes");
  const auto has_note = [&](const char* word) {
    if (!notes.is_array()) return false;
    for (const Json& n : notes)
      if (n == word) return true;
    return false;
  };
  if (good) {
    const Json secs = orx::get(result, "seconds", 0);
    ThumbnailController::note_test_render(host, *handle, files.kept, secs);
    QString msg = tx("status_test_render_done",
                     {{"cam", qname}, {"secs", QString::fromStdString(_format_seconds(secs))}});
    if (orx::get(result, "quality") == "size") msg += orvex_i18n::tq("status_test_render_size");
    if (has_note("region")) msg += orvex_i18n::tq("status_test_render_region");
    if (has_note("gi")) msg += orvex_i18n::tq("status_test_render_gi");
    if (state != "recovery") host.show_status(msg);
  }
  const std::string renderer_error = orx::text_of(orx::get(result, "renderer_error", ""));
  const bool renderer_failed = orx::truthy(orx::get(result, "renderer_error"));
  if (state == "recovery") {
    host.show_status(_terminal_message(result, "render"));
    show_recovery_message(host, result, settings_table::TEST_RESULT_TOTAL_DEFAULT);
  } else if (!good) {
    if (cancelled) {
      host.show_status(tx("status_test_render_stopped", {{"cam", qname}}));
    } else if (blank) {
      host.show_status(tx("status_test_render_blank", {{"cam", qname}}));
    } else if (renderer_failed) {
      const std::string window = orx::py_strip(renderer_error.substr(0, renderer_error.find('[')));
      host.show_status(tx("status_test_render_renderer", {{"cam", qname}, {"window", QString::fromStdString(window)}}));
    } else {
      host.show_status(tx("status_test_render_failed", {{"cam", qname}}));
    }
  }
  host._test_render_reason = good ? "" : cancelled ? "stopped" : blank ? "blank" : renderer_failed ? "renderer" : "failed";

  const bool quiet = host._test_render_quiet.value_or(false) && state != "recovery";
  if ((list_size(result, "failed_details") > 0 || list_size(result, "warning_details") > 0) && !quiet)
    _show_result_details(host, result, "render");
  if (alive && host._batch_close_pending && state != "recovery") {
    host._batch_close_pending = false;
    defer(context(host), 0, [h = &host] { h->close_dialog(); });
  }
  return good;
}

bool BatchController::_test_render_checked(View&, const Json&, const std::string& name, const Json& summary,
                                           const std::string& work) {
  const bool rendered = count_of(summary, "done", 0) != 0 && !orx::truthy(orx::get(summary, "cancelled")) &&
                        is_regular_file(work);
  bool blank = false;
  if (rendered) {
    try {
      blank = services().is_blank(work);
    } catch (const std::exception& e) {
      log_error("Test render image not checked: ", e);
    }
  }
  if (blank) {
    Json stats = Json::object();
    std::string copy;
    try {
      stats = services().exposure_stats(work);
      copy = _blank_copy_path(work);
      copy_content(work, copy);
    } catch (const std::exception& e) {
      log_error("Blank test render not kept: ", e);
      stats = Json::object();
    }
    orvex_log::log_render_blank(name, stats, copy);
  }
  std::string renderer;
  try {
    renderer = services().detect_renderer();
  } catch (const std::exception&) {
    renderer.clear();
  }
  const std::string why = rendered ? "" : orx::truthy(orx::get(summary, "cancelled")) ? "stopped" : "failed";
  double seconds = 0;
  if (const auto s = orx::py_float(orx::get(summary, "seconds", 0))) seconds = *s;
  orvex_log::log_render_test(name, renderer, seconds, work, blank, why);
  return blank;
}

}  // namespace orvex_controllers
