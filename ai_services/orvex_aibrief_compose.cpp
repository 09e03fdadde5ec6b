// The Render AI prompt of a camera (the layered first form for older prompt records, the
// second form for current ones), and the texts that go with the describe-the-view request:
// project context, camera light and room hint.
#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"

#include <algorithm>

namespace orvex_aibrief {
namespace {

std::string text_form(const Json& v) {
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

std::string joined(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (const auto& i : items)
    if (!i.empty()) out += (out.empty() ? "" : std::string(sep)) + i;
  return out;
}

std::vector<std::string> clauses(const Json& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const auto& c : list) out.push_back(c.get<std::string>());
  return out;
}

}  // namespace

const std::vector<std::string>& FRAME_KEYS(std::string_view frame) {
  static const std::vector<std::string> kLook{"building", "style", "materials"}, kNone{"style"};
  return frame == "none" ? kNone : kLook;
}

// ---- Choice of form ---------------------------------------------------------------------------

std::string compose_for(const Json& data, std::string_view cam_id, const Json& space, const Json& record_in,
                        const Json& camera_prompt, const Json& anchor_name, bool look_changed, const Json& lang,
                        bool light_first, const Json& sky, const Json& shared) {
  const Json record = record_in.is_object() ? record_in : Json::object();
  const Json schema = orx::get(record, "schema");
  if (!schema.is_number_integer() || schema.get<long long>() != orvex_ai::RECORD_SCHEMA)
    return compose3(data, space, camera_prompt, anchor_name, look_changed, lang);
  std::string kind;
  if (space.is_object() && space.contains("anchor")) kind = orx::truthy(space["anchor"]) ? "room" : "borrowed";
  return compose_v2(data, cam_id, camera_prompt, orx::get(record, "source"), orx::get(record, "option"),
                    text_form(orx::get(record, "ratio")), lang, anchor_name, look_changed,
                    text_form(orx::get(record, "in_frame")), text_form(orx::get(record, "empty")), kind,
                    text_form(orx::get(record, "part_a")) == orvex_ai::PART_A_KEEP, light_first, sky, shared);
}

// ---- Second form --------------------------------------------------------------------------------

std::string compose_v2(const Json& data, std::string_view cam_id, const Json& camera_a, const Json& source_in,
                       const Json& option_in, const Json& ratio, const Json& lang_in, const Json& anchor_name,
                       bool look_changed, const Json& in_frame, const Json& empty, std::string_view kind,
                       bool keep_list, bool light_first, const Json& sky_in, const Json& shared_in) {
  const std::string lang = _lang(lang_in);
  const TextTable& words = LAYER_WORDS().at(lang);
  const auto [source, option] = orvex_ai::normalize_choice(text_form(source_in), text_form(option_in));
  const bool render = source == "render";
  const bool bare = text_form(in_frame) == "none";
  const Json desc = orvex_aiproject::resolve_desc(data, cam_id, source, render ? "faithful" : option, lang);
  const bool has_anchor = !text_form(anchor_name).empty();
  const bool room_anchor = has_anchor && (kind.empty() ? anchor_kind(data, cam_id) : std::string(kind)) == "room";
  const Json request = split_request(orx::get(desc.at("notes"), "text"));
  std::vector<std::string> other = clauses(request["other"]);
  const std::vector<std::string> light_req = clauses(request["light"]), context_req = clauses(request["context"]);
  const bool light_typed = text_form(orx::get(desc.at("light"), "source")) == "camera" || !light_req.empty();
  const std::vector<std::string> typed_levels =
      bare ? std::vector<std::string>{"camera"} : std::vector<std::string>{"project", "space", "camera"};
  bool camera_typed = false;
  const Json mparts = orx::get(desc.at("materials"), "parts");
  if (mparts.is_array())
    for (const auto& p : mparts) camera_typed = camera_typed || (p.is_array() && !p.empty() && p[0] == "camera");
  const bool exterior = orvex_aiproject::_is_exterior(data, cam_id);

  std::string light_line = light_first ? lighting_line(desc, lang) : std::string();
  bool own_light = !light_line.empty();
  const std::string sky = _clean(sky_in, orvex_aiproject::SKY_MAX);
  if (!sky.empty()) {
    light_line = words.at("lighting") + _sentence(sky);
    own_light = false;
  } else if (light_line.empty() && !light_req.empty()) {
    light_line = words.at("lighting") + _sentence(joined(light_req, ", "));
  } else if (light_line.empty() && (!room_anchor || light_typed)) {
    light_line = lighting_line(desc, lang);
    own_light = !light_line.empty();
  }
  const bool keep_light =
      render && own_light && text_form(orx::get(desc.at("light"), "id")) == orvex_aiproject::LIGHT_RENDER;
  const bool add = (orvex_aiproject::context_mode(data, cam_id) == "add" && !keep_light) || !context_req.empty();

  std::vector<std::string> parts;
  parts.push_back(orvex_ai::task_line(source, lang, exterior, bare, keep_light));
  parts.push_back(orvex_ai::quality_line(source, lang, keep_light));
  if (has_anchor) {
    std::vector<std::string> aspects{words.at("aspect_tone"), words.at("aspect_style")};
    if (room_anchor) {
      if (!light_typed) aspects.push_back(words.at("aspect_light"));
      if (!render && !camera_typed) aspects.push_back(words.at("aspect_materials"));
      if (add && exterior) aspects.push_back(words.at("aspect_planting"));
    }
    std::string line = fill(words.at("anchor_ref"), {_join_words(aspects, lang)});
    if (look_changed && room_anchor) line += words.at("anchor_w1_look");
    if (bare) line += words.at("anchor_no_building");
    parts.push_back(line);
  }
  const std::string camera_text = orvex_ai::drop_light_repeats(text_form(camera_a), "", true);
  if (!camera_text.empty()) parts.push_back(words.at(keep_list ? "keep_list" : "frame") + _sentence(camera_text));
  const bool typed = room_anchor ? look_changed : true;
  auto push = [&](std::string line) {
    if (!line.empty()) parts.push_back(std::move(line));
  };
  if (typed) push(project_line_v2(data, desc, lang, FRAME_KEYS("none")));
  if (render)
    push(replace_line(desc, lang));
  else if (typed)
    push(materials_line(desc, lang, typed_levels));
  else if (camera_typed)
    push(materials_line(desc, lang, {"camera"}));
  push(light_line);
  if (!room_anchor)
    for (auto& l : reference_lines_v2(data, desc, lang)) push(std::move(l));
  const std::vector<std::string> ctx =
      add ? context_lines(data, cam_id, lang, empty, context_req) : std::vector<std::string>();
  if (!ctx.empty())
    parts.insert(parts.end(), ctx.begin(), ctx.end());
  else if (!render)
    parts.push_back(words.at("keep_viewport"));
  if (add && ctx.empty() && !context_req.empty()) other.insert(other.begin(), context_req.begin(), context_req.end());
  const TextTable& task = orvex_ai::LAYER_TASK.at(lang);
  const std::string shared = _clean(shared_in, orvex_aiproject::REQUEST_MAX);
  if (!shared.empty()) parts.push_back(task.at("set_request") + _sentence(shared));
  if (!other.empty()) parts.push_back(task.at("request") + _sentence(joined(other, ", ")));
  push(avoid_layer(data, lang, "no_add"));
  parts.push_back(orvex_ai::end_line(text_form(ratio), lang));
  return joined(parts, "\n");
}

// ---- Project context and camera hints -----------------------------------------------------------

const std::string& _CONTEXT_LEVEL_RULE(std::string_view mode) {
  static const std::string kKeep =
      "Context level: keep. Nothing is added around the design: describe the empty ground, sky or backdrop only as "
      "it is in the image, never invent surroundings; name those empty areas in 'empty'.";
  static const std::string kAdd =
      "Context level: add. The application adds the surroundings itself in the empty ground and sky: describe only "
      "what the image shows, never invent surroundings; name those empty areas in 'empty'.";
  return mode == "keep" ? kKeep : kAdd;
}

std::string ROOM_KIND_EN(std::string_view key) {
  static const std::map<std::string, std::string, std::less<>> kWords{
      {"living", "living room"},       {"kitchen", "kitchen"},
      {"dining", "dining room"},       {"bedroom", "bedroom"},
      {"bath", "bathroom"},            {"work", "study / office"},
      {"worship", "altar room"},       {"hall", "hall / corridor / stairs"},
      {"balcony", "balcony / terrace"}, {"garden", "garden / yard"},
      {"exterior", "exterior view"},
  };
  auto it = kWords.find(key);
  return it == kWords.end() ? std::string(key) : it->second;
}

std::string project_context_v2(const Json& data, std::string_view cam_id, const Json& lang, std::string_view source) {
  const Json desc = orvex_aiproject::resolve_desc(data, cam_id, "", "", _lang(lang));
  std::vector<std::string> parts;
  if (source == "render")
    parts = {project_line_v2(data, desc, lang, FRAME_KEYS("none")), avoid_layer(data, lang)};
  else
    parts = {project_line_v2(data, desc, lang), room_line(desc, lang), avoid_layer(data, lang)};
  std::string text = orvex_ai::clean_project(joined(parts, " "));
  const std::string& rule = _CONTEXT_LEVEL_RULE(orvex_aiproject::context_mode(data, cam_id));
  const std::size_t room = orvex_ai::PROJECT_CONTEXT_MAX - orx::cp_len(rule) - 1;
  if (orx::cp_len(text) > room) text = orvex_ai::trim_to_sentence(text, room);
  return orx::py_strip(text + " " + rule);
}

std::string prompt_light(const Json& data, std::string_view cam_id, std::string_view source, std::string_view option,
                         const Json& lang) {
  const Json desc = orvex_aiproject::resolve_desc(data, cam_id, source, option, _lang(lang));
  return orvex_ai::clean_light(text_form(orx::get(desc.at("light"), "text")));
}

std::string room_hint(const Json& data, std::string_view cam_id, const Json& names) {
  const Json cameras = orx::get(data, "cameras");
  if (!orx::truthy(data) || !cameras.is_object() || !cameras.contains(std::string(cam_id))) return {};
  Json space;
  for (const auto& s : orvex_aiproject::spaces(data, names)) {
    const Json cams = orx::get(s, "cams");
    if (cams.is_array() && std::find(cams.begin(), cams.end(), Json(std::string(cam_id))) != cams.end()) {
      space = s;
      break;
    }
  }
  if (space.is_null()) return {};
  std::string label = text_form(orx::get(names, std::string(cam_id)));
  if (label.empty()) label = text_form(orx::get(cameras[std::string(cam_id)], "name"));
  const std::string cam_name = _clean(label, 2 * NAME_MAX_);
  const std::string set_name = text_form(orx::get(space, "name"));
  std::vector<std::string> kinds;
  std::size_t from = 0;
  for (;;) {
    const auto plus = set_name.find('+', from);
    const std::string k = orvex_aiproject::room_kind(set_name.substr(from, plus == std::string::npos ? plus : plus - from));
    if (!k.empty() && std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  if (kinds.empty()) {
    const std::string k = orvex_aiproject::room_kind(cam_name);
    if (!k.empty()) kinds.push_back(k);
  }
  if (kinds.empty() && !orx::truthy(orx::get(space, "named"))) return {};
  std::string room = _clean(set_name, 2 * NAME_MAX_);
  if (!kinds.empty()) {
    std::vector<std::string> en;
    for (const auto& k : kinds) en.push_back(ROOM_KIND_EN(k));
    room += " (" + joined(en, " + ") + ")";
  }
  return orvex_ai::clean_room(room + "; camera: " + cam_name);
}

}  // namespace orvex_aibrief
