#include "foundation/orvex_modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string_view>;
namespace M = orvex_modules;

template <class List>
Names names(const List& list) {
  return Names(list.begin(), list.end());
}

Names concat(std::initializer_list<Names> parts) {
  Names out;
  for (const Names& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

bool has(const Names& list, std::string_view n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// The full order when nothing is held back, built from the Part's own sequence.
Names full_order() {
  return concat({{"orvex_qt", "orvex_data", "orvex_i18n"}, names(M::CORE_SERVICE_MODULES), {"orvex_core"},
                 names(M::UI_MODULES)});
}

TEST(ModuleRegistry, BuildOrderHoldsAll82NamesWithTheFacadeBetweenServicesAndUi) {
  Names order = names(M::BUILD_MODULE_ORDER);
  ASSERT_EQ(order.size(), 82u);
  EXPECT_EQ(order, full_order());
  EXPECT_EQ(Names(order.begin(), order.begin() + 4), (Names{"orvex_qt", "orvex_data", "orvex_i18n", "orvex_runtime"}));
  EXPECT_EQ(Names(order.end() - 3, order.end()), (Names{"orvex_groups_ui", "orvex_viewer_ui", "orvex_main"}));

  auto core = std::find(order.begin(), order.end(), "orvex_core");
  ASSERT_NE(core, order.end());
  EXPECT_EQ(*(core - 1), "orvex_aimanage");
  EXPECT_EQ(*(core + 1), "orvex_host");

  EXPECT_EQ(std::count(order.begin(), order.end(), "orvex_controllers"), 1);
  auto ctl = std::find(order.begin(), order.end(), "orvex_controllers");
  EXPECT_EQ(*(ctl - 1), "orvex_layout");  // its place in the UI list, not at the end of the services

  EXPECT_TRUE(M::HELD_BACK_MODULES.empty());
  EXPECT_EQ(names(M::DEV_RELOAD_ORDER), order);
  EXPECT_NE(static_cast<const void*>(M::DEV_RELOAD_ORDER.data()), static_cast<const void*>(M::BUILD_MODULE_ORDER.data()));

  EXPECT_EQ(M::SERVICE_MODULES.size(), 39u);
  EXPECT_EQ(M::SERVICE_MODULES.back(), "orvex_controllers");
  EXPECT_EQ(M::CORE_SERVICE_MODULES.front(), "orvex_runtime");
  EXPECT_EQ(M::CORE_SERVICE_MODULES.back(), "orvex_aimanage");
}

TEST(ModuleRegistry, FeatureSwitchesHoldBackTheirGroupsFromTheOrdersOnly) {
  const Names prompt = names(M::AI_PROMPT_MODULES), hub = names(M::AI_HUB_MODULES);
  struct Case {
    bool ai_prompt, ai_hub;
    Names held;
    std::size_t kept;
  };
  const Case cases[] = {
      {true, true, {}, 82},
      {false, true, concat({prompt, hub}), 42},   // the hub goes with the prompt feature
      {false, false, concat({prompt, hub}), 42},
      {true, false, hub, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "prompt=" << c.ai_prompt << " hub=" << c.ai_hub);
    M::ModuleLists lists = M::derive_lists(c.ai_prompt, c.ai_hub);
    EXPECT_EQ(lists.HELD_BACK_MODULES, c.held);
    EXPECT_EQ(lists.BUILD_MODULE_ORDER.size(), c.kept);
    EXPECT_EQ(lists.DEV_RELOAD_ORDER, lists.BUILD_MODULE_ORDER);

    // What remains is the full order with the held names taken out, order unchanged.
    Names expected;
    for (std::string_view n : full_order())
      if (!has(c.held, n)) expected.push_back(n);
    EXPECT_EQ(lists.BUILD_MODULE_ORDER, expected);
    EXPECT_EQ(has(lists.BUILD_MODULE_ORDER, "orvex_ai_ui"), c.ai_prompt);
    EXPECT_TRUE(has(lists.BUILD_MODULE_ORDER, "orvex_aiprogress"));
    EXPECT_TRUE(has(lists.BUILD_MODULE_ORDER, "orvex_aiprogress_ui"));

    // Group lists keep every name.
    EXPECT_EQ(lists.SERVICE_MODULES.size(), 39u);
    EXPECT_TRUE(has(lists.SERVICE_MODULES, "orvex_aiproject"));
  }
}

}  // namespace
