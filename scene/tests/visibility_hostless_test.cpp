// The visibility service without the host: every operation answers its simulated or empty
// result and touches nothing.
#include "scene/orvex_visibility.h"

#include "core/orx_loader.h"

#include <gtest/gtest.h>

namespace {

namespace vis = orvex_visibility;
using orx::Json;

class VisibilityHostless : public ::testing::Test {
 protected:
  void SetUp() override { orx::loader::reset_for_tests(); }
};

TEST_F(VisibilityHostless, EveryOperationGivesItsHostlessResult) {
  ASSERT_FALSE(orvex_runtime::HAS_MAX());
  EXPECT_EQ(vis::layer_ids_for({"a", "b"}), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(vis::_read_refs(vis::HostValue(1)).empty());
  EXPECT_FALSE(vis::_write_refs(vis::HostValue(1), {}));
  EXPECT_FALSE(vis::_ref_fns().has_value());
  EXPECT_TRUE(vis::_node(5).is_none());
  EXPECT_EQ(vis::get_all_layers(),
            (std::vector<std::string>{"0 (default)", "Furniture", "Walls", "Trees_exterior", "MEP_pipes", "Lighting"}));
  EXPECT_EQ(vis::snapshot_layers(), (vis::LayerSnapshot{{"Furniture", true}, {"Trees_exterior", false}}));
  EXPECT_EQ(vis::restore_layers({{"Furniture", false}}), 0);
  EXPECT_EQ(vis::revert_vis_changes(), 0);
  vis::drop_vis_changes();
  EXPECT_EQ(vis::apply_vis_override(1001)["status"], "skipped");
  EXPECT_FALSE(vis::grab_begin(1001).has_value());
  EXPECT_TRUE(vis::grab_end(std::nullopt));
  EXPECT_EQ(vis::hide_items(1001), Json({{"on", false}, {"items", Json::array()}, {"missing", 0}}));
  EXPECT_EQ(vis::add_hide_layers(1001, {"a"}), Json({{"ok", nullptr}, {"added", 0}}));
  EXPECT_EQ(vis::add_hide_nodes(1001, {}), Json({{"ok", nullptr}, {"added", 0}, {"skipped", 0}}));
  EXPECT_EQ(vis::remove_hide_items(1001, {{"layer", 0}}), std::nullopt);
  EXPECT_EQ(vis::remove_hide_nodes(1001, {}), 0);
  EXPECT_EQ(vis::set_vis_enabled(1001, true), std::nullopt);
  EXPECT_EQ(vis::clear_hide_items(1001), std::nullopt);
  EXPECT_EQ(vis::prune_missing(1001), 0);
  EXPECT_EQ(vis::relink_by_name(1001), Json({{"relinked", 0}, {"ambiguous", Json::array()}, {"not_found", Json::array()}}));
  EXPECT_FALSE(vis::copy_hide_refs(1001, 1002));
  EXPECT_FALSE(vis::copy_hide_list(1001, 1002));
  EXPECT_TRUE(vis::selected_nodes().empty());
  EXPECT_EQ(vis::select_hidden_nodes(1001), 0);
  EXPECT_TRUE(vis::selection_layer_names(std::vector<vis::HostValue>{}).empty());
  const auto tree = vis::layer_tree();
  ASSERT_EQ(tree.size(), 6u);
  EXPECT_EQ(tree[3], (std::pair<std::string, int>{"Trees_exterior", 0}));
  EXPECT_TRUE(vis::cameras_hiding({vis::HostValue(1)}, Json::array({{{"handle", 1001}, {"name", "x"}}})).empty());
}

TEST_F(VisibilityHostless, CountsComeFromTheRecordAlone) {
  const Json rec = {{"hidden_layers", {"Trees", "Walls"}}};
  EXPECT_EQ(vis::item_count(vis::HostValue(), rec), 2);
  EXPECT_EQ(vis::missing_names(vis::HostValue(), rec), Json({"Trees", "Walls"}));
  EXPECT_EQ(vis::item_count(vis::HostValue(), Json::object()), 0);
}

}  // namespace
