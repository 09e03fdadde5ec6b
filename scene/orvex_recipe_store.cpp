// The recipe record and its store: defaults, normalisation, the four writers, the copy between
// cameras and the reader of a camera's whole record.
#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orx_host_truth.h"
#include "scene/orvex_recipe_p.h"
#include "scene/orvex_visibility.h"

#include <algorithm>

namespace orvex_recipe {

using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace detail {

HostValue live_node(std::int64_t handle) {
  HostValue node = rt.call("getAnimByHandle", handle);
  if (node.is_none() || (node.is_bool() && !node.as_bool())) return {};
  if (orx::host_truth(rt.call("isDeleted", node))) return {};
  return node;
}

std::string win_basename(std::string_view path) {
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') start = 2;
  const std::size_t sep = path.find_last_of("\\/");
  if (sep != std::string_view::npos && sep + 1 > start) start = sep + 1;
  return std::string(path.substr(start));
}

std::string failure_text(const std::exception& e) { return orx::message_chain(e); }

}  // namespace detail

using namespace detail;

namespace {

bool non_empty_text(const Json& v) { return v.is_string() && !v.get<std::string>().empty(); }

// Runs a writer's body after the host-less test: every failure is one log line and false.
template <class F>
bool guarded(const char* prefix, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    _err(std::string(prefix) + failure_text(e));
  } catch (...) {
    _err(std::string(prefix) + "unknown failure");
  }
  return false;
}

Json list_of(const Json& v) {
  if (!orx::truthy(v)) return Json::array();
  if (v.is_array()) return v;  // a copy, never shared with the stored record
  if (v.is_string()) {         // a text lists its characters, as a sequence does
    Json out = Json::array();
    const std::string s = v.get<std::string>();
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t from = i;
      (void)orx::next_cp(s, i);
      out.push_back(s.substr(from, i - from));
    }
    return out;
  }
  if (v.is_object()) {
    Json out = Json::array();
    for (const auto& [k, _] : v.items()) out.push_back(k);
    return out;
  }
  throw orx::TypeError("'" + std::string(v.type_name()) + "' object is not iterable");
}

}  // namespace

const Json& RECIPE_DEFAULTS_() {
  static const Json* table = new Json{
      {"env_override", false},     {"env_hdri_path", ""},       {"env_hdri_filename", ""},
      {"env_rotation", 0.0},       {"env_intensity", 1.0},      {"sun_enabled", false},
      {"sun_intensity", 1.0},      {"vis_override", false},     {"hidden_layers", Json::array()},
      {"hide_layer_ids", Json::array()}, {"lm_override", false}, {"lm_preset_path", ""},
      {"lm_preset_filename", ""},  {"post_override", false},    {"post_renderer", ""},
      {"post_name", ""},           {"post_data", ""},           {"post_lm_name", ""},
      {"post_lm_data", ""}};
  return *table;
}

Json _normalized_recipe(const Json& data) {
  const Json& defaults = RECIPE_DEFAULTS_();
  Json out = defaults;
  if (data.is_object())
    for (const auto& [key, _] : defaults.items())
      if (data.contains(key)) out[key] = data.at(key);
  out["hidden_layers"] = list_of(out["hidden_layers"]);
  out["hide_layer_ids"] = list_of(out["hide_layer_ids"]);
  return out;
}

SaveResult save_env_config(std::int64_t handle, const Json& config) {
  if (!HAS_MAX()) {
    _dbg("Mock save_env_config for handle " + std::to_string(handle) + ": " + orx::text_of(config));
    return std::nullopt;
  }
  return guarded("save_env_config failed: ", [&] {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    if (!config.is_object()) throw orx::TypeError("config is not a record: " + orx::text_of(config));
    Json copy = config;
    if (non_empty_text(copy.value("env_hdri_path", Json())) &&
        !non_empty_text(copy.value("env_hdri_filename", Json())))
      copy["env_hdri_filename"] = win_basename(copy["env_hdri_path"].get<std::string>());
    return orvex_appdata::_set_app_data(node, copy);
  });
}

