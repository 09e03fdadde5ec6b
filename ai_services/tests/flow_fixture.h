// A flow root of its own per test, with the swallowed errors recorded.
#pragma once

#include "ai_services/orvex_flow.h"
#include "core/orx_error.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace flow_test {

struct Report {
  std::string tag;
  std::string type;
  bool gone_ok;
  bool missing;
};

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path("Orvex/flow");
    orvex_flow::set_root(root_);
    orvex_flow::set_quiet([this](const std::string& tag, const std::exception& e, bool gone_ok) {
      reports_.push_back({tag, orx::type_name_of(e), gone_ok, orx::is_not_found_error(e)});
    });
  }
  void TearDown() override {
    orvex_flow::set_quiet({});
    orvex_flow::set_root("");
  }

  // A path under the flow root.
  std::string flow(const std::string& rel) const { return root_ + "/" + rel; }
  // Writes `bytes` to a path under the flow root, making its folders.
  std::string put(const std::string& rel, const std::string& bytes) const {
    const std::string p = flow(rel);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    orx_test::write_all(p, bytes);
    return p;
  }
  bool reported(const std::string& tag, bool gone_ok) const {
    for (const auto& r : reports_)
      if (r.tag == tag && r.gone_ok == gone_ok) return true;
    return false;
  }
  int count_reports(const std::string& tag) const {
    int n = 0;
    for (const auto& r : reports_) n += r.tag == tag;
    return n;
  }

  orx_test::TempDir dir_{"flow"};
  std::string root_;
  std::vector<Report> reports_;
};

// Puts TZ to `tz` for one test and back afterwards.
class TzGuard {
 public:
  explicit TzGuard(const char* tz);
  ~TzGuard();

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace flow_test
