// A stand-in installed as the host for each test, reached through `rt` as the plug-in reaches it.
#pragma once

#include "foundation/orvex_runtime.h"
#include "standin/objects.h"
#include "standin/standin.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin_test {

using namespace orvex_runtime;
using standin::Scene;

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = standin::install_fresh(options());
    tmp.emplace("standin");
    dir = tmp->path();
  }
  void TearDown() override {
    standin::uninstall_all();
    tmp.reset();
  }
  virtual standin::Options options() { return {}; }

  Scene& scene() { return sim->scene(); }
  std::string path(const std::string& name) const { return tmp->path(name); }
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
  std::optional<orx_test::TempDir> tmp;
  std::filesystem::path dir;  // the test's own folder (tmp's)
  std::vector<std::string> events;
};

}  // namespace standin_test
