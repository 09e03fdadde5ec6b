// The view logic every set view shares: displayed sets and their colours, a view's role and
// state code, own images, the images-per-view setting, code counts and short texts.
#include "ai_project/orvex_aiset.h"

#include "core/orx_text.h"

#include <algorithm>
#include <set>

namespace orvex_aiset {
namespace {

namespace ap = orvex_aiproject;

long long per_view = 1;  // read and written on the main thread only

// Up to eight leading characters as signed hexadecimal; none when any of them is no digit.
std::optional<long long> leading_hex(const std::string& id) {
  const std::string head = orx::cp_left(id, 8);
  std::size_t i = 0;
  const bool negative = !head.empty() && head[0] == '-';
  if (!head.empty() && (head[0] == '-' || head[0] == '+')) i = 1;
  if (i == head.size()) return std::nullopt;
  long long value = 0;
  for (; i < head.size(); ++i) {
    const char c = head[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return negative ? -value : value;
}

bool same_number(const Json& a, const Json& b) { return a.is_number() && b.is_number() && orx::same_value(a, b); }

}  // namespace

std::string_view state_icon(std::string_view code) {
  for (const auto& [c, icon] : STATE_ICONS)
    if (c == code) return icon;
  return "";
}

long long PER_VIEW() { return per_view; }

long long set_per_view(const Json& n) {
  const std::optional<long long> whole = n.is_boolean() ? std::optional<long long>(1) : orx::py_int(n);
  per_view = whole && *whole >= 1 && *whole <= TRY_MAX ? *whole : 1;
  return per_view;
}

std::string set_color(const Json& sid) {
  const std::string id = sid.is_null() ? "" : ap::text_form(sid);
  long long number = 0;
  if (const auto hex = leading_hex(id)) {
    number = *hex;
  } else {
    for (std::size_t i = 0; i < id.size();) number += orx::next_cp(id, i);
  }
  const long long n = static_cast<long long>(SET_COLORS.size());
  return std::string(SET_COLORS[static_cast<std::size_t>(((number % n) + n) % n)]);
}

std::string key_light(const Json& data, const std::string& hero, const Json& v) {
  if (ap::is_sample(data, hero)) return ap::LIGHT_SAMPLE;
  std::string light;
  const Json& versions = ap::field(ap::field(ap::field(data, "cameras"), hero), "versions");
  if (versions.is_array())
    for (const Json& ver : versions)
      if (same_number(ap::field(ver, "v"), v)) {
        light = ap::text_or_empty(ap::field(ap::field(ver, "desc"), "light"));
        break;
      }
  if (light == ap::LIGHT_RENDER) return light;
  if (light.empty() || !ap::variant_of(data, light)) return "";
  return light;
}

Json sets(const Json& data, const Json& names) {
  Json out = Json::array();
  if (!data.is_object() || data.empty()) return out;
  const Json& stored = ap::field(data, "spaces");
  std::set<std::string> given;
  for (const Json& view : ap::spaces(data, names)) {
    const std::string sid = ap::text_form(view.at("key"));
    const Json& anchor = ap::field(view, "anchor");
    if (!stored.is_object() || !stored.contains(sid) || anchor.is_null()) continue;
    const std::string hero = ap::text_form(anchor.at(0));
    const long long v = orx::py_int(anchor.at(1)).value_or(0);

    std::string color = set_color(sid);
    if (given.count(color) && given.size() < SET_COLORS.size()) {
      const auto at = std::find(SET_COLORS.begin(), SET_COLORS.end(), color) - SET_COLORS.begin();
      for (std::size_t step = 1; step < SET_COLORS.size(); ++step) {
        const std::string next(SET_COLORS[(static_cast<std::size_t>(at) + step) % SET_COLORS.size()]);
        if (!given.count(next)) {
          color = next;
          break;
        }
      }
    }
    given.insert(color);

    Json members = Json::array();
    for (const Json& id : view.at("cams"))
      if (ap::text_form(id) != hero) members.push_back(id);
    Json cams = Json::array({hero});
    cams.insert(cams.end(), members.begin(), members.end());
    out.push_back(Json{{"sid", sid},
                       {"name", view.at("name")},
                       {"hero", hero},
                       {"v", v},
                       {"light", key_light(data, hero, v)},
                       {"sample", ap::is_sample(data, hero)},
                       {"render_of", ap::sample_of(data, hero)},
                       {"members", std::move(members)},
                       {"cams", std::move(cams)},
                       {"color", color},
                       {"space", view}});
  }
  return out;
}

std::pair<std::string, Json> role(const Json& data, const std::string& cam_id, const Json& names,
                                  const Json& all_sets) {
  const Json listed = all_sets.is_null() ? sets(data, names) : Json();
  for (const Json& entry : all_sets.is_null() ? listed : all_sets) {
    if (entry.at("hero") == cam_id) return {"key", entry};
    const Json& members = entry.at("members");
    if (std::find(members.begin(), members.end(), Json(cam_id)) != members.end()) return {"follower", entry};
  }
  return {"out", nullptr};
}

bool is_own(const Json& data, const std::string& cam_id) {
  const Json& cam = ap::field(ap::field(data, "cameras"), cam_id);
  const Json& versions = ap::field(cam, "versions");
  if (!versions.is_array() || versions.empty()) return false;
  const Json current = ap::current_v(cam);
  for (const Json& ver : versions)
    if (same_number(ver.at("v"), current)) return orx::truthy(ap::field(ap::field(ver, "flow"), "own"));
  return false;
}

std::string code_of(std::string_view view_role, const orvex_aiproject::CardState* card, bool busy, bool own,
                    bool wait) {
  const std::string state = card ? card->kind : "none";
  const std::string job = card ? ap::text_or_empty(ap::field(card->temp, "kind")) : "";
  const bool anchor_changed =
      card && std::find(card->reasons.begin(), card->reasons.end(), "anchor_changed") != card->reasons.end();
  if (view_role == "out") return "out";
  if (view_role == "key") return "key";
  if (busy || job == "busy") return "drawing";
  if (wait || job == "queued") return "wait";
  if (state == "none") return "none";
  if (own) return "own";
  if (state == "redo") return anchor_changed ? "stale" : "redo";
  if (state == "pick_anchor") return "none";
  return "ok";
}

std::string why_short(const Json& text) {
  const std::string t = orx::py_strip(ap::text_or_empty(text));
  if (t.empty()) return t;
  std::size_t i = 0;
  orx::next_cp(t, i);
  return orx::py_lower(std::string_view(t).substr(0, i)) + t.substr(i);
}

Json counts(const Json& codes) {
  Json out = Json::object();
  for (std::string_view code : CODES) out[std::string(code)] = 0;
  if (codes.is_array())
    for (const Json& code : codes)
      if (code.is_string() && out.contains(code.get<std::string>()))
        out[code.get<std::string>()] = out[code.get<std::string>()].get<long long>() + 1;
  return out;
}

std::string kind_name(const Json& data, const std::string& cam_id) {
  const Json& cam = ap::field(ap::field(data, "cameras"), cam_id);
  const std::string room = ap::text_or_empty(ap::field(cam, "room"));
  const Json& space = ap::field(ap::field(data, "spaces"), room);
  const std::string name = orx::collapse_space(ap::text_or_empty(ap::field(space, "name")));
  if (name.empty() || ap::room_kind(name).empty()) return "";
  return name;
}

}  // namespace orvex_aiset
