// Camera identity: reading a camera's id, view signatures, and the plan that decides which id
// each scene camera carries.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"
#include "scene/orvex_thumbnail.h"

#include <unordered_map>
#include <unordered_set>

namespace orvex_aiproject {
namespace {

const Json& record_of(const Json& project_cameras, const std::string& id) {
  static const Json empty = Json::object();
  const Json& r = field(project_cameras, id);
  return r.is_object() ? r : empty;
}

bool has_versions(const Json& record) {
  const Json& v = field(record, "versions");
  return !text_or_empty(v).empty() && !(v.is_array() && v.empty());
}

}  // namespace

std::string name_key(const Json& name) { return orx::py_casefold(_line(name)); }

std::string camera_ai_id(const Json& app_data) {
  return _hex_id(app_data.is_object() ? field(app_data, CAMERA_KEY) : Json(""), CAMERA_ID_LEN);
}

HandleIds camera_link_sigs(const std::vector<std::int64_t>& handles) {
  HandleIds out;
  if (!HAS_MAX() || handles.empty()) return out;
  for (const std::int64_t h : handles) {
    std::string sig = orvex_thumbnail::camera_view_sig(h);
    if (!sig.empty()) out.emplace_back(h, std::move(sig));
  }
  return out;
}

ProjectResult note_link_sigs(const std::string& folder, const Json& sigs) {
  std::vector<std::pair<std::string, std::string>> kept;
  if (sigs.is_object())
    for (const auto& [key, sig] : sigs.items())
      if (std::string s = _hex_id(sig, LINK_SIG_LEN); !s.empty()) kept.emplace_back(key, std::move(s));
  if (kept.empty()) return {std::nullopt, ""};
  return update_project(folder, [&](Json& rec) {
    bool changed = false;
    Json& cameras = rec["cameras"];
    for (const auto& [id, sig] : kept) {
      if (!cameras.is_object() || !cameras.contains(id) || !cameras[id].is_object()) continue;
      Json& cam = cameras[id];
      if (field(cam, "link_sig") != sig) {
        cam["link_sig"] = sig;
        changed = true;
      }
    }
    return changed;
  });
}

long long record_rank(const Json& record) {
  const std::string folder = text_or_empty(field(record, "folder"));
  const std::size_t cut = folder.rfind('_');
  if (cut == std::string::npos || cut == 0 || cut + 1 >= folder.size()) return 1;
  const std::string tail = folder.substr(cut + 1);
  for (const char c : tail)
    if (c < '0' || c > '9') return 1;
  // Folder numbers are small; a run of digits too long for a number ranks like any other.
  if (tail.size() > 18) return 1;
  return std::stoll(tail);
}

CameraIdPlan plan_camera_ids_ex(const std::vector<SceneCameraEntry>& cameras, const Json& project_cameras,
                                const std::vector<std::string>& held_list, const HandleIds& sigs_list) {
  const std::unordered_set<std::string> held(held_list.begin(), held_list.end());
  std::unordered_map<std::int64_t, std::string> sigs;
  for (const auto& [h, s] : sigs_list) sigs.emplace(h, s);

  // Scene cameras by stored id, ids in order of first appearance.
  std::vector<std::string> id_order;
  std::unordered_map<std::string, std::vector<std::size_t>> by_id;
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const std::string& id = cameras[i].stored_id;
    if (id.empty()) continue;
    auto [it, fresh] = by_id.try_emplace(id);
    if (fresh) id_order.push_back(id);
    it->second.push_back(i);
  }
  // The one camera of each stored id that keeps it: the first named like the id's record.
  std::unordered_map<std::string, std::size_t> keeper;
  for (const std::string& id : id_order) {
    const std::vector<std::size_t>& list = by_id[id];
    const std::string want = name_key(field(record_of(project_cameras, id), "name"));
    std::size_t keep = list.front();
    if (!want.empty())
      for (const std::size_t i : list)
        if (name_key(cameras[i].name) == want) {
          keep = i;
          break;
        }
    keeper.emplace(id, keep);
  }
  std::unordered_set<std::string> taken(id_order.begin(), id_order.end());

  // Records no scene camera names, by name key, in record order.
  std::unordered_map<std::string, std::vector<std::string>> by_name;
  if (project_cameras.is_object())
    for (const auto& [r, rec] : project_cameras.items()) {
      if (by_id.count(r) || !text_or_empty(field(rec, "sample")).empty()) continue;
      if (std::string key = name_key(field(rec, "name")); !key.empty()) by_name[key].push_back(r);
    }

  CameraIdPlan plan;
  std::unordered_set<std::string> claimed;
  auto link = [&](const SceneCameraEntry& cam, const std::string& r) {
    plan.ids.emplace_back(cam.handle, r);
    plan.writes.emplace_back(cam.handle, r);
    taken.insert(r);
    plan.relinked.push_back(cam.handle);
  };
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const SceneCameraEntry& cam = cameras[i];
    if (!cam.stored_id.empty() && keeper[cam.stored_id] == i) {
      plan.ids.emplace_back(cam.handle, cam.stored_id);
      continue;
    }
    if (cam.stored_id.empty()) {
      const std::string key = name_key(cam.name);
      const bool fresh = !key.empty() && claimed.insert(key).second;
      static const std::vector<std::string> none;
      const auto found = fresh ? by_name.find(key) : by_name.end();
      const std::vector<std::string>& candidates = found == by_name.end() ? none : found->second;

      const auto sig = sigs.find(cam.handle);
      std::vector<std::string> by_sig;
      if (sig != sigs.end() && !sig->second.empty())
        for (const std::string& r : candidates)
          if (!taken.count(r) && field(record_of(project_cameras, r), "link_sig") == sig->second) by_sig.push_back(r);
      if (by_sig.size() == 1) {
        link(cam, by_sig.front());
        continue;
      }
      std::vector<std::string> empty_ones;
      for (const std::string& r : candidates)
        if (!has_versions(record_of(project_cameras, r)) && !held.count(r)) empty_ones.push_back(r);
      if (empty_ones.size() >= 2) {
        std::vector<std::string> unmerged;
        for (const std::string& r : empty_ones)
          if (text_or_empty(field(record_of(project_cameras, r), "merged")).empty()) unmerged.push_back(r);
        empty_ones = std::move(unmerged);
      }
      if (!empty_ones.empty()) {
        const std::string* best = nullptr;
        long long best_rank = -1;
        for (const std::string& r : empty_ones)
          if (const long long rank = record_rank(record_of(project_cameras, r)); rank > best_rank) {
            best = &r;
            best_rank = rank;
          }
        if (!taken.count(*best)) {
          link(cam, *best);
          continue;
        }
      }
    }
    std::string id = new_camera_id();
    while (taken.count(id)) id = new_camera_id();
    taken.insert(id);
    plan.ids.emplace_back(cam.handle, id);
    plan.writes.emplace_back(cam.handle, id);
  }
  return plan;
}

}  // namespace orvex_aiproject
