// Version list edits: a version taken out of a camera's list and put back under its own
// number, and the references of a set's views moved from an old key image to a new one.
#include "ai_project/orvex_aiproject_p.h"

namespace orvex_aiproject {
namespace {

long long int_of(const Json& v) { return _int(v, 0, LLONG_MIN); }

}  // namespace

WriteResult<Json> drop_version(const std::string& folder, const std::string& ai_id, const Json& v) {
  Json dropped = Json::object();
  ProjectResult r = update_project(folder, [&](Json& data) {
    Json* cam = member_of(data["cameras"], ai_id);
    if (!cam || !cam->is_object()) return false;
    Json& versions = (*cam)["versions"];
    if (!versions.is_array()) return false;
    const auto found = std::find_if(versions.begin(), versions.end(), [&](const Json& e) { return field(e, "v") == v; });
    if (found == versions.end() || field(*cam, "anchor") == v) return false;
    const long long current = current_v(*cam);
    dropped = Json{{"version", *found}, {"used", int_of(field(*cam, "used"))}};
    Json kept = Json::array();
    for (Json& e : versions)
      if (field(e, "v") != v) kept.push_back(std::move(e));
    versions = std::move(kept);
    if ((v.is_number() && current == int_of(v)) || field(*cam, "used") == v)
      (*cam)["used"] = versions.empty() ? 0 : int_of(versions.back()["v"]);
    return true;
  });
  return {std::move(r.record), std::move(r.error), std::move(dropped)};
}

ProjectResult put_version_back(const std::string& folder, const std::string& ai_id, const Json& version, long long used) {
  bool done = false, taken = false;
  ProjectResult r = update_project(folder, [&](Json& data) {
    Json* cam = member_of(data["cameras"], ai_id);
    if (!cam || !cam->is_object()) return false;
    std::optional<Json> clean = _clean_version(version);
    if (!clean) return false;
    Json& versions = (*cam)["versions"];
    if (!versions.is_array()) versions = Json::array();
    const long long n = int_of((*clean)["v"]);
    if (std::any_of(versions.begin(), versions.end(), [&](const Json& e) { return int_of(field(e, "v")) == n; })) {
      taken = true;
      return false;
    }
    std::vector<Json> list(versions.begin(), versions.end());
    list.push_back(std::move(*clean));
    std::stable_sort(list.begin(), list.end(),
                     [](const Json& a, const Json& b) { return int_of(field(a, "v")) < int_of(field(b, "v")); });
    versions = Json(list);
    if (used != 0 && std::any_of(list.begin(), list.end(), [&](const Json& e) { return int_of(field(e, "v")) == used; }))
      (*cam)["used"] = used;
    done = true;
    return true;
  });
  if (r.error.empty() && !done) r.error = taken ? "taken" : "camera";
  return r;
}

WriteResult<std::vector<std::pair<std::string, long long>>> rekey_views(
    const std::string& folder, const std::vector<std::string>& cams, const std::pair<std::string, long long>& old_key,
    const std::pair<std::string, long long>& new_key) {
  std::vector<std::pair<std::string, long long>> rewritten;
  auto pair_of = [](const Json& ref) { return std::make_pair(text_or_empty(field(ref, "cam")), int_of(field(ref, "v"))); };
  ProjectResult r = update_project(folder, [&](Json& data) {
    for (const std::string& id : cams) {
      Json* cam = member_of(data["cameras"], id);
      if (!cam || !cam->is_object() || !field(*cam, "versions").is_array() || (*cam)["versions"].empty()) continue;
      const long long current = current_v(*cam);
      Json& versions = (*cam)["versions"];
      const auto version = std::find_if(versions.begin(), versions.end(),
                                        [&](const Json& e) { return int_of(field(e, "v")) == current; });
      if (version == versions.end()) continue;
      Json kept = Json::array();
      bool dropped_old = false;
      if (const Json& refs = field(*version, "refs"); refs.is_array())
        for (const Json& ref : refs) {
          if (pair_of(ref) == old_key)
            dropped_old = true;
          else
            kept.push_back(ref);
        }
      if (!dropped_old && std::make_pair(id, current) != old_key) continue;
      if (id != new_key.first &&
          std::none_of(kept.begin(), kept.end(), [&](const Json& ref) { return pair_of(ref) == new_key; }))
        kept.push_back(Json{{"cam", new_key.first}, {"v", new_key.second}});
      (*version)["refs"] = std::move(kept);
      rewritten.emplace_back(id, current);
    }
    return !rewritten.empty();
  });
  if (!r.error.empty()) rewritten.clear();
  return {std::move(r.record), std::move(r.error), std::move(rewritten)};
}

}  // namespace orvex_aiproject
