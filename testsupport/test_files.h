// Whole-file reads and writes for tests that check bytes on disk, and a temporary folder
// of a test's own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orx_test {

// A path inside the source tree. The test mains set ORX_SOURCE_DIR; a path built from
// __FILE__ is not used, since the compiler cache may make it relative to the build folder.
inline std::string source_path(const std::string& relative) {
  const char* root = ::getenv("ORX_SOURCE_DIR");
  if (!root || !*root) throw std::runtime_error("ORX_SOURCE_DIR is not set (run the tests through their test main)");
  return (std::filesystem::path(root) / relative).string();
}

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A new, empty folder inside the temporary folder (the test's sandbox), removed with all
// it holds when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "orxtest") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder from " + tmpl);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const noexcept { return path_; }
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace orx_test
