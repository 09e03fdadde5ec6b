// The composition guide of the selected camera and the viewport's HUD line.
#include "dialog/orvex_main.h"

#include "foundation/orvex_log.h"
#include "scene/orvex_core_scene.h"

#include <QAbstractButton>

namespace orvex_main {

void OrvexDialog::_on_guide_changed(int index) {
  guarded("Composition guide", [&] {
    if (index < 0 || index >= int(orvex_host::_EDITOR_GUIDES.size())) return;
    const std::string mode(orvex_host::_EDITOR_GUIDES[std::size_t(index)]);
    orvex_log::_dbg("UI Action: Composition Guide changed to: " + mode);
    if (_selected_cam_handle) {
      const Handle handle = *_selected_cam_handle;
      report_save_result(handle, ctl::CameraEditorController::commit_guide(*this, handle, mode));
      if (orvex_core::get_active_camera_handle() == handle) orvex_core::update_viewport_overlay(mode);
    }
    _update_preview_frame();
  });
}

void OrvexDialog::_update_hud() {
  auto* toggle = opt<QAbstractButton>("hud_toggle");
  if (toggle == nullptr) return;
  const bool on = toggle->isChecked();
  const std::optional<Handle> handle = orvex_core::get_active_camera_handle();
  const Json* payload = ctl::CameraEditorController::_camera_payload(*this, handle);
  const std::string text =
      on ? ctl::CameraEditorController::hud_text(payload ? *payload : Json::object()) : std::string();
  orvex_core::update_viewport_overlay(std::nullopt, on && handle.has_value(), text);
}

void OrvexDialog::_on_hud_toggled(bool checked) {
  guarded("HUD switch", [&] {
    orvex_log::_dbg(std::string("UI Action: HUD TOGGLED -> ") + (checked ? "True" : "False"));
    _update_hud();
  });
}

}  // namespace orvex_main
