// One camera's environment recipe into the scene: the HDRI texmap as the environment map and
// in the renderer's own slots, then the camera's post presets.
#include "scene/orvex_environment.h"

#include "core/orx_json.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_environment_p.h"
#include "scene/orx_host_undo_off.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace orvex_environment {

using orvex_renderer_base::find_prop;
using orvex_renderer_base::float_of;
using orvex_runtime::rt;
using orx::Json;

namespace {

Json new_result() {
  return {{"status", "skipped"}, {"applied", false}, {"missing_hdri", false}, {"hdri", ""},
          {"warnings", Json::array()}, {"errors", Json::array()}, {"texmap", Json::object()}};
}

std::string base_name(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A recipe number as a double; a value without a numeric form raises.
double recipe_number(const Json& app_data, const char* key, double fallback) {
  const Json v = orx::get(app_data, key);
  if (v.is_null()) return fallback;
  if (auto d = orx::py_float(v)) return *d;
  throw orx::ValueError(std::string("could not convert ") + key + " to float: " + orx::text_of(v));
}

// Decimal text with at least one digit after the point (0 prints as 0.0).
std::string decimal(double v) { return orx::float_repr(v); }

void append_all(Json& to, const Json& from) {
  if (from.is_array())
    for (const Json& x : from) to.push_back(x);
}

}  // namespace

Json _apply_env_only(std::int64_t handle, const SnapshotFn& snapshot_fn, const RestoreFn& restore_fn) {
  Json result = new_result();
  if (!orvex_runtime::HAS_MAX()) {
    orvex_log::_dbg("Mock apply_env_override for handle " + std::to_string(handle));
    return result;
  }
  const SnapshotFn take = snapshot_fn ? snapshot_fn : SnapshotFn(&snapshot_environment);
  const RestoreFn put_back = restore_fn ? restore_fn : RestoreFn(&restore_environment);
  std::optional<EnvSnapshot> local_snapshot;
  try {
    const HostValue node = rt.call("getAnimByHandle", handle);
    if (node.is_none() || orvex_renderer_base::truthy(rt.call("isDeleted", node))) {
      result["status"] = "failed";
      result["errors"].push_back("Camera node is unavailable");
      return result;
    }
    const Json app_data = orvex_appdata::_get_app_data(node);
    if (!orx::truthy(orx::get(app_data, "env_override"))) return result;

    const Json stored = orx::get(app_data, "env_hdri_path");
    const std::string stored_path = stored.is_string() ? stored.get<std::string>() : std::string();
    result["hdri"] = base_name(stored_path);

    const auto hdri_path = resolve_hdri_path(app_data);
    if (!hdri_path || hdri_path->empty()) {
      result["status"] = "failed";
      result["missing_hdri"] = true;
      result["errors"].push_back("HDRI file was not found");
      orvex_log::_err("apply_env_override: HDRI not found for camera handle " + std::to_string(handle) + ": '" +
                      stored_path + "'");
      return result;
    }

    const std::string family = detect_renderer();
    const double rotation = recipe_number(app_data, "env_rotation", 0.0);
    const double intensity = recipe_number(app_data, "env_intensity", 1.0);

    const TexmapInfo tex_info = build_env_texmap(family, *hdri_path, rotation, intensity);
    result["texmap"] = orvex_renderer_base::to_json(tex_info);
    for (const auto& w : tex_info.warnings) result["warnings"].push_back(w);
    for (const auto& e : tex_info.errors) result["errors"].push_back(e);
    if (tex_info.tex.is_none() || !result["errors"].empty()) {
      result["status"] = "failed";
      return result;
    }

    const HostValue renderer_obj = rt.get("renderers").get("current");
    const auto* adapter = _adapter(family);
    if (adapter) {
      const auto missing = adapter->missing_capabilities(renderer_obj);
      if (!missing.empty()) {
        std::string names;
        for (const auto& n : missing) names += (names.empty() ? "" : ", ") + n;
        std::string label = family;
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        result["status"] = "failed";
        result["errors"].push_back(label + " environment property missing: " + names);
        return result;
      }
    }

    local_snapshot = take();

    std::set<std::string> required{"env_map", "use_env_map"};
    if (adapter) required.insert(adapter->REQUIRED_SNAPSHOT_KEYS().begin(), adapter->REQUIRED_SNAPSHOT_KEYS().end());
    std::string missing;
    for (const auto& key : required)  // sorted
      if (!find_prop(*local_snapshot, key)) missing += (missing.empty() ? "" : ", ") + key;
    if (!missing.empty()) {
      result["status"] = "failed";
      result["errors"].push_back("Environment snapshot incomplete: " + missing);
      return result;
    }

    {
      orx::HostUndoOff undo_off;
      if (adapter) adapter->apply_renderer(renderer_obj, tex_info.tex);
      rt.set("environmentMap", tex_info.tex);
      rt.set("useEnvironmentMap", true);
    }
    rt.call("completeRedraw");

    result["applied"] = true;
    result["status"] = result["warnings"].empty() ? "applied" : "warning";
    orvex_log::_dbg("apply_env_override handle=" + std::to_string(handle) + ": renderer=" + family + " hdri=" +
                    *hdri_path + " rot=" + decimal(rotation) + " int=" + decimal(intensity));
    return result;
  } catch (const std::exception& e) {
    const std::string message = e.what();
    result["status"] = "failed";
    result["applied"] = false;
    result["errors"].push_back(message);
    orvex_log::_err("apply_env_override failed: " + message);
    if (local_snapshot && !local_snapshot->empty()) {
      try {
        put_back(local_snapshot);
      } catch (const std::exception& r) {
        result["errors"].push_back(std::string("Rollback failed: ") + r.what());
      }
    }
    return result;
  }
}

Json apply_env_override(std::int64_t handle, const SnapshotFn& snapshot_fn, const RestoreFn& restore_fn) {
  Json result = _apply_env_only(handle, snapshot_fn, restore_fn);
  if (!orvex_runtime::HAS_MAX() || result["status"] == "failed") return result;
  Json post;
  try {
    post = post_apply(handle, detect_renderer());
  } catch (const std::exception& e) {
    post = {{"status", "failed"},
            {"applied", false},
            {"warnings", Json::array()},
            {"errors", Json::array({std::string("Post preset could not be applied: ") + e.what()})}};
  }
  result["post"] = post;
  append_all(result["warnings"], orx::get(post, "warnings"));
  const Json status = result["status"];
  if (orx::get(post, "status") == "failed") {
    append_all(result["errors"], orx::get(post, "errors"));
    result["status"] = "failed";
    result["post_failed"] = true;
  } else if (orx::truthy(orx::get(post, "warnings")) && (status == "applied" || status == "skipped")) {
    result["status"] = "warning";
  } else if (orx::get(post, "applied") == Json(true) && status == "skipped") {
    result["status"] = "applied";
  }
  return result;
}

}  // namespace orvex_environment
