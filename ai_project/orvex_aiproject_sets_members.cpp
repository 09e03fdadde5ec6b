// Image set membership: new cameras get sets of their own, cameras move between sets and
// leave them, sets are renamed, dissolved and reset. Membership lives on the camera side
// (`room`); a set lives only while some camera names it.
#include "ai_project/orvex_aiproject_p.h"

#include <unordered_set>

namespace orvex_aiproject {

using detail::text_at;

namespace {

bool zero_anchor(Json& cam) {
  if (_int(field(cam, "anchor"), 0, LLONG_MIN) == 0) return false;
  cam["anchor"] = 0;
  cam["anchor_at"] = 0;
  cam["anchor_img_at"] = 0;
  return true;
}

}  // namespace

std::string _new_space(Json& data, const Json& name, std::string_view by, std::string_view after) {
  Json& sets = data["spaces"];
  if (!sets.is_object()) sets = Json::object();
  std::string sid;
  do sid = new_space_id();
  while (sets.contains(sid));
  Json rec = Json::object();
  rec["name"] = _line(name, NAME_MAX_);
  rec["lead"] = "";
  rec["by"] = std::string(by);
  rec["materials"] = "";
  rec["light"] = "";
  rec["desc_at"] = 0;
  if (after.empty() || !sets.contains(after)) {
    sets[sid] = std::move(rec);
    return sid;
  }
  Json rebuilt = Json::object();
  for (auto& [id, set] : sets.items()) {
    rebuilt[id] = std::move(set);
    if (id == after) rebuilt[sid] = std::move(rec);
  }
  sets = std::move(rebuilt);
  return sid;
}

void _drop_empty_spaces(Json& data) {
  Json& sets = data["spaces"];
  if (!sets.is_object()) return;
  const Json& cams = field(data, "cameras");
  std::unordered_set<std::string> named;
  if (cams.is_object())
    for (const auto& [id, cam] : cams.items())
      if (std::string room = text_at(cam, "room"); !room.empty()) named.insert(std::move(room));
  std::vector<std::string> ids;
  for (const auto& [sid, set] : sets.items()) ids.push_back(sid);
  for (const std::string& sid : ids)
    if (!named.count(sid)) sets.erase(sid);
  for (auto& [sid, set] : sets.items()) {
    const std::string lead = text_at(set, "lead");
    if (!lead.empty() && text_at(field(cams, lead), "room") != sid) set["lead"] = "";
  }
}

void _freeze_names(Json& data, const std::vector<std::string>& sids) {
  std::map<std::string, std::string> shown;
  for (const Json& view : spaces(data)) shown[view["key"].get<std::string>()] = view["name"].get<std::string>();
  for (const std::string& sid : sids) {
    if (sid.empty()) continue;
    Json* set = member_of(data["spaces"], sid);
    if (!set || !set->is_object() || !text_at(*set, "name").empty()) continue;
    if (const std::string& name = shown[sid]; !name.empty()) (*set)["name"] = name;
  }
}

WriteResult<Json> place_cameras(const std::string& folder, const std::vector<std::string>& cam_ids) {
  Json placed = Json::object();
  ProjectResult r = update_project(folder, [&](Json& data) {
    for (const std::string& id : cam_ids) {
      Json* cam = member_of(data["cameras"], id);
      if (!cam || !cam->is_object()) continue;
      if (field(data["spaces"], text_at(*cam, "room")).is_object()) continue;
      const std::string sid = _new_space(data);
      (*member_of(data["cameras"], id))["room"] = sid;
      placed[id] = sid;
    }
    return !placed.empty();
  });
  return {std::move(r.record), std::move(r.error), std::move(placed)};
}

ProjectResult set_space_name(const std::string& folder, const std::string& sid, const Json& name, std::string_view by) {
  const std::string line = _line(name, NAME_MAX_);
  return update_project(folder, [&](Json& data) {
    Json* set = member_of(data["spaces"], sid);
    if (!set || !set->is_object()) return false;
    (*set)["name"] = line;
    if (by == "user") (*set)["by"] = "user";
    return true;
  });
}

WriteResult<std::vector<std::string>> move_cameras(const std::string& folder, const std::vector<std::string>& ai_ids,
                                                   const std::string& sid) {
  std::vector<std::string> moved;
  ProjectResult r = update_project(folder, [&](Json& data) {
    if (!sid.empty() && !field(data["spaces"], sid).is_object()) return false;
    std::vector<std::string> to_move, rooms{sid};
    for (const std::string& id : ai_ids) {
      const Json& cam = field(data["cameras"], id);
      if (!cam.is_object() || text_at(cam, "room") == sid) continue;
      if (std::find(to_move.begin(), to_move.end(), id) != to_move.end()) continue;
      to_move.push_back(id);
      rooms.push_back(text_at(cam, "room"));
    }
    if (to_move.empty()) return false;
    _freeze_names(data, rooms);
    for (const std::string& id : to_move) (*member_of(data["cameras"], id))["room"] = sid;
    if (!sid.empty()) (*member_of(data["spaces"], sid))["by"] = "user";
    _drop_empty_spaces(data);
    moved = std::move(to_move);
    return true;
  });
  return {std::move(r.record), std::move(r.error), std::move(moved)};
}

WriteResult<std::vector<std::string>> dissolve_set(const std::string& folder, const std::string& sid) {
  std::vector<std::string> cams;
  ProjectResult r = update_project(folder, [&](Json& data) {
    if (!field(data["spaces"], sid).is_object()) return false;
    std::vector<std::string> members;
    for (const auto& [id, cam] : data["cameras"].items())
      if (text_at(cam, "room") == sid) members.push_back(id);
    if (members.empty()) return false;
    for (const std::string& id : members) {
      Json& cam = *member_of(data["cameras"], id);
      cam["room"] = "";
      zero_anchor(cam);
    }
    _drop_empty_spaces(data);
    cams = std::move(members);
    return true;
  });
  return {std::move(r.record), std::move(r.error), std::move(cams)};
}

WriteResult<std::vector<std::string>> reset_cameras(const std::string& folder, const std::vector<std::string>& ai_ids,
                                                    bool drop) {
  std::vector<std::string> cams;
  ProjectResult r = update_project(folder, [&](Json& data) {
    std::vector<std::string> listed;
    for (const std::string& id : ai_ids)
      if (field(data["cameras"], id).is_object()) listed.push_back(id);
    if (listed.empty()) return false;
    Json& cameras = data["cameras"];
    for (const std::string& id : listed) {
      Json* cam = member_of(cameras, id);
      if (!cam) continue;  // removed at an earlier mention
      const std::string room = text_at(*cam, "room");
      if (_int(field(*cam, "anchor"), 0, LLONG_MIN) != 0 && !room.empty())
        for (auto& [other_id, other] : cameras.items())
          if (text_at(other, "room") == room) other["room"] = "";
      if (drop) {
        cameras.erase(id);
        continue;
      }
      cam = member_of(cameras, id);
      (*cam)["versions"] = Json::array();
      (*cam)["pending"] = Json::array();
      for (const char* key : {"anchor", "used", "seen", "anchor_at", "anchor_img_at"}) (*cam)[key] = 0;
    }
    _drop_empty_spaces(data);
    cams = std::move(listed);
    return true;
  });
  return {std::move(r.record), std::move(r.error), std::move(cams)};
}

}  // namespace orvex_aiproject
