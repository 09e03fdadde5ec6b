// Which camera the viewports show, and showing a chosen camera in the active viewport.
// Selection and viewport changes open no undo step: they are not edits of the scene.
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"

namespace orvex_camera {

using namespace detail;
using orvex_runtime::kw;
using orvex_runtime::rt;

namespace {

HostValue viewport_type(const HostValue& vp, std::int64_t index) { return vp.get("getType").call(kw("index", index)); }

}  // namespace

std::optional<std::int64_t> get_active_camera_handle() {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  try {
    const HostValue node = active_camera();
    if (!host_truth(node) || is_deleted(node)) return std::nullopt;
    return handle_of(node);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> get_displayed_camera_handle(std::optional<std::int64_t> prefer) {
  if (auto active = get_active_camera_handle()) return active;  // the active viewport always wins
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;

  HostValue vp;
  std::int64_t count = 0, active = 0;
  try {
    vp = rt.get("viewport");
    count = to_int(vp.get("numViews"));
    active = to_int(vp.get("activeViewport"));
  } catch (...) {
    return std::nullopt;
  }

  std::optional<std::int64_t> first;
  for (std::int64_t i = 1; i <= count; ++i) {
    if (i == active) continue;
    try {
      if (!_is_camera_view(viewport_type(vp, i))) continue;
      const HostValue cam = vp.get("getCamera").call(kw("index", i));
      if (!host_truth(cam) || is_deleted(cam)) continue;
      const std::int64_t handle = handle_of(cam);
      if (prefer && *prefer == handle) return handle;
      if (!first) first = handle;
    } catch (...) {
      // this viewport cannot be read: the others still count
    }
  }
  return first;
}

bool _is_camera_view(const HostValue& value) {
  std::string text = host_truth(value) ? value.text() : std::string();
  text.erase(0, text.find_first_not_of('#'));
  return orx::py_lower(text) == "view_camera";
}

std::optional<std::int64_t> _activate_camera_viewport() {
  try {
    const HostValue vp = rt.get("viewport");
    if (_is_camera_view(vp.get("getType").call())) return std::nullopt;
    const std::int64_t count = to_int(vp.get("numViews"));
    for (std::int64_t i = 1; i <= count; ++i) {
      if (!_is_camera_view(viewport_type(vp, i))) continue;
      vp.set("activeViewport", i);
      return i;
    }
  } catch (...) {
    orvex_log::_dbg("Camera viewport lookup skipped: " + failure_text());
  }
  return std::nullopt;
}

void select_camera(std::int64_t handle, bool select_node, bool safe_frame, bool prefer_camera_view) {
  if (!orvex_runtime::HAS_MAX()) {
    orvex_log::_dbg("Simulating selection of camera handle: " + std::to_string(handle));
    return;
  }
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return;
    if (select_node) rt.call("select", node);
    if (prefer_camera_view) _activate_camera_viewport();
    const HostValue vp = rt.get("viewport");
    const std::string index = vp.get("activeViewport").text();
    vp.get("setCamera").call(node);
    if (safe_frame) rt.set("displaySafeFrames", true);
    rt.call("completeRedraw");
    orvex_log::_dbg("Switched viewport " + index + " to camera: " + name_of(node) +
                    " | select=" + (select_node ? "True" : "False") + " SafeFrame=" + (safe_frame ? "ON" : "kept"));
  } catch (...) {
    orvex_log::_err("Failed to select camera: " + failure_text());
  }
}

}  // namespace orvex_camera
