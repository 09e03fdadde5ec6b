// The viewport hide mode: while it is on, viewing a camera hides that camera's hide list in
// the scene (a recipe preview of the hide list only), and leaving the camera shows the items
// again. A full recipe preview always wins.
#include "dialog/orvex_controllers.h"

#include "foundation/orvex_log.h"
#include "scene/orvex_visibility.h"

namespace orvex_controllers {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

bool VisibilityController::on_view(LegacyWidgetView& host, Handle handle) {
  try {
    if (!host.is_viewport_vis_on()) return false;
    const PreviewServices& preview = preview_services();
    if (preview.is_active() && !preview.is_vis_only()) return false;
    const Json record = orvex_visibility::hide_items(handle);
    const Json items = orx::get(record, "items", Json::array());
    if (!orx::truthy(orx::get(record, "on")) || !items.is_array() || items.empty()) {
      if (preview.is_active() && preview.is_vis_only()) RecipeController::ensure_restored(host);
      return false;
    }
    const Json result = preview.apply_vis_only(handle);
    const Json vis = orx::truthy(orx::get(result, "vis")) ? result["vis"] : Json::object();
    if (orx::get(vis, "status") == "failed") {
      RecipeController::ensure_restored(host);
      host.show_status(tr_fill("status_preview_apply_failed", {{"cam", q(_name(host, handle))}}));
      return false;
    }
    const long long count =
        static_cast<long long>(items.size()) - orx::py_int(orx::get(record, "missing", 0)).value_or(0);
    _show_viewport_state(host, handle, count);
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err("ORX-VIS-005 Viewport hide mode failed for " + std::to_string(handle) + ": " + e.what());
    return false;
  }
}

void VisibilityController::_show_viewport_state(LegacyWidgetView& host, Handle handle, long long count,
                                                bool announce) {
  const QString name = q(_name(host, handle));
  const QString n = QString::number(count);
  host.show_viewport_hide_state(tr_fill("preview_state_vis", {{"n", n}, {"cam", name}}));
  if (announce) host.show_status(tr_fill("status_vis_viewport_on", {{"n", n}, {"cam", name}}));
}

bool VisibilityController::check_viewport(LegacyWidgetView& host) {
  const PreviewServices& preview = preview_services();
  if (!preview.is_vis_only()) return false;
  const MaybeHandle previewed = preview.active_handle();
  if (CameraEditorController::displayed_handle(previewed) == previewed) return false;
  const std::string name = _name(host, previewed);
  bool restored = false;
  try {
    restored = preview.restore();
  } catch (const std::exception& e) {
    // Retried on every tick while the camera stays out of view: one log line per kind.
    orvex_log::_quiet("Viewport hide restore", e);
    return false;
  }
  if (!restored) return false;
  RecipeController::_show_idle_controls(host);
  host.show_status(tr_fill("status_vis_viewport_off", {{"cam", q(name)}}));
  return true;
}

bool VisibilityController::viewport_mode_toggled(LegacyWidgetView& host, bool checked) {
  const PreviewServices& preview = preview_services();
  if (checked) {
    const MaybeHandle handle = CameraEditorController::displayed_handle(host._active_camera_handle);
    return handle ? on_view(host, *handle) : false;
  }
  if (preview.is_vis_only()) return RecipeController::ensure_restored(host);
  return true;
}

}  // namespace orvex_controllers
