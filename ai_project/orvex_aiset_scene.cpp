// Sets seen against the open scene: sets whose key camera left it, and the views of a camera
// group that could join a set.
#include "ai_project/orvex_aiset.h"

#include "ai_project/orvex_aiproject.h"
#include "core/orx_error.h"
#include "core/orx_text.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>

namespace orvex_aiset {
namespace {

namespace ap = orvex_aiproject;

// Display name of a camera in the names map ("" when absent).
std::string display_name(const Json& names, const std::string& id) {
  const Json& n = ap::field(names, id);
  if (n.is_null()) return "";
  if (!n.is_string()) throw orx::TypeError("a display name must be text");
  return n.get<std::string>();
}

void sort_by_folded(std::vector<std::string>& ids, const std::function<std::string(const std::string&)>& label) {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const std::string& id : ids) keyed.emplace_back(orx::py_casefold(label(id)), id);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].second;
}

bool holds_anchor(const Json& cam) { return ap::_int(ap::field(cam, "anchor"), 0, LLONG_MIN) != 0; }

}  // namespace

std::vector<LostSet> lost_sets(const Json& data, const Json& names) {
  std::vector<LostSet> out;
  if (!data.is_object() || data.empty() || names.is_null()) return out;
  const Json& cameras = ap::field(data, "cameras");
  const Json& spaces = ap::field(data, "spaces");
  if (!spaces.is_object()) return out;
  for (const auto& [sid, space] : spaces.items()) {
    std::vector<std::string> there, gone_keys;
    if (cameras.is_object())
      for (const auto& [id, cam] : cameras.items()) {
        if (ap::text_or_empty(ap::field(cam, "room")) != sid) continue;
        const bool in_scene = names.is_object() && names.contains(id);
        if (in_scene || ap::sample_key(data, id))
          there.push_back(id);
        else if (holds_anchor(cam))
          gone_keys.push_back(id);
      }
    if (there.empty() || gone_keys.empty()) continue;
    if (std::any_of(there.begin(), there.end(), [&](const std::string& id) { return holds_anchor(ap::field(cameras, id)); }))
      continue;
    const Json& hero = ap::field(cameras, gone_keys.front());
    LostSet lost;
    lost.sid = sid;
    lost.hero = gone_keys.front();
    lost.hero_name = ap::text_or_empty(ap::field(hero, "name"));
    lost.v = ap::_int(ap::field(hero, "anchor"), 0, LLONG_MIN);
    lost.name = ap::text_or_empty(ap::field(space, "name"));
    if (lost.name.empty()) lost.name = lost.hero_name;
    sort_by_folded(there, [&](const std::string& id) { return ap::text_or_empty(ap::field(names, id)); });
    lost.cams = std::move(there);
    out.push_back(std::move(lost));
  }
  return out;
}

std::vector<std::string> join_candidates(const Json& data, const std::string& cam_id, const Json& groups,
                                         const Json& names) {
  const std::string group = ap::text_or_empty(ap::field(groups, cam_id));
  if (group.empty() || !groups.is_object()) return {};
  std::set<std::string> taken;
  for (const Json& entry : sets(data, names))
    for (const Json& id : entry.at("cams")) taken.insert(id.get<std::string>());
  const Json& cameras = ap::field(data, "cameras");
  std::vector<std::string> out;
  for (const auto& [id, g] : groups.items())
    if (ap::text_or_empty(g) == group && id != cam_id && !taken.count(id) && cameras.is_object() &&
        cameras.contains(id))
      out.push_back(id);
  sort_by_folded(out, [&](const std::string& id) {
    const std::string shown = display_name(names, id);
    return shown.empty() ? id : shown;
  });
  return out;
}

}  // namespace orvex_aiset
