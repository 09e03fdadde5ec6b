// The whole-project cleaner: any value made a valid AI project record, with the cross-field
// repairs and the upgrades of older records.
//
// Large maps (cameras, sets, relation pairs, rays) are built by appending to an indexed
// record, and every "already seen" test goes through a hash set, so a stored file at the size
// cap cleans in time linear in its size.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace orvex_aiproject {
namespace {

constexpr std::size_t FILE_NAME_MAX = 160;
constexpr std::size_t ATTACHMENTS_MAX = 50;
constexpr std::size_t REFS_MAX = 500;
constexpr long long POS_MAX = 100000;
constexpr std::size_t JOIN_SKIP_MAX = 200;

using Members = Json::object_t;

const Members& members(const Json& v) { return *v.get_ptr<const Members*>(); }

// Brief inputs by name: given values as text up to INPUT_MAX; a value that comes out as the
// empty text (blanks only) is left out like an empty one, as optional keys are.
Json clean_inputs(const Json& stored) {
  Json out = Json::object();
  for (std::string_view name : BRIEF_INPUTS) {
    const Json& v = field(stored, name);
    if (!orx::truthy(v)) continue;
    if (std::string t = _text(v, INPUT_MAX); !t.empty()) out[std::string(name)] = std::move(t);
  }
  return out;
}

Json clean_brief(const Json& stored) {
  Json b = Json::object();
  b["raw"] = _text(field(stored, "raw"), BRIEF_MAX);
  Json fields = Json::object();
  for (std::string_view name : BRIEF_FIELDS) {
    const Json& e = field(field(stored, "fields"), name);
    if (!e.is_object()) continue;
    Json f = Json::object();
    f["en"] = _text(field(e, "en"), 600);
    f["vi"] = _text(field(e, "vi"), 600);
    f["locked"] = orx::truthy(field(e, "locked"));
    fields[std::string(name)] = std::move(f);
  }
  b["fields"] = std::move(fields);
  b["inputs"] = clean_inputs(field(stored, "inputs"));
  const Json& summary = field(stored, "summary");
  b["summary"] = Json{{"vi", _text(field(summary, "vi"), 600)}, {"en", _text(field(summary, "en"), 600)}};
  Json attachments = Json::array();
  if (const Json& list = field(stored, "attachments"); list.is_array()) {
    for (const Json& entry : list) {
      if (attachments.size() >= ATTACHMENTS_MAX) break;
      const std::string t = text_or_empty(entry);
      if (orx::is_blank(t)) continue;
      std::string name = file_name_of(t);
      if (orx::cp_len(name) > FILE_NAME_MAX) name = orx::cp_left(name, FILE_NAME_MAX);
      if (!orx::is_blank(name)) attachments.push_back(std::move(name));  // "docs/ " names no file
    }
  }
  b["attachments"] = std::move(attachments);
  b["inputs_at"] = _int(field(stored, "inputs_at"), 0);
  b["summary_at"] = _int(field(stored, "summary_at"), 0);
  b["look_at"] = _int(field(stored, "look_at"), 0);
  if (const Json& base = field(stored, "ai_base"); base.is_object()) b["ai_base"] = clean_inputs(base);
  Json moves = Json::array();
  if (const Json& list = field(stored, "moves"); list.is_array()) {
    std::unordered_set<std::string> ids;
    for (std::size_t i = 0; i < list.size() && i < 2 * ROOM_MOVES_MAX && moves.size() < ROOM_MOVES_MAX; ++i) {
      std::optional<Json> m = _clean_move(list[i]);
      if (m && ids.insert((*m)["id"].get<std::string>()).second) moves.push_back(std::move(*m));
    }
  }
  b["moves"] = std::move(moves);
  std::vector<std::string> kept;
  if (const Json& list = field(stored, "moves_kept"); list.is_array()) {
    for (const Json& entry : list)
      if (std::string id = text_or_empty(entry); MOVE_ID_(id)) kept.push_back(std::move(id));
  }
  Json moves_kept = Json::array();
  for (std::size_t i = kept.size() > ROOM_KEPT_MAX ? kept.size() - ROOM_KEPT_MAX : 0; i < kept.size(); ++i)
    moves_kept.push_back(std::move(kept[i]));
  b["moves_kept"] = std::move(moves_kept);
  return b;
}

struct BuiltSet {
  std::string id;
  Json record;
  long long pos;
  std::size_t first;  // order in which the id was first built
};

Json clean_set(const Json& s, const Json& cameras) {
  Json desc_in = Json::object();
  desc_in["light"] = field(s, "light");
  desc_in["materials"] = field(s, "materials");
  desc_in["at"] = field(s, "desc_at");
  Json desc = _clean_desc(desc_in);
  Json r = record_with_room(17);
  r["name"] = _line(field(s, "name"), NAME_MAX_);
  const std::string lead = _hex_id(field(s, "lead"), CAMERA_ID_LEN);
  r["lead"] = !lead.empty() && cameras.contains(lead) ? lead : "";
  r["by"] = field(s, "by") == "user" ? "user" : "auto";
  r["materials"] = std::move(desc["materials"]);
  r["light"] = desc["light"] == LIGHT_RENDER ? Json("") : std::move(desc["light"]);
  r["desc_at"] = desc["at"];
  const Json& mode = field(s, "context_mode");
  r["context_mode"] = text_one_of(mode, CONTEXT_MODES) ? mode : Json("");
  r["context"] = _flat(field(s, "context"), CONTEXT_MAX);
  const Json& by = field(s, "context_by");
  r["context_by"] = text_one_of(by, CONTEXT_BY) ? by : Json("");
  r["context_anchor"] = _context_anchor(field(s, "context_anchor"));
  if (const Json& style = field(s, "context_style"); text_one_of(style, CONTEXT_STYLES)) r["context_style"] = style;
  if (const Json& massing = field(s, "massing"); text_one_of(massing, MASSING_MODES)) r["massing"] = massing;
  if (s.contains("light_at")) r["light_at"] = _int(s["light_at"], 0);
  if (s.contains("materials_at")) r["materials_at"] = _int(s["materials_at"], 0);
  std::string sky = _flat(field(s, "sky"), SKY_MAX);
  std::string sky_anchor = _context_anchor(field(s, "sky_anchor"));
  if (!sky.empty() && !sky_anchor.empty()) {
    r["sky"] = std::move(sky);
    r["sky_anchor"] = std::move(sky_anchor);
  }
  if (std::string request = _flat(field(s, "request"), REQUEST_MAX); !request.empty()) r["request"] = request;
  return r;
}

Json clean_spaces(const Json& stored, const Json& cameras) {
  std::vector<BuiltSet> built;
  std::unordered_map<std::string, std::size_t> index;
  if (stored.is_object()) {
    const long long n = static_cast<long long>(stored.size());
    for (const auto& [key, value] : members(stored)) {
      std::string id = hex_id_of(key, SPACE_ID_LEN);
      if (id.empty() || !value.is_object()) continue;
      const long long pos = _int(field(value, "pos"), n + static_cast<long long>(index.size()), 0, POS_MAX);
      Json record = clean_set(value, cameras);
      if (auto it = index.find(id); it != index.end()) {
        built[it->second].record = std::move(record);
        built[it->second].pos = pos;
      } else {
        index.emplace(id, built.size());
        built.push_back({std::move(id), std::move(record), pos, built.size()});
      }
    }
  }
  std::stable_sort(built.begin(), built.end(), [](const BuiltSet& a, const BuiltSet& b) {
    return a.pos != b.pos ? a.pos < b.pos : a.first < b.first;
  });
  Json out = Json::object();
  for (BuiltSet& s : built) out[std::move(s.id)] = std::move(s.record);
  return out;
}

// The stored pairs when every entry already has its cleaned form (the usual case: a file
// this cleaner wrote), with the scores rounded in place; no value otherwise.
std::optional<Json> pairs_as_stored(Json&& pairs) {
  if (!pairs.is_object()) return std::nullopt;
  for (auto& [key, value] : *pairs.get_ptr<Members*>()) {
    const std::size_t bar = key.find('|');
    if (bar != CAMERA_ID_LEN || key.size() != 2 * CAMERA_ID_LEN + 1 || !value.is_number()) return std::nullopt;
    const std::string_view a = std::string_view(key).substr(0, bar), b = std::string_view(key).substr(bar + 1);
    const double x = value.get<double>();
    if (!HEX_(a) || !HEX_(b) || !(a < b) || !(x >= 0.0 && x <= 1.0)) return std::nullopt;
  }
  for (auto& [key, value] : *pairs.get_ptr<Members*>()) value = round4(value.get<double>());
  return std::move(pairs);
}

Json clean_relations(const Json& stored, Json* movable_pairs = nullptr) {
  if (movable_pairs) {
    if (std::optional<Json> pairs = pairs_as_stored(std::move(*movable_pairs))) {
      Json r = Json::object();
      r["at"] = _int(field(stored, "at"), 0);
      r["pairs"] = std::move(*pairs);
      return r;
    }
  }
  Json pairs = Json::object();
  if (const Json& p = field(stored, "pairs"); p.is_object()) {
    for (const auto& [key, value] : members(p)) {
      const std::size_t bar = key.find('|');
      const std::string a = hex_id_of(std::string_view(key).substr(0, bar), CAMERA_ID_LEN);
      const std::string b = bar == std::string::npos ? "" : hex_id_of(std::string_view(key).substr(bar + 1), CAMERA_ID_LEN);
      const std::optional<double> x = number_of(value);
      if (!x || a.empty() || b.empty() || a == b || !(*x >= 0.0 && *x <= 1.0)) continue;
      pairs[pair_key(a, b)] = round4(*x);
    }
  }
  Json r = Json::object();
  r["at"] = _int(field(stored, "at"), 0);
  r["pairs"] = std::move(pairs);
  return r;
}

Json clean_join_skip(const Json& stored, const Json& spaces) {
  Json out = Json::array();
  if (!stored.is_array()) return out;
  std::unordered_set<std::string> seen;
  for (const Json& entry : stored) {
    if (out.size() >= JOIN_SKIP_MAX) break;
    const std::string t = text_form(entry);
    const std::size_t bar = t.find('|');
    const std::string a = t.substr(0, bar);
    const std::string b = bar == std::string::npos ? "" : t.substr(bar + 1);
    if (a == b || !spaces.contains(a) || !spaces.contains(b)) continue;
    std::string key = pair_key(a, b);
    if (seen.insert(key).second) out.push_back(std::move(key));
  }
  return out;
}

Json clean_settings(const Json& stored, const std::unordered_set<std::string>& light_ids, Json& spaces,
                    const Json& cameras) {
  RelateThresholds relate = RELATE_DEFAULT;
  if (const Json& r = field(stored, "relate"); r.is_object()) {
    for (auto [name, slot] : {std::pair{"same", &relate.same}, std::pair{"near", &relate.near}}) {
      if (!r.contains(name)) continue;
      const std::optional<double> x = number_of(r[name]);
      if (x && *x > 0.0 && *x < 1.0) *slot = *x;
    }
  }
  if (relate.near >= relate.same) relate = RELATE_DEFAULT;
  const Json& stored_mode = field(stored, "context_mode");
  std::string mode = text_one_of(stored_mode, CONTEXT_MODES) ? stored_mode.get<std::string>() : "";
  if (_int(field(stored, "context_v"), 0) < CONTEXT_V) {
    std::unordered_set<std::string> used;
    for (const auto& [id, cam] : members(cameras))
      if (!cam["versions"].empty() && !cam["room"].get_ref<const std::string&>().empty())
        used.insert(cam["room"].get<std::string>());
    for (auto& [id, set] : *spaces.get_ptr<Members*>())
      if (set["context_mode"] == "" && used.count(id)) set["context_mode"] = mode.empty() ? CONTEXT_OLD_DEFAULT : mode;
    mode.clear();
  }
  Json try_lights = Json::object();
  if (const Json& t = field(stored, "try_lights"); t.is_object()) {
    for (std::string_view kind : VIEW_KINDS) {
      const Json& list = field(t, kind);
      if (!list.is_array()) continue;
      Json ids = Json::array();
      std::unordered_set<std::string> seen;
      for (const Json& entry : list) {
        if (ids.size() >= TRY_LIGHTS_MAX) break;
        std::string id = text_form(entry);
        if ((id == LIGHT_RENDER || light_ids.count(id)) && seen.insert(id).second) ids.push_back(std::move(id));
      }
      if (!ids.empty()) try_lights[std::string(kind)] = std::move(ids);
    }
  }
  Json s = Json::object();
  s["relate"] = Json{{"same", relate.same}, {"near", relate.near}};
  s["ai_refs_ok"] = orx::truthy(field(stored, "ai_refs_ok"));
  s["match_key"] = !(field(stored, "match_key") == false);
  s["export_ascii"] = field(stored, "export_ascii") == true;
  s["sync_hint_off"] = field(stored, "sync_hint_off") == true;
  s["context_mode"] = mode.empty() ? CONTEXT_DEFAULT : mode;
  s["context_v"] = CONTEXT_V;
  s["try_lights"] = std::move(try_lights);
  s["context_text"] = _flat(field(stored, "context_text"), CONTEXT_MAX);
  return s;
}

// `movable`, when given, is `raw` itself, whose large parts may be taken over instead of
// copied when they need no change.
std::optional<Json> clean(const Json& raw, Json* movable) {
  if (!raw.is_object()) return std::nullopt;
  const long long schema = _int(field(raw, "schema"), 0, 1);
  if (schema < 1) return std::nullopt;
  const std::string id = _hex_id(field(raw, "id"), PROJECT_ID_LEN);
  if (id.empty()) return std::nullopt;

  Json rec = empty_project(field(raw, "name"), id);
  rec["created"] = _int(field(raw, "created"), 0);
  rec["rev"] = _int(field(raw, "rev"), 0);
  const Json& stored_brief = field(raw, "brief");
  rec["brief"] = clean_brief(stored_brief);

  Json refs = Json::array();
  if (const Json& list = field(raw, "refs"); list.is_array()) {
    for (const Json& entry : list) {
      if (refs.size() >= REFS_MAX) break;
      if (std::optional<Json> r = _clean_ref(entry)) refs.push_back(std::move(*r));
    }
  }
  rec["refs"] = std::move(refs);

  Json& cameras = rec["cameras"];
  auto add_camera = [&](const std::string& key, auto&& value) {
    std::string cam_id = hex_id_of(key, CAMERA_ID_LEN);
    if (cam_id.empty()) return;
    if (std::optional<Json> cam = _clean_camera(std::forward<decltype(value)>(value)))
      cameras[std::move(cam_id)] = std::move(*cam);
  };
  if (Json* own = movable ? member_of(*movable, "cameras") : nullptr; own && own->is_object()) {
    for (auto& [key, value] : *own->get_ptr<Members*>()) add_camera(key, std::move(value));
  } else if (const Json& stored = field(raw, "cameras"); stored.is_object()) {
    for (const auto& [key, value] : members(stored)) add_camera(key, value);
  }

  Json& spaces = rec["spaces"] = clean_spaces(field(raw, "spaces"), cameras);
  for (auto& [cam_id, cam] : *cameras.get_ptr<Members*>())
    if (!spaces.contains(cam["room"].get_ref<const std::string&>())) cam["room"] = "";

  Json* pairs = nullptr;
  if (movable && field(raw, "relations").is_object() && (*movable)["relations"].contains("pairs"))
    pairs = &(*movable)["relations"]["pairs"];
  rec["relations"] = clean_relations(field(raw, "relations"), pairs);
  Json join_skip = clean_join_skip(field(raw, "join_skip"), spaces);
  rec["rays"] = movable && raw.contains("rays") ? _clean_rays(std::move((*movable)["rays"]))
                                                : _clean_rays(field(raw, "rays"));

  const Json& stored_aspects = field(raw, "aspects");
  rec["aspects"] = schema >= 2 && stored_aspects.is_object()
                       ? _clean_aspects(stored_aspects)
                       : _upgrade_aspects(rec["brief"], rec["brief"]["look_at"]);
  std::unordered_set<std::string> light_ids;
  for (const Json& v : rec["aspects"]["light"]["variants"]) light_ids.insert(v["id"].get<std::string>());
  for (auto& [cam_id, cam] : *cameras.get_ptr<Members*>()) {
    Json& light = cam["desc"]["light"];
    const std::string& l = light.get_ref<const std::string&>();
    if (l != LIGHT_RENDER && !light_ids.count(l)) light = "";
  }
  for (auto& [set_id, set] : *spaces.get_ptr<Members*>())
    if (!light_ids.count(set["light"].get<std::string>())) set["light"] = "";

  rec["suggest"] = _clean_suggest(field(raw, "suggest"));
  rec["settings"] = clean_settings(field(raw, "settings"), light_ids, spaces, cameras);

  // The two optional keys go last; `cameras` and `spaces` are not used after this point,
  // as adding members may move them.
  if (const long long at = _int(field(raw, "spaces_at"), 0); at > 0) rec["spaces_at"] = at;
  if (!join_skip.empty()) rec["join_skip"] = std::move(join_skip);
  if (!field(stored_brief, "moves").is_array() && !rec["brief"]["inputs"].empty()) _refresh_moves(rec);
  return rec;
}

}  // namespace

std::optional<Json> clean_project(const Json& raw) { return clean(raw, nullptr); }

std::optional<Json> clean_project(Json&& raw) {
  std::optional<Json> out = clean(raw, &raw);
  Json().swap(raw);  // what was not taken over goes now, as a copying cleaner's input would
  return out;
}

}  // namespace orvex_aiproject
