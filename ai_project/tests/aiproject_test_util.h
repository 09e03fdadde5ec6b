// Shared by the AI project tests: JSON from text, and a stored project to clean.
#pragma once

#include "ai_project/orvex_aiproject.h"
#include "core/orx_json.h"
#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_fileops.h"
#include "testsupport/test_files.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

// How many times `text` occurs in the plug-in log (its file is the test sandbox's).
inline int log_count(const std::string& text) {
  const char* path = std::getenv("ORX_LOG");
  if (!path) return 0;
  const std::string log = orx_test::read_all(path);
  int n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// A project folder of the test's own with ample free space, counting the writes that replace
// its `project.json`.
class FileStore {
 public:
  FileStore() : writes_(std::make_shared<std::atomic<int>>(0)) {
    orx::platform::set_free_bytes_for_tests([](const std::string&) { return 1LL << 40; });
    auto writes = writes_;
    orx::platform::set_file_faults_for_tests([writes](orx::platform::FileOp op, const std::string& path) {
      if (op == orx::platform::FileOp::rename && path.size() >= 12 && path.ends_with("project.json")) ++*writes;
      return 0;
    });
  }
  ~FileStore() {
    orx::platform::set_file_faults_for_tests({});
    orx::platform::set_free_bytes_for_tests({});
  }
  const std::string& folder() const { return dir_.path(); }
  std::string file() const { return dir_.path("project.json"); }
  void put(const Json& stored) const { orx_test::write_all(file(), orx_vtext(stored)); }
  std::optional<Json> get() const {
    if (!std::filesystem::exists(file())) return std::nullopt;
    return orx::loads(orx_test::read_all(file()));
  }
  int writes() const { return *writes_; }
  void clear() const { std::filesystem::remove(file()); }

 private:
  static std::string orx_vtext(const Json& j) {
    orx::DumpOpts o;
    o.ensure_ascii = false;
    return orx::dumps(j, o);
  }
  orx_test::TempDir dir_{"aiproject"};
  std::shared_ptr<std::atomic<int>> writes_;
};

}  // namespace aiproject_test
