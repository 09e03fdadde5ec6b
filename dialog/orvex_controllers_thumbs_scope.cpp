// The thumbnail controller's scene scope, cache folders and lifecycle with the dialog.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "foundation/orvex_log.h"

namespace orvex_controllers {

bool ThumbnailController::ensure_scene_scope(View& host, const std::optional<std::string>& explicit_identity) {
  if (detail::text(host._thumbnail_cache_root).empty()) initialize(host);
  if (!detail::flag(host._thumbnail_watcher_trusted, false)) return false;
  long long epoch = 0;
  std::optional<std::string> identity;
  try {
    epoch = detail::scene_epoch();
    if (explicit_identity) host._thumbnail_identity_override = *explicit_identity;
    std::optional<std::string> raw = host._thumbnail_identity_override;
    if (!raw) raw = detail::scene_identity();
    identity = _canonical_identity(raw);
  } catch (const std::exception& e) {
    detail::log_err("Thumbnail scene scope resolution failed: ", e);
    _disable_auto_cache(host);
    return false;
  }
  if (!identity) {
    _disable_auto_cache(host);
    return false;
  }
  const std::optional<ScopeKey> previous = host._thumbnail_scope_identity;
  const bool was_locked = detail::flag(host._thumbnail_recovery_locked, false);
  ScopeKey key{epoch, *identity};
  if (previous == key) return true;
  const std::string folder = detail::text(host._thumbnail_cache_root) + "/" + detail::text(host._thumbnail_session_id) +
                             "/" + scope_folder_name(epoch, *identity);
  try {
    detail::make_owned_folder(folder);
  } catch (const std::exception& e) {
    detail::log_err("Thumbnail scene cache unavailable: ", e);
    _disable_auto_cache(host);
    return false;
  }
  _stop_queue(host);
  host._thumbnail_queue.clear();
  host._thumbnail_scope_identity = key;
  const long long generation = detail::number(host._thumbnail_scope_generation, 0) + 1;
  host._thumbnail_scope_generation = generation;
  host._thumbnail_queue_generation = generation;
  host._thumbnail_scene_refresh_pending = true;
  host._thumbnail_manual_paths.emplace();
  // A save under another path keeps the lock; a scene open, reset or new lifts it.
  host._thumbnail_recovery_locked = (previous && previous->first == epoch) ? was_locked : false;
  host._thumb_attempted = 0;
  host._thumb_succeeded = 0;
  host._thumb_rendered = 0;
  host._thumb_stale.emplace();
  host.temp_dir = folder;
  _clear_visible_previews(host);
  orvex_log::_dbg("Thumbnail scene scope changed: generation=" + std::to_string(generation));
  return true;
}

bool ThumbnailController::poll_scene_scope(View& host) {
  ensure_scene_scope(host);
  const bool pending = detail::flag(host._thumbnail_scene_refresh_pending, false);
  const bool busy = _batch_blocked(host) || detail::flag(host._camera_list_loading, false);
  if (!pending || busy) return false;
  host._thumbnail_scene_refresh_pending = false;
  host.refresh_cameras(true);
  return true;
}

void ThumbnailController::_disable_auto_cache(View& host) {
  host._thumbnail_watcher_trusted = false;
  _stop_queue(host);
  host._thumbnail_queue.clear();
  host._thumbnail_manual_paths.emplace();
  const std::string root = _manual_root_of(host);
  try {
    detail::make_owned_folder(root);
  } catch (const std::exception& e) {
    detail::log_err("Thumbnail manual cache unavailable: ", e);
  }
  host._thumbnail_manual_root = root;
  host.temp_dir = root;
  _clear_visible_previews(host);
}

std::string ThumbnailController::_manual_capture_dir(View& host) {
  if (detail::text(host._thumbnail_manual_root).empty()) host._thumbnail_manual_root = _manual_root_of(host);
  const std::string folder = detail::text(host._thumbnail_manual_root) + "/" + new_id();
  try {
    detail::make_owned_folder(folder);
    return folder;
  } catch (const std::exception& e) {
    detail::log_err("Thumbnail manual attempt directory failed: ", e);
    return {};
  }
}

std::string ThumbnailController::_capture_dir(View& host, bool manual) {
  if (ensure_scene_scope(host)) return detail::text(host.temp_dir);
  return manual ? _manual_capture_dir(host) : std::string();
}

std::string ThumbnailController::cache_path_for_host(View& host, Handle handle) {
  if (ensure_scene_scope(host)) return cache_path(detail::text(host.temp_dir), handle);
  if (!host._thumbnail_manual_paths) return {};
  auto& paths = *host._thumbnail_manual_paths;
  const auto it = paths.find(handle);
  if (it == paths.end()) return {};
  const auto [generation, path] = it->second;
  if (generation != detail::number(host._refresh_gen, 0) || path.empty() || !detail::is_file(path)) {
    paths.erase(it);
    return {};
  }
  return path;
}

void ThumbnailController::initialize(View& host) {
  // A view that names no working folder takes the dialog's private one: an empty path would
  // otherwise resolve to the process's current folder, and the cache would be made there.
  if (detail::text(host.temp_dir).empty()) host.temp_dir = orvex_host::private_temp_dir();
  const std::string root = detail::absolute(detail::text(host.temp_dir));
  host._thumbnail_cache_root = root;
  bool root_ok = true;
  try {
    secure_root(root);  // the cache root is this user's own before anything is read from it
    _prune_cache(root);
  } catch (const std::exception& e) {
    detail::log_err("Thumbnail cache root unavailable: ", e);
    root_ok = false;
  }
  host._thumbnail_session_id = new_id();
  host._thumbnail_scope_identity.reset();
  host._thumbnail_scope_generation = 0;
  host._thumbnail_queue_generation = 0;
  host._thumbnail_scene_refresh_pending = false;
  host._thumbnail_recovery_locked = false;
  host._thumbnail_manual_paths.emplace();
  host._thumb_attempted = 0;
  host._thumb_succeeded = 0;
  host._thumb_rendered = 0;
  host._thumb_stale.emplace();
  host._hero_capture_gen = 0;
  try {
    host._thumbnail_watcher_trusted = root_ok && detail::scene_watch_start();
  } catch (const std::exception& e) {
    detail::log_err("Thumbnail scene watcher start failed: ", e);
    host._thumbnail_watcher_trusted = false;
  }
  try {
    detail::render_watch_start(context_of(host));
  } catch (const std::exception& e) {
    detail::log_err("Max render watcher start failed: ", e);
  }
  if (detail::flag(host._thumbnail_watcher_trusted, false)) {
    ensure_scene_scope(host);
    host._thumbnail_scene_refresh_pending = false;
  } else {
    _disable_auto_cache(host);
  }
}

void ThumbnailController::shutdown(View& host) {
  host._hero_capture_gen = detail::number(host._hero_capture_gen, 0) + 1;
  host._thumbs_job.reset();
  _stop_queue(host);
  host._thumbnail_manual_paths.emplace();
  try {
    detail::scene_watch_stop();
  } catch (const std::exception& e) {
    detail::log_err("Thumbnail scene watcher stop failed: ", e);
  }
  try {
    detail::render_watch_stop();
  } catch (const std::exception& e) {
    detail::log_err("Max render watcher stop failed: ", e);
  }
}

void ThumbnailController::_clear_visible_previews(View& host) {
  for (auto& [handle, card] : host._camera_cards) {
    if (card) card->set_preview(QString());
  }
  if (host.has_hero()) host.hero_show_placeholder(QStringLiteral("no_preview"));
}

void ThumbnailController::pause_for_batch(View& host) {
  const bool running =
      (host._thumb_timer && host._thumb_timer->isActive()) || (host._idle_timer && host._idle_timer->isActive());
  host._thumbnail_paused_for_batch = detail::flag(host._thumbnail_paused_for_batch, false) || running;
  _stop_queue(host);
}

void ThumbnailController::resume_after_batch(View& host) {
  if (!detail::flag(host._thumbnail_paused_for_batch, false)) return;
  host._thumbnail_paused_for_batch = false;
  if (_batch_blocked(host) || !can_auto_capture(host) || host._thumbnail_queue.empty() ||
      detail::number(host._thumb_attempted, 0) >= host.THUMB_MAX_) {
    return;
  }
  if (detail::flag(host._user_active, false)) {
    if (host._idle_timer) host._idle_timer->start();
  } else if (host._thumb_timer) {
    host._thumb_timer->start();
  }
  note_max_look(host);
}

}  // namespace orvex_controllers
