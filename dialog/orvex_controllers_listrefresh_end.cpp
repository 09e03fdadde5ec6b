// The end of a camera list refresh: cards of vanished cameras go, a camera is selected and
// focused, the waiting status text and scroll position come back, and the thumbnail queue is
// handed to the idle timer.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"

#include <QLayout>

namespace orvex_controllers {

namespace {

std::optional<Handle> handle_in(const Json& cam) {
  const Json& h = orx::get(cam, "handle");
  if (!h.is_number_integer()) return std::nullopt;
  return h.get<Handle>();
}

void scroll_back_later(View& host, int value, long long gen, int tries_left, int delay) {
  defer(context_of(host), delay, [h = &host, value, gen, tries_left] {
    if (h->_refresh_gen != gen) return;
    const int left = tries_left - 1;
    if (h->set_list_scroll(value, left <= 0)) return;
    scroll_back_later(*h, value, gen, left, CameraListController::SCROLL_BACK_MS);
  });
}

}  // namespace

void CameraListController::finish_refresh(View& host, const std::vector<Json>& cams, std::optional<Handle> old_selected,
                                          const std::set<Handle>& new_handles, bool incremental, bool publish_status) {
  const long long start_gen = host._refresh_gen;
  std::vector<Json> visible;
  for (const Json& cam : cams) {
    const auto h = handle_in(cam);
    if (h && new_handles.contains(*h)) visible.push_back(cam);
  }

  // Cards and group headers.
  std::vector<Handle> gone;
  for (const auto& [h, card] : host._camera_cards) {
    if (!new_handles.contains(h)) gone.push_back(h);
  }
  for (Handle h : gone) {
    if (auto* card = detail::card_of(host._camera_cards, h)) card->deleteLater();
    host._camera_cards.erase(h);
  }
  host.sync_group_headers();

  // A camera an action has just made or renamed.
  const std::optional<std::string> target = host._target_new_camera;
  bool new_selected = false;
  if (target) {
    for (const Json& cam : visible) {
      if (text_form(orx::get(cam, "name")) != *target) continue;
      const Handle handle = *handle_in(cam);
      ThumbnailController::enqueue(host, handle, true);
      host._on_camera_card_clicked(cam, false);
      new_selected = true;
      if (host._camera_cards.contains(handle)) {
        const long long gen = host._refresh_gen;
        defer(context_of(host), NEW_CAMERA_SCROLL_MS, [h = &host, handle, gen] {
          if (h->_refresh_gen != gen) return;
          if (auto* card = detail::card_of(h->_camera_cards, handle)) h->ensure_card_visible(card);
        });
      }
      break;
    }
    const bool exists = std::any_of(host._all_cameras.begin(), host._all_cameras.end(),
                                    [&](const Json& c) { return text_form(orx::get(c, "name")) == *target; });
    if (!new_selected && exists) {
      const QString message = detail::cam_text("status_cam_filtered", *target);
      const QString pending = host._pending_refresh_status.value_or(QString());
      host._pending_refresh_status = pending.isEmpty() ? message : pending + QStringLiteral("  |  ") + message;
    }
    host._target_new_camera.reset();
  }

  // Selection.
  if (!new_selected) {
    auto* old_card = old_selected ? detail::card_of(host._camera_cards, *old_selected) : nullptr;
    if (old_card) {
      try {
        host._on_camera_card_clicked(old_card->_payload, false);
      } catch (const std::exception& e) {
        orvex_log::_dbg(std::string("Restoring the selection failed: ") + e.what());
        if (!visible.empty()) host._on_camera_card_clicked(visible.front(), false);
      }
    } else if (!visible.empty()) {
      const Json cam = _viewport_camera(host, visible).value_or(visible.front());
      host._on_camera_card_clicked(cam, false);
      const auto h = handle_in(cam);
      auto* card = h ? detail::card_of(host._camera_cards, *h) : nullptr;
      if (card && cam != visible.front()) host.ensure_card_visible(card);
    }
  }

  // Focus: to the selected card unless the user has put it somewhere of their own.
  auto* selected_card =
      host._selected_cam_handle ? detail::card_of(host._camera_cards, *host._selected_cam_handle) : nullptr;
  if (selected_card) {
    QWidget* focus = host.dialog_widget()->focusWidget();
    QWidget* first = host._accessibility_tab_order.empty() ? nullptr : host._accessibility_tab_order.front().data();
    if (focus == nullptr || focus == host.opt<QWidget>("btn_revirazo") || focus == first) {
      selected_card->setFocus(Qt::OtherFocusReason);
    }
  }

  // Empty list.
  if (visible.empty()) {
    host._selected_cam_handle.reset();
    host._selected_cam_name.clear();
    host.hero_show_placeholder(cams.empty() ? QStringLiteral("no_camera") : QStringLiteral("no_selected"));
    host._update_selected_summary(nullptr);
    host._update_recipe_summary(Json::object());
    host.set_camera_actions_enabled(false);
    host._dynamic_focus_controls.clear();
    if (auto* layout = host.opt<QLayout>("dynamic_layout")) host.clear_layout(layout);
  }
  host._update_empty_state(static_cast<int>(cams.size()), static_cast<int>(visible.size()));

  // Summaries and the active badge.
  host._push_ai_card_meta();
  host._update_batch_summary();
  host._active_state_needs_refresh = true;
  if (publish_status) {
    host._sync_active_camera_indicator();
    if (host._refresh_gen != start_gen) return;  // the tick started a newer refresh
  }

  // List tail, status text and scroll.
  host.add_list_stretch(host._view_mode);
  const QString pending = host._pending_refresh_status.value_or(QString());
  if (!pending.isEmpty()) {
    if (publish_status) host.show_status(pending);
    host._pending_refresh_status.reset();
  }
  const std::optional<int> back = host._list_scroll_back;
  host._list_scroll_back.reset();
  if (back && *back != 0 && !new_selected && !incremental) _scroll_list_back(host, *back);

  // Follow-up work.
  if (publish_status) host._refresh_shift_fix(true, pending.isEmpty());
  const bool automatic = ThumbnailController::can_auto_capture(host);
  if (publish_status && pending.isEmpty() && !automatic) {
    host.show_status(orvex_i18n::tq("status_thumb_auto_disabled"));
  }
  const std::optional<Handle> selected = host._selected_cam_handle;
  if (!incremental && publish_status && selected && host._camera_cards.contains(*selected)) {
    const std::string path = ThumbnailController::cache_path_for_host(host, *selected);
    if (path.empty() || !detail::is_file(path) || ThumbnailController::is_stale(host, *selected)) {
      ThumbnailController::refresh_selected(host, *selected);
    }
  }
  const long long attempted = host._thumb_attempted.value_or(host._thumb_rendered);
  if (!host._thumbnail_queue.empty() && publish_status && !host._batch_ui_locked && !host._batch_recovery_locked &&
      automatic && attempted < host.THUMB_MAX_) {
    orvex_log::_dbg("Thumbnail queue ready: " + std::to_string(host._thumbnail_queue.size()) + " cameras (attempted=" +
                    std::to_string(attempted) + ", max=" + std::to_string(host.THUMB_MAX_) + ")");
    if (host._thumb_timer) host._thumb_timer->stop();
    if (host._idle_timer) {
      host._idle_timer->start();
      ThumbnailController::note_max_look(host);
    }
  }
}

std::optional<Json> CameraListController::_viewport_camera(View&, const std::vector<Json>& visible_cams) {
  std::optional<Handle> handle;
  try {
    handle = detail::active_camera();
    if (!handle) handle = detail::displayed_camera();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!handle) return std::nullopt;
  for (const Json& cam : visible_cams) {
    if (handle_in(cam) == handle) return cam;
  }
  return std::nullopt;
}

void CameraListController::_scroll_list_back(View& host, int value) {
  if (host.set_list_scroll(value)) return;
  scroll_back_later(host, value, host._refresh_gen, SCROLL_BACK_TRIES, 0);
}

}  // namespace orvex_controllers
