// The post override: a camera's presets into the current renderer, the renderer's own post
// state snapshotted once before the first preset, and put back (or dropped when the scene or
// the renderer changed since).
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_core.h"
#include "foundation/orvex_log.h"
#include "scene/orx_host_truth.h"
#include "scene/orvex_postfx_p.h"
#include "scene/orvex_recipe.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace orvex_postfx {

using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace {

constexpr const char* FP = "CoronaRenderer.CoronaFp.";

// Corona writes its settings into `tag`; the file is removed first, so what is read back is
// what Corona wrote now, and a save that wrote nothing fails instead of reading an old file.
std::string corona_save(const std::string& command, const char* tag) {
  const std::string path = _temp_path(tag);
  if (std::remove(path.c_str()) != 0 && errno != ENOENT)
    detail::raise_os(errno, path);
  (void)rt.execute(std::string(FP) + command + " " + _mxs_path(path));
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode))
    throw orx::RuntimeError("Corona " + command.substr(0, command.find(' ')) + " wrote no settings file");
  return _read_temp(path);
}

bool refused(const HostValue& answer) {
  return (answer.is_bool() && !answer.as_bool()) || (answer.is_int() && answer.as_int() != 0);
}

Json initial_result() {
  return {{"status", "skipped"}, {"applied", false}, {"name", ""}, {"lightmix", ""},
          {"warnings", Json::array()}, {"errors", Json::array()}};
}

}  // namespace

PostState& STATE_() {
  static auto* table = new PostState;
  return *table;
}

bool preset_applied() { return STATE_().applied; }

void forget_applied() {
  PostState& s = STATE_();
  s.applied = false;
  s.snapshot = nullptr;
  s.scene.reset();
}

SceneToken _scene_token() {
  try {
    return orvex_recipe::_scene_token();
  } catch (...) {
    return std::nullopt;
  }
}

HostValue _corona_call(std::string_view command, const std::string& path) {
  const HostValue answer = rt.execute(std::string(FP) + std::string(command) + " " + _mxs_path(path));
  if (refused(answer)) {
    const std::string word(command.substr(0, command.find(' ')));
    throw orx::RuntimeError("Corona " + word + " refused the file (" + answer.text() + ")");
  }
  return answer;
}

Json snapshot_post(std::string_view renderer_name) {
  if (!HAS_MAX()) return Json::object();
  if (renderer_name == "corona") {
    Json snap = {{"renderer", "corona"}, {"post", corona_save("savePostSettings", "snapshot_post.conf")}};
    if (_corona_lightmix_channels() > 0)
      snap["lightmix"] = corona_save("saveLightMixSettings 0", "snapshot_lightmix.conf");
    return snap;
  }
  if (renderer_name == "vray") {
    const HostValue layers = _vray_layer_mgr().get("saveLayersToJSON").call();
    return {{"renderer", "vray"}, {"layers", layers.text()}};
  }
  return Json::object();
}

void _take_snapshot(std::string_view renderer_name) {
  PostState& s = STATE_();
  if (!(s.applied && orx::truthy(s.snapshot))) {
    s.snapshot = snapshot_post(renderer_name);
    s.scene = _scene_token();
  }
  s.applied = true;
}

