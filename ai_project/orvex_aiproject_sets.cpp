// Image sets as far as the description language reads them: the displayed sets with their
// cameras and key image, and whether the brief's summary is current.
#include "ai_project/orvex_aiproject.h"

#include <limits>

namespace orvex_aiproject {
namespace {

long long stamp(const Json& v) { return _int(v, 0, std::numeric_limits<long long>::min()); }

}  // namespace

bool summary_fresh(const Json& data) {
  const Json& brief = field(data, "brief");
  const Json& summary = field(brief, "summary");
  if (text_or_empty(field(summary, "en")).empty() && text_or_empty(field(summary, "vi")).empty()) return false;
  return stamp(field(brief, "summary_at")) >= stamp(field(brief, "inputs_at"));
}

// INTERIM until the set views land: the stored sets in their order, then one set of its own for
// each camera in no stored set; members in the record's camera order; the lead is the stored
// lead when it is a member, else the first member with a key image, else the first member; the
// key image is the first non-zero anchor among the lead and then the members. `names` is
// accepted and not yet read.
Json spaces(const Json& data, const Json& names) {
  (void)names;
  const Json& cameras = field(data, "cameras");
  const Json& stored = field(data, "spaces");
  auto anchor_of = [&](const std::string& id) { return _int(field(field(cameras, id), "anchor")); };
  Json out = Json::array();
  auto add = [&](const std::string& key, const std::string& name, std::vector<std::string> cams, std::string lead) {
    if (cams.empty()) return;
    if (std::find(cams.begin(), cams.end(), lead) == cams.end()) {
      lead = cams.front();
      for (const std::string& c : cams)
        if (anchor_of(c) != 0) {
          lead = c;
          break;
        }
    }
    Json anchor = nullptr;
    std::vector<std::string> order{lead};
    order.insert(order.end(), cams.begin(), cams.end());
    for (const std::string& c : order)
      if (const long long a = anchor_of(c); a != 0) {
        anchor = Json::array({c, a});
        break;
      }
    out.push_back(Json{{"key", key}, {"name", name}, {"cams", cams}, {"lead", lead}, {"anchor", anchor}});
  };
  if (stored.is_object())
    for (const auto& [sid, space] : stored.items()) {
      std::vector<std::string> cams;
      if (cameras.is_object())
        for (const auto& [id, cam] : cameras.items())
          if (text_or_empty(field(cam, "room")) == sid) cams.push_back(id);
      add(sid, text_or_empty(field(space, "name")), std::move(cams), text_or_empty(field(space, "lead")));
    }
  if (cameras.is_object())
    for (const auto& [id, cam] : cameras.items()) {
      const std::string room = text_or_empty(field(cam, "room"));
      if (room.empty() || !field(stored, room).is_object()) add(id, "", {id}, id);
    }
  return out;
}

}  // namespace orvex_aiproject
