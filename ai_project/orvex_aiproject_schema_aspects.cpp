// The aspects record (the project's lights and change times) and the description cleaners.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <unordered_set>

namespace orvex_aiproject {
namespace {

Json seed_light(std::string_view key) {
  Json v = Json::object();
  v["id"] = key;
  v["name"] = "";
  v["text"] = "";
  v["seed"] = key;
  return v;
}

std::string light_id_of(const Json& stored) {
  const std::string id = text_or_empty(stored);
  return id == LIGHT_RENDER || VARIANT_ID_(id) ? id : "";
}

Json aspect_times(long long light, long long style, long long materials, long long avoid) {
  Json at = Json::object();
  at["light"] = light;
  at["style"] = style;
  at["materials"] = materials;
  at["avoid"] = avoid;
  return at;
}

}  // namespace

Json _upgrade_aspects(const Json& brief, const Json& look_at) {
  const std::string light = collapse_ws(_text(field(field(brief, "inputs"), "light"), 2 * LIGHT_TEXT_MAX));
  Json variants = Json::array();
  if (!light.empty()) {
    const std::string text = collapse_cut(light, LIGHT_TEXT_MAX);
    Json v = Json::object();
    v["id"] = LIGHT_PROJECT;
    v["name"] = light_name_from(Json(text));
    v["text"] = text;
    v["seed"] = "";
    v["auto"] = true;
    variants.push_back(std::move(v));
  }
  for (std::string_view key : LIGHT_SEEDS) variants.push_back(seed_light(key));
  const long long t = _int(look_at, 0);
  Json out = Json::object();
  Json& l = out["light"] = Json::object();
  l["variants"] = std::move(variants);
  l["default"] = light.empty() ? "" : LIGHT_PROJECT;
  l["chosen"] = false;
  l["seeds"] = LIGHT_SEEDS_V;
  out["at"] = aspect_times(t, t, t, 0);
  return out;
}

Json _add_new_seeds(const Json& variants) {
  std::unordered_set<std::string> ids;
  std::size_t p = 0;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const Json& v = variants[i];
    if (const Json& id = field(v, "id"); id.is_string()) ids.insert(id.get<std::string>());
    if (orx::truthy(field(v, "seed"))) p = i + 1;
  }
  Json fresh = Json::array();
  for (std::string_view key : LIGHT_SEEDS)
    if (!one_of(key, LIGHT_SEEDS_OLD) && !ids.count(std::string(key))) fresh.push_back(seed_light(key));
  if (fresh.empty()) return variants;
  Json out = Json::array();
  for (std::size_t i = 0; i < p; ++i) out.push_back(variants[i]);
  for (Json& v : fresh) out.push_back(std::move(v));
  for (std::size_t i = p; i < variants.size(); ++i) out.push_back(variants[i]);
  return out;
}

Json _clean_aspects(const Json& raw) {
  const Json& light = field(raw, "light");
  Json variants = Json::array();
  std::unordered_set<std::string> taken;
  if (const Json& stored = field(light, "variants"); stored.is_array()) {
    const std::size_t n = std::min<std::size_t>(stored.size(), 2 * LIGHT_VARIANTS_MAX);
    for (std::size_t i = 0; i < n && variants.size() < LIGHT_VARIANTS_MAX; ++i) {
      std::optional<Json> v = _clean_variant(stored[i]);
      if (!v || !taken.insert((*v)["id"].get<std::string>()).second) continue;
      variants.push_back(std::move(*v));
    }
  }
  if (_int(field(light, "seeds"), 0) < LIGHT_SEEDS_V) {
    variants = _add_new_seeds(variants);
    if (variants.size() > LIGHT_VARIANTS_MAX) variants.erase(variants.begin() + LIGHT_VARIANTS_MAX, variants.end());
  }
  const Json& stored_default = field(light, "default");
  std::string def = text_or_empty(stored_default);
  bool known = false;
  for (const Json& v : variants) known = known || v["id"] == def;
  if (!known) def.clear();
  const bool chosen = light.is_object() && light.contains("chosen") ? orx::truthy(light["chosen"])
                                                                    : !def.empty() && def != LIGHT_PROJECT;
  const Json& at = field(raw, "at");
  Json out = Json::object();
  Json& l = out["light"] = Json::object();
  l["variants"] = std::move(variants);
  l["default"] = def;
  l["chosen"] = chosen;
  l["seeds"] = LIGHT_SEEDS_V;
  out["at"] = aspect_times(_int(field(at, "light"), 0), _int(field(at, "style"), 0), _int(field(at, "materials"), 0),
                           _int(field(at, "avoid"), 0));
  return out;
}

Json _clean_desc(const Json& raw, std::size_t limit_materials) {
  Json d = Json::object();
  d["light"] = light_id_of(field(raw, "light"));
  d["materials"] = _flat(field(raw, "materials"), limit_materials);
  d["notes"] = _flat(field(raw, "notes"), DESC_NOTES_MAX);
  d["at"] = _int(field(raw, "at"), 0);
  return d;
}

namespace {

// `movable`, when given, is `raw` itself, whose texts are taken over when already clean.
Json clean_version_desc(const Json& raw, Json* movable) {
  if (!raw.is_object() || raw.empty()) return Json::object();
  constexpr std::size_t kMaterials = INPUT_MAX + 2 * DESC_MATERIALS_MAX;
  auto text = [&](const char* key, std::size_t n, const std::function<std::string(const Json&)>& clean) {
    Json* own = movable ? member_of(*movable, key) : nullptr;
    return own ? take_collapsed(std::move(*own), n, clean) : clean(field(raw, key));
  };
  Json d = Json::object();
  d["light"] = light_id_of(field(raw, "light"));
  d["light_text"] = text("light_text", LIGHT_TEXT_MAX, [](const Json& v) { return _flat(v, LIGHT_TEXT_MAX); });
  d["style"] = text("style", INPUT_MAX, [](const Json& v) { return _flat(v, INPUT_MAX); });
  // Its own limit (the style's plus two description texts) over a window of three inputs.
  d["materials"] =
      text("materials", kMaterials, [](const Json& v) { return collapse_cut(_text(v, 3 * INPUT_MAX), kMaterials); });
  return d;
}

}  // namespace

Json _clean_version_desc(const Json& raw) { return clean_version_desc(raw, nullptr); }
Json _clean_version_desc(Json&& raw) { return clean_version_desc(raw, &raw); }

}  // namespace orvex_aiproject
