// The background thumbnail queue: entries, one step of the 600 ms timer, the order near the
// visible cards, and the pause while the user works in the viewport.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "foundation/orvex_log.h"

#include <algorithm>

namespace orvex_controllers {

bool ThumbnailController::enqueue(View& host, Handle handle, bool front) {
  if (!ensure_scene_scope(host) || !can_auto_capture(host)) return false;
  const long long generation = detail::number(host._thumbnail_scope_generation, 0);
  if (detail::number(host._thumbnail_queue_generation, generation) != generation) {
    host._thumbnail_queue.clear();
    host._thumbnail_queue_generation = generation;
  }
  dequeue(host, handle);
  const ThumbnailQueueItem entry = _queue_item(host, handle);
  if (front) {
    host._thumbnail_queue.insert(host._thumbnail_queue.begin(), entry);
  } else {
    host._thumbnail_queue.push_back(entry);
  }
  return true;
}

void ThumbnailController::process_next(View& host) {
  if (detail::esc_down()) return;
  if (host._thumbs_job) {
    if (host._thumb_timer) host._thumb_timer->stop();
    return;
  }
  if (_batch_blocked(host)) {
    pause_for_batch(host);
    return;
  }
  if (!ensure_scene_scope(host) || !can_auto_capture(host)) {
    _stop_queue(host);
    host._thumbnail_queue.clear();
    return;
  }
  const long long generation = detail::number(host._thumbnail_scope_generation, 0);
  if (detail::number(host._thumbnail_queue_generation, generation) != generation) {
    _stop_queue(host);
    host._thumbnail_queue.clear();
    host._thumbnail_queue_generation = generation;
    return;
  }
  if (host._thumbnail_queue.empty()) {
    if (host._thumb_timer) host._thumb_timer->stop();
    orvex_log::_dbg("Thumbnail queue complete (" + std::to_string(detail::number(host._thumb_succeeded, 0)) +
                    " captured, " + std::to_string(detail::number(host._thumb_attempted, 0)) + " attempted)");
    return;
  }
  if (detail::number(host._thumb_attempted, 0) >= host.THUMB_MAX_) {
    if (host._thumb_timer) host._thumb_timer->stop();
    orvex_log::_dbg("Thumbnail queue stopped: reached max cap (" + std::to_string(host.THUMB_MAX_) + ")");
    return;
  }
  if (!host._user_active && !max_quiet(host)) host._user_active = true;
  if (host._user_active) {
    if (host._thumb_timer) host._thumb_timer->stop();
    orvex_log::_dbg("Thumbnail queue paused: user active (" + std::to_string(host._thumbnail_queue.size()) +
                    " remaining)");
    if (host._idle_timer) host._idle_timer->start();
    note_max_look(host);
    return;
  }
  const auto [item_generation, handle] = _item_parts(host, host._thumbnail_queue.front());
  host._thumbnail_queue.erase(host._thumbnail_queue.begin());
  if (item_generation != generation) return;
  auto* card = detail::card_of(host._camera_cards, handle);
  if (!card) return;
  const std::string cached = cache_path_for_host(host, handle);
  const bool selected = host._selected_cam_handle == handle;
  const bool selected_stale = selected && is_stale(host, handle);
  const bool cached_exists = !cached.empty() && detail::is_file(cached);
  const auto show_on_hero = [&](const std::string& path) {
    std::string cls = text_form(orx::get(card->_payload, "class"));
    if (cls.empty()) cls = "Camera";
    if (host.has_hero()) host.hero_show_item(QString::fromStdString(path), QString::fromStdString(cls));
    mark_hero(host, handle);
  };
  if (cached_exists && !selected_stale) {
    card->set_preview(QString::fromStdString(cached));
    if (selected) show_on_hero(cached);
    return;
  }
  const bool fit = detail::needs_fit(handle);
  const Json result = capture_result_for_host(host, handle, false, true, fit);
  if (orx::get(result, "ok") != true) {
    if (orx::get(result, "scene_safe", true) == false) return;
    if (selected_stale && cached_exists) {
      mark_hero(host, handle);
      return;
    }
    card->set_preview(QString());
    if (selected && host.has_hero()) host.hero_show_placeholder(QStringLiteral("no_preview"));
    return;
  }
  const std::string path = text_form(orx::get(result, "value"));
  if (path.empty() || !(card = detail::card_of(host._camera_cards, handle))) return;
  card->set_preview(QString::fromStdString(path));
  mark_stale(host, handle, fit || preview_on());
  if (!fit) persist(host, handle, path);
  host._thumb_succeeded = detail::number(host._thumb_succeeded, 0) + 1;
  host._thumb_rendered = host._thumb_rendered + 1;
  if (selected) show_on_hero(path);
  orvex_log::_dbg("BG captured #" + std::to_string(detail::number(host._thumb_succeeded, 0)) + ": handle=" +
                  std::to_string(handle) + " (" + std::to_string(host._thumbnail_queue.size()) + " left)");
}

std::vector<Handle> ThumbnailController::visible_handles(View& host) { return host.visible_card_handles(); }

void ThumbnailController::reprioritize(View& host) {
  if (host._thumbnail_queue.empty()) return;
  const std::vector<Handle> order = host.ordered_card_handles();
  if (order.empty()) return;
  const std::vector<Handle> visible = host._get_visible_handles();
  if (visible.empty()) return;
  std::optional<std::size_t> first;
  for (Handle h : visible) {
    const auto it = std::find(order.begin(), order.end(), h);
    if (it != order.end()) first = std::min(first.value_or(order.size()), std::size_t(it - order.begin()));
  }
  if (!first) return;
  const std::size_t start = *first >= 2 ? *first - 2 : 0;
  std::vector<Handle> rotated(order.begin() + static_cast<std::ptrdiff_t>(start), order.end());
  rotated.insert(rotated.end(), order.begin(), order.begin() + static_cast<std::ptrdiff_t>(start));
  std::map<Handle, ThumbnailQueueItem> by_handle;  // a later entry of one camera wins
  for (const auto& entry : host._thumbnail_queue) by_handle.insert_or_assign(_item_parts(host, entry).second, entry);
  std::vector<ThumbnailQueueItem> fresh;
  std::set<Handle> placed;
  for (Handle h : rotated) {
    const auto it = by_handle.find(h);
    if (it != by_handle.end() && placed.insert(h).second) fresh.push_back(it->second);
  }
  if (fresh == host._thumbnail_queue) return;
  host._thumbnail_queue = std::move(fresh);
  orvex_log::_dbg("Queue reprioritized: starting from index " + std::to_string(start) +
                  " (visible: " + std::to_string(visible.size()) + " cameras)");
}

void ThumbnailController::mark_user_active(View& host) {
  host._user_active = true;
  if (_batch_blocked(host)) {
    pause_for_batch(host);
    return;
  }
  if (host._thumbnail_queue.empty()) return;
  if (host._thumb_timer) host._thumb_timer->stop();
  if (host._idle_timer) host._idle_timer->start();
  note_max_look(host);
}

void ThumbnailController::on_user_idle(View& host) {
  if (_batch_blocked(host)) {
    pause_for_batch(host);
    return;
  }
  if (host._thumbs_job) return;
  if (!max_quiet(host)) {
    if (host._idle_timer) host._idle_timer->start();
    return;
  }
  host._user_active = false;
  if (!can_auto_capture(host) || host._thumbnail_queue.empty()) return;
  if (host._thumb_timer && host._thumb_timer->isActive()) return;
  if (detail::number(host._thumb_attempted, 0) >= host.THUMB_MAX_) return;
  host._reprioritize_queue();
  orvex_log::_dbg("User idle; resuming thumbnail queue (" + std::to_string(host._thumbnail_queue.size()) +
                  " remaining)");
  if (host._thumb_timer) host._thumb_timer->start();
}

}  // namespace orvex_controllers
