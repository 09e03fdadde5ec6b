// Helpers the list and thumbnail controllers share inside this folder: field readers with the
// fallback of a field not set yet, and the scene, cache and render services behind the
// thumbnail rules (tests replace the services with `set_thumbnail_services_for_tests`).
#pragma once

#include "dialog/orvex_controllers.h"

#include <exception>
#include <optional>
#include <string>

namespace orvex_controllers {

namespace detail {
inline bool flag(bool v, bool) { return v; }
inline bool flag(const std::optional<bool>& v, bool fallback) { return v.value_or(fallback); }
inline std::string text(const std::string& s) { return s; }
inline std::string text(const QString& s) { return s.toStdString(); }
template <class T>
std::string text(const std::optional<T>& v) {
  return v ? text(*v) : std::string();
}
inline long long number(long long v, long long) { return v; }
inline long long number(int v, long long) { return v; }
inline long long number(const std::optional<long long>& v, long long fallback) { return v.value_or(fallback); }
inline long long number(const std::optional<int>& v, long long fallback) { return v.value_or(fallback); }
}  // namespace detail

namespace detail {
long long scene_epoch();
std::optional<std::string> scene_identity();
bool scene_watch_start();
void scene_watch_stop();
void render_watch_start(QObject* dialog);
void render_watch_stop();
void log_err(const std::string& what, const std::exception& e);
// Makes `path` and its missing parents as this user's own folders (no link followed).
void make_owned_folder(const std::string& path);
std::string absolute(const std::string& path);
std::optional<std::string> test_render_key(Handle handle);
std::string local_clock_text();  // now as "%H:%M"
std::string base_name(const std::string& path);
// A kept test render as an entry: path, key, when, seconds[, by], kept.
std::optional<Json> kept_entry(Handle handle, const std::string& folder, const Json& stamp, bool& settled);
Json kept_stamp(const std::string& folder);
void set_test_render_by(const std::string& path, const std::string& by);
void keep_test_render(Handle handle, const std::string& path, const Json& key, const Json& seconds,
                      const std::string& by);
void forget_test_render(Handle handle, const std::string& folder);
std::string render_label(const Json& entry);
// The result's errors joined with "; ".
std::string joined_errors(const Json& result);
bool esc_down();
bool needs_fit(Handle handle);  // false when the query fails
std::string capture_thumbnail(Handle handle, const std::string& dir, bool fit_f10);
std::string capture_active(Handle handle, const std::string& dir);
Json capture_last_result();
// Translated text with "{cam}" filled in.
QString cam_text(const char* key, const std::string& cam);
// The card of a camera in the dialog's card map, or null.
inline orvex_widgets::CameraCard* card_of(orvex_host::InsertionMap<Handle, QPointer<orvex_widgets::CameraCard>>& cards,
                                          Handle handle) {
  auto* found = cards.find(handle);
  return found ? found->data() : nullptr;
}
// The card's camera name, "Camera" when there is no card or no name.
std::string card_name(View& host, Handle handle);
bool is_file(const std::string& path);
std::vector<Json> scene_cameras();
std::optional<Handle> active_camera();
std::optional<Handle> displayed_camera();
}  // namespace detail

}  // namespace orvex_controllers
