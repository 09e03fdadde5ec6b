// Suggestion cards: the ready-made candidate texts of a camera's light or materials, or of an
// image set's materials, taken from the project itself. The first card of each text wins, so
// the order of the sources is their priority.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <map>

namespace orvex_aiproject {
namespace {

using detail::camera_at;
using detail::text_at;

std::string card_key(const Json& card) {
  return detail::rstrip_chars(detail::casefold(collapse_ws(text_at(card, "text"))), " .");
}

struct Cards {
  Json out = Json::array();
  std::set<std::string> seen;
  // Appends the card unless its text is empty or already offered; the index taken, or -1.
  long long add(Json card) {
    const std::string key = card_key(card);
    if (key.empty() || !seen.insert(key).second) return -1;
    out.push_back(std::move(card));
    return static_cast<long long>(out.size()) - 1;
  }
};

bool meets(const KeySet& a, const KeySet& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& e) { return b.count(e) > 0; });
}

void light_cards(Cards& cards, const Json& data, const std::string& ai_id, const std::string& lang, const Json& names,
                 const std::vector<std::pair<std::string, std::string>>& related) {
  std::map<std::string, long long> library;
  for (const Json& v : light_variants(data)) {
    const long long at = cards.add(Json{{"kind", "library"},
                                        {"id", text_at(v, "id")},
                                        {"name", text_at(v, "name")},
                                        {"seed", text_at(v, "seed")},
                                        {"text", variant_text(data, v, lang, ai_id)},
                                        {"like", Json::array()}});
    if (at >= 0) library[text_at(v, "id")] = at;
  }
  for (const auto& [c, level] : related) {
    const Json light = resolve_desc(data, c, "", "", lang)["light"];
    const std::string label = _cam_label(data, c, names);
    const std::string id = text_at(light, "id");
    if (auto it = library.find(id); it != library.end()) {
      Json& like = cards.out[static_cast<std::size_t>(it->second)]["like"];
      if (!label.empty() && std::find(like.begin(), like.end(), Json(label)) == like.end()) like.push_back(label);
      continue;
    }
    if (id == LIGHT_RENDER || text_at(light, "source") == "default") continue;
    cards.add(Json{{"kind", "camera"}, {"cam", c}, {"name", label}, {"level", level}, {"text", text_at(light, "text")}});
  }
  for (const Json& card : _ref_cards(data, "light", lang, ai_id)) cards.add(card);
  if (light_default(data).empty()) {
    const std::string kind = ai_id.empty() ? "interior" : view_kind(data, ai_id);
    for (const std::string& key : directions_for(kind))
      cards.add(Json{{"kind", "seed"}, {"seed", key}, {"text", direction_sentence(key, kind, lang)}});
  }
}

void material_cards(Cards& cards, const Json& data, const std::string& ai_id, const std::string& lang,
                    const Json& names, const std::vector<std::pair<std::string, std::string>>& related) {
  for (const auto& [c, level] : related)
    cards.add(Json{{"kind", "camera"},
                   {"cam", c},
                   {"name", _cam_label(data, c, names)},
                   {"level", level},
                   {"text", collapse_ws(text_at(field(camera_at(data, c), "desc"), "materials"))}});
  const Json& cam = camera_at(data, ai_id);
  std::vector<std::string> room;
  for (const std::string& t : {text_at(field(field(data, "spaces"), text_at(cam, "room")), "materials"),
                               text_at(field(cam, "desc"), "materials")})
    if (!orx::is_blank(t)) room.push_back(t);
  const std::string room_text = detail::join(room, "; ");
  for (const Json& card : _ref_cards(data, "material", lang, ai_id))
    if (!floor_conflict(field(card, "text"), Json(room_text))) cards.add(card);
}

// The first camera of the record, in stored order, whose set is `sid`.
std::string first_camera_of(const Json& data, const std::string& sid) {
  if (const Json& cams = field(data, "cameras"); cams.is_object())
    for (const auto& [id, cam] : cams.items())
      if (text_at(cam, "room") == sid) return id;
  return "";
}

