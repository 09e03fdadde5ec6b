// The small properties of cameras and image sets that the set side keeps: a camera's place,
// a set's light sentence (with the mark of the key image it was read from) and its shared
// request, and whether an image was drawn under a request that has changed since.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

namespace orvex_aiproject {

const Names<2> REQUEST_LABELS{"Yêu cầu chung cho mọi góc của bộ ảnh này: ", "Request for every view of this set: "};

namespace {

using detail::camera_at;
using detail::text_at;

const Json& set_of_camera(const Json& data, std::string_view ai_id) {
  return field(field(data, "spaces"), text_at(camera_at(data, ai_id), "room"));
}

// A text member stored only while it is not empty.
bool put_or_drop(Json& record, const char* key, const std::string& value) {
  if (text_at(record, key) == value) return false;
  if (value.empty())
    record.erase(key);
  else
    record[key] = value;
  return true;
}

}  // namespace

ProjectResult set_camera_place(const std::string& folder, const std::string& ai_id, const Json& place) {
  const std::string p = text_one_of(place, PLACE_VALUES) ? place.get<std::string>() : "";
  return update_project(folder, [&](Json& data) {
    Json* cam = member_of(data["cameras"], ai_id);
    return cam && cam->is_object() && put_or_drop(*cam, "place", p);
  });
}

std::string space_sky(const Json& data, std::string_view ai_id) {
  const std::string sid = text_at(camera_at(data, ai_id), "room");
  const Json& space = field(field(data, "spaces"), sid);
  const std::string sky = _line(field(space, "sky"), SKY_MAX);
  const std::string mark = text_at(space, "sky_anchor");
  if (sky.empty() || mark.empty()) return "";
  if (const Json& cams = field(data, "cameras"); cams.is_object())
    for (const auto& [id, cam] : cams.items())
      if (text_at(cam, "room") == sid && context_anchor_mark(Json(id), field(cam, "anchor")) == mark) return sky;
  return "";
}

std::string space_request(const Json& data, std::string_view ai_id) {
  return _line(field(set_of_camera(data, ai_id), "request"), REQUEST_MAX);
}

std::string _request_key(const Json& text) {
  return detail::casefold(detail::nfc(detail::rstrip_chars(_line(text, NO_LIMIT), " .;,")));
}

bool request_changed(const Json& data, std::string_view ai_id) {
  const Json& cam = camera_at(data, ai_id);
  const Json& versions = field(cam, "versions");
  if (!versions.is_array() || versions.empty()) return false;
  const long long v = current_v(cam);
  const Json* version = nullptr;
  for (const Json& entry : versions)
    if (_int(field(entry, "v"), 0, LLONG_MIN) == v) {
      version = &entry;
      break;
    }
  const Json& stored = version ? field(*version, "prompt") : field(cam, "");
  // Composed form: a request line typed with combining marks still begins with its label.
  const std::string prompt = detail::nfc(stored.is_null() ? "" : text_form(stored));
  if (orx::is_blank(prompt) || orx::cp_len(prompt) >= PROMPT_MAX) return false;
  std::string used;
  bool found = false;
  for (std::size_t at = 0; at <= prompt.size() && !found;) {
    const std::size_t end = std::min(prompt.find('\n', at), prompt.size());
    const std::string_view line(prompt.data() + at, end - at);
    for (std::string_view label : REQUEST_LABELS)
      if (line.starts_with(label)) {
        used = std::string(line.substr(label.size()));
        found = true;
        break;
      }
    at = end + 1;
  }
  return _request_key(Json(used)) != _request_key(Json(space_request(data, ai_id)));
}

ProjectResult set_space_request(const std::string& folder, const std::string& sid, const Json& text) {
  const std::string request = _line(text, REQUEST_MAX);
  return update_project(folder, [&](Json& data) {
    Json* space = member_of(data["spaces"], sid);
    return space && space->is_object() && put_or_drop(*space, "request", request);
  });
}

ProjectResult set_space_sky(const std::string& folder, const std::string& sid, const Json& text, const Json& anchor) {
  std::string sky = _line(text, SKY_MAX);
  std::string mark;
  if (!sky.empty() && anchor.is_array() && anchor.size() >= 2) mark = context_anchor_mark(anchor[0], anchor[1]);
  if (mark.empty()) sky.clear();
  return update_project(folder, [&](Json& data) {
    Json* space = member_of(data["spaces"], sid);
    if (!space || !space->is_object()) return false;
    if (text_at(*space, "sky") == sky && text_at(*space, "sky_anchor") == mark) return false;
    if (sky.empty()) {
      space->erase("sky");
      space->erase("sky_anchor");
    } else {
      (*space)["sky"] = sky;
      (*space)["sky_anchor"] = mark;
    }
    return true;
  });
}

}  // namespace orvex_aiproject
