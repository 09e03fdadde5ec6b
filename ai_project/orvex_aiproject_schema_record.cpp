// The AI project record: a new record, a new camera description, the stored form.
#include "ai_project/orvex_aiproject.h"

#include <charconv>
#include <ctime>

namespace orvex_aiproject {

Json empty_desc() {
  Json d = Json::object();
  d["light"] = "";
  d["materials"] = "";
  d["notes"] = "";
  d["at"] = 0;
  return d;
}

Json empty_project(const Json& name, const Json& project_id) {
  const long long created = static_cast<long long>(std::time(nullptr));
  Json r = Json::object();
  r["schema"] = SCHEMA;
  r["id"] = project_id.is_string() && !project_id.get_ref<const std::string&>().empty() ? project_id
                                                                                       : Json(new_project_id());
  r["name"] = _line(name, NAME_MAX_);
  r["created"] = created;
  r["rev"] = 0;
  Json& brief = r["brief"] = Json::object();
  brief["raw"] = "";
  brief["fields"] = Json::object();
  brief["inputs"] = Json::object();
  brief["summary"] = Json{{"vi", ""}, {"en", ""}};
  brief["attachments"] = Json::array();
  brief["inputs_at"] = 0;
  brief["summary_at"] = 0;
  brief["look_at"] = 0;
  brief["moves"] = Json::array();
  brief["moves_kept"] = Json::array();
  r["refs"] = Json::array();
  r["cameras"] = Json::object();
  r["spaces"] = Json::object();
  r["relations"] = Json{{"at", 0}, {"pairs", Json::object()}};
  r["rays"] = _empty_rays();
  r["aspects"] = _upgrade_aspects(Json::object(), 0);
  r["suggest"] = Json::array();
  Json& settings = r["settings"] = Json::object();
  settings["relate"] = Json{{"same", RELATE_DEFAULT.same}, {"near", RELATE_DEFAULT.near}};
  settings["ai_refs_ok"] = false;
  settings["sync_hint_off"] = false;
  settings["context_mode"] = CONTEXT_DEFAULT;
  settings["context_text"] = "";
  settings["context_v"] = CONTEXT_V;
  settings["try_lights"] = Json::object();
  settings["match_key"] = true;
  return r;
}

Json for_disk(const Json& data) {
  Json out = data;
  const Json& spaces = field(data, "spaces");
  if (!spaces.is_object()) return out;
  Json placed = Json::object();
  long long pos = 0;
  for (const auto& [id, set] : *spaces.get_ptr<const Json::object_t*>()) {
    Json s = set;
    if (s.is_object()) s["pos"] = pos;
    placed[id] = std::move(s);
    ++pos;
  }
  out["spaces"] = std::move(placed);
  return out;
}

std::optional<long long> stored_schema(const Json& raw) {
  const long long schema = _int(field(raw, "schema"), 0, 1);
  if (schema < 1) return std::nullopt;
  return schema;
}

double round4(double x) {
  // Four fixed decimals are rounded from the exact binary value, to nearest with ties to
  // even, as Python's round() does (the "%.4f" of printf); scaling by 1e4 first would round
  // an already inexact product. Read back, the text gives the nearest double.
  char buf[400];
  const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
  if (written.ec != std::errc()) return x;
  double out = x;
  std::from_chars(buf, written.ptr, out);
  return out;
}

}  // namespace orvex_aiproject
