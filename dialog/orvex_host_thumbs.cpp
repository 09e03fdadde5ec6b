// The view operations the thumbnail controller drives on the big preview, and the dialog's
// default routing of the visible cards and the queue order to that controller.
#include "dialog/orvex_host.h"

#include "dialog/orvex_controllers.h"

namespace orvex_host {

std::vector<Handle> LegacyWidgetView::_get_visible_handles() {
  return orvex_controllers::ThumbnailController::visible_handles(*this);
}

void LegacyWidgetView::_reprioritize_queue() { orvex_controllers::ThumbnailController::reprioritize(*this); }

bool LegacyWidgetView::hero_has_image() const { return preview && preview->has_image(); }

void LegacyWidgetView::hero_show_item(const QString& path, const QString& cam_class) {
  if (preview) preview->set_item(path, cam_class);
}

void LegacyWidgetView::hero_show_placeholder() {
  if (preview) preview->set_placeholder();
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
