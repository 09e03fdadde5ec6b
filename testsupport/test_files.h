// Whole-file reads and writes for tests that check bytes on disk.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace orx_test {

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

}  // namespace orx_test
