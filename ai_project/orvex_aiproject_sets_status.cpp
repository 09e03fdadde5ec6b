// Sample records, the status word of a camera shown in an image set, and anchor marks.
#include "ai_project/orvex_aiproject_p.h"

namespace orvex_aiproject {

using detail::camera_at;
using detail::text_at;

bool is_sample(const Json& data, std::string_view cam_id) { return !text_at(camera_at(data, cam_id), "sample").empty(); }

std::string sample_of(const Json& data, std::string_view cam_id) {
  return is_sample(data, cam_id) ? text_at(camera_at(data, cam_id), "sample_of") : "";
}

bool sample_key(const Json& data, std::string_view cam_id) {
  const Json& cam = camera_at(data, cam_id);
  return is_sample(data, cam_id) && _int(field(cam, "anchor"), 0, LLONG_MIN) != 0 &&
         field(field(data, "spaces"), text_at(cam, "room")).is_object();
}

std::string context_anchor_mark(const Json& cam_id, const Json& v) {
  const std::string cam = text_or_empty(cam_id);
  const long long n = _int(v, 0, LLONG_MIN);
  if (cam.empty() || n <= 0) return "";
  return cam + ":" + std::to_string(n);
}

std::string camera_status(const Json& data, std::string_view ai_id, const Json& space) {
  const Json& cam = camera_at(data, ai_id);
  const Json& versions = field(cam, "versions");
  if (!versions.is_array() || versions.empty()) return "none";
  const bool given = space.is_object();
  const Json& anchor = field(space, "anchor");
  const bool keyed = anchor.is_array() && anchor.size() >= 2;
  if (given && !keyed && text_at(space, "lead") == ai_id) return "pick_anchor";
  if (!out_of_sync(data, ai_id).empty()) return "stale";
  if (!given || !keyed || text_or_empty(anchor[0]) == ai_id) return "ok";
  const long long v = current_v(cam);
  for (const Json& version : versions) {
    if (_int(field(version, "v"), 0, LLONG_MIN) != v) continue;
    const Json& refs = field(version, "refs");
    if (refs.is_array())
      for (const Json& ref : refs)
        if (field(ref, "cam") == anchor[0]) return "ok";
    return "no_ref";
  }
  return "ok";
}

}  // namespace orvex_aiproject
