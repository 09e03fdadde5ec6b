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

// ---- Interim camera editor, recipe and visibility controllers -------------------------------

namespace orvex_main::interim {

namespace {

OrvexDialog* dialog_of(LegacyWidgetView& host) { return dynamic_cast<OrvexDialog*>(&host); }

QString name_text(const Json& cam) {
  return cam.contains("name") && cam["name"].is_string() ? QString::fromStdString(cam["name"].get<std::string>())
                                                         : QString();
}

}  // namespace

Json* CameraEditorController::_camera_payload(LegacyWidgetView& host, MaybeHandle handle) {
  if (!handle) return nullptr;
  if (QPointer<orvex_host::CameraCard>* card = host._camera_cards.find(*handle); card && *card) return &(*card)->_payload;
  for (Json& cam : host._all_cameras)
    if (orvex_host::handle_of(cam) == handle) return &cam;
  return nullptr;
}

std::string CameraEditorController::aspect_label(long long width, long long height, const std::vector<Ratio>& ratios) {
  if (height != 0)
    for (const auto& [label, rw, rh] : ratios)
      if (rh != 0 && std::abs(double(width) / double(height) - rw / rh) < 0.01) return label;
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string CameraEditorController::hud_text(const Json& camera) {
  if (!camera.is_object() || camera.empty()) return {};
  auto text = [&](const char* key, const std::string& fallback) {
    return camera.contains(key) && !camera[key].is_null() ? orx::text_of(camera[key]) : fallback;
  };
  std::string kind = text("class", "");
  if (kind == "VRayPhysicalCamera") kind = "V-Ray";
  else if (kind == "CoronaCam") kind = "Corona";
  else if (kind != "Physical") {
    const auto at = kind.find("Camera");
    if (at != std::string::npos) kind.erase(at, 6);
    if (kind.empty()) kind = "Standard";
  }
  return text("name", "Camera") + " | " + text("aspect", "") + " | " + kind + " | " + text("focal_length", "") + " mm";
}

std::optional<bool> CameraEditorController::commit_resolution(LegacyWidgetView& host, Handle handle, int width, int height) {
  if (host.is_auto_sync_on() && orvex_core::get_active_camera_handle() == handle)
    return orvex_core::set_camera_resolution(handle, width, height);
  return orvex_core::_save_camera_resolution(handle, width, height);
}

std::optional<bool> CameraEditorController::commit_guide(LegacyWidgetView& host, Handle handle, const std::string& guide) {
  const std::optional<bool> result = orvex_core::set_camera_guide(handle, guide);
  if (QPointer<orvex_host::CameraCard>* card = host._camera_cards.find(handle); card && *card) (*card)->_payload["guide"] = guide;
  for (Json& cam : host._all_cameras)
    if (orvex_host::handle_of(cam) == handle) cam["guide"] = guide;
  return result;
}

Json CameraEditorController::summary(const Json& camera) {
  if (!camera.is_object() || camera.empty()) return {{"name", ""}, {"meta", ""}};
  QStringList parts;
  for (const char* key : {"class", "focal_length", "resolution", "aspect"})
    if (camera.contains(key) && !camera[key].is_null() && orx::truthy(camera[key])) {
      QString part = QString::fromStdString(orx::text_of(camera[key]));
      if (std::string_view(key) == "focal_length") part += " mm";
      parts << part;
    }
  return {{"name", name_text(camera).toStdString()}, {"meta", parts.join(" · ").toStdString()}};
}

MaybeHandle CameraEditorController::displayed_handle(MaybeHandle prefer) {
  if (MaybeHandle h = orvex_core::get_active_camera_handle()) return h;
  return orvex_core::get_displayed_camera_handle(prefer);
}

void CameraEditorController::apply_active_state(LegacyWidgetView& host, MaybeHandle handle, bool) {
  host._active_camera_handle = handle;
  for (const auto& [h, card] : host._camera_cards)
    if (card) card->set_active(handle == h);
}

bool CameraEditorController::follow_viewport(LegacyWidgetView& host, MaybeHandle, MaybeHandle handle) {
  OrvexDialog* d = dialog_of(host);
  if (!d || !handle || handle == d->_selected_cam_handle || !d->is_live_view_on() || d->_batch_ui_locked) return false;
  QPointer<orvex_host::CameraCard>* card = d->_camera_cards.find(*handle);
  if (card == nullptr || card->isNull()) return false;
  const Json payload = (*card)->_payload;
  if (!handle_card_clicked(host, payload, false)) return false;
  d->ensure_card_visible(card->data());
  d->show_status(orvex_host::fill(orvex_i18n::tq("status_live_follow"), {{"cam", name_text(payload)}}));
  return true;
}

bool CameraEditorController::handle_card_clicked(LegacyWidgetView& host, const Json& cam, bool) {
  OrvexDialog* d = dialog_of(host);
  const MaybeHandle handle = orvex_host::handle_of(cam);
  if (!d || !handle) return false;
  d->_flush_pending_resolution_update();
  d->_selected_cam_handle = handle;
  d->_selected_cam_name = name_text(cam).toStdString();
  for (const auto& [h, card] : d->_camera_cards)
    if (card) card->set_selected(h == *handle);
  const auto [w, h] = orvex_core::get_camera_resolution(*handle);
  d->show_editor_resolution(int(w), int(h));
  if (cam.contains("guide") && cam["guide"].is_string())
    d->show_editor_guide(QString::fromStdString(cam["guide"].get<std::string>()));
  d->_update_selected_summary(cam);
  d->_update_recipe_summary(cam.contains("_appdata") ? cam["_appdata"] : Json::object());
  d->_mark_onboarding_step("select");
  return true;
}

bool CameraEditorController::view_camera(LegacyWidgetView& host, const Json& cam, bool live) {
  OrvexDialog* d = dialog_of(host);
  const MaybeHandle handle = orvex_host::handle_of(cam);
  if (!d || !handle) return false;
  orvex_core::select_camera(*handle, !live, !live, true);
  const bool shown = orvex_core::get_active_camera_handle() == handle;
  apply_active_state(host, shown ? handle : orvex_core::get_active_camera_handle(), true);
  d->_sync_safe_frame_button();
  const char* key = shown ? (live ? "status_live_view" : "status_camera_active") : "status_view_failed";
  d->show_status(orvex_host::fill(orvex_i18n::tq(key), {{"cam", name_text(cam)}}));
  if (shown && !live) d->_mark_onboarding_step("view");
  return shown;
}

bool RecipeController::is_active() { return orvex_core::preview_is_active(); }

std::string RecipeController::_camera_name(LegacyWidgetView& host, MaybeHandle handle) {
  if (const Json* payload = CameraEditorController::_camera_payload(host, handle))
    if (payload->contains("name") && (*payload)["name"].is_string()) return (*payload)["name"].get<std::string>();
  return host._selected_cam_name.empty() ? "Camera" : host._selected_cam_name;
}

bool RecipeController::handle_apply(LegacyWidgetView& host) {
  if (!host._selected_cam_handle) host.show_status(orvex_i18n::tq("status_preview_no_cam"));
  return false;
}

QString RecipeController::after_edit(LegacyWidgetView& host, MaybeHandle handle, const std::string& key, bool refresh,
                                     bool saved, std::initializer_list<std::pair<const char*, QString>> fields) {
  OrvexDialog* d = dialog_of(host);
  QString message;
  if (!key.empty() && saved) {
    message = orvex_host::fill(orvex_i18n::tq(key), {{"cam", QString::fromStdString(_camera_name(host, handle))}});
    message = orvex_host::fill(message, fields);
  }
  if (!d) return message;
  if (refresh) {
    if (!message.isEmpty()) d->_pending_refresh_status = message;
    d->refresh_cameras();
  } else {
    if (handle) d->_update_card_dots(*handle);
    if (!message.isEmpty()) d->show_status(message);
  }
  return message;
}

VisibilityController::ContextEntries VisibilityController::context_entries(const Json& cam) {
  const Json app = cam.contains("_appdata") && cam["_appdata"].is_object() ? cam["_appdata"] : Json::object();
  const bool on = app.contains("vis_override") && orx::truthy(app["vis_override"]);
  ContextEntries out;
  out.on = on;
  out.title = orvex_host::fill(orvex_i18n::tq("ctx_state"),
                               {{"name", orvex_i18n::tq("ctx_vis")}, {"state", orvex_i18n::tq(on ? "ctx_state_on" : "ctx_state_off")}});
  out.entries = {{Json("toggle"), orvex_i18n::tq("ctx_override_on"), true, std::nullopt}, orvex_host::MenuEntry::separator(),
                 {Json("edit"), orvex_i18n::tq("ctx_vis_edit"), true, std::nullopt}};
  return out;
}

}  // namespace orvex_main::interim