void set_cards(Cards& cards, const Json& data, const std::string& sid, const std::string& lang, const Json& names) {
  const Json views = spaces(data, names);
  const Json& stored = field(data, "spaces");
  std::vector<std::string> adjacent;
  for (const Json& v : views)
    if (v["key"] == sid) {
      for (const Json& k : v["adjacent"]) adjacent.push_back(k.get<std::string>());
      break;
    }
  auto is_adjacent = [&](const std::string& k) { return std::find(adjacent.begin(), adjacent.end(), k) != adjacent.end(); };
  std::vector<const Json*> order;
  for (const Json& v : views)
    if (is_adjacent(v["key"].get<std::string>())) order.push_back(&v);
  for (const Json& v : views)
    if (const std::string k = v["key"].get<std::string>(); !is_adjacent(k) && k != sid) order.push_back(&v);
  const std::string here = first_camera_of(data, sid);
  const KeySet here_kinds = here.empty() ? KeySet() : camera_room_kinds(data, here);
  const KeySet foreign = here.empty() ? KeySet() : foreign_elements(data, here);
  auto materials_of = [&](const std::string& key) { return text_at(field(stored, key), "materials"); };
  auto rank = [&](const Json& view) {
    const std::string key = view["key"].get<std::string>();
    if (!foreign.empty())
      for (const MaterialClause& c : material_clauses(Json(materials_of(key))))
        if (meets(c.elements, foreign)) return 3;
    if (!here_kinds.empty())
      if (const std::string cam = first_camera_of(data, key); !cam.empty() && meets(camera_room_kinds(data, cam), here_kinds))
        return 0;
    return is_adjacent(key) ? 1 : 2;
  };
  std::vector<std::pair<int, const Json*>> ranked;
  for (const Json* v : order) ranked.emplace_back(rank(*v), v);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto space_card = [&](const Json& v) {
    return Json{{"kind", "space"}, {"sid", v["key"]}, {"name", v["name"]},
                {"text", collapse_ws(materials_of(v["key"].get<std::string>()))}};
  };
  for (const auto& [r, v] : ranked)
    if (r != 3) cards.add(space_card(*v));
  const std::string current = materials_of(sid);
  for (const Json& card : _ref_cards(data, "material", lang))
    if (!floor_conflict(field(card, "text"), Json(current))) cards.add(card);
  if (const std::string own = collapse_ws(current); !own.empty()) {
    std::vector<Json> list(cards.out.begin(), cards.out.end());
    std::stable_partition(list.begin(), list.end(),
                          [&](const Json& c) { return fits_room_materials(field(c, "text"), Json(own)); });
    cards.out = Json(list);
  }
  for (const auto& [r, v] : ranked)
    if (r == 3) cards.add(space_card(*v));
}

}  // namespace

Json suggestion_cards(const Json& data_in, std::string_view aspect, std::string_view ai_id_in, std::string_view sid,
                      std::string_view lang_in, const Json& names) {
  const Json& data = data_in.is_null() ? field(Json(), "") : data_in;
  const std::string lang = lang_in == "vi" ? "vi" : "en";
  const std::string ai_id(ai_id_in);
  Cards cards;
  std::vector<std::pair<std::string, std::string>> related_cams;
  if (field(field(data, "cameras"), ai_id).is_object())
    for (const RelatedCamera& r : related(data, ai_id))
      if (names.is_null() || (names.is_object() && names.contains(r.id))) related_cams.emplace_back(r.id, r.level);
  if (aspect == "light")
    light_cards(cards, data, ai_id, lang, names, related_cams);
  else if (aspect == "materials")
    material_cards(cards, data, ai_id, lang, names, related_cams);
  else if (aspect == "space_materials")
    set_cards(cards, data, std::string(sid), lang, names);
  return std::move(cards.out);
}

}  // namespace orvex_aiproject
