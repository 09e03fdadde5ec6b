// A camera's chosen view kind and its last view reading, and the lights kept to try for each
// view kind of the project.
#include "ai_project/orvex_aiproject_p.h"

namespace orvex_aiproject {

using detail::text_at;

namespace {

Json* camera_in(Json& data, const std::string& ai_id) {
  Json* cam = member_of(data["cameras"], ai_id);
  return cam && cam->is_object() ? cam : nullptr;
}

bool tryable(const Json& data, const std::string& id) { return id == LIGHT_RENDER || variant_of(data, id).has_value(); }

constexpr std::array<const char*, 4> VERDICT_KEYS{"kind", "why", "label", "lean"};

}  // namespace

ProjectResult set_view_kind(const std::string& folder, const std::string& ai_id, const std::string& kind,
                            const std::vector<std::string>& also) {
  const std::string k = one_of(kind, VIEW_KINDS) ? kind : "";
  return update_project(folder, [&](Json& data) {
    Json* cam = camera_in(data, ai_id);
    if (!cam) return false;
    bool changed = text_at(*cam, "kind") != k;
    if (k.empty()) {
      cam->erase("kind");
      return changed;
    }
    (*cam)["kind"] = k;
    for (const std::string& id : also) {
      Json* member = camera_in(data, id);
      if (!member || text_one_of(field(*member, "kind"), VIEW_KINDS)) continue;
      (*member)["kind"] = k;
      changed = true;
    }
    return changed;
  });
}

ProjectResult set_view_geo(const std::string& folder, const std::string& ai_id, const Json& geo) {
  const std::optional<Json> value = _clean_geo(geo);
  return update_project(folder, [&](Json& data) {
    Json* cam = camera_in(data, ai_id);
    if (!cam) return false;
    if (!value) {
      if (!cam->contains("geo")) return false;
      cam->erase("geo");
      return true;
    }
    // Only the verdict decides: a reading that moved a little keeps the stored record.
    const Json& old = field(*cam, "geo");
    if (old.is_object() && !old.empty() &&
        std::all_of(VERDICT_KEYS.begin(), VERDICT_KEYS.end(),
                    [&](const char* key) { return text_at(old, key) == text_at(*value, key); }))
      return false;
    (*cam)["geo"] = *value;
    return true;
  });
}

std::vector<std::string> try_lights(const Json& data, std::string_view kind) {
  std::vector<std::string> out;
  const Json& stored = field(field(field(data, "settings"), "try_lights"), kind);
  if (stored.is_array())
    for (const Json& entry : stored)
      if (out.size() < TRY_LIGHTS_MAX && entry.is_string() && tryable(data, entry.get<std::string>()))
        out.push_back(entry.get<std::string>());
  return out;
}

ProjectResult set_try_lights(const std::string& folder, const std::string& kind, const Json& lights) {
  return update_project(folder, [&](Json& data) {
    if (!one_of(kind, VIEW_KINDS)) return false;
    std::vector<std::string> keep;
    if (lights.is_array())
      for (const Json& entry : lights) {
        const std::string id = text_form(entry);
        if (keep.size() < TRY_LIGHTS_MAX && tryable(data, id) && std::find(keep.begin(), keep.end(), id) == keep.end())
          keep.push_back(id);
      }
    Json& tries = data["settings"]["try_lights"];
    if (!tries.is_object()) tries = Json::object();
    const Json& stored = field(tries, kind);
    if (stored.is_array() ? stored == Json(keep) : keep.empty()) return false;
    if (keep.empty())
      tries.erase(kind);
    else
      tries[kind] = keep;
    return true;
  });
}

}  // namespace orvex_aiproject
