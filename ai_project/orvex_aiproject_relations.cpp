// Camera relations: stored closeness scores, their levels, related cameras, the key images a
// camera may borrow, and references that no longer match their anchors.
#include "ai_project/orvex_aiproject.h"

#include <algorithm>
#include <unordered_set>

namespace orvex_aiproject {
namespace {

std::string room_of(const Json& data, std::string_view ai_id) {
  return text_or_empty(field(field(field(data, "cameras"), ai_id), "room"));
}

// The first listed set holding the camera, or null.
const Json* set_of(const Json& sets, const std::string& ai_id) {
  for (const Json& s : sets) {
    const Json& cams = field(s, "cams");
    if (cams.is_array() && std::find(cams.begin(), cams.end(), Json(ai_id)) != cams.end()) return &s;
  }
  return nullptr;
}

}  // namespace

double relation(const Json& data, std::string_view a, std::string_view b) {
  const Json& score = field(field(field(data, "relations"), "pairs"), pair_key(a, b));
  return score.is_number() ? score.get<double>() : 0.0;
}

std::string relation_level(const Json& data, double score, bool same_group) {
  if (same_group) return "same";
  const Json& relate = field(field(data, "settings"), "relate");
  const Json& same = field(relate, "same");
  const Json& near = field(relate, "near");
  if (score >= (same.is_number() ? same.get<double>() : RELATE_DEFAULT.same)) return "same";
  if (score >= (near.is_number() ? near.get<double>() : RELATE_DEFAULT.near)) return "near";
  return "";
}

std::vector<RelatedCamera> related(const Json& data, std::string_view ai_id) {
  const std::string room = room_of(data, ai_id);
  std::vector<RelatedCamera> out;
  const Json& cameras = field(data, "cameras");
  if (!cameras.is_object()) return out;
  for (const auto& [other, cam] : cameras.items()) {
    if (other == ai_id) continue;
    const double score = relation(data, ai_id, other);
    std::string level;
    if (!room.empty() && text_or_empty(field(cam, "room")) == room)
      level = "same";
    else if (!relation_level(data, score).empty())
      level = "near";
    if (!level.empty()) out.push_back({other, std::move(level), score});
  }
  std::stable_sort(out.begin(), out.end(), [](const RelatedCamera& x, const RelatedCamera& y) {
    const bool xs = x.level == "same", ys = y.level == "same";
    if (xs != ys) return xs;
    return x.score > y.score;
  });
  return out;
}

std::vector<Json> anchors_for(const Json& data, std::string_view ai_id, std::size_t limit, const Json& names) {
  const std::string id(ai_id);
  const std::string room = room_of(data, id);
  std::unordered_set<std::string> group{id};
  const Json& cameras = field(data, "cameras");
  if (!room.empty() && cameras.is_object())
    for (const auto& [other, cam] : cameras.items())
      if (text_or_empty(field(cam, "room")) == room) group.insert(other);
  const Json sets = spaces(data, names);
  if (const Json* own = set_of(sets, id); own && !field(*own, "anchor").is_null()) {
    const Json& anchor = field(*own, "anchor");
    if (anchor[0] == id) return {};
    return {anchor};
  }
  std::vector<Json> out;
  std::unordered_set<std::string> used;
  for (const RelatedCamera& r : related(data, id)) {
    if (group.count(r.id) || r.level != "near") continue;
    std::string key = room_of(data, r.id);
    if (key.empty()) key = r.id;
    if (used.count(key)) continue;
    if (const Json* s = set_of(sets, r.id); s && !field(*s, "anchor").is_null()) {
      used.insert(key);
      out.push_back(field(*s, "anchor"));
    }
    if (out.size() >= limit) break;
  }
  return out;
}

std::vector<StaleRef> out_of_sync(const Json& data, std::string_view ai_id) {
  const Json& cameras = field(data, "cameras");
  const Json& cam = field(cameras, ai_id);
  const Json& versions = field(cam, "versions");
  std::vector<StaleRef> out;
  if (!versions.is_array() || versions.empty()) return out;
  const long long v = current_v(cam);
  for (const Json& version : versions) {
    if (_int(field(version, "v")) != v) continue;
    const Json& refs = field(version, "refs");
    if (refs.is_array())
      for (const Json& ref : refs) {
        const std::string other = text_or_empty(field(ref, "cam"));
        const long long was = _int(field(ref, "v"));
        const long long now = _int(field(field(cameras, other), "anchor"));
        if (now != was) out.push_back({other, was, now});
      }
    break;
  }
  return out;
}

}  // namespace orvex_aiproject
