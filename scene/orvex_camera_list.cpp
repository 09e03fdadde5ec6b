// The scene's cameras as CameraRecords, the issues of the latest listing, and a node's handle
// by its name.
#include "core/orx_loader.h"
#include "core/orx_numbers.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_visibility.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace orvex_camera {

using namespace detail;
using orvex_runtime::HostArray;
using orvex_runtime::rt;

namespace {

struct State {
  Json LAST_SCAN_ISSUES = Json::array();  // `_LAST_SCAN_ISSUES`: empty when the module loads
};

State* load() { return new State; }  // kept for the process, as every module's state

State& st() { return orx::loader::state<State>("orvex_camera", &load); }

constexpr const char* ASPECT_DEFAULT = "16:9";
constexpr const char* TIMES = "\xC3\x97";  // U+00D7

// The label of a reduced width:height pair.
std::string aspect_label(long long w, long long h) {
  static const std::pair<std::pair<long long, long long>, const char*> known[] = {
      {{16, 9}, "16:9"}, {{4, 3}, "4:3"}, {{1, 1}, "1:1"}, {{9, 16}, "9:16"}, {{4, 5}, "4:5"},
      {{5, 4}, "5:4"},   {{3, 4}, "3:4"}, {{3, 2}, "3:2"}, {{2, 1}, "2:1"},  {{21, 9}, "21:9"}};
  for (const auto& [pair, label] : known)
    if (pair.first == w && pair.second == h) return label;
  return std::to_string(w) + ":" + std::to_string(h);
}

// Resolution text and aspect label of a stored size; a size that does not convert shows its
// stored values as they are.
void size_of(const Json& app, std::string& resolution, std::string& aspect) {
  const Json w = orx::get(app, "width"), h = orx::get(app, "height");
  if (!orx::truthy(w) || !orx::truthy(h)) return;
  try {
    const long long iw = to_int(w), ih = to_int(h);
    resolution = std::to_string(iw) + TIMES + std::to_string(ih);
    if (iw == LLONG_MIN || ih == LLONG_MIN) throw orx::ValueError("integer out of range");
    const long long g = std::gcd(iw, ih);
    if (g == 0) throw orx::ValueError("integer division or modulo by zero");
    aspect = aspect_label(iw / g, ih / g);
  } catch (const std::exception&) {
    resolution = orx::text_of(w) + TIMES + orx::text_of(h);
    aspect = ASPECT_DEFAULT;
  }
}

// The focal length in millimetres by class; 35.0 when it cannot be read.
double focal_length_of(const HostValue& cam, const std::string& cls) {
  try {
    const char* prop = cls == "Physical"             ? "focal_length_mm"
                       : cls == "VRayPhysicalCamera" ? "focal_length"
                       : cls == "CoronaCam"          ? "focalLength"
                                                     : nullptr;
    if (prop) return has_prop(cam, prop) ? to_float(get_prop(cam, prop)) : 35.0;
    if (!has_prop(cam, "fov")) return 35.0;
    const double fov = to_float(get_prop(cam, "fov"));
    if (fov > 0.0 && fov < 180.0) return orx::py_round(_standard_fov_to_mm(fov), 1);
  } catch (...) {
  }
  return 35.0;
}

// Hidden items of the camera: their count and, when its visibility override is on, the names
// that no longer exist. A failing visibility service leaves the keys out.
void visibility_of(const HostValue& cam, Json& app) {
  try {
    app["_vis_count"] = orvex_visibility::item_count(cam, app);
    if (!orx::truthy(orx::get(app, "vis_override"))) return;
    std::vector<std::string> names;
    for (const Json& n : orvex_visibility::missing_names(cam, app))
      names.push_back(n.is_string() ? n.get<std::string>() : orx::text_of(n));
    std::sort(names.begin(), names.end());  // byte order of UTF-8 is code-point order
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (!names.empty()) app["_vis_missing"] = names;
  } catch (...) {
  }
}

Json simulated_cameras() {
  Json first = Json::object();
  first["env_override"] = true;
  first["env_hdri_path"] = "D:/HDRI/sunny.hdr";
  first["env_rotation"] = 45;
  Json third = Json::object();
  third["env_override"] = true;
  third["vis_override"] = true;
  third["hidden_layers"] = Json::array({"Trees"});
  third["lm_override"] = true;
  third["lm_preset_path"] = "D:/LM/night.clms";

  Json out = Json::array();
  auto add = [&out](const char* name, int handle, const char* cls, const char* aspect, Json app) {
    Json r = Json::object();
    r["name"] = name;
    r["handle"] = handle;
    r["class"] = cls;
    r["aspect"] = aspect;
    r["_appdata"] = std::move(app);
    out.push_back(std::move(r));
  };
  add("Virtual_Camera_01", 1001, "Physical", "16:9", std::move(first));
  add("Virtual_Camera_02", 1002, "VRayPhysicalCamera", "4:3", Json::object());
  add("Virtual_Camera_03", 1003, "CoronaCam", "16:9", std::move(third));
  return out;
}

}  // namespace

