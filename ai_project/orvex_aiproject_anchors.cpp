// Anchors (a camera's key image for its set) and the outdated aspects of image versions.
#include "ai_project/orvex_aiproject.h"

#include "platform/orx_platform_clock.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvex_aiproject {
namespace {

const Json& camera_of(const Json& data, std::string_view ai_id) { return field(field(data, "cameras"), ai_id); }

const Json* version_numbered(const Json& cam, long long v) {
  const Json& versions = field(cam, "versions");
  if (versions.is_array())
    for (const Json& version : versions)
      if (_int(field(version, "v")) == v && version.is_object()) return &version;
  return nullptr;
}

// The keys of OLD_ASPECTS changed at project level after `at`, or ["look"] when none is.
std::vector<std::string> old_by_aspect_times(const Json& data, long long at) {
  const Json& times = field(field(data, "aspects"), "at");
  std::vector<std::string> out;
  for (std::string_view key : OLD_ASPECTS)
    if (_int(field(times, key)) > at) out.emplace_back(key);
  if (out.empty()) out.emplace_back("look");
  return out;
}

// The keys of `changed` whose latest change is after `since`.
std::vector<std::string> changed_after(const Json& data, std::string_view ai_id, std::vector<std::string> changed,
                                       long long since) {
  std::erase_if(changed, [&](const std::string& k) { return _desc_changed_at(data, ai_id, {k}) <= since; });
  return changed;
}

long long file_size(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace

ProjectResult set_anchor(const std::string& folder, const std::string& ai_id, long long v) {
  return update_project(folder, [&](Json& record) {
    Json& cameras = record["cameras"];
    if (!cameras.is_object() || !cameras.contains(ai_id) || !cameras[ai_id].is_object()) return false;
    Json& cam = cameras[ai_id];
    if (v != 0 && !version_numbered(cam, v)) return false;
    const long long at = v != 0 ? static_cast<long long>(std::floor(orx::platform::wall_now())) : 0;
    cam["anchor"] = v;
    cam["anchor_at"] = at;
    cam["anchor_img_at"] = at;
    const std::string room = text_or_empty(field(cam, "room"));
    if (v != 0 && !room.empty())
      for (auto& [id, other] : cameras.items())
        if (id != ai_id && other.is_object() && text_or_empty(field(other, "room")) == room &&
            _int(field(other, "anchor")) != 0) {
          other["anchor"] = 0;
          other["anchor_at"] = 0;
          other["anchor_img_at"] = 0;
        }
    return true;
  });
}

Json with_light(const Json& data, std::string_view ai_id, const Json& vid) {
  const Json& cameras = field(data, "cameras");
  if (!cameras.is_object() || !cameras.contains(ai_id)) return data;
  // Json values own their members, so the copy is deep; the record passed in stays as it is.
  Json out = data;
  Json& cam = out["cameras"][std::string(ai_id)];
  if (!cam.is_object()) cam = Json::object();
  Json& desc = cam["desc"];
  if (!desc.is_object()) desc = Json::object();
  desc["light"] = text_or_empty(vid);
  return out;
}

long long same_image(const std::string& folder, const Json& data, const std::string& ai_id, const std::string& src) {
  const Json& cam = camera_of(data, ai_id);
  if (!orx::truthy(cam) || is_network_path(src)) return 0;
  const long long size = file_size(src);
  if (size < 0) return 0;
  const Json& versions = field(cam, "versions");
  if (!versions.is_array()) return 0;
  std::string src_digest;
  try {
    for (const Json& version : versions) {
      const long long v = _int(field(version, "v"));
      const std::string path = version_path(folder, data, ai_id, v, true);
      if (path.empty() || file_size(path) != size) continue;
      if (src_digest.empty()) src_digest = sha256_file(src);
      if (sha256_file(path) == src_digest) return v;
    }
  } catch (const std::exception&) {
    return 0;
  }
  return 0;
}

std::vector<std::string> _anchor_aspects(const Json& data, std::string_view ai_id, long long at) {
  const Json& cam = camera_of(data, ai_id);
  const long long anchor = _int(field(cam, "anchor"));
  if (anchor == 0 || at == 0) return {};
  const Json* version = version_numbered(cam, anchor);
  const Json& snap = version ? field(*version, "desc") : field(cam, "");
  if (orx::truthy(snap)) {
    std::vector<std::string> changed = _words_changed(data, ai_id, snap);
    std::erase_if(changed, [](const std::string& k) { return !one_of(k, ANCHOR_ASPECTS); });
    return changed_after(data, ai_id, std::move(changed), at);
  }
  if (_int(field(field(data, "brief"), "look_at")) <= at) return {};
  return old_by_aspect_times(data, at);
}

std::vector<std::string> anchor_look_aspects(const Json& data, std::string_view ai_id) {
  return _anchor_aspects(data, ai_id, _int(field(camera_of(data, ai_id), "anchor_at")));
}

std::vector<std::string> anchor_differs_aspects(const Json& data, std::string_view ai_id) {
  const Json& cam = camera_of(data, ai_id);
  const long long img_at = _int(field(cam, "anchor_img_at"));
  return _anchor_aspects(data, ai_id, img_at != 0 ? img_at : _int(field(cam, "anchor_at")));
}

bool anchor_look_changed(const Json& data, std::string_view ai_id) { return !anchor_look_aspects(data, ai_id).empty(); }
bool anchor_brief_differs(const Json& data, std::string_view ai_id) {
  return !anchor_differs_aspects(data, ai_id).empty();
}

bool _old_by_look(const Json& data, std::string_view ai_id, const Json& version) {
  const long long look_at = _int(field(field(data, "brief"), "look_at"));
  const long long at = _int(field(version, "at"));
  if (look_at == 0 || at == 0 || at >= look_at) return false;
  const Json& cam = camera_of(data, ai_id);
  const long long anchor = _int(field(cam, "anchor"));
  if (anchor != 0 && anchor == _int(field(version, "v")))
    return std::max(_int(field(cam, "anchor_at")), _int(field(cam, "anchor_img_at"))) < look_at;
  return true;
}

std::vector<std::string> version_old_aspects(const Json& data, std::string_view ai_id, const Json& version) {
  const Json& desc = field(version, "desc");
  if (!orx::truthy(desc)) {
    if (!_old_by_look(data, ai_id, version)) return {};
    return old_by_aspect_times(data, _int(field(version, "at")));
  }
  std::vector<std::string> changed = _words_changed(data, ai_id, desc);
  const Json& cam = camera_of(data, ai_id);
  const long long anchor = _int(field(cam, "anchor"));
  if (!changed.empty() && anchor != 0 && anchor == _int(field(version, "v"))) {
    const long long since = std::max(_int(field(cam, "anchor_at")), _int(field(cam, "anchor_img_at")));
    if (since != 0) changed = changed_after(data, ai_id, std::move(changed), since);
  }
  return changed;
}

std::vector<std::string> current_old_aspects(const Json& data, std::string_view ai_id) {
  const Json& cam = camera_of(data, ai_id);
  const Json& versions = field(cam, "versions");
  if (!versions.is_array() || versions.empty()) return {};
  const Json* version = version_numbered(cam, current_v(cam));
  return version_old_aspects(data, ai_id, version ? *version : Json());
}

}  // namespace orvex_aiproject
