// Shared by the AI project tests: JSON from text, and a stored project to clean.
#pragma once

#include "ai_project/orvex_aiproject.h"
#include "core/orx_json.h"

#include <string>

namespace aiproject_test {

using orx::Json;

inline Json J(const std::string& text) { return orx::loads(text); }
// One-line text of a record with its members in their order (== on records ignores order).
inline std::string ordered(const Json& j) {
  orx::DumpOpts o;
  o.ensure_ascii = false;
  return orx::dumps(j, o);
}

inline const std::string kProjectId = "0123456789abcdef0123456789abcdef";
inline const std::string kCamA = "aaaaaaaaaaaaaaaa";
inline const std::string kCamB = "bbbbbbbbbbbbbbbb";
inline const std::string kCamC = "cccccccccccccccc";

// A stored project of schema 2 with the given extra top-level members.
inline Json stored_project(const Json& extra = Json::object()) {
  Json p = Json{{"schema", 2}, {"id", kProjectId}, {"name", "Villa"}, {"created", 1700000000}, {"rev", 3}};
  for (const auto& [k, v] : extra.items()) p[k] = v;
  return p;
}

// A version record that the version cleaner keeps.
inline Json version(int v, const std::string& file = "") {
  return Json{{"v", v}, {"file", file.empty() ? "img_" + std::to_string(v) + ".png" : file}};
}

}  // namespace aiproject_test
