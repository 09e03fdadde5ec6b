// Putting whole AI cameras away into a folder beside the project, and the lookups the image
// management makes around it (old records of a name, name clashes, image counts).
#include "ai_project/orvex_aimanage.h"
#include "ai_project/orvex_aimanage_p.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_disk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace orvex_aimanage {
namespace {

namespace ap = orvex_aiproject;
namespace fs = std::filesystem;

// The away folder without its ending, and the first candidate: with the label when there is one.
struct AwayNames {
  std::string base;
  std::string first;
};

AwayNames away_names(const std::string& folder, const Json& label, double now) {
  AwayNames n;
  n.base = orx::platform::normpath(folder) + AWAY_MARK + stamp(now);
  n.first = n.base;
  std::string part = ap::text_or_empty(label).empty() ? "" : ap::safe_name(label, "");
  if (part.empty()) return n;
  part = orx::cp_left(part, LABEL_MAX);
  // The label gives way when the folder name would pass the file system's limit.
  const std::size_t leaf = n.base.size() - (n.base.find_last_of("/\\") + 1);
  if (leaf + 1 + part.size() > NAME_BYTES) {
    part = leaf + 1 < NAME_BYTES ? cut_bytes(part, NAME_BYTES - leaf - 1) : "";
    while (!part.empty() && (part.back() == ' ' || part.back() == '.')) part.pop_back();
  }
  if (!part.empty()) n.first = n.base + "_" + part;
  return n;
}

std::string candidate(const AwayNames& n, int i) { return i == 1 ? n.first : n.base + "_" + std::to_string(i); }

bool taken(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Makes the first free candidate with an exclusive mkdir, so that two put-aways never share
// a folder. Throws on any other failure.
std::string make_away_dir(const std::string& folder, const Json& label, double now) {
  const AwayNames names = away_names(folder, label, now);
  const fs::path parent = fs::path(names.base).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  for (int i = 1;; ++i) {
    const std::string path = candidate(names, i);
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), path);
  }
}

long long version_count(const Json& cam) {
  const Json& versions = ap::field(cam, "versions");
  return versions.is_array() ? static_cast<long long>(versions.size()) : 0;
}

long long newest_at(const Json& cam) {
  long long top = 0;
  for (const Json& v : ap::field(cam, "versions")) top = std::max(top, ap::_int(ap::field(v, "at"), 0, LLONG_MIN));
  return top;
}

// AI camera id -> the name of the displayed set it belongs to (a set with a stored record and
// a key image, as the sets board shows it).
void gather_set_names(const Json& data, std::map<std::string, std::string>& out) {
  for (const Json& view : ap::spaces(data)) {
    const std::string key = ap::text_or_empty(ap::field(view, "key"));
    if (!ap::field(ap::field(data, "spaces"), key).is_object() || ap::field(view, "anchor").is_null()) continue;
    const std::string name = ap::text_or_empty(ap::field(view, "name"));
    for (const Json& id : ap::field(view, "cams")) out[ap::text_or_empty(id)] = name;
  }
}

}  // namespace

std::string away_dir(const std::string& folder, const Json& label, double now) {
  const AwayNames names = away_names(folder, label, now);
  for (int i = 1;; ++i)
    if (const std::string path = candidate(names, i); !taken(path)) return path;
}

std::string _name_key(const Json& name) { return orx::py_casefold(ap::_line(name, ap::NAME_MAX_)); }

