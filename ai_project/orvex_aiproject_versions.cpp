// Version setters (through the project store's read-modify-write) and version queries.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace orvex_aiproject {
namespace {

// The version `v` of camera `ai_id`, or nullptr.
Json* version_of(Json& record, const std::string& ai_id, long long v) {
  Json& cameras = record["cameras"];
  if (!cameras.is_object()) return nullptr;
  const auto it = cameras.find(ai_id);
  if (it == cameras.end() || !it->is_object()) return nullptr;
  Json& versions = (*it)["versions"];
  if (!versions.is_array()) return nullptr;
  for (Json& version : versions)
    if (version.is_object() && version["v"] == v) return &version;
  return nullptr;
}

}  // namespace

ProjectResult set_version_edit(const std::string& folder, const std::string& ai_id, long long v, const Json& edit) {
  const Json cleaned = clean_edit(edit);  // before the project lock is taken
  return update_project(folder, [&](Json& record) {
    Json* version = version_of(record, ai_id, v);
    if (!version || cleaned.empty() || field(*version, "edit") == cleaned) return false;
    (*version)["edit"] = cleaned;
    return true;
  });
}

ProjectResult set_version_match(const std::string& folder, const std::string& ai_id, long long v,
                                const Json& file_name, const Json& key_cam, const Json& key_v) {
  const std::string name = file_name_of(text_or_empty(file_name));
  return update_project(folder, [&](Json& record) {
    Json* version = version_of(record, ai_id, v);
    if (!version) return false;
    const Json fresh = name.empty() ? Json::object() : _clean_match(Json{{"file", name}, {"cam", key_cam}, {"v", key_v}});
    const Json& old = field(*version, "match");
    if (fresh == (old.is_null() ? Json::object() : old)) return false;
    if (fresh.empty())
      version->erase("match");
    else
      (*version)["match"] = fresh;
    return true;
  });
}

ProjectResult set_used(const std::string& folder, const std::string& ai_id, long long v) {
  return update_project(folder, [&](Json& record) {
    if (!version_of(record, ai_id, v)) return false;
    Json& camera = record["cameras"][ai_id];
    if (camera["used"] == v) return false;
    camera["used"] = v;
    return true;
  });
}

ProjectResult set_match_wanted(const std::string& folder, const Json& flag) {
  const bool wanted = orx::truthy(flag);
  return update_project(folder, [&](Json& record) {
    if (match_wanted(record) == wanted) return false;
    record["settings"]["match_key"] = wanted;
    return true;
  });
}

std::string match_name(const Json& version) {
  const Json& file = field(version, "file");
  const std::string name = file.is_string() ? file.get<std::string>() : "";
  const std::size_t ext = extension_start(name);
  return (ext == std::string::npos ? name : name.substr(0, ext)) + MATCH_SUFFIX + ".jpg";
}

bool match_wanted(const Json& data) { return !(field(field(data, "settings"), "match_key") == false); }

bool version_doubt(const Json& data, const std::string& ai_id) {
  const Json& camera = field(field(data, "cameras"), ai_id);
  const Json& versions = field(camera, "versions");
  if (!versions.is_array() || versions.empty()) return false;
  const Json& last = versions.back();
  return field(last, "doubt") == true && !(field(camera, "anchor") == field(last, "v"));
}

long long current_v(const Json& record) {
  const Json& versions = field(record, "versions");
  if (!versions.is_array() || versions.empty()) return 0;
  std::vector<long long> numbers;
  for (const Json& version : versions) numbers.push_back(_int(field(version, "v"), 0, LLONG_MIN));
  const auto among = [&](const Json& n) {
    if (!orx::truthy(n)) return false;
    const long long x = _int(n, 0, LLONG_MIN);
    return std::find(numbers.begin(), numbers.end(), x) != numbers.end() && n.is_number();
  };
  if (const Json& anchor = field(record, "anchor"); among(anchor)) return _int(anchor, 0, LLONG_MIN);
  if (const Json& used = field(record, "used"); among(used)) return _int(used, 0, LLONG_MIN);
  return numbers.back();
}

ProjectResult set_version_flow(const std::string& folder, const std::string& ai_id, long long v, const Json& flow) {
  const Json cleaned = clean_timeline(flow);
  return update_project(folder, [&](Json& record) {
    Json* version = version_of(record, ai_id, v);
    if (!version || !cleaned.is_object() || cleaned.empty()) return false;
    (*version)["flow"] = cleaned;
    return true;
  });
}

ProjectResult set_version_info(const std::string& folder, const std::string& ai_id, long long v, const Json& note,
                               const Json& client, const Json& likes, const Json& sent_at) {
  return update_project(folder, [&](Json& record) {
    Json* version = version_of(record, ai_id, v);
    if (!version) return false;
    if (!note.is_null()) (*version)["note"] = _text(note, NOTE_MAX);
    if (!likes.is_null()) (*version)["likes"] = _text(likes, NOTE_MAX);
    if (!sent_at.is_null()) (*version)["sent_at"] = _int(sent_at, 0);
    if (!client.is_null()) (*version)["client"] = orx::truthy(client);
    return true;
  });
}

std::pair<std::string, std::string> merge_request(const Json& current, const Json& addition, long long limit) {
  const std::string cur = collapse_ws(current.is_null() ? "" : text_form(current));
  const std::string add = collapse_ws(addition.is_null() ? "" : text_form(addition));
  if (add.empty()) return {cur, "empty"};
  if (orx::py_casefold(cur).find(orx::py_casefold(add)) != std::string::npos) return {cur, "same"};
  std::string merged;
  if (cur.empty())
    merged = add;
  else if (std::string_view(".!?;,:").find(cur.back()) != std::string_view::npos)
    merged = cur + " " + add;
  else
    merged = cur + ". " + add;
  if (static_cast<long long>(orx::cp_len(merged)) > limit) return {cur, "full"};
  return {merged, "added"};
}

std::string version_path(const std::string& folder, const Json& data, const std::string& ai_id, long long v,
                         bool raw) {
  Json copy_of_camera = Json{{"cameras", Json{{ai_id, field(field(data, "cameras"), ai_id)}}}};
  const Json* version = version_of(copy_of_camera, ai_id, v);
  if (!version) return "";
  const std::string dir = camera_dir(folder, data, ai_id);
  if (dir.empty()) return "";
  auto usable = [&](const std::string& name) -> std::string {
    if (name.empty()) return "";
    const std::string path = dir + "/" + name;
    struct stat st{};
    if (!is_inside(folder, path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    return path;
  };
  const std::string matched = text_or_empty(field(field(*version, "match"), "file"));
  if (!matched.empty() && !raw && match_wanted(data))
    if (std::string p = usable(matched); !p.empty()) return p;
  return usable(text_or_empty(field(*version, "file")));
}

}  // namespace orvex_aiproject
