// Own room text: a project-wide text cut to its general sentences and the room clauses
// meant for one camera's room (by its image set's name, its set's room kinds or its label).
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

namespace orvex_aiproject {

using detail::camera_at;
using detail::text_at;

std::string _cam_label(const Json& data, std::string_view cam_id, const Json& names) {
  if (std::string given = text_or_empty(field(names, cam_id)); !given.empty()) return given;
  return text_at(camera_at(data, cam_id), "name");
}

std::pair<std::string, std::string> _room_of(const Json& data, std::string_view ai_id, const Json& names) {
  const Json& cam = camera_at(data, ai_id);
  const std::string sid = text_at(cam, "room");
  std::string room;
  if (!sid.empty()) {
    room = text_at(field(field(data, "spaces"), sid), "name");
    if (room.empty()) {
      std::vector<std::string> kinds;
      if (const Json& cams = field(data, "cameras"); cams.is_object())
        for (const auto& [id, other] : cams.items()) {
          if (text_at(other, "room") != sid) continue;
          std::string kind = room_kind(Json(_cam_label(data, id, names)));
          if (!kind.empty() && std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
        }
      room = detail::join(kinds, " + ");
    }
  }
  const std::string label = orx::truthy(cam) ? _cam_label(data, ai_id, names) : "";
  return {room, label};
}

bool _clause_is_mine(const Json& room, const Json& space_name, const Json& cam_name) {
  const std::string kind = room_kind(room);
  auto is_kind = [](const std::string& s) {
    return std::any_of(ROOM_WORDS.begin(), ROOM_WORDS.end(), [&](const RoomWords& w) { return w.kind == s; });
  };
  bool spoke_of_rooms = false;
  for (std::string part : detail::split_re(space_name.is_null() ? "" : text_form(space_name), QRegularExpression("\\+"))) {
    part = orx::py_strip(part);
    if (part.empty()) continue;
    if (is_kind(part)) {
      if (part == kind) return true;
      spoke_of_rooms = true;
      continue;
    }
    if (_same_room(room, Json(part))) return true;
    if (!room_kind(Json(part)).empty()) spoke_of_rooms = true;
  }
  if (spoke_of_rooms) return false;
  return !kind.empty() && kind == room_kind(cam_name);
}

std::string own_room_text(const Json& data, std::string_view ai_id, const Json& text) {
  auto [rest, clauses] = find_room_clauses(text, _space_names(data));
  if (clauses.empty()) return text.is_null() ? "" : text_form(text);
  std::string room, label;
  if (!ai_id.empty()) std::tie(room, label) = _room_of(data, ai_id);
  std::vector<std::string> parts;
  if (!orx::is_blank(rest)) {
    std::replace(rest.begin(), rest.end(), '\n', ' ');
    parts.push_back(detail::strip_chars(rest, " ;,."));
  }
  for (const AddressedClause& c : clauses)
    if (!ai_id.empty() && _clause_is_mine(Json(c.room), Json(room), Json(label))) parts.push_back(c.body);
  std::erase_if(parts, [](const std::string& p) { return p.empty(); });
  return detail::join(parts, "; ");
}

}  // namespace orvex_aiproject
