// Two-point perspective of a camera, looking along a world axis, and the undo watch that lets a
// two-point button follow the host's undo and redo.
#include "scene/orvex_viewport.h"
#include "scene/orvex_viewport_p.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "scene/orx_host_truth.h"
#include "scene/orx_host_undo.h"

#include <cmath>

namespace orvex_viewport {

using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::HostArgs;
using orvex_runtime::HostFunction;
using orvex_runtime::kw;
using orvex_runtime::rt;

namespace detail {

HostValue live_node(std::int64_t handle) {
  HostValue node = rt.call("getAnimByHandle", handle);
  if (node.is_none() || orx::host_truth(rt.call("isDeleted", node))) return {};
  return node;
}

}  // namespace detail

namespace {

// "x" or "y" from the axis in either case; empty for any other axis.
std::string axis_of(std::string_view axis) {
  const std::string a = orx::py_lower(axis);
  return a == "x" || a == "y" ? a : std::string();
}

std::array<double, 3> position_of(const HostValue& node) {
  const HostValue p = node.get("pos");
  return {p.get("x").as_number(), p.get("y").as_number(), p.get("z").as_number()};
}

}  // namespace

std::string two_point_state(std::int64_t handle) {
  if (!HAS_MAX()) return "";
  _ensure_grid_init();
  try {
    const HostValue node = detail::live_node(handle);
    if (node.is_none()) return "";
    return rt.call("oxTwoPointState", node).text();
  } catch (const std::exception& e) {
    _err("two_point_state failed for handle " + std::to_string(handle) + ": " + orx::message_chain(e));
    return "";
  }
}

std::string auto_level_camera(std::int64_t handle) {
  if (!HAS_MAX()) return "";
  _ensure_grid_init();
  try {
    const HostValue node = detail::live_node(handle);
    if (node.is_none()) return "";
    if (rt.call("oxTwoPointState", node).text() == "unsupported") return "unsupported";
    std::string result;
    {
      orx::HostUndoBlock undo("Orvex: 2-point perspective");
      result = rt.call("oxTwoPoint", node).text();
    }
    rt.call("redrawViews");
    return result;
  } catch (const std::exception& e) {
    _err("auto_level_camera failed for handle " + std::to_string(handle) + ": " + orx::message_chain(e));
    return "";
  }
}

bool watch_undo(std::function<void()> follow) {
  if (!HAS_MAX()) return false;
  // The handler owns `follow` for as long as the host keeps the registration, and no failure
  // of `follow` reaches the host's undo.
  HostFunction handler([follow = std::move(follow)](const HostArgs&) -> HostValue {
    try {
      if (follow) follow();
    } catch (const std::exception& e) {
      _err("undo watch failed: " + orx::message_chain(e));
    } catch (...) {
      _err("undo watch failed: unknown error");
    }
    return {};
  });
  try {
    // The host calls a native function as it is: the Qt shim's slot wrapper would hand it back
    // unchanged.
    const HostValue id = rt.call("Name", std::string(UNDO_HOOK_ID_));
    const HostValue callbacks = rt.get("callbacks");
    callbacks.get("removeScripts").call(kw("id", id));
    for (const char* event : {"sceneUndo", "sceneRedo"})
      callbacks.get("addScript").call(rt.call("Name", event), handler, kw("id", id), kw("persistent", false));
    return true;
  } catch (const std::exception& e) {
    _err("undo watch unavailable: " + orx::message_chain(e));
    return false;
  }
}

std::string look_axis_plan(const std::array<double, 3>& cam_pos, const std::array<double, 3>& target_pos,
                           std::string_view axis) {
  const std::string a = axis_of(axis);
  if (a.empty()) throw orx::ValueError("axis must be x or y, got '" + std::string(axis) + "'");
  const double dx = cam_pos[0] - target_pos[0], dy = cam_pos[1] - target_pos[1], dz = cam_pos[2] - target_pos[2];
  const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double tol = std::max(distance * LOOK_ALIGNED, 0.000001);
  // `across` is what the move cancels, `along` what stays in the ground plane.
  const double across = a == "x" ? dy : dx, along = a == "x" ? dx : dy;
  if (std::fabs(across) <= tol) return "same";
  if (std::fabs(along) <= tol) return "stacked";
  return "move";
}

std::string look_along_axis(std::int64_t handle, std::string_view axis) {
  if (!HAS_MAX()) return "";
  _ensure_grid_init();
  try {
    const HostValue node = detail::live_node(handle);
    if (node.is_none()) return "";
    const std::string a = axis_of(axis);
    if (a.empty()) throw orx::ValueError("axis must be x or y, got '" + std::string(axis) + "'");
    HostValue target;
    try {
      target = node.get("target");
    } catch (const orvex_runtime::MissingAttribute&) {
      target = {};
    }
    if (target.is_none()) return "no_target";
    const std::string plan = look_axis_plan(position_of(node), position_of(target), a);
    if (plan != "move") return plan;
    {
      // Looking along X means taking the target's Y, and the other way round.
      orx::HostUndoBlock undo(std::string("Orvex: look along ") + (a == "x" ? "X" : "Y"));
      rt.call("oxAlignAxis", node, a == "x" ? "y" : "x");
    }
    rt.call("redrawViews");
    return "moved";
  } catch (const std::exception& e) {
    _err("look_along_axis failed for handle " + std::to_string(handle) + ": " + orx::message_chain(e));
    return "";
  }
}

}  // namespace orvex_viewport
