// AI camera records, their view geometry and reference image records.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <algorithm>
#include <bitset>

namespace orvex_aiproject {
namespace {

constexpr std::size_t FILE_NAME_MAX = 160;
constexpr std::size_t PENDING_MAX = 200;

std::string file_name_cut(const Json& value) {
  const std::string name = file_name_of(text_form(value));
  return orx::cp_len(name) > FILE_NAME_MAX ? orx::cp_left(name, FILE_NAME_MAX) : name;
}

Json kind_of(const Json& v) { return text_one_of(v, VIEW_KINDS) ? v : Json(""); }

}  // namespace

std::optional<Json> _clean_geo(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  Json g = Json::object();
  g["kind"] = kind_of(field(raw, "kind"));
  g["why"] = _line(field(raw, "why"), 24);
  g["lean"] = kind_of(field(raw, "lean"));
  g["h"] = _int(field(raw, "h"), 0, 0, 1000000000);
  g["pitch"] = _int(field(raw, "pitch"), 0, -90, 90);
  g["cover"] = _int(field(raw, "cover"), 0, 0, 9);
  g["walls"] = _int(field(raw, "walls"), 0, 0, 12);
  g["label"] = kind_of(field(raw, "label"));
  return g;
}

Json _clean_camera_fields(const Json& raw, Json versions, long long anchor, long long used, long long looked,
                          const std::vector<std::string>& pending) {
  Json c = record_with_room(21);
  const Json& name = field(raw, "name");
  const Json& folder = field(raw, "folder");
  c["name"] = _line(name, NAME_MAX_);
  c["folder"] = safe_name(orx::truthy(folder) ? folder : orx::truthy(name) ? name : Json("camera"));
  c["group"] = _line(field(raw, "group"), NAME_MAX_);
  c["note"] = _text(field(raw, "note"), NOTE_MAX);
  c["room"] = _hex_id(field(raw, "room"), SPACE_ID_LEN);
  c["versions"] = std::move(versions);
  c["anchor"] = anchor;
  c["used"] = used;
  c["seen"] = looked;
  const long long anchor_at = anchor ? _int(field(raw, "anchor_at"), 0) : 0;
  long long anchor_img_at = anchor ? _int(field(raw, "anchor_img_at"), 0) : 0;
  if (anchor && anchor_img_at == 0) anchor_img_at = anchor_at;
  c["anchor_at"] = anchor_at;
  c["anchor_img_at"] = anchor_img_at;
  Json p = Json::array();
  for (std::size_t i = 0; i < pending.size() && i < PENDING_MAX; ++i) p.push_back(pending[i]);
  c["pending"] = std::move(p);
  c["desc"] = _clean_desc(field(raw, "desc"));
  return c;
}

namespace {

// `movable`, when given, is `raw` itself, whose versions are taken over where they need no change.
std::optional<Json> clean_camera(const Json& raw, Json* movable) {
  if (!raw.is_object()) return std::nullopt;
  Json versions = Json::array();
  std::bitset<VERSION_MAX + 1> noted;
  Json* own = movable ? member_of(*movable, "versions") : nullptr;
  if (const Json& stored = field(raw, "versions"); stored.is_array()) {
    versions.get_ptr<Json::array_t*>()->reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
      std::optional<Json> v = own ? _clean_version(std::move((*own)[i])) : _clean_version(stored[i]);
      if (!v) continue;
      const auto n = static_cast<std::size_t>((*v)["v"].get<long long>());
      if (noted[n]) continue;
      noted[n] = true;
      versions.push_back(std::move(*v));
    }
  }
  auto& list = *versions.get_ptr<Json::array_t*>();
  std::stable_sort(list.begin(), list.end(),
                   [](const Json& a, const Json& b) { return a["v"].get<long long>() < b["v"].get<long long>(); });
  long long anchor = _int(field(raw, "anchor"), 0, 0, VERSION_MAX);
  if (!noted[static_cast<std::size_t>(anchor)]) anchor = 0;
  long long used = _int(field(raw, "used"), 0, 0, VERSION_MAX);
  if (!noted[static_cast<std::size_t>(used)]) used = 0;
  const long long seen = _int(field(raw, "seen"), 0, 0, VERSION_MAX);
  std::vector<std::string> pending;
  if (const Json& stored = field(raw, "pending"); stored.is_array()) {
    for (const Json& entry : stored) {
      if (pending.size() >= PENDING_MAX) break;  // the rest is never kept
      if (!orx::truthy(entry) || orx::is_blank(text_form(entry))) continue;
      // A name that is blank on its own ("renders/ ") names no file; kept, it would go on
      // the next read.
      std::string name = file_name_cut(entry);
      if (!orx::is_blank(name)) pending.push_back(std::move(name));
    }
  }
  Json c = _clean_camera_fields(raw, std::move(versions), anchor, used, seen, pending);
  if (std::string m = _hex_id(field(raw, "merged"), CAMERA_ID_LEN); !m.empty()) c["merged"] = m;
  if (std::string s = _hex_id(field(raw, "link_sig"), LINK_SIG_LEN); !s.empty()) c["link_sig"] = s;
  if (const Json& sample = field(raw, "sample"); orx::truthy(sample)) {
    const std::string name = file_name_cut(sample);
    c["sample"] = name.empty() ? "1" : name;
    if (std::string of = _hex_id(field(raw, "sample_of"), CAMERA_ID_LEN); !of.empty()) c["sample_of"] = of;
  }
  if (const Json& place = field(raw, "place"); text_one_of(place, PLACE_VALUES)) c["place"] = place;
  if (const Json& kind = field(raw, "kind"); text_one_of(kind, VIEW_KINDS)) c["kind"] = kind;
  if (std::optional<Json> geo = _clean_geo(field(raw, "geo"))) c["geo"] = std::move(*geo);
  return c;
}

}  // namespace

std::optional<Json> _clean_camera(const Json& raw) { return clean_camera(raw, nullptr); }
std::optional<Json> _clean_camera(Json&& raw) { return clean_camera(raw, &raw); }

std::optional<Json> _clean_ref(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  const Json& group = field(raw, "group");
  const Json& stored_file = field(raw, "file");
  const std::string file = orx::truthy(stored_file) ? file_name_cut(stored_file) : "";
  if (!text_one_of(group, REF_GROUPS) || file.empty()) return std::nullopt;
  std::string scope = raw.contains("scope") ? text_form(raw["scope"]) : std::string("project");
  if (scope != "project") {
    scope = _hex_id(raw["scope"], CAMERA_ID_LEN);
    if (scope.empty()) return std::nullopt;
  }
  Json r = Json::object();
  r["file"] = file;
  r["group"] = group;
  r["scope"] = scope;
  r["hash"] = _hex_id(field(raw, "hash"), 64);
  r["text"] = _text(field(raw, "text"), REF_TEXT_MAX);
  r["text_vi"] = _text(field(raw, "text_vi"), REF_TEXT_MAX);
  r["locked"] = orx::truthy(field(raw, "locked"));
  return r;
}

}  // namespace orvex_aiproject
