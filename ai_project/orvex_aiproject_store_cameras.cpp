// Camera records: writing ids into scene cameras, keeping records in line with the cameras,
// records no camera holds, and the image folder and file names of a record.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "platform/orx_platform_folders.h"
#include "scene/orx_host_undo_off.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

namespace orvex_aiproject {
namespace {

using orvex_runtime::rt;

bool truthy(const orvex_runtime::HostValue& v) { return v.is_bool() ? v.as_bool() : !v.is_none(); }

bool exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

Json new_record(const std::string& name, const std::string& folder, const std::string& group) {
  return Json{{"name", name},    {"folder", folder}, {"group", group},     {"note", ""},
              {"room", ""},      {"versions", Json::array()}, {"anchor", 0}, {"used", 0},
              {"seen", 0},       {"anchor_at", 0},   {"anchor_img_at", 0}, {"pending", Json::array()},
              {"desc", empty_desc()}};
}

}  // namespace

std::vector<std::int64_t> write_camera_ids(const HandleIds& writes, const std::vector<std::int64_t>& copied) {
  std::vector<std::int64_t> done;
  if (!HAS_MAX() || writes.empty()) return done;
  const std::unordered_set<std::int64_t> copies(copied.begin(), copied.end());
  try {
    orx::HostUndoOff off;
    for (const auto& [handle, id] : writes) {
      const orvex_runtime::HostValue node = rt.call("getAnimByHandle", handle);
      if (node.is_none() || truthy(rt.call("isDeleted", node))) continue;
      Json patch{{CAMERA_KEY, id}};
      if (copies.count(handle)) {
        const Json stored = orvex_appdata::_get_app_data(node);
        if (std::optional<Json> prompt = orvex_appdata::copied_prompt(field(stored, orvex_appdata::AI_PROMPT_KEY)))
          patch[orvex_appdata::AI_PROMPT_KEY] = std::move(*prompt);
      }
      if (orvex_appdata::_set_app_data(node, patch)) done.push_back(handle);
    }
  } catch (const std::exception& e) {
    orvex_log::_err("AI camera ids not saved: " + std::string(e.what()));
  } catch (...) {
    orvex_log::_err("AI camera ids not saved: unknown error");
  }
  if (!done.empty()) mark_scene_changed();
  return done;
}

bool sync_cameras(Json& data, const Json& cameras) {
  Json& records = data["cameras"];
  if (!records.is_object()) records = Json::object();
  std::unordered_set<std::string> used;
  for (const auto& [id, rec] : records.items()) used.insert(orx::py_casefold(text_or_empty(field(rec, "folder"))));
  bool changed = false;
  if (!cameras.is_array()) return false;
  for (const Json& entry : cameras) {
    const std::string id = _hex_id(field(entry, "ai_id"), CAMERA_ID_LEN);
    if (id.empty()) continue;
    const std::string name = _line(field(entry, "name"));
    const std::string group = _line(field(entry, "group"));
    const std::string sig = _hex_id(field(entry, "sig"), LINK_SIG_LEN);
    if (!records.contains(id) || !records[id].is_object() || records[id].empty()) {
      const std::string base = safe_name(name);
      std::string folder = base;
      for (int n = 2; used.count(orx::py_casefold(folder)); ++n) folder = base + "_" + std::to_string(n);
      used.insert(orx::py_casefold(folder));
      Json rec = new_record(name, folder, group);
      if (!sig.empty()) rec["link_sig"] = sig;
      records[id] = std::move(rec);
      changed = true;
      continue;
    }
    Json& rec = records[id];
    if (!sig.empty() && field(rec, "link_sig") != sig) {
      rec["link_sig"] = sig;
      changed = true;
    }
    if (field(rec, "name") != name || field(rec, "group") != group) {
      rec["name"] = name;
      rec["group"] = group;
      changed = true;
    }
  }
  return changed;
}

std::vector<std::string> orphan_records(const Json& data, const std::vector<std::string>& scene_ids) {
  const std::unordered_set<std::string> in_scene(scene_ids.begin(), scene_ids.end());
  std::vector<std::string> out;
  const Json& records = field(data, "cameras");
  if (records.is_object())
    for (const auto& [id, rec] : records.items())
      if (!in_scene.count(id) && text_or_empty(field(rec, "sample")).empty()) out.push_back(id);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::pair<std::string, long long>> free_named_records(const Json& data, const Json& name,
                                                                  const std::string& own_id,
                                                                  const std::vector<std::string>& scene_ids) {
  const std::string key = name_key(name);
  const std::unordered_set<std::string> in_scene(scene_ids.begin(), scene_ids.end());
  std::vector<std::pair<std::string, long long>> out;
  const Json& records = field(data, "cameras");
  if (key.empty() || !records.is_object()) return out;
  for (const auto& [id, rec] : records.items()) {
    if (id == own_id || in_scene.count(id) || !text_or_empty(field(rec, "sample")).empty()) continue;
    const Json& versions = field(rec, "versions");
    if (name_key(field(rec, "name")) == key && versions.is_array() && !versions.empty())
      out.emplace_back(id, static_cast<long long>(versions.size()));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return out;
}

std::string camera_dir(const std::string& folder, const Json& data, const std::string& ai_id) {
  const Json& rec = field(field(data, "cameras"), ai_id);
  if (!rec.is_object() || rec.empty()) return "";
  const std::string sep(1, orx::platform::path_sep());
  return folder + sep + CAMERAS_DIR + sep + text_or_empty(field(rec, "folder"));
}

long long next_version(const Json& record) {
  long long top = 0;
  for (const Json& v : record.at("versions")) top = std::max(top, _int(field(v, "v"), 0));
  return top + 1;
}

std::string _unique(const std::string& path) {
  if (!exists(path)) return path;
  const std::size_t name_at = path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name_at) dot = path.size();
  // Leading dots of a name begin no extension (".hidden").
  if (dot < path.size() && path.find_first_not_of('.', name_at) > dot) dot = path.size();
  const std::string stem = path.substr(0, dot), ext = path.substr(dot);
  for (long long n = 2;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + ext;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace orvex_aiproject
