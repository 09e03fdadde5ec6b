// Per-camera group, note, batch mark and guide (keys of the camera's record), and the group
// colours in the scene data record on the root node. No write here opens an undo step.
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"

#include <algorithm>

namespace orvex_camera {

using namespace detail;
using orvex_runtime::rt;

namespace {

// Writes one key of the camera's record: none without the host, false for a missing camera
// (silently) or a refused write (logged by the record writer or here).
std::optional<bool> set_key(std::int64_t handle, const char* key, Json value, const char* failure) {
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    Json update = Json::object();
    update[key] = std::move(value);
    return orvex_appdata::_set_app_data(node, update);
  } catch (...) {
    orvex_log::_err(failure + failure_text());
    return false;
  }
}

Json one_key(const char* key, const Json& value) {
  Json r = Json::object();
  r[key] = value;
  return r;
}

std::string clean_group(const Json& name) { return camera_group_name(one_key("group", name)); }

bool is_color_key(const Json& v) {
  return v.is_string() &&
         std::find(GROUP_COLOR_KEYS.begin(), GROUP_COLOR_KEYS.end(), v.get<std::string>()) != GROUP_COLOR_KEYS.end();
}

}  // namespace

std::optional<bool> set_camera_group(std::int64_t handle, const Json& group_name) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  return set_key(handle, "group", clean_group(group_name), "Failed to set camera group: ");
}

std::optional<bool> set_camera_note(std::int64_t handle, const Json& text) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  return set_key(handle, "note", camera_note_text(one_key("note", text)), "Failed to set camera note: ");
}

std::optional<bool> set_camera_batch_status(std::int64_t handle, const Json& is_checked) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  return set_key(handle, "batch_render", orx::truthy(is_checked), "Failed to set batch status: ");
}

std::optional<bool> set_camera_guide(std::int64_t handle, const Json& guide_name) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  return set_key(handle, "guide_mode", orx::text_of(guide_name), "Failed to set camera guide mode: ");
}

std::pair<HostValue, std::optional<Json>> _scene_data_state() {
  if (!orvex_runtime::HAS_MAX()) return {HostValue(), Json::object()};
  HostValue root;
  try {
    root = rt.get("rootNode");
  } catch (...) {
    root = HostValue();
  }
  if (root.is_none()) return {HostValue(), Json::object()};

  HostValue stored;
  try {
    stored = rt.call("getAppData", root, SCENE_APPDATA_CHUNK);
  } catch (...) {
    return {root, std::nullopt};  // unreadable: blocked, silently
  }
  if (stored.is_none() || (stored.is_string() && stored.as_string().empty())) return {root, Json::object()};

  Json parsed;
  try {
    if (!stored.is_string()) throw orx::TypeError("scene data is not text");
    parsed = orx::loads(stored.as_string());
  } catch (...) {
    orvex_log::_err("ORX-DAT-001 Scene AppData JSON is corrupt; write blocked");
    return {root, std::nullopt};
  }
  if (!parsed.is_object()) return {root, std::nullopt};
  return {root, std::move(parsed)};
}

Json group_colors() {
  Json out = Json::object();
  const auto [root, data] = _scene_data_state();
  const Json stored = data ? orx::get(*data, "group_colors") : Json();
  if (!stored.is_object()) return out;
  for (const auto& [name, color] : stored.items()) {
    const std::string group = clean_group(name);
    if (group.empty()) continue;
    const Json key = color.is_string() ? color : Json(orx::text_of(color));
    if (is_color_key(key)) out[group] = key;  // a later name that cleans the same wins
  }
  return out;
}

std::optional<bool> set_group_color(const Json& group_name, const Json& color_key, const Json& rename_to) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  try {
    const std::string name = clean_group(group_name);
    auto [root, data] = _scene_data_state();
    if (name.empty() || root.is_none() || !data) return false;

    const Json stored = orx::get(*data, "group_colors");
    Json colors = stored.is_object() ? stored : Json::object();  // kept as stored, invalid ones too
    if (rename_to.is_null()) {
      if (is_color_key(color_key)) colors[name] = color_key;
      else colors.erase(name);
    } else {
      const Json kept = orx::get(colors, name);
      colors.erase(name);
      const std::string renamed = clean_group(rename_to);
      if (!renamed.empty() && is_color_key(kept)) colors[renamed] = kept;
    }
    (*data)["group_colors"] = std::move(colors);  // every other key stays as it is
    rt.call("setAppData", root, SCENE_APPDATA_CHUNK, orx::dumps(*data));
    return true;
  } catch (...) {
    orvex_log::_err("Failed to set group colour: " + failure_text());
    return false;
  }
}

}  // namespace orvex_camera
