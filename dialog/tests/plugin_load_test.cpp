#include "core/orx_loader.h"
#include "dialog/orx_plugin_load.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PluginLoad, RunsEachLoadStepOnceInBuildOrder) {
  orx::loader::reset_for_tests();
  const std::vector<std::string> ran = orx::load_plugin_modules();
  EXPECT_EQ(ran, (std::vector<std::string>{"orvex_qt", "orvex_data", "orvex_i18n", "orvex_runtime",
                                           "orvex_log", "orvex_core"}));

  // Each module's state was made once; a module read by another at load time finished first.
  const std::vector<std::string> log = orx::loader::load_log();
  for (const std::string& name : ran)
    EXPECT_EQ(std::count(log.begin(), log.end(), name), 1) << name;
  auto at = [&](const char* n) { return std::find(log.begin(), log.end(), n) - log.begin(); };
  EXPECT_LT(at("orvex_runtime"), at("orvex_core"));
  EXPECT_LT(at("orvex_log"), at("orvex_core"));

  // A second run finds everything loaded and makes no new state.
  orx::load_plugin_modules();
  EXPECT_EQ(orx::loader::load_log(), log);
}

}  // namespace