Json apply_post_override(std::int64_t handle, std::string_view renderer_name) {
  Json result = initial_result();
  if (!HAS_MAX()) return result;
  // The facade's first load resets the preview, and with it this state: it happens here,
  // before anything is recorded, never in the middle of an apply.
  orvex_core::load();
  try {
    const HostValue node = rt.call("getAnimByHandle", handle);
    if (node.is_none() || (node.is_bool() && !node.as_bool()) || orx::host_truth(rt.call("isDeleted", node)))
      return result;
    const CameraPostPreset preset = camera_preset(orvex_appdata::_get_app_data(node));
    if (!(preset.on && (!preset.post_data.empty() || !preset.lm_data.empty()))) return result;
    result["name"] = preset.post_name;
    result["lightmix"] = preset.lm_name;
    if (preset.renderer != renderer_name) {
      result["status"] = "warning";
      result["warnings"].push_back("Post preset is for " + (preset.renderer.empty() ? std::string("?") : preset.renderer) +
                                   ", the scene renders with " + std::string(renderer_name) + ": scene settings used");
      return result;
    }
    check_preset(preset);
    if (renderer_name == "corona") {
      _take_snapshot("corona");
      if (!preset.post_data.empty()) _corona_call("loadPostSettings", _write_temp("apply_post.conf", preset.post_data));
      if (!preset.lm_data.empty()) {
        if (_corona_lightmix_channels() > 0)
          _corona_call("loadLightMixSettings 0", _write_temp("apply_lightmix.conf", preset.lm_data));
        else
          result["warnings"].push_back("The scene has no LightMix element: LightMix preset skipped");
      }
    } else {
      _take_snapshot(renderer_name);
      const HostValue mgr = _vray_layer_mgr();
      std::string tree = preset.post_data;
      if (tree.empty()) {
        const Json& snap = STATE_().snapshot;
        if (snap.is_object() && orx::truthy(snap.value("layers", Json()))) tree = orx::text_of(snap["layers"]);
        else tree = mgr.get("saveLayersToJSON").call().text();
      }
      if (!preset.lm_data.empty()) {
        bool found = false;
        std::tie(tree, found) = merge_vray_lightmix(tree, preset.lm_data);
        if (!found)
          result["warnings"].push_back("The VFB has no LightMix layer: LightMix preset skipped");
        else if (!_vray_lightmix_rendered())
          result["warnings"].push_back("Render Elements are off or have no VRayLightMix: LightMix preset has no effect");
      }
      if (!orx::host_truth(mgr.get("loadLayersFromJSON").call(tree)))
        throw orx::RuntimeError("V-Ray did not accept the VFB layers");
    }
    result["applied"] = true;
    result["status"] = result["warnings"].empty() ? "applied" : "warning";
    _dbg("apply_post_override handle=" + std::to_string(handle) + " renderer=" + std::string(renderer_name) +
         " post=" + preset.post_name + " lightmix=" + preset.lm_name);
    return result;
  } catch (const std::exception& e) {
    const std::string msg = orx::message_chain(e);
    result["status"] = "failed";
    result["applied"] = false;
    result["errors"].push_back("Post preset could not be applied: " + msg);
    _err("ORX-ENV-003 apply_post_override failed: " + msg);
    return result;
  }
}

bool restore_post(const std::optional<std::string>& current_renderer) {
  PostState& s = STATE_();
  if (!HAS_MAX() || !s.applied) return true;
  orvex_core::load();
  if (!s.applied) return true;
  if (!orx::truthy(s.snapshot)) {
    s.applied = false;
    return true;
  }
  const SceneToken now = _scene_token();
  if (s.scene && now && *s.scene != *now) {
    _err("ORX-ENV-003 restore_post: scene changed since the snapshot; dropped");
    forget_applied();
    return true;
  }
  const Json snap = s.snapshot;
  const std::string renderer = orx::text_of(snap.value("renderer", Json("")));
  if (current_renderer && !current_renderer->empty() && !renderer.empty() && renderer != *current_renderer) {
    _err("ORX-ENV-003 restore_post: renderer changed (" + renderer + " -> " + *current_renderer + "); snapshot dropped");
    forget_applied();
    return true;
  }
  if (renderer == "corona") {
    _corona_call("loadPostSettings", _write_temp("restore_post.conf", orx::text_of(snap.value("post", Json("")))));
    const std::string lightmix = snap.contains("lightmix") ? orx::text_of(snap["lightmix"]) : std::string();
    if (!lightmix.empty() && _corona_lightmix_channels() > 0)
      _corona_call("loadLightMixSettings 0", _write_temp("restore_lightmix.conf", lightmix));
  } else if (renderer == "vray") {
    const std::string layers = snap.contains("layers") ? orx::text_of(snap["layers"]) : std::string();
    if (!orx::host_truth(_vray_layer_mgr().get("loadLayersFromJSON").call(layers)))
      throw orx::RuntimeError("V-Ray VFB layers could not be put back");
  }
  forget_applied();
  return true;
}

}  // namespace orvex_postfx
