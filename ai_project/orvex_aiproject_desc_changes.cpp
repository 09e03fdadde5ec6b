// Description change tracking: which words of a stored description snapshot no longer match
// what the camera's description resolves to now, and when aspects of it last changed.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <optional>

namespace orvex_aiproject {
namespace {

const Json& camera_of(const Json& data, std::string_view ai_id) { return field(field(data, "cameras"), ai_id); }

const Json& room_record(const Json& data, const Json& cam) {
  return field(field(data, "spaces"), text_or_empty(field(cam, "room")));
}

std::string same_words_form(const Json& v) {
  std::string s = orx::py_casefold(collapse_ws(text_or_empty(v)));
  while (!s.empty() && (s.back() == ' ' || s.back() == '.' || s.back() == ';' || s.back() == ',')) s.pop_back();
  return s;
}

long long time_of(const Json& v) { return _int(v); }

void add_summary(std::vector<std::string>& out, const Json& summary) {
  for (const char* lang : {"vi", "en"})
    if (orx::truthy(field(summary, lang))) out.push_back(collapse_ws(text_form(field(summary, lang))));
}

}  // namespace

std::vector<std::string> _clause_key(const Json& text, const KeySet& cover, const KeySet& keep) {
  std::vector<std::string> out;
  for (const MaterialClause& c : material_clauses(text)) {
    std::string folded = fold_text(c.text);
    if (folded.empty()) continue;
    const bool covered = !c.elements.empty() && std::all_of(c.elements.begin(), c.elements.end(),
                                                            [&](const std::string& e) { return cover.count(e) > 0; });
    if (covered && !keep.count(folded)) continue;
    out.push_back(std::move(folded));
  }
  return out;
}

bool _same_words(const Json& a, const Json& b) { return same_words_form(a) == same_words_form(b); }

long long _desc_changed_at(const Json& data, std::string_view ai_id, const std::vector<std::string>& aspects) {
  const Json& cam = camera_of(data, ai_id);
  const Json& room = room_record(data, cam);
  const Json& at = field(field(data, "aspects"), "at");
  std::optional<long long> latest;
  auto take = [&](long long t) { latest = latest ? std::max(*latest, t) : t; };
  for (const std::string& key : aspects)
    if (one_of(key, ASPECTS)) take(time_of(field(at, key)));
  for (const std::string& key : aspects)
    if (key == "light" || key == "materials") {
      const std::string own = key + "_at";
      take(time_of(room.is_object() && room.contains(own) ? room[own] : field(room, "desc_at")));
      take(time_of(field(field(cam, "desc"), "at")));
    }
  return latest.value_or(0);
}

std::vector<std::string> _project_alts(const Json& data, std::string_view key, const KeySet& cover) {
  const Json& brief = field(data, "brief");
  std::vector<std::string> out;
  const std::string cur = collapse_ws(text_or_empty(field(field(brief, "inputs"), key)));
  if (!cur.empty()) {
    out.push_back(cur);
    if (std::string stripped = strip_label_echo(cur, key); stripped != cur) out.push_back(std::move(stripped));
  }
  const long long at = time_of(field(field(field(data, "aspects"), "at"), key));
  const Json& summary = field(field(brief, "fields"), key == "building" ? "site" : key);
  if (!orx::truthy(summary)) return out;
  if (time_of(field(brief, "summary_at")) >= at) {
    add_summary(out, summary);
  } else if (key == "materials" && !cover.empty() && orx::truthy(field(summary, "vi")) && !cur.empty() &&
             _clause_key(field(summary, "vi"), cover) == _clause_key(cur, cover)) {
    add_summary(out, summary);
  }
  return out;
}

KeySet _materials_cover_of(const Json& data, std::string_view ai_id) {
  const Json& cam = camera_of(data, ai_id);
  KeySet cover = material_cover({field(room_record(data, cam), "materials"), field(field(cam, "desc"), "materials")});
  const KeySet foreign = foreign_elements(data, std::string(ai_id));
  cover.insert(foreign.begin(), foreign.end());
  return cover;
}

KeySet _materials_keep_of(const Json& data, std::string_view ai_id) {
  const Json& cam = camera_of(data, ai_id);
  KeySet keep;
  for (const Json* text : {&field(room_record(data, cam), "materials"), &field(field(cam, "desc"), "materials")})
    for (const MaterialClause& c : material_clauses(*text)) keep.insert(fold_text(c.text));
  return keep;
}

std::vector<std::string> _same_meaning(const Json& data, std::string_view ai_id, std::string_view key) {
  if (key == "style") {
    const Json r = resolve_desc(data, std::string(ai_id));
    if (field(field(r, "style"), "source") != "project") return {};
    return _project_alts(data, "style");
  }
  if (key != "materials") return {};
  const Json r = resolve_desc(data, std::string(ai_id));
  const Json& materials = field(r, "materials");
  const Json& parts = field(materials, "parts");
  const bool starts_with_project = parts.is_array() && !parts.empty() && parts[0].is_array() &&
                                   !parts[0].empty() && parts[0][0] == "project";
  if (!starts_with_project && !orx::truthy(field(materials, "replaced")) && !orx::truthy(field(materials, "skipped")))
    return {};
  std::vector<std::string> others;
  if (parts.is_array())
    for (const Json& p : parts)
      if (p.is_array() && p.size() == 2 && p[0] != "project") others.push_back(text_or_empty(p[1]));
  const KeySet cover = _materials_cover_of(data, ai_id);
  std::vector<std::string> out;
  for (const std::string& alt : _project_alts(data, "materials", cover)) {
    std::string joined;
    auto add = [&](const std::string& t) {
      if (t.empty()) return;
      if (!joined.empty()) joined += ' ';
      joined += _end_stop(t);
    };
    add(filter_materials(own_room_text(data, ai_id, alt), cover).first);
    for (const std::string& o : others) add(o);
    out.push_back(std::move(joined));
  }
  return out;
}

std::vector<std::string> _words_changed(const Json& data, std::string_view ai_id, const Json& desc) {
  const std::string id(ai_id);
  const Json en = desc_snapshot(data, id, false, "", "", "en");
  std::optional<Json> vi;  // made the first time an English comparison fails
  const KeySet cover = _materials_cover_of(data, ai_id);
  std::optional<KeySet> keep;
  auto same = [&](std::string_view key, const Json& a, const Json& b) {
    if (_same_words(a, b)) return true;
    if (key != "materials" || cover.empty()) return false;
    if (!keep) keep = _materials_keep_of(data, ai_id);
    return _clause_key(a, cover, *keep) == _clause_key(b, cover, *keep);
  };
  auto differs = [&](std::string_view key) {
    const Json& old = field(desc, key);
    if (same(key, old, field(en, key))) return false;
    if (!vi) vi = desc_snapshot(data, id, false, "", "", "vi");
    if (same(key, old, field(*vi, key))) return false;
    for (const std::string& alt : _same_meaning(data, ai_id, key))
      if (same(key, old, alt)) return false;
    return true;
  };
  std::vector<std::string> out;
  const Json& light = field(desc, "light");
  if (light != LIGHT_RENDER && light != LIGHT_SAMPLE && differs("light_text")) out.emplace_back("light");
  for (const char* key : {"materials", "style"})
    if (differs(key)) out.emplace_back(key);
  return out;
}

}  // namespace orvex_aiproject
