// Each camera's own output size, kept in its per-camera record, and the scene's render size.
// Sizes are stored as given (converted to integers) and checked when they are read.
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"

namespace orvex_camera {

using namespace detail;
using orvex_runtime::rt;

namespace {

// Render Setup's size becomes the camera's when the camera is the active viewport's. The
// height is converted only after the width is set.
void sync_when_active(const HostValue& node, const Json& width, const Json& height) {
  if (!same_node(active_camera(), node)) return;
  rt.set("renderWidth", to_int(width));
  rt.set("renderHeight", to_int(height));
}

}  // namespace

std::optional<bool> _set_camera_resolution_impl(std::int64_t handle, const Json& width, const Json& height,
                                                bool sync_render) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    Json update = Json::object();
    update["width"] = to_int(width);
    update["height"] = to_int(height);
    if (!orvex_appdata::_set_app_data(node, update)) return false;  // it said why
    if (sync_render) sync_when_active(node, width, height);
    orvex_log::_dbg("Saved resolution " + orx::text_of(width) + "x" + orx::text_of(height) +
                    " to camera: " + name_of(node));
    return true;
  } catch (...) {
    orvex_log::_err("Failed to set camera resolution: " + failure_text());
    return false;
  }
}

std::optional<bool> set_camera_resolution(std::int64_t handle, const Json& width, const Json& height) {
  return _set_camera_resolution_impl(handle, width, height, true);
}

std::optional<bool> _save_camera_resolution(std::int64_t handle, const Json& width, const Json& height) {
  return _set_camera_resolution_impl(handle, width, height, false);
}

void _sync_render_resolution(std::int64_t handle, const Json& width, const Json& height) {
  if (!orvex_runtime::HAS_MAX()) return;
  try {
    const HostValue node = live_node(handle);
    if (!node.is_none()) sync_when_active(node, width, height);
  } catch (...) {
    orvex_log::_err("Failed to sync render resolution: " + failure_text());
  }
}

std::optional<Size> _valid_size(const Json& value) {
  long long w = 0, h = 0;
  try {
    if (!value.is_array() || value.size() < 2) return std::nullopt;
    w = to_int(value[0]);
    h = to_int(value[1]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (w > MAX_RENDER_SIDE || h > MAX_RENDER_SIDE) {
    orvex_log::_err("Resolution " + std::to_string(w) + "x" + std::to_string(h) + " above " +
                    std::to_string(MAX_RENDER_SIDE) + ": ignored");
    return std::nullopt;
  }
  if (w > 0 && h > 0) return Size{w, h};
  return std::nullopt;
}

Size get_render_resolution() {
  if (!orvex_runtime::HAS_MAX()) return DEFAULT_RENDER_SIZE;
  try {
    const Json size = Json::array({to_json(rt.get("renderWidth")), to_json(rt.get("renderHeight"))});
    return _valid_size(size).value_or(DEFAULT_RENDER_SIZE);
  } catch (...) {
    orvex_log::_err("Failed to read Render Setup resolution: " + failure_text());
    return DEFAULT_RENDER_SIZE;
  }
}

Size get_camera_resolution(std::int64_t handle) {
  if (!orvex_runtime::HAS_MAX()) return DEFAULT_RENDER_SIZE;
  try {
    const Json app = orvex_appdata::_get_app_data(node_by_handle(handle));
    if (auto size = _valid_size(Json::array({orx::get(app, "width"), orx::get(app, "height")}))) return *size;
  } catch (...) {
    // a camera that cannot be read renders at the scene's size
  }
  return get_render_resolution();
}

}  // namespace orvex_camera
