// Description resolution: a camera's light, materials, notes, style, building and avoid texts
// merged from its own description, its image set, the brief (cut to the camera's room), the
// references and the light variants, and the snapshot a new image version keeps.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

namespace orvex_aiproject {
namespace {

using detail::camera_at;
using detail::text_at;

Json aspect_entry(const std::string& text, const char* source) {
  return Json{{"text", text}, {"source", text.empty() ? "" : source}};
}

bool meets(const KeySet& a, const KeySet& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& e) { return b.count(e) > 0; });
}

bool inside(const KeySet& a, const KeySet& b) {
  return std::all_of(a.begin(), a.end(), [&](const std::string& e) { return b.count(e) > 0; });
}

Json light_of(const Json& data, std::string_view ai_id, const Json& own, const Json& space, std::string_view source,
              std::string_view option, const std::string& lang) {
  const std::string own_light = text_at(own, "light");
  std::map<std::string, Json> variants;
  for (const Json& v : light_variants(data)) variants.emplace(text_at(v, "id"), v);
  if (source == "render" && option == "faithful" && (own_light.empty() || own_light == LIGHT_RENDER)) {
    const std::string_view text = LIGHT_RENDER_TEXT[lang == "vi" ? 1 : 0].second;
    return Json{{"id", LIGHT_RENDER}, {"name", ""}, {"seed", ""}, {"text", text},
                {"source", own_light == LIGHT_RENDER ? "camera" : "default"}};
  }
  const std::pair<std::string, const char*> candidates[] = {
      {own_light, "camera"}, {text_at(space, "light"), "space"}, {light_default(data), "project"}};
  for (const auto& [id, from] : candidates)
    if (!id.empty() && variants.count(id)) return _light_entry(data, variants[id], from, lang, ai_id);
  if (const std::string ref = _ref_fill(data, "light", lang); !ref.empty())
    return Json{{"id", ""}, {"name", ""}, {"seed", ""}, {"text", ref}, {"source", "reference"}};
  if (variants.count(LIGHT_FALLBACK)) return _light_entry(data, variants[LIGHT_FALLBACK], "default", lang, ai_id);
  return Json{{"id", ""}, {"name", ""}, {"seed", ""}, {"text", ""}, {"source", ""}};
}

Json materials_of(const Json& data, std::string_view ai_id, const Json& own, const Json& space,
                  const std::string& lang) {
  const std::string room_text = own_room_text(data, ai_id, Json(_brief_value(data, "materials", lang)));
  const std::string own_text = collapse_ws(text_at(own, "materials"));
  Json replaced = Json::array(), skipped = Json::array();
  const KeySet own_cover = material_cover({Json(own_text)});
  auto [set_text, set_dropped] = filter_materials(Json(collapse_ws(text_at(space, "materials"))), own_cover);
  for (const MaterialClause& c : set_dropped)
    replaced.push_back(Json{{"level", "space"}, {"text", c.text}, {"by", "camera"}});
  const KeySet set_cover = material_cover({Json(set_text)});
  KeySet covered = own_cover;
  covered.insert(set_cover.begin(), set_cover.end());
  KeySet all = covered;
  for (const std::string& e : foreign_elements(data, std::string(ai_id)))
    if (!covered.count(e)) all.insert(e);
  auto [project_text, project_dropped] = filter_materials(Json(collapse_ws(room_text)), all);
  for (const MaterialClause& c : project_dropped) {
    if (meets(c.elements, covered))
      replaced.push_back(
          Json{{"level", "project"}, {"text", c.text}, {"by", inside(c.elements, own_cover) ? "camera" : "space"}});
    else
      skipped.push_back(c.text);
  }
  Json parts = Json::array();
  std::string text, source;
  for (const auto& [level, t] : {std::pair<const char*, std::string>{"project", collapse_ws(project_text)},
                                 {"space", collapse_ws(set_text)},
                                 {"camera", own_text}}) {
    if (t.empty()) continue;
    parts.push_back(Json::array({level, t}));
    text += (text.empty() ? "" : " ") + _end_stop(Json(t));
    source = level;
  }
  if (parts.empty()) {
    text = _ref_fill(data, "material", lang);
    source = text.empty() ? "" : "reference";
  }
  return Json{{"text", text}, {"source", source}, {"parts", parts}, {"replaced", replaced}, {"skipped", skipped}};
}

}  // namespace

std::string _end_stop(const Json& text) {
  std::string s = detail::rstrip_chars(orx::py_strip(text.is_null() ? "" : text_form(text)), " ;,");
  if (s.empty() || s.back() == '.' || s.back() == '!' || s.back() == '?') return s;
  return s + ".";
}

Json _light_entry(const Json& data, const Json& variant, std::string_view source, std::string_view lang,
                  std::string_view ai_id) {
  return Json{{"id", text_at(variant, "id")},
              {"name", text_at(variant, "name")},
              {"seed", text_at(variant, "seed")},
              {"text", variant_text(data, variant, lang, ai_id)},
              {"source", std::string(source)}};
}

Json resolve_desc(const Json& data, std::string_view ai_id, std::string_view source, std::string_view option,
                  std::string_view lang_in, bool own) {
  const std::string lang = lang_in == "vi" ? "vi" : "en";
  const Json& cam = camera_at(data, ai_id);
  const Json& own_desc = own ? field(cam, "desc") : field(Json(), "");
  const Json& space = field(field(data, "spaces"), text_at(cam, "room"));
  auto project_aspect = [&](const char* key, const char* group) {
    if (std::string t = _brief_value(data, key, lang); !t.empty()) return aspect_entry(t, "project");
    return aspect_entry(*group ? _ref_fill(data, group, lang) : "", "reference");
  };
  Json out = Json::object();
  out["light"] = light_of(data, ai_id, own_desc, space, source, option, lang);
  out["building"] = project_aspect("building", "");
  out["style"] = project_aspect("style", "style");
  out["materials"] = materials_of(data, ai_id, own_desc, space, lang);
  out["avoid"] = project_aspect("avoid", "");
  out["notes"] = aspect_entry(collapse_ws(text_at(own_desc, "notes")), "camera");
  return out;
}

Json desc_snapshot(const Json& data, const std::string& ai_id, bool render, const std::string& source,
                   const std::string& option, const std::string& lang) {
  Json r = resolve_desc(data, ai_id, source, option, lang);
  return _clean_version_desc(Json{{"light", render ? Json(LIGHT_RENDER) : r["light"]["id"]},
                                  {"light_text", render ? Json("") : r["light"]["text"]},
                                  {"style", r["style"]["text"]},
                                  {"materials", r["materials"]["text"]}});
}

Json sample_desc(const Json& data, const std::string& ai_id, const Json& refs, const Json& snap) {
  auto with_light = [&](const char* light, const std::string& text) {
    Json out = snap.is_object() ? snap : Json::object();
    out["light"] = light;
    out["light_text"] = text;
    return out;
  };
  if (is_sample(data, ai_id)) return with_light(sample_of(data, ai_id).empty() ? LIGHT_SAMPLE : LIGHT_RENDER, "");
  if (refs.is_array())
    for (const Json& ref : refs)
      if (ref.is_object() && is_sample(data, text_at(ref, "cam")))
        return with_light(LIGHT_SAMPLE, orx::cp_left(space_sky(data, ai_id), LIGHT_TEXT_MAX));
  return snap;
}

}  // namespace orvex_aiproject
