// Making image sets from a key image and its members, and sample records for images from
// outside the scene.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"

#include <sys/stat.h>

#include <cmath>
#include <unordered_set>

namespace orvex_aiproject {

using detail::text_at;

namespace {

long long now_seconds() { return static_cast<long long>(std::floor(orx::platform::wall_now())); }

bool has_version(const Json& cam, const Json& v) {
  if (!v.is_number_integer()) return false;
  const Json& versions = field(cam, "versions");
  return versions.is_array() && std::any_of(versions.begin(), versions.end(), [&](const Json& e) {
           const Json& n = field(e, "v");
           return n.is_number_integer() && n.get<long long>() == v.get<long long>();
         });
}

std::string free_sample_folder(const Json& cameras) {
  std::unordered_set<std::string> taken;
  if (cameras.is_object())
    for (const auto& [id, cam] : cameras.items()) taken.insert(detail::casefold(text_at(cam, "folder")));
  std::string name = SAMPLE_FOLDER;
  for (int n = 2; taken.count(detail::casefold(name)); ++n) name = std::string(SAMPLE_FOLDER) + "_" + std::to_string(n);
  return name;
}

}  // namespace

WriteResult<std::string> make_set(const std::string& folder, const std::string& hero, const Json& v,
                                  const std::vector<std::string>& members, const Json& name, const Json& context,
                                  const Json& request) {
  std::string made;
  const std::string line = _line(name, NAME_MAX_);
  const std::string req = orx::cp_left(collapse_ws(request.is_null() ? "" : text_form(request)), REQUEST_MAX);
  ProjectResult r = update_project(folder, [&](Json& data) {
    Json& cameras = data["cameras"];
    const Json& hero_rec = field(cameras, hero);
    if (!hero_rec.is_object() || !has_version(hero_rec, v)) return false;
    std::vector<std::string> cams{hero};
    for (const std::string& m : members)
      if (m != hero && field(cameras, m).is_object() && std::find(cams.begin(), cams.end(), m) == cams.end())
        cams.push_back(m);
    std::vector<std::string> rooms;
    for (const std::string& c : cams) rooms.push_back(text_at(field(cameras, c), "room"));
    _freeze_names(data, rooms);
    const std::string sid = _new_space(data, Json(line), "user", rooms.front());
    Json& set = data["spaces"][sid];
    if (text_one_of(context, CONTEXT_MODES)) set["context_mode"] = context;
    if (!req.empty()) set["request"] = req;
    for (const std::string& c : cams) {
      Json& cam = *member_of(data["cameras"], c);
      cam["room"] = sid;
      if (c != hero && _int(field(cam, "anchor"), 0, LLONG_MIN) != 0)
        for (const char* key : {"anchor", "anchor_at", "anchor_img_at"}) cam[key] = 0;
    }
    Json& hero_cam = *member_of(data["cameras"], hero);
    hero_cam["anchor"] = v.get<long long>();
    hero_cam["anchor_at"] = hero_cam["anchor_img_at"] = now_seconds();
    _drop_empty_spaces(data);
    made = sid;
    return true;
  });
  return {std::move(r.record), std::move(r.error), std::move(made)};
}

WriteResult<std::string> add_sample(const std::string& folder, const std::string& src, double now,
                                    const std::string& sid, const Json& of) {
  const std::string base = file_name_of(src);
  if (!one_of(extension_of(base), IMAGE_EXTS)) return {std::nullopt, "type", ""};
  struct stat st{};
  if (is_network_path(Json(src)) || ::stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {std::nullopt, "missing", ""};
  std::string id;
  ProjectResult made = update_project(folder, [&](Json& data) {
    Json& cameras = data["cameras"];
    std::string fresh;
    do fresh = new_camera_id();
    while (cameras.contains(fresh));
    Json rec = Json::object();
    rec["name"] = "";
    rec["folder"] = free_sample_folder(cameras);
    rec["group"] = "";
    rec["note"] = "";
    rec["room"] = field(data["spaces"], sid).is_object() ? sid : "";
    rec["versions"] = Json::array();
    for (const char* key : {"anchor", "used", "seen", "anchor_at", "anchor_img_at"}) rec[key] = 0;
    rec["pending"] = Json::array();
    rec["desc"] = empty_desc();
    rec["sample"] = orx::cp_left(base, 160);
    if (std::string target = _hex_id(of, CAMERA_ID_LEN); !target.empty()) rec["sample_of"] = target;
    cameras[fresh] = std::move(rec);
    id = fresh;
    return true;
  });
  if (!made.error.empty() || id.empty()) return {std::nullopt, made.error.empty() ? "write" : made.error, ""};
  ImportOptions opts;
  opts.maker = "manual";
  opts.now = now;
  opts.auto_anchor = false;
  opts.src_name = base;
  const ImportResult imported = import_image(folder, id, src, opts);
  if (!imported.error.empty()) {
    // The record must not stay behind without its image: a busy lock gets one more try, and a
    // record that still cannot be removed is logged.
    const auto remove = [&] {
      return update_project(folder, [&](Json& data) {
        Json& cameras = data["cameras"];
        if (!cameras.contains(id)) return false;
        cameras.erase(id);
        return true;
      });
    };
    ProjectResult removed = remove();
    if (!removed.error.empty()) removed = remove();
    if (!removed.error.empty())
      orvex_log::_err("AI sample record not removed after a failed import: " + id + " (" + removed.error + ")");
    return {std::nullopt, imported.error, ""};
  }
  ProjectResult read = read_project(folder);
  return {std::move(read.record), std::move(read.error), id};
}

}  // namespace orvex_aiproject