SaveResult save_vis_config(std::int64_t handle, const Json& hidden_layers, std::optional<bool> override_) {
  if (!HAS_MAX()) {
    _dbg("Mock save_vis_config for handle " + std::to_string(handle) + ": " + orx::text_of(hidden_layers) +
         " override=" + (override_ ? (*override_ ? "True" : "False") : "None"));
    return std::nullopt;
  }
  return guarded("save_vis_config failed: ", [&] {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    if (!hidden_layers.is_array())
      throw orx::TypeError("object of type '" + std::string(hidden_layers.type_name()) + "' has no len()");
    std::vector<std::string> names;
    for (const Json& n : hidden_layers) names.push_back(orx::text_of(n));
    const bool on = override_ ? *override_ : !names.empty();
    const std::vector<std::string> ids = orvex_visibility::layer_ids_for(names);
    return orvex_appdata::_set_app_data(node, Json{{"vis_override", on}, {"hidden_layers", names}, {"hide_layer_ids", ids}});
  });
}

SaveResult save_lm_config(std::int64_t handle, const Json& preset_path) {
  const std::string path = non_empty_text(preset_path) ? preset_path.get<std::string>() : std::string();
  if (!HAS_MAX()) {
    _dbg("Mock save_lm_config for handle " + std::to_string(handle) + ": " + orx::text_of(preset_path));
    return std::nullopt;
  }
  return guarded("save_lm_config failed: ", [&] {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    return orvex_appdata::_set_app_data(node, Json{{"lm_override", !path.empty()},
                                                   {"lm_preset_path", path},
                                                   {"lm_preset_filename", path.empty() ? "" : win_basename(path)}});
  });
}

SaveResult save_post_config(std::int64_t handle, const Json& update) {
  const Json items = update.is_object() ? update : Json::object();
  if (!HAS_MAX()) {
    std::vector<std::string> keys;
    for (const auto& [k, _] : items.items()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    _dbg("Mock save_post_config for handle " + std::to_string(handle) + ": " + orx::text_of(Json(keys)));
    return std::nullopt;
  }
  return guarded("save_post_config failed: ", [&] {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    if (!update.is_null() && !update.is_object())
      throw orx::TypeError("update is not a record: " + orx::text_of(update));
    Json record = Json::object();
    for (const auto& [k, v] : items.items())
      if (k.rfind("post_", 0) == 0) record[k] = v;
    return orvex_appdata::_set_app_data(node, record);
  });
}

bool copy_recipe(std::int64_t src_handle, std::int64_t dst_handle) {
  if (!HAS_MAX()) {
    _dbg("Mock copy_recipe from " + std::to_string(src_handle) + " to " + std::to_string(dst_handle));
    return false;
  }
  return guarded("copy_recipe failed: ", [&] {
    const HostValue src = rt.call("getAnimByHandle", src_handle);
    const HostValue dst = rt.call("getAnimByHandle", dst_handle);
    const auto missing = [](const HostValue& n) { return n.is_none() || (n.is_bool() && !n.as_bool()); };
    if (missing(src) || orx::host_truth(rt.call("isDeleted", src))) return false;
    if (missing(dst) || orx::host_truth(rt.call("isDeleted", dst))) return false;
    // A source that cannot be read would hand the destination nothing but defaults: refused,
    // so a damaged record never wipes a good recipe.
    const orvex_appdata::AppDataState source = orvex_appdata::get_app_data_state(src);
    if (source.status == "corrupt" || source.status == "error") {
      _err("ORX-DAT-001 Refusing to copy a recipe from corrupt camera AppData");
      return false;
    }
    if (!orvex_appdata::_set_app_data(dst, _normalized_recipe(source.data))) return false;
    (void)orvex_visibility::copy_hide_refs(src_handle, dst_handle);
    return true;
  });
}

Json get_camera_appdata(std::int64_t handle) {
  if (!HAS_MAX()) return Json::object();
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return Json::object();
    return orvex_appdata::_get_app_data(node);
  } catch (...) {
    return Json::object();
  }
}

}  // namespace orvex_recipe
