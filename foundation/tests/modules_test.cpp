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

// The full order when nothing is held back, built from the registry's own sequence.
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

// The whole order written out name by name, so a misspelt, dropped or moved name in any of
// the group lists shows here (the test above derives its expectation from those lists).
TEST(ModuleRegistry, BuildOrderNameByName) {
  const Names expected = {
      "orvex_qt", "orvex_data", "orvex_i18n", "orvex_runtime", "orvex_errors", "orvex_log",
      "orvex_appdata", "orvex_updater", "orvex_camera", "orvex_viewport", "orvex_thumbnail",
      "orvex_renderer_base", "orvex_renderer_vray", "orvex_renderer_corona", "orvex_postfx",
      "orvex_environment", "orvex_visibility", "orvex_recipe", "orvex_batch", "orvex_revirazo",
      "orvex_viewgeo", "orvex_revirazo_max", "orvex_viewgeo_max", "orvex_ai", "orvex_aitimeline",
      "orvex_aiedit", "orvex_aiprogress", "orvex_aiproject", "orvex_aiexamples", "orvex_aicontext",
      "orvex_aibrief", "orvex_flow", "orvex_bridgeclient", "orvex_bridgerun", "orvex_bridgepkg",
      "orvex_aisetup", "orvex_aiqueue", "orvex_aiset", "orvex_aimatch", "orvex_aiadjust",
      "orvex_aimanage", "orvex_core", "orvex_host", "orvex_style", "orvex_widgets", "orvex_post_ui",
      "orvex_winplace", "orvex_density", "orvex_aidesc_ui", "orvex_aicards_ui",
      "orvex_aiprogress_ui", "orvex_aitab_ui", "orvex_aiset_ui", "orvex_aimanage_ui",
      "orvex_setboard_ui", "orvex_ai_ui", "orvex_aisetup_ui", "orvex_aikit_ui", "orvex_aistatus_ui",
      "orvex_aisuggest_ui", "orvex_aiqueue_hub", "orvex_aiframe", "orvex_comments_ui",
      "orvex_aiset_hub", "orvex_aiedit_region", "orvex_aiedit_canvas", "orvex_aiedit_pending",
      "orvex_aiedit_hub", "orvex_aiedit_ui", "orvex_aiedit_held", "orvex_aiadjust_ui",
      "orvex_aihub_ui", "orvex_sky", "orvex_testrow", "orvex_maxrender", "orvex_newcam",
      "orvex_layout", "orvex_controllers", "orvex_revirazo_ui", "orvex_groups_ui", "orvex_viewer_ui",
      "orvex_main",
  };
  ASSERT_EQ(expected.size(), 82u);
  EXPECT_EQ(names(M::BUILD_MODULE_ORDER), expected);
  EXPECT_EQ(names(M::DEV_RELOAD_ORDER), expected);
  EXPECT_EQ(names(M::AI_PROMPT_MODULES), (Names{"orvex_ai", "orvex_aidesc_ui", "orvex_aicards_ui", "orvex_ai_ui"}));
  EXPECT_EQ(names(M::AI_HUB_MODULES),
            (Names{"orvex_aitimeline", "orvex_aiedit", "orvex_aiproject", "orvex_aicontext", "orvex_aibrief",
                   "orvex_flow", "orvex_bridgeclient", "orvex_bridgerun", "orvex_bridgepkg", "orvex_aisetup",
                   "orvex_aiqueue", "orvex_aikit_ui", "orvex_aistatus_ui", "orvex_aisuggest_ui",
                   "orvex_aiexamples", "orvex_aiqueue_hub", "orvex_aiframe", "orvex_comments_ui",
                   "orvex_aihub_ui", "orvex_aiset", "orvex_aimatch", "orvex_aiadjust", "orvex_aitab_ui",
                   "orvex_aiset_ui", "orvex_aiset_hub", "orvex_setboard_ui", "orvex_aisetup_ui",
                   "orvex_aimanage", "orvex_aimanage_ui", "orvex_aiedit_region", "orvex_aiedit_canvas",
                   "orvex_aiedit_pending", "orvex_aiedit_hub", "orvex_aiedit_ui", "orvex_aiedit_held",
                   "orvex_aiadjust_ui"}));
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
