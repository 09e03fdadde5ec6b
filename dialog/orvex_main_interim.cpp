// Interim: the camera list's refresh, chunked card loading and missing-thumbnails job, until
// the camera list controller carries them. The list is read, ordered and filtered with the
// controller's own rules and its cards are made in one pass; the end of a refresh selects the
// target camera, publishes the pending status and lets the next tick re-apply the active
// marks. Thumbnails are left to the thumbnail controller.
#include "dialog/orvex_main_p.h"

#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <cmath>

namespace orvex_main::interim_list {

namespace {

QString name_of(const Json& cam) {
  return cam.contains("name") && cam["name"].is_string() ? QString::fromStdString(cam["name"].get<std::string>())
                                                         : QString();
}

}  // namespace

void refresh(OrvexDialog& d, bool force_rebuild) {
  if (d._batch_ui_locked || d._batch_recovery_locked) return;
  ++d._refresh_gen;
  const std::optional<Handle> old_selected = d._selected_cam_handle;
  std::vector<Json> cams = orvex_core::get_scene_cameras();
  d._all_cameras = ctl::CameraListController::by_name(cams, d._list_sort);
  std::set<Handle> new_handles;
  if (force_rebuild || !d.card_area_has_layout()) {
    d._camera_cards.clear();
    d._group_headers.clear();
    d.rebuild_card_area(d._view_mode);
  } else {
    d.remove_list_stretch(d._view_mode);
  }
  const bool filter_on = d._list_filter != "all" || !d._search_query.empty() || d._group_filter.has_value();
  for (const Json& cam : d._all_cameras) d._create_or_update_card(cam, filter_on, new_handles);
  d.add_list_stretch(d._view_mode);
  d._finish_refresh_cameras(d._all_cameras, old_selected, new_handles, false, true);
}

void create_or_update_card(OrvexDialog& d, const Json& cam, bool filter_on, std::set<Handle>& new_handles) {
  const std::optional<Handle> handle = orvex_host::handle_of(cam);
  if (!handle) return;
  ctl::CameraListController list;
  std::optional<std::string> group;
  if (d._group_filter) group = d._group_filter->toStdString();
  const bool show = !filter_on || list.should_show(cam, d._search_query, Json(d._list_filter), group);
  QPointer<orvex_host::CameraCard>* card = d._camera_cards.find(*handle);
  if (card == nullptr || card->isNull()) {
    if (!show) return;
    d.add_camera_card(cam, QString(), d._view_mode);
    new_handles.insert(*handle);
    return;
  }
  (*card)->_payload = cam;
  (*card)->refresh_tags();
  (*card)->setVisible(show);
}

void finish_refresh(OrvexDialog& d, const std::vector<Json>& cams, std::optional<Handle> old_selected) {
  // Cards of cameras that are gone.
  std::vector<Handle> gone;
  for (const auto& [handle, card] : d._camera_cards) {
    bool listed = false;
    for (const Json& cam : cams) listed = listed || orvex_host::handle_of(cam) == handle;
    if (!listed || card.isNull()) gone.push_back(handle);
  }
  for (Handle h : gone) {
    if (QPointer<orvex_host::CameraCard>* card = d._camera_cards.find(h); card && *card) (*card)->deleteLater();
    d._camera_cards.erase(h);
  }
  d.sync_group_headers();

  std::optional<Json> select;
  if (d._target_new_camera) {
    for (const auto& [handle, card] : d._camera_cards)
      if (card && name_of(card->_payload) == *d._target_new_camera) select = card->_payload;
    d._target_new_camera.reset();
  }
  if (!select && old_selected)
    if (QPointer<orvex_host::CameraCard>* card = d._camera_cards.find(*old_selected); card && *card)
      select = (*card)->_payload;
  if (select) {
    d._on_camera_card_clicked(*select, false);
  } else if (old_selected) {
    d._selected_cam_handle.reset();
    d._update_selected_summary(nullptr);
    d._update_recipe_summary(nullptr);
  }
  int visible = 0;
  for (const auto& [handle, card] : d._camera_cards)
    if (card && !card->isHidden()) ++visible;
  d._update_empty_state(int(cams.size()), visible);
  d._update_batch_summary();
  d._active_state_needs_refresh = true;
  d._sync_active_camera_indicator();
  if (d._pending_refresh_status) d.show_status(*d._pending_refresh_status);
  else d.show_status(orvex_host::fill(orvex_i18n::tq("status_cameras"), {{"n", QString::number(cams.size())}}));
  d._pending_refresh_status.reset();
}

}  // namespace orvex_main::interim_list