Json& LAST_SCAN_ISSUES_() { return st().LAST_SCAN_ISSUES; }

std::optional<std::string> _resolve_hdri_path(const Json& app_data) { return orvex_core::resolve_hdri_path(app_data); }

std::string _safe_node_name(const HostValue& cam, std::size_t index) {
  try {
    return name_of(cam);
  } catch (...) {
    return "Camera #" + std::to_string(index + 1);
  }
}

std::optional<Json> _read_scene_camera(const HostValue& cam) {
  if (is_deleted(cam)) return std::nullopt;
  const std::string cls = class_text(cam);
  if (cls == "Targetobject") return std::nullopt;
  const std::int64_t handle = handle_of(cam);

  std::string aspect = ASPECT_DEFAULT, resolution;
  const orvex_appdata::AppDataState state = orvex_appdata::get_app_data_state(cam);
  Json app = state.data.is_object() ? state.data : Json::object();
  if (state.status == "corrupt" || state.status == "error") {
    app["_appdata_corrupt"] = true;
    app["_appdata_error_code"] = state.code.empty() ? std::string("ORX-DAT-001") : state.code;
  }

  size_of(app, resolution, aspect);
  const Json checked = orx::get(app, "batch_render", true);
  const Json guide = orx::get(app, "guide_mode", "Off");
  if (orx::truthy(orx::get(app, "env_override")) && orx::truthy(orx::get(app, "env_hdri_path")))
    app["_env_missing"] = !_resolve_hdri_path(app).has_value();
  visibility_of(cam, app);
  const double focal = focal_length_of(cam, cls);

  Json r = Json::object();
  r["name"] = name_of(cam);
  r["handle"] = handle;
  r["class"] = cls;
  r["aspect"] = aspect;
  r["resolution"] = resolution;
  r["checked"] = checked;
  r["focal_length"] = orx::py_round(focal, 1);
  r["guide"] = guide;
  r["group"] = camera_group_name(app);
  r["note"] = camera_note_text(app);
  r["_appdata"] = std::move(app);
  return r;
}

Json get_scene_cameras() {
  if (!orvex_runtime::HAS_MAX()) return simulated_cameras();
  Json result = Json::array();
  Json& issues = LAST_SCAN_ISSUES_();
  issues.clear();  // in place: a holder of the list sees it emptied

  auto issue = [&issues](std::string camera, std::string error) {
    Json i = Json::object();
    i["camera"] = std::move(camera);
    i["error"] = std::move(error);
    issues.push_back(std::move(i));
  };

  HostArray snapshot;
  try {
    const HostValue cameras = rt.get("cameras");
    snapshot = cameras.is_array() ? cameras.as_array() : cameras.as_object()->items();
  } catch (...) {
    const std::string text = failure_text();
    issue("Scene", text);
    orvex_log::_err("ORX-CAM-002 Failed to list scene cameras: " + text);
    return result;
  }

  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    const HostValue& node = snapshot[i];
    try {
      if (name_of(node).starts_with(ORVEX_NODE_PREFIX)) continue;
      if (auto record = _read_scene_camera(node)) result.push_back(std::move(*record));
    } catch (...) {
      const std::string name = _safe_node_name(node, i), text = failure_text();
      issue(name, text);
      orvex_log::_err("ORX-CAM-002 Failed to read camera '" + name + "': " + text);
      orvex_log::_err("Traceback: " + failure_type() + ": " + text);
    }
  }
  return result;
}

Json last_camera_scan_issues() {
  Json copy = Json::array();
  for (const Json& i : LAST_SCAN_ISSUES_()) copy.push_back(i);  // each record copied
  return copy;
}

std::optional<std::int64_t> get_camera_handle_by_name(std::string_view cam_name) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  try {
    const HostValue node = rt.call("getNodeByName", std::string(cam_name));
    if (!host_truth(node)) return std::nullopt;
    return handle_of(node);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace orvex_camera
