// The view operations the thumbnail controller drives on the big preview, and the dialog's
// default routing of the visible cards, the queue order and the list refresh's steps to the
// list and thumbnail controllers.
#include "dialog/orvex_host.h"

#include "dialog/orvex_controllers.h"
#include "i18n/orvex_i18n.h"

namespace orvex_host {

std::vector<Handle> LegacyWidgetView::_get_visible_handles() {
  return orvex_controllers::ThumbnailController::visible_handles(*this);
}

void LegacyWidgetView::_reprioritize_queue() { orvex_controllers::ThumbnailController::reprioritize(*this); }

void LegacyWidgetView::_process_camera_chunk() { orvex_controllers::CameraListController::process_chunk(*this); }

void LegacyWidgetView::_create_or_update_card(const orx::Json& cam, const std::string& filter_on,
                                              std::set<Handle>& new_handles) {
  orvex_controllers::CameraListController::create_or_update_card(*this, cam, filter_on, new_handles);
}

void LegacyWidgetView::_finish_refresh_cameras(const std::vector<orx::Json>& cams, std::optional<Handle> old_selected,
                                               const std::set<Handle>& new_handles, bool incremental,
                                               bool publish_status) {
  orvex_controllers::CameraListController::finish_refresh(*this, cams, old_selected, new_handles, incremental,
                                                          publish_status);
  orvex_widgets::sync_dialog_accessibility(*this, [](std::string_view key) { return orvex_i18n::t(key); });
}

bool LegacyWidgetView::hero_has_image() const { return preview && preview->has_image(); }

void LegacyWidgetView::hero_show_item(const QString& path, const QString& cam_class) {
  if (preview) preview->set_item(path, cam_class);
}

void LegacyWidgetView::hero_show_placeholder(const QString& kind) {
  if (preview) preview->set_placeholder(kind);
}

void LegacyWidgetView::hero_set_state(const QString& state) {
  if (preview) preview->set_state(state);
}

bool LegacyWidgetView::hero_show_render(const QString& path, const QString& label) {
  return preview && preview->set_render(path, label);
}

void LegacyWidgetView::hero_clear_render() {
  if (preview) preview->clear_render();
}

}  // namespace orvex_host
