// A stand-in installed as the host for each test, reached through `rt` as the plug-in reaches it.
#pragma once

#include "foundation/orvex_runtime.h"
#include "standin/objects.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace standin_test {

using namespace orvex_runtime;
using standin::Scene;

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = standin::install_fresh(options());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() / "standin" / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    standin::uninstall_all();
    std::filesystem::remove_all(dir);
  }
  virtual standin::Options options() { return {}; }

  Scene& scene() { return sim->scene(); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  HostValue node_value(const std::shared_ptr<standin::Node>& n) { return scene().value_of(n); }

  // Records the named events, in the order they reach their handlers.
  void listen(const std::vector<std::string>& names, const std::string& id = "test") {
    for (const auto& ev : names)
      rt.get("callbacks").get("addScript").call(
          HostName{ev}, HostFunction([this, ev](const HostArgs&) -> HostValue {
            events.push_back(ev);
            return {};
          }),
          kw("id", HostName{id}), kw("persistent", false));
  }

  std::shared_ptr<standin::Host> sim;
  std::filesystem::path dir;
  std::vector<std::string> events;
};

}  // namespace standin_test
