// The scene services the thumbnail scope reads, reached through the core facade unless a test
// or the dialog's wiring put others in.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_owned.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_maxrender.h"
#include "scene/orvex_thumbnail.h"

#include <QObject>

#include <filesystem>

namespace orvex_controllers {

ThumbnailServices& thumbnail_services() {
  static ThumbnailServices s;
  return s;
}

void set_thumbnail_services_for_tests(ThumbnailServices s) { thumbnail_services() = std::move(s); }

void set_render_watcher(std::function<void(QObject* dialog)> start, std::function<void()> stop) {
  thumbnail_services().render_watch_start = std::move(start);
  thumbnail_services().render_watch_stop = std::move(stop);
}

namespace detail {

long long scene_epoch() { return orvex_core::_thumbnail_scene_watch_epoch(); }

std::optional<std::string> scene_identity() {
  if (thumbnail_services().scene_identity) return thumbnail_services().scene_identity();
  return orvex_core::_thumbnail_scene_identity();
}

bool scene_watch_start() {
  if (thumbnail_services().scene_watch_start) return thumbnail_services().scene_watch_start();
  return orvex_core::_thumbnail_scene_watch_start();
}

void scene_watch_stop() { orvex_core::_thumbnail_scene_watch_stop(); }

namespace {
// What the render watcher reports to: the dialog itself, or the direct child that stands for it.
orvex_maxrender::WatchHost* watch_host_of(QObject* dialog) {
  if (dialog == nullptr) return nullptr;
  if (auto* own = dynamic_cast<orvex_maxrender::WatchHost*>(dialog)) return own;
  for (QObject* child : dialog->children())
    if (auto* part = dynamic_cast<orvex_maxrender::WatchHost*>(child)) return part;
  return nullptr;
}
}  // namespace

void render_watch_start(QObject* dialog) {
  if (thumbnail_services().render_watch_start) return thumbnail_services().render_watch_start(dialog);
  orvex_maxrender::WatchHost* host = watch_host_of(dialog);
  if (host == nullptr) throw orx::RuntimeError("the dialog takes no reports of the render watcher");
  // Without the host nothing is registered; a failure there is logged by the watcher.
  orvex_maxrender::start(host);
}

void render_watch_stop() {
  if (thumbnail_services().render_watch_stop) return thumbnail_services().render_watch_stop();
  orvex_maxrender::stop();
}

void log_err(const std::string& what, const std::exception& e) { orvex_log::_err(what + e.what()); }

void make_owned_folder(const std::string& path) { orx::platform::ensure_owned_folder(path); }

std::string absolute(const std::string& path) { return orx::platform::norm_path(path); }

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec));
}

std::optional<std::string> test_render_key(Handle handle) {
  try {
    if (thumbnail_services().test_render_key) return thumbnail_services().test_render_key(handle);
    return orvex_core::camera_test_render_key(handle);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string local_clock_text() { return orx::platform::local_text(orx::platform::wall_now(), "%H:%M"); }

std::string base_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

Json kept_stamp(const std::string& folder) { return orvex_core::test_kept_stamp(folder); }

std::optional<Json> kept_entry(Handle handle, const std::string& folder, const Json&, bool& settled) {
  auto [record, done] = orvex_core::kept_test_render(handle, folder);
  settled = done;
  if (!record) return std::nullopt;
  Json entry = Json::object();
  entry["path"] = orx::get(*record, "path");
  entry["key"] = orx::get(*record, "key");
  entry["when"] = orvex_thumbnail::test_render_time(orx::get(*record, "at"));
  const Json seconds = orx::get(*record, "seconds");
  entry["seconds"] = orx::truthy(seconds) ? seconds : Json(0);
  const std::string by = text_form(orx::get(*record, "by"));
  if (!by.empty()) entry["by"] = by;
  entry["kept"] = true;
  orvex_thumbnail::set_test_render_by(text_form(entry["path"]), by);
  return entry;
}

void set_test_render_by(const std::string& path, const std::string& by) { orvex_thumbnail::set_test_render_by(path, by); }

void keep_test_render(Handle handle, const std::string& path, const Json& key, const Json& seconds,
                      const std::string& by) {
  orvex_core::keep_test_render(handle, path, text_form(key), seconds, std::nullopt, by);
}

void forget_test_render(Handle handle, const std::string& folder) { orvex_core::forget_test_render(handle, folder); }

namespace {
std::string filled(std::string text, const std::string& field, const std::string& value) {
  for (auto at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size())) {
    text.replace(at, field.size(), value);
  }
  return text;
}
}  // namespace

std::string render_label(const Json& entry) {
  if (!text_form(orx::get(entry, "by")).empty()) {
    return filled(orvex_i18n::t("preview_state_render_max"), "{time}", text_form(orx::get(entry, "when")));
  }
  std::string label = filled(orvex_i18n::t("preview_state_render"), "{time}", text_form(orx::get(entry, "when")));
  return filled(label, "{secs}", _format_seconds(orx::get(entry, "seconds", 0)));
}

std::string capture_thumbnail(Handle handle, const std::string& dir, bool fit_f10) {
  if (thumbnail_services().capture_thumbnail) return thumbnail_services().capture_thumbnail(handle, dir, fit_f10);
  return fit_f10 ? orvex_core::capture_camera_thumbnail_in_f10(handle, dir)
                 : orvex_core::capture_camera_thumbnail(handle, dir);
}

std::string capture_active(Handle handle, const std::string& dir) {
  if (thumbnail_services().capture_active) return thumbnail_services().capture_active(handle, dir);
  return orvex_core::capture_active_viewport_thumbnail(handle, dir);
}

Json capture_last_result() {
  if (thumbnail_services().capture_last_result) return thumbnail_services().capture_last_result();
  const auto r = orvex_core::capture_last_result();
  Json out = Json::object();
  out["capture_ok"] = r.capture_ok;
  out["viewport_restore_ok"] = r.viewport_restore_ok;
  out["errors"] = r.errors;
  return out;
}

std::string joined_errors(const Json& result) {
  std::string out;
  const Json errors = orx::get(result, "errors");
  if (!errors.is_array()) return out;
  for (const Json& e : errors) {
    if (!out.empty()) out += "; ";
    out += e.is_string() ? e.get<std::string>() : orx::text_of(e);
  }
  return out;
}

bool esc_down() {
  if (thumbnail_services().esc_down) return thumbnail_services().esc_down();
  return orvex_core::esc_down();
}

bool needs_fit(Handle handle) {
  try {
    if (thumbnail_services().needs_fit) return thumbnail_services().needs_fit(handle);
    return orvex_core::camera_needs_temp_f10(handle);
  } catch (const std::exception&) {
    return false;
  }
}

QString cam_text(const char* key, const std::string& cam) {
  return QString::fromStdString(filled(orvex_i18n::t(key), "{cam}", cam));
}

}  // namespace detail

Json ThumbnailController::_failed_capture(const char* code, bool scene_safe, const std::string& error) {
  Json out = Json::object();
  out["ok"] = false;
  out["state"] = "failed";
  out["code"] = code;
  out["value"] = "";
  out["scene_safe"] = scene_safe;
  out["errors"] = Json::array({error});
  out["warnings"] = Json::array();
  return out;
}

}  // namespace orvex_controllers
