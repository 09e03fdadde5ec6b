// Image import: the source is copied into the camera's image folder before the project lock
// is taken; under the lock the copy is moved to its version name and the version recorded.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_fileops.h"
#include "platform/orx_platform_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace orvex_aiproject {
namespace {

namespace pf = orx::platform;

std::string version_file(long long v, const std::string& stamp, const std::string& ext) {
  char num[32];
  std::snprintf(num, sizeof num, "v%02lld_", v);
  return num + stamp + ext;
}

}  // namespace

bool alone_in_room(const Json& data, const std::string& ai_id) {
  const Json& cameras = field(data, "cameras");
  const std::string room = text_or_empty(field(field(cameras, ai_id), "room"));
  const Json& spaces = field(data, "spaces");
  if (room.empty() || !spaces.is_object() || !spaces.contains(room)) return false;
  for (const auto& [id, cam] : cameras.items())
    if (id != ai_id && text_or_empty(field(cam, "room")) == room) return false;
  return true;
}

ImportResult import_image(const std::string& folder, const std::string& ai_id, const std::string& src,
                          const ImportOptions& o) {
  const std::string ext = extension_of(file_name_of(src));
  if (!one_of(ext, IMAGE_EXTS)) return {std::nullopt, "type"};
  struct stat st{};
  if (is_network_path(src) || ::stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {std::nullopt, "missing"};
  if (st.st_size > IMAGE_MAX_BYTES) return {std::nullopt, "too_large"};
  if (!enough_space(folder, static_cast<long long>(st.st_size))) return {std::nullopt, "space"};
  const ProjectResult read = read_project(folder);
  if (!read.error.empty()) return {std::nullopt, read.error};
  const Json& cameras = field(*read.record, "cameras");
  if (!cameras.is_object() || !cameras.contains(ai_id)) return {std::nullopt, "camera"};

  const double when = o.now != 0 ? o.now : pf::wall_now();
  const long long at = static_cast<long long>(std::floor(when));
  const std::string dir = camera_dir(folder, *read.record, ai_id);
  const std::string stamp = pf::local_text(when, "%Y%m%d_%H%M");
  const std::string sep(1, pf::path_sep());
  const std::string tmp = dir + sep + ".import_" + new_camera_id().substr(0, 8) + ext;
  try {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw orx::OSError(ec.value(), "[Errno " + std::to_string(ec.value()) + "] " + ec.message() + ": '" + dir + "'");
    // The size was checked above; a file that grew since is refused the same way.
    if (pf::copy_file_synced(src, tmp, IMAGE_MAX_BYTES) > IMAGE_MAX_BYTES) return {std::nullopt, "too_large"};
  } catch (const orx::OSError& e) {
    orvex_log::_err("AI image not imported: " + std::string(e.what()));
    return {std::nullopt, "write"};
  }

  std::optional<Json> stored;
  std::string moved_to;
  bool move_failed = false;
  const ProjectResult r = update_project(folder, [&](Json& project) {
    Json& rec = project["cameras"][ai_id];
    if (!rec.is_object() || rec.empty()) return false;
    const long long v = next_version(rec);
    if (v > VERSION_MAX) return false;
    // Moved without replacing: a name taken since `_unique` looked gives the next free one.
    std::string target = _unique(dir + sep + version_file(v, stamp, ext));
    for (int tries = 0;; ++tries) {
      try {
        pf::rename_noreplace(tmp, target);
        break;
      } catch (const orx::OSError& e) {
        if (e.error_number() != EEXIST || tries >= 100) {
          orvex_log::_err("AI image not imported: " + std::string(e.what()));
          move_failed = true;
          return false;
        }
        target = _unique(target);
      }
    }
    moved_to = target;
    Json desc = o.desc.is_object()
                    ? o.desc
                    : sample_desc(project, ai_id, o.refs, desc_snapshot(project, ai_id, o.render));
    Json raw{{"v", v},
             {"file", file_name_of(target)},
             {"prompt", o.prompt},
             {"source", o.source},
             {"maker", o.maker},
             {"at", at},
             {"refs", o.refs.is_array() ? o.refs : Json::array()},
             {"render", o.render},
             {"desc", std::move(desc)},
             {"src", o.src_name},
             {"doubt", o.doubt}};
    std::optional<Json> version = _clean_version(raw);
    if (!version) {
      ::unlink(target.c_str());
      moved_to.clear();
      return false;
    }
    Json& versions = rec["versions"];
    if (!versions.is_array()) versions = Json::array();
    if (o.maker == "flow" && !versions.empty() && _int(field(rec, "used"), 0) == 0) rec["used"] = current_v(rec);
    const bool had_versions = !versions.empty();
    versions.push_back(*version);
    if (o.maker != "flow" || versions.size() == 1) rec["used"] = v;
    if (o.auto_anchor && !had_versions && _int(field(rec, "anchor"), 0) == 0 && !o.render && !o.doubt &&
        alone_in_room(project, ai_id)) {
      rec["anchor"] = v;
      rec["anchor_at"] = at;
      rec["anchor_img_at"] = at;
    }
    stored = std::move(version);
    return true;
  });
  ::unlink(tmp.c_str());  // still there unless the change moved it
  if (!r.error.empty() || !r.record) {
    // The project does not name the moved file: it must not stay behind as an orphan.
    if (!moved_to.empty()) ::unlink(moved_to.c_str());
    return {std::nullopt, r.error.empty() ? "camera" : r.error};
  }
  if (move_failed) return {std::nullopt, "write"};
  if (!stored) return {std::nullopt, "camera"};
  return {std::move(stored), ""};
}

}  // namespace orvex_aiproject
