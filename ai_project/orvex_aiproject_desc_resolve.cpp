// Description resolution as far as the store needs it: a camera's light, style and materials
// from the project brief, its image set and its own description, and the snapshot a new
// version keeps.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

namespace orvex_aiproject {

std::string _end_stop(const Json& text) {
  if (text.is_null()) return "";
  std::string s = orx::py_strip(text_form(text));
  while (!s.empty() && (s.back() == ' ' || s.back() == ';' || s.back() == ',')) s.pop_back();
  s = orx::py_rstrip(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == ';' || s.back() == ',')) s.pop_back();
  if (!s.empty() && s.back() != '.' && s.back() != '!' && s.back() != '?') s += '.';
  return s;
}

Json resolve_desc(const Json& data, const std::string& ai_id, const std::string&, const std::string&,
                  const std::string&, bool own) {
  const Json& cam = field(field(data, "cameras"), ai_id);
  const Json& desc = field(cam, "desc");
  const Json& inputs = field(field(data, "brief"), "inputs");

  std::string light_id = own ? text_or_empty(field(desc, "light")) : "";
  if (light_id.empty()) light_id = text_or_empty(field(field(field(data, "aspects"), "light"), "default"));
  const std::string light_text = collapse_ws(text_or_empty(field(variant_of(data, light_id).value_or(Json()), "text")));

  Json parts = Json::array();
  const std::string room = text_or_empty(field(cam, "room"));
  const std::pair<const char*, std::string> sources[] = {
      {"project", collapse_ws(text_or_empty(field(inputs, "materials")))},
      {"space", collapse_ws(text_or_empty(field(field(field(data, "spaces"), room), "materials")))},
      {"camera", own ? collapse_ws(text_or_empty(field(desc, "materials"))) : std::string()}};
  std::string materials;
  for (const auto& [source, text] : sources) {
    if (text.empty()) continue;
    parts.push_back(Json::array({source, text}));
    if (!materials.empty()) materials += ' ';
    materials += _end_stop(text);
  }
  const std::string style = collapse_ws(text_or_empty(field(inputs, "style")));
  return Json{{"light", {{"id", light_id}, {"text", light_text}}},
              {"materials", {{"text", materials}, {"parts", parts}, {"replaced", Json::array()}, {"skipped", Json::array()}}},
              {"notes", {{"text", collapse_ws(text_or_empty(field(desc, "notes")))}}},
              {"style", {{"text", style}, {"source", style.empty() ? "" : "project"}}},
              {"building", {{"text", collapse_ws(text_or_empty(field(inputs, "building")))}}},
              {"avoid", {{"text", collapse_ws(text_or_empty(field(inputs, "avoid")))}}}};
}

Json desc_snapshot(const Json& data, const std::string& ai_id, bool render, const std::string& source,
                   const std::string& option, const std::string& lang) {
  const Json r = resolve_desc(data, ai_id, source, option, lang);
  return _clean_version_desc(Json{{"light", render ? Json(LIGHT_RENDER) : r["light"]["id"]},
                                  {"light_text", render ? Json("") : r["light"]["text"]},
                                  {"style", r["style"]["text"]},
                                  {"materials", r["materials"]["text"]}});
}

Json sample_desc(const Json& data, const std::string& ai_id, const Json& refs, const Json& snap) {
  const Json& cameras = field(data, "cameras");
  const Json& cam = field(cameras, ai_id);
  Json out = snap.is_object() ? snap : Json::object();
  if (!text_or_empty(field(cam, "sample")).empty()) {
    out["light"] = text_or_empty(field(cam, "sample_of")).empty() ? LIGHT_SAMPLE : LIGHT_RENDER;
    out["light_text"] = "";
    return out;
  }
  if (refs.is_array())
    for (const Json& ref : refs)
      if (!text_or_empty(field(field(cameras, text_or_empty(field(ref, "cam"))), "sample")).empty()) {
        const std::string room = text_or_empty(field(cam, "room"));
        out["light"] = LIGHT_SAMPLE;
        out["light_text"] = orx::cp_left(text_or_empty(field(field(field(data, "spaces"), room), "sky")), LIGHT_TEXT_MAX);
        return out;
      }
  return snap;
}

}  // namespace orvex_aiproject
