// The scene services the thumbnail scope reads, reached through the core facade unless a test
// or the dialog's wiring put others in.
#include "dialog/orvex_controllers.h"

#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_owned.h"
#include "scene/orvex_core_scene.h"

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

void render_watch_start(QObject* dialog) {
  if (!thumbnail_services().render_watch_start) throw orx::RuntimeError("orvex_maxrender is not loaded");
  thumbnail_services().render_watch_start(dialog);
}

void render_watch_stop() {
  if (!thumbnail_services().render_watch_stop) throw orx::RuntimeError("orvex_maxrender is not loaded");
  thumbnail_services().render_watch_stop();
}

void log_err(const std::string& what, const std::exception& e) { orvex_log::_err(what + e.what()); }

void make_owned_folder(const std::string& path) { orx::platform::ensure_owned_folder(path); }

std::string absolute(const std::string& path) { return orx::platform::norm_path(path); }

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec));
}

}  // namespace detail

}  // namespace orvex_controllers
