// The lens-shift fix in the camera editor: which cameras of the scene frame with a lens shift
// that makes the field-of-view tool jerk, the box shown for the selected one, one notice per
// scene file, and the fix (one camera or all) and the "don't remind me" mark.
#include "dialog/orvex_controllers.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "scene/orx_host_truth.h"

#include <algorithm>

namespace orvex_controllers {

using orvex_runtime::HostValue;
using orvex_runtime::rt;

namespace {

std::optional<ShiftService>& bound() {
  static std::optional<ShiftService> service;
  return service;
}

std::string selected_name(const LegacyWidgetView& host) {
  return host._selected_cam_name.empty() ? "Camera" : host._selected_cam_name;
}

QString cam_status(const char* key, const std::string& name) {
  return tr_fill(key, {{"cam", QString::fromStdString(name)}});
}

std::string scene_key() {
  try {
    const auto text = [](const HostValue& v) { return v.is_none() ? std::string() : v.is_string() ? v.as_string() : v.text(); };
    return text(rt.get("maxFilePath")) + text(rt.get("maxFileName"));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

void set_shift_service(std::optional<ShiftService> service) { bound() = std::move(service); }

const ShiftService& CameraEditorController::_shift_service() {
  if (!bound()) throw orx::RuntimeError("the smart-camera host service is not loaded");
  return *bound();
}

std::optional<HostValue> CameraEditorController::_node(MaybeHandle handle) {
  if (!handle) return std::nullopt;
  try {
    const HostValue node = rt.call("getAnimByHandle", *handle);
    if (node.is_none() || orx::host_truth(rt.call("isDeleted", node))) return std::nullopt;
    return node;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool CameraEditorController::_shift_fix_blocked(const LegacyWidgetView& host) {
  return host._batch_ui_locked || host._batch_recovery_locked;
}

bool CameraEditorController::refresh_shift_fix(LegacyWidgetView& host, bool scan_all, bool announce) {
  const MaybeHandle selected = host._selected_cam_handle;
  bool wanted = false;
  try {
    const ShiftService& service = _shift_service();
    if (scan_all || !host._shift_fix_handles) host._shift_fix_handles = service.shift_fix_candidates();
    const std::optional<HostValue> node = _node(selected);
    wanted = node && service.shift_fix_wanted(*node);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Shift check failed: ") + e.what());
    host._shift_fix_handles.emplace();
    wanted = false;
  }
  std::vector<Handle>& handles = *host._shift_fix_handles;
  if (wanted && std::find(handles.begin(), handles.end(), *selected) == handles.end()) handles.push_back(*selected);
  host.show_shift_fix(wanted, static_cast<int>(handles.size()));
  if (announce && !handles.empty()) {
    const std::string key = scene_key();
    if (!host._shift_fix_announced) host._shift_fix_announced.emplace();
    if (host._shift_fix_announced->insert(key).second)
      host.show_status(tr_fill("status_shift_fix_scene", {{"n", QString::number(handles.size())}}));
  }
  return wanted;
}

int CameraEditorController::fix_shift_cameras(LegacyWidgetView& host, bool everything) {
  if (_shift_fix_blocked(host)) return 0;
  const MaybeHandle selected = host._selected_cam_handle;
  std::vector<MaybeHandle> handles;
  if (everything) {
    for (Handle h : host._shift_fix_handles.value_or(std::vector<Handle>{})) handles.emplace_back(h);
  } else {
    handles.push_back(selected);
  }
  std::vector<HostValue> nodes;
  for (const MaybeHandle& h : handles)
    if (auto node = _node(h)) nodes.push_back(*node);
  int fixed = 0;
  try {
    if (!nodes.empty()) fixed = _shift_service().fix_shift_many(nodes);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Shift fix failed: ") + e.what());
    fixed = 0;
  }
  const std::string name = selected_name(host);
  if (fixed == 0) {
    host.show_status(cam_status("status_shift_fix_failed", name));
  } else if (everything && fixed > 1) {
    host.show_status(tr_fill("status_shift_fix_done_all", {{"n", QString::number(fixed)}}));
  } else {
    host.show_status(cam_status("status_shift_fix_done", name));
  }
  refresh_shift_fix(host, true);
  if (fixed != 0 && selected) ThumbnailController::refresh_selected(host, *selected);
  return fixed;
}

bool CameraEditorController::ignore_shift_fix(LegacyWidgetView& host) {
  if (_shift_fix_blocked(host)) return false;
  const MaybeHandle selected = host._selected_cam_handle;
  const std::optional<HostValue> node = _node(selected);
  const std::string name = selected_name(host);
  bool answer = false;
  try {
    answer = node && _shift_service().ignore_shift_fix(*node);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Shift fix flag not saved: ") + e.what());
    answer = false;
  }
  if (answer) {
    host.show_status(cam_status("status_shift_fix_ignored", name));
  } else {
    host.report_save_result(selected, false);
  }
  refresh_shift_fix(host, true);
  return answer;
}

}  // namespace orvex_controllers
