// Image files of an AI project kept in step with its record: removed image versions go into
// a trash folder inside the project and can be put back; whole AI cameras are put away into
// an away folder beside the project before their records are reset. Files move first, the
// record changes second; when the record change fails the files move back. Every move is a
// no-replace move, and a file or folder that is a link or whose real path leaves the project
// is never moved.
//
// Plain functions on the Qt main thread; the module keeps no state between calls.
#pragma once

#include "ai_project/orvex_aiproject.h"
#include "core/orx_json.h"
#include "platform/orx_platform_move.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_aimanage {

using orx::Json;

inline constexpr const char* TRASH_DIR = "_da_xoa";
inline constexpr const char* AWAY_MARK = "_cu_";
inline constexpr const char* BEFORE_NAME = "project_truoc.json";
// The longest folder name (in bytes) that the file systems we write to accept.
inline constexpr std::size_t NAME_BYTES = 255;

using MovePair = std::pair<std::string, std::string>;  // (source, target)
using MovePairs = std::vector<MovePair>;

// Test seam: the mover every move goes through (null restores the system's).
void set_mover_for_tests(orx::platform::FileMover* mover);

// ---- Version archive ----

// The local time "%Y%m%d_%H%M%S" of `now`; 0 means the current time.
std::string stamp(double now = 0);
std::string trash_dir(const std::string& folder);
// The existing image files of a version in the camera's image folder: its file, the matched
// copy, the enlarged copies, the edit mask; each once, none that is a link or lies outside
// the project once links are resolved.
std::vector<std::string> version_files(const std::string& folder, const Json& data, const std::string& ai_id,
                                       const Json& version);
// Moves every pair or none: on the first failure the pairs already moved go back in reverse
// order. "" when all moved, else the error's text ("exists: <target>" for a taken target).
std::string _move_all(const MovePairs& pairs);

// The removal token {cam, v, version, used, moved, dir, at}, or null with an error word:
// "missing", "key", "write", or the project's own words.
std::pair<Json, std::string> remove_version(const std::string& folder, const std::string& ai_id, long long v,
                                            double now = 0);
orvex_aiproject::ProjectResult restore_version(const std::string& folder, const Json& token);

// ---- Old records and put-away ----

// Characters of a label kept in an away folder's name.
inline constexpr std::size_t LABEL_MAX = 40;

struct OldRecordRow {
  std::string id;
  long long images = 0;
  long long at = 0;  // the newest `at` of its versions
  std::string set;   // the name of its image set, or ""
  std::string folder;
  bool operator==(const OldRecordRow&) const = default;
};

struct PutAwayInfo {
  std::string dir;  // "" when no given id was in the record
  long long images = 0;
  std::vector<std::string> cams;
};
struct PutAwayResult {
  std::optional<Json> record;
  std::string error;
  PutAwayInfo info;
};

// The first free away folder beside the project: <project>_cu_<stamp>[_<label>], then
// <project>_cu_<stamp>_2, _3, ... Nothing is created.
std::string away_dir(const std::string& folder, const Json& label = "", double now = 0);
std::string _name_key(const Json& name);
// Old records of the same name that hold images and belong to no scene camera, newest first.
std::vector<OldRecordRow> old_records(const Json& data, const Json& name, const std::string& own_id = "",
                                      const std::vector<std::string>& scene_ids = {});
// (name, image count) of the given cameras with images that carry a scene camera's name.
std::vector<std::pair<std::string, long long>> name_clashes(const Json& data, const std::vector<std::string>& ai_ids,
                                                            const std::vector<Json>& scene_names);
long long count_images(const Json& data, const std::vector<std::string>& ai_ids);
// Moves the cameras' image folders into a new away folder (with a copy of the project file
// as it stood) and resets their records, or drops them.
PutAwayResult put_away(const std::string& folder, const std::vector<std::string>& ai_ids, const Json& label = "",
                       bool drop = false, double now = 0);

}  // namespace orvex_aimanage
