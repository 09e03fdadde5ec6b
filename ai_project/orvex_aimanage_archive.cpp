// Removed image versions: their files into a trash subfolder of the project, the version out
// of the record, and a token that puts both back.
#include "ai_project/orvex_aimanage.h"
#include "ai_project/orvex_aimanage_p.h"

#include "core/orx_error.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace orvex_aimanage {
namespace {

namespace ap = orvex_aiproject;

std::optional<long long> whole(const Json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  return std::nullopt;
}

// <stamp>_<camera folder>_v<NN>, the camera part cut so that the name fits the file system.
std::string removal_name(const std::string& when, const std::string& camera, long long v) {
  char number[32];
  std::snprintf(number, sizeof number, "_v%02lld", v);
  const std::size_t fixed = when.size() + 1 + std::string(number).size();
  const std::string part = fixed < NAME_BYTES ? cut_bytes(camera, NAME_BYTES - fixed) : "";
  return when + "_" + part + number;
}

}  // namespace

std::vector<std::string> version_files(const std::string& folder, const Json& data, const std::string& ai_id,
                                       const Json& version) {
  const std::string dir = ap::camera_dir(folder, data, ai_id);
  if (dir.empty()) return {};
  std::vector<Json> names{ap::field(version, "file"), ap::field(ap::field(version, "match"), "file")};
  const Json& big = ap::field(version, "big");
  if (big.is_object())
    for (const auto& [key, value] : big.items()) names.push_back(value);
  names.push_back(ap::field(ap::field(version, "edit"), "mask"));

  std::vector<std::string> kept;
  for (const Json& name : names) {
    const std::string leaf = ap::file_name_of(ap::text_or_empty(name));
    if (leaf.empty() || leaf == "." || leaf == "..") continue;
    const std::string path = join(dir, leaf);
    if (!ap::is_inside(folder, path) || !plain_file(path) || !really_inside(folder, path)) continue;
    if (std::find(kept.begin(), kept.end(), path) == kept.end()) kept.push_back(path);
  }
  return kept;
}

std::pair<Json, std::string> remove_version(const std::string& folder, const std::string& ai_id, long long v,
                                            double now) {
  const ap::ProjectResult read = ap::read_project(folder);
  if (!read.error.empty()) return {nullptr, read.error};
  const Json& data = *read.record;
  const Json& cam = ap::field(ap::field(data, "cameras"), ai_id);
  const Json* version = nullptr;
  if (cam.is_object())
    for (const Json& each : ap::field(cam, "versions"))
      if (whole(ap::field(each, "v")) == v) {
        version = &each;
        break;
      }
  if (!version) return {nullptr, "missing"};
  if (whole(ap::field(cam, "anchor")) == v) return {nullptr, "key"};

  std::string camera = ap::text_or_empty(ap::field(cam, "folder"));
  if (camera.empty()) camera = ai_id;
  const std::string sub = join(trash_dir(folder), removal_name(stamp(now), camera, v));
  // A trash folder that is a link would carry the images out of the project.
  if (!really_inside(folder, sub)) return {nullptr, "write"};
  MovePairs pairs;
  for (const std::string& file : version_files(folder, data, ai_id, *version))
    pairs.emplace_back(file, join(sub, std::filesystem::path(file).filename().string()));
  if (!_move_all(pairs).empty()) return {nullptr, "write"};

  const ap::WriteResult<Json> dropped = ap::drop_version(folder, ai_id, Json(v));
  if (!dropped.error.empty() || !dropped.made.contains("version")) {
    _move_all(reversed(pairs));
    return {nullptr, dropped.error.empty() ? "missing" : dropped.error};
  }
  Json moved = Json::array();
  for (const auto& [from, to] : pairs) moved.push_back(Json::array({from, to}));
  const Json used = ap::field(dropped.made, "used");
  Json token{{"cam", ai_id},
             {"v", v},
             {"version", dropped.made["version"]},
             {"used", used.is_number_integer() ? used.get<long long>() : 0},
             {"moved", moved},
             {"dir", sub},
             {"at", static_cast<long long>(now != 0 ? now : orx::platform::wall_now())}};
  return {token, ""};
}

ap::ProjectResult restore_version(const std::string& folder, const Json& token) {
  if (!token.is_object() || !ap::field(token, "version").is_object() || ap::field(token, "version").empty())
    return {std::nullopt, "missing"};
  MovePairs own;
  for (const Json& pair : ap::field(token, "moved")) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      throw orx::ValueError("a move pair needs two paths");
    own.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  const MovePairs back = reversed(own);
  for (const auto& [trash, place] : back)
    // The token comes from memory, but its places must still be plain files of this project.
    if (!plain_file(trash) || !really_inside(folder, trash) || !really_inside(folder, place))
      return {std::nullopt, "missing"};
  if (!_move_all(back).empty()) return {std::nullopt, "write"};

  const Json used = ap::field(token, "used");
  ap::ProjectResult put = ap::put_version_back(folder, ap::text_or_empty(ap::field(token, "cam")), token["version"],
                                               used.is_number_integer() ? used.get<long long>() : 0);
  if (!put.error.empty()) {
    _move_all(own);
    return {std::nullopt, put.error};
  }
  return put;
}

}  // namespace orvex_aimanage
