// Thumbnail marks (stale, the big preview's badge), queue entries, the viewport look and the
// kept-thumbnail folders as the dialog's state names them.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "foundation/orvex_log.h"

namespace orvex_controllers {

namespace detail {

std::string card_name(View& host, Handle handle) {
  auto* card = card_of(host._camera_cards, handle);
  const std::string name = card ? text_form(orx::get(card->_payload, "name")) : std::string();
  return name.empty() ? "Camera" : name;
}

}  // namespace detail

bool ThumbnailController::_batch_blocked(const View& host) {
  return detail::flag(host._batch_ui_locked, false) || detail::flag(host._batch_recovery_locked, false);
}

void ThumbnailController::_stop_queue(View& host) {
  if (host._thumb_timer) host._thumb_timer->stop();
  if (host._idle_timer) host._idle_timer->stop();
}

bool ThumbnailController::can_auto_capture(const View& host) {
  return detail::flag(host._thumbnail_watcher_trusted, true) && !detail::flag(host._thumbnail_recovery_locked, false);
}

bool ThumbnailController::is_stale(const View& host, Handle handle) {
  return host._thumb_stale && host._thumb_stale->contains(handle);
}

void ThumbnailController::mark_stale(View& host, Handle handle, bool stale) {
  if (!host._thumb_stale) host._thumb_stale.emplace();
  if (stale) {
    host._thumb_stale->insert(handle);
  } else {
    host._thumb_stale->erase(handle);
  }
}

void ThumbnailController::mark_hero(View& host, Handle handle, bool updating) {
  if (!host.has_hero() || host._selected_cam_handle != handle) return;
  if (!host.hero_has_image()) {
    host.hero_set_state(QString());
  } else if (updating) {
    host.hero_set_state(QStringLiteral("updating"));
  } else {
    host.hero_set_state(is_stale(host, handle) ? QStringLiteral("stale") : QString());
  }
  show_test_render(host, handle);
}

ThumbnailQueueItem ThumbnailController::_queue_item(const View& host, Handle handle) {
  return {detail::number(host._thumbnail_scope_generation, 0), handle};
}

ThumbnailQueueItem ThumbnailController::_item_parts(const View&, const ThumbnailQueueItem& item) { return item; }

ThumbnailQueueItem ThumbnailController::_item_parts(const View& host, Handle bare) { return _queue_item(host, bare); }

void ThumbnailController::dequeue(View& host, Handle handle) {
  auto kept = host._thumbnail_queue;
  kept.clear();
  for (const auto& entry : host._thumbnail_queue) {
    if (_item_parts(host, entry).second != handle) kept.push_back(entry);
  }
  host._thumbnail_queue = std::move(kept);
}

void ThumbnailController::note_max_look(View& host) { host._thumb_last_look = _max_look(); }

bool ThumbnailController::max_quiet(View& host) {
  ViewportLook fresh = _max_look();
  const bool same_view = !host._thumb_last_look || host._thumb_last_look->transform == fresh.transform;
  const bool held = fresh.input_held;
  host._thumb_last_look = std::move(fresh);
  return !held && same_view;
}

std::string ThumbnailController::_persist_dir(const View& host, const std::string& scene_key) {
  return detail::text(host._thumbnail_cache_root) + "/persist/" + scene_key;
}

std::string ThumbnailController::seed_from_persistent(View& host, Handle handle) {
  if (!detail::flag(host._thumbnail_watcher_trusted, true)) return {};
  return _seed(_persist_dir(host, ""), detail::text(host.temp_dir), handle);
}

void ThumbnailController::persist(View& host, Handle handle, const std::string& path) {
  if (!detail::flag(host._thumbnail_watcher_trusted, false)) return;
  _keep(_persist_dir(host, ""), handle, path);
}

std::string ThumbnailController::_manual_root_of(const View& host) {
  std::string root = detail::text(host._thumbnail_cache_root);
  if (root.empty()) root = detail::absolute(detail::text(host.temp_dir));
  std::string session = detail::text(host._thumbnail_session_id);
  if (session.empty()) session = new_id();
  return root + "/" + session + "/manual";
}

}  // namespace orvex_controllers