std::vector<OldRecordRow> old_records(const Json& data, const Json& name, const std::string& own_id,
                                      const std::vector<std::string>& scene_ids) {
  const Json& cameras = ap::field(data, "cameras");
  std::map<std::string, std::string> set_names;
  if (const Json& sp = ap::field(data, "spaces"); sp.is_object() && !sp.empty()) {
    try {
      gather_set_names(data, set_names);
    } catch (const orx::Error& e) {
      orvex_log::_err(std::string("AI images: sets of the old records not read: ") + e.type_name());
    } catch (const std::exception&) {
      orvex_log::_err("AI images: sets of the old records not read: Exception");
    }
  }
  struct Row {
    OldRecordRow row;
    long long rank;
  };
  std::vector<Row> rows;
  for (const auto& [id, images] : ap::free_named_records(data, name, own_id, scene_ids)) {
    const Json& cam = ap::field(cameras, id);
    const auto set = set_names.find(id);
    rows.push_back({{id, images, newest_at(cam), set == set_names.end() ? "" : set->second,
                     ap::text_or_empty(ap::field(cam, "folder"))},
                    ap::record_rank(cam)});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.row.at != b.row.at) return a.row.at > b.row.at;
    if (a.rank != b.rank) return a.rank > b.rank;
    return a.row.id < b.row.id;
  });
  std::vector<OldRecordRow> out;
  for (Row& r : rows) out.push_back(std::move(r.row));
  return out;
}

std::vector<std::pair<std::string, long long>> name_clashes(const Json& data, const std::vector<std::string>& ai_ids,
                                                            const std::vector<Json>& scene_names) {
  std::set<std::string> keys;
  for (const Json& n : scene_names)
    if (std::string k = _name_key(n); !k.empty()) keys.insert(std::move(k));
  std::vector<std::pair<std::string, long long>> out;
  for (const std::string& id : ai_ids) {
    const Json& cam = ap::field(ap::field(data, "cameras"), id);
    const long long n = version_count(cam);
    if (n > 0 && keys.count(_name_key(ap::field(cam, "name"))))
      out.emplace_back(ap::text_or_empty(ap::field(cam, "name")), n);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return orx::py_casefold(a.first) < orx::py_casefold(b.first);
  });
  return out;
}

long long count_images(const Json& data, const std::vector<std::string>& ai_ids) {
  long long n = 0;
  for (const std::string& id : ai_ids) n += version_count(ap::field(ap::field(data, "cameras"), id));
  return n;
}

PutAwayResult put_away(const std::string& folder, const std::vector<std::string>& ai_ids, const Json& label,
                       bool drop, double now) {
  const ap::ProjectResult read = ap::read_project(folder);
  if (!read.error.empty()) return {std::nullopt, read.error, {}};
  const Json& data = *read.record;
  std::vector<std::string> ids;
  for (const std::string& id : ai_ids)
    if (ap::field(ap::field(data, "cameras"), id).is_object()) ids.push_back(id);
  if (ids.empty()) return {data, "", {}};
  const long long images = count_images(data, ids);

  // Only a real folder directly in the project's cameras folder moves: never a link, never
  // a path that leads out of the project, never one folder twice.
  const std::string cameras_dir = orx::platform::normpath(join(folder, ap::CAMERAS_DIR));
  std::vector<std::string> sources;
  for (const std::string& id : ids) {
    const std::string dir = ap::camera_dir(folder, data, id);
    if (dir.empty() || !plain_folder(dir) || !ap::is_inside(folder, dir) || !really_inside(folder, dir)) continue;
    const std::string norm = orx::platform::normpath(dir);
    if (fs::path(norm).parent_path().string() != cameras_dir) continue;
    if (std::find(sources.begin(), sources.end(), norm) == sources.end()) sources.push_back(norm);
  }

  std::string away;
  try {
    away = make_away_dir(folder, label, now);
    const std::string copy = join(away, BEFORE_NAME);
    fs::copy_file(ap::project_path(folder), copy);
    fs::last_write_time(copy, fs::last_write_time(ap::project_path(folder)));
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("AI images: nothing put away (") + e.what() + ")");
    return {std::nullopt, "write", {}};
  }
  MovePairs pairs;
  for (const std::string& dir : sources)
    pairs.emplace_back(dir, join(join(away, ap::CAMERAS_DIR), fs::path(dir).filename().string()));
  if (!_move_all(pairs).empty()) return {std::nullopt, "write", {}};

  const ap::WriteResult<std::vector<std::string>> reset = ap::reset_cameras(folder, ids, drop);
  if (!reset.error.empty()) {
    _move_all(reversed(pairs));
    return {std::nullopt, reset.error, {}};
  }
  return {reset.record, "", {away, images, reset.made}};
}

}  // namespace orvex_aimanage
