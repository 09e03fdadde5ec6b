// Reading, editing, maintaining and copying hide lists, and the selection and layer tree, over
// the stand-in.
#include "standin/tests/visibility_fixture.h"

namespace standin_test {
namespace {

using Edit = VisibilityRoom;

TEST_F(Edit, HideItemsShowsRowsWithMissingEntriesLightsAndTheirLayers) {
  const std::string id_a = vis::layer_ids_for({"A"})[0];
  scene().set_layer_name(*A, "A2");  // found by its id
  record({{"vis_override", true}, {"hidden_layers", {"A", "B", "Gone"}}, {"hide_layer_ids", {id_a}}});
  ASSERT_TRUE(list_objects({box, lamp_c, chair}));
  scene().delete_node(chair);
  scene().set_name(*box, "Box02");  // renamed since it was listed

  const Json r = vis::hide_items(h(cam));
  EXPECT_EQ(r["on"], true);
  EXPECT_EQ(r["missing"], 2);
  const Json& it = r["items"];
  ASSERT_EQ(it.size(), 6u);
  EXPECT_EQ(it[0], Json({{"kind", "layer"}, {"index", 0}, {"stored", "A"}, {"name", "A2"}, {"missing", false},
                         {"light", false}, {"lights", 1}, {"layer", ""}}));
  EXPECT_EQ(it[1]["lights"], 1);  // the lamp on B, counted for A and for B
  EXPECT_EQ(it[2]["missing"], true);
  EXPECT_EQ(it[2]["lights"], 0);
  EXPECT_EQ(it[3], Json({{"kind", "node"}, {"index", 0}, {"stored", "Box02"}, {"name", "Box02"}, {"missing", false},
                         {"light", false}, {"lights", 0}, {"layer", "B"}, {"via_layer", "B"}}));
  EXPECT_EQ(it[4]["light"], true);
  EXPECT_EQ(it[4]["via_layer"], "");
  EXPECT_EQ(it[5]["missing"], true);
  EXPECT_EQ(it[5]["name"], "Chair");

  EXPECT_EQ(vis::item_count(v(cam), data()), 6);
  EXPECT_EQ(vis::missing_names(v(cam), data()), Json({"Gone", "Chair"}));
  EXPECT_EQ(vis::hide_items(999999)["items"], Json::array());
}

TEST_F(Edit, CamerasHidingNamesWhichCamerasHoldTheObjects) {
  auto cam2 = scene().create_node("Physical", "Cam2");
  ASSERT_TRUE(list_objects({box, lamp_b}));
  const Json cams = Json::array({{{"handle", h(cam)}, {"name", "Cam"}}, {{"handle", h(cam2)}, {"name", "Cam2"}}});
  EXPECT_EQ(vis::cameras_hiding({v(lamp_b), v(box)}, cams), Json({{"Cam", {"Box01", "LampB"}}}));
  EXPECT_EQ(vis::cameras_hiding({}, cams), Json::object());
}

TEST_F(Edit, AddingLayersKeepsOrderCapsAndIds) {
  Json r = vis::add_hide_layers(h(cam), {"C", "A", "C", "Nope"});
  EXPECT_EQ(r, Json({{"ok", true}, {"added", 3}}));
  Json d = data();
  EXPECT_EQ(d["hidden_layers"], Json({"C", "A", "Nope"}));
  EXPECT_EQ(d["hide_layer_ids"][2], "");
  EXPECT_EQ(d["vis_override"], true);
  vis::set_vis_enabled(h(cam), false);
  EXPECT_EQ(vis::add_hide_layers(h(cam), {"A", "Nope"}), Json({{"ok", true}, {"added", 0}}));
  EXPECT_EQ(data()["vis_override"], false);

  std::vector<std::string> many;
  for (int i = 0; i < 498; ++i) many.push_back("L" + std::to_string(i));
  record({{"hidden_layers", many}, {"hide_layer_ids", Json::array()}});
  EXPECT_EQ(vis::add_hide_layers(h(cam), {"x1", "x2", "x3"})["added"], 2);
  EXPECT_EQ(data()["hide_layer_ids"].size(), 500u);
  EXPECT_EQ(vis::add_hide_layers(h(cam), {"x4"})["added"], 0);
}

TEST_F(Edit, AddingObjectsSkipsTheCameraItsTargetDuplicatesAndDeletedNodes) {
  scene().delete_node(chair);
  const Json r = vis::add_hide_nodes(h(cam), {v(box), v(cam), node_value(scene().node(cam->target)), v(box), v(chair), v(lamp_b)});
  EXPECT_EQ(r, Json({{"ok", true}, {"added", 2}, {"skipped", 4}}));
  EXPECT_EQ(data()["vis_override"], true);
  EXPECT_EQ(vis::add_hide_nodes(h(cam), {v(box)}), Json({{"ok", true}, {"added", 0}, {"skipped", 1}}));
}

TEST_F(Edit, AnUnreadableObjectListIsNeverWrittenOver) {
  ASSERT_TRUE(list_objects({box, chair}));
  const standin::HideRefs stored = *cam->hide_refs;
  rt.set("orxHideRefsGet", HostFunction([](const HostArgs&) -> HostValue { throw orvex_runtime::HostError("-- read refused"); }));
  EXPECT_EQ(vis::add_hide_nodes(h(cam), {v(lamp_b)})["ok"], false);
  EXPECT_EQ(vis::remove_hide_items(h(cam), {{"node", 0}}), false);
  EXPECT_EQ(vis::remove_hide_nodes(h(cam), {v(box)}), 0);
  EXPECT_EQ(vis::clear_hide_items(h(cam)), false);
  auto cam2 = scene().create_node("Physical", "Cam2");
  EXPECT_FALSE(vis::copy_hide_refs(h(cam), h(cam2)));
  EXPECT_FALSE(vis::copy_hide_list(h(cam), h(cam2)));
  EXPECT_EQ(*cam->hide_refs, stored);
  EXPECT_GE(logged("ORX-VIS-004 Object list could not be read: "), 1u);
}

TEST_F(Edit, RemovingByKeyRenumbersAndTouchesOnlyTheNamedHalf) {
  record({{"vis_override", true}, {"hidden_layers", {"A", "B", "C"}}});
  ASSERT_TRUE(list_objects({box, chair, lamp_b}));
  EXPECT_EQ(vis::remove_hide_items(h(cam), {{"layer", 0}, {"node", 2}, {"other", 1}}), true);
  EXPECT_EQ(data()["hidden_layers"], Json({"B", "C"}));
  EXPECT_EQ(cam->hide_refs->names, (std::vector<std::string>{"Box01", "Chair"}));
  EXPECT_EQ(vis::hide_items(h(cam))["items"][2]["index"], 0);
  EXPECT_EQ(vis::remove_hide_items(h(cam), {}), true);

  scene().delete_node(chair);
  EXPECT_EQ(vis::remove_hide_nodes(h(cam), {v(box), v(lamp_c)}), 1);
  EXPECT_EQ(cam->hide_refs->names, std::vector<std::string>{"Chair"});  // missing entries stay
  EXPECT_EQ(vis::remove_hide_nodes(h(cam), {v(lamp_c)}), 0);

  // A corrupt record refuses the layer write and the object half is left alone.
  rt.call("setAppData", v(cam), orvex_appdata::APP_DATA_CHUNK, "{broken");
  EXPECT_EQ(vis::remove_hide_items(h(cam), {{"layer", 0}, {"node", 0}}), false);
  EXPECT_EQ(cam->hide_refs->names.size(), 1u);
}

TEST_F(Edit, PruneDropsOnlyWhatIsReallyGone) {
  record({{"vis_override", true}, {"hidden_layers", {"Gone1", "A", "Gone2"}}});
  ASSERT_TRUE(list_objects({box, chair}));
  scene().delete_node(chair);
  scene().delete_node(box);
  EXPECT_EQ(vis::prune_missing(h(cam)), 4);
  EXPECT_EQ(data()["hidden_layers"], Json({"A"}));
  EXPECT_TRUE(cam->hide_refs->names.empty());
  EXPECT_EQ(vis::prune_missing(h(cam)), 0);

  // A layer walk that stops part-way leaves unread layers unmatched: nothing is pruned.
  record({{"hidden_layers", {"A", "C"}}});
  int calls = 0;
  auto mgr = std::dynamic_pointer_cast<standin::MemberObject>(rt.get("LayerManager").as_object());
  const HostValue get_layer = rt.get("LayerManager").get("getLayer");
  mgr->function("getLayer", [&calls, get_layer](const HostArgs& a) -> HostValue {
    if (++calls > 2) throw orvex_runtime::HostError("-- layer table locked");
    return get_layer(a);
  });
  EXPECT_EQ(vis::prune_missing(h(cam)), 0);
  EXPECT_EQ(data()["hidden_layers"], Json({"A", "C"}));
}

TEST_F(Edit, RelinkFindsObjectsByTheirStoredNameOnlyWhenUnambiguous) {
  ASSERT_TRUE(list_objects({chair, chair, box}));
  scene().delete_node(chair);
  auto chair2 = scene().create_node("Box", "Chair");
  scene().delete_node(box);
  scene().create_node("Box", "Box01");
  scene().create_node("Box", "Box01");
  const Json r = vis::relink_by_name(h(cam));
  EXPECT_EQ(r, Json({{"relinked", 1}, {"ambiguous", {"Box01"}}, {"not_found", {"Chair"}}}));
  EXPECT_EQ(vis::_read_refs(v(cam))[0].node, v(chair2));
  EXPECT_EQ(vis::relink_by_name(h(cam))["relinked"], 0);
}

TEST_F(Edit, CopiesReplaceTheDestinationAndLeaveItsOwnCameraOut) {
  auto cam2 = scene().create_node("Physical", "Cam2");
  record({{"vis_override", true}, {"hidden_layers", {"A"}}, {"hide_layer_ids", {nullptr}}, {"note", "mine"}});
  ASSERT_TRUE(list_objects({box, cam2, chair}));
  scene().delete_node(chair);
  orvex_appdata::_set_app_data(v(cam2), {{"hidden_layers", {"C"}}, {"group", "g"}});
  ASSERT_TRUE(vis::copy_hide_list(h(cam), h(cam2)));
  const Json d2 = orvex_appdata::_get_app_data(v(cam2));
  EXPECT_EQ(d2["hidden_layers"], Json({"A"}));
  EXPECT_EQ(d2["hide_layer_ids"], Json({""}));
  EXPECT_EQ(d2["group"], "g");
  EXPECT_FALSE(d2.contains("note"));
  EXPECT_EQ(cam2->hide_refs->names, (std::vector<std::string>{"Box01", "Chair"}));

  // An empty source empties the destination; two empty lists write nothing.
  auto cam3 = scene().create_node("Physical", "Cam3");
  EXPECT_TRUE(vis::copy_hide_refs(h(cam3), h(cam2)));
  EXPECT_TRUE(cam2->hide_refs->names.empty());
  EXPECT_TRUE(vis::copy_hide_refs(h(cam3), h(cam3)));
  EXPECT_FALSE(cam3->hide_refs.has_value());

  rt.call("setAppData", v(cam3), orvex_appdata::APP_DATA_CHUNK, "{broken");
  EXPECT_FALSE(vis::copy_hide_list(h(cam), h(cam3)));
  EXPECT_FALSE(cam3->hide_refs.has_value());
}

TEST_F(Edit, SwitchAndClear) {
  record({{"vis_override", true}, {"hidden_layers", {"A"}}});
  EXPECT_EQ(vis::set_vis_enabled(h(cam), false), true);
  EXPECT_EQ(data()["vis_override"], false);
  EXPECT_EQ(vis::clear_hide_items(h(cam)), true);
  EXPECT_FALSE(cam->hide_refs.has_value());  // the empty list needed no write
  ASSERT_TRUE(list_objects({box}));
  vis::set_vis_enabled(h(cam), true);
  EXPECT_EQ(vis::clear_hide_items(h(cam)), true);
  EXPECT_EQ(data()["vis_override"], false);
  EXPECT_TRUE(cam->hide_refs->names.empty());
  scene().delete_node(cam);
  EXPECT_EQ(vis::set_vis_enabled(h(cam), true), false);
  EXPECT_EQ(vis::clear_hide_items(h(cam)), false);
}

TEST_F(Edit, SelectionAndLayerTree) {
  scene().select({box, chair});
  scene().delete_node(chair);
  EXPECT_EQ(vis::selected_nodes(), std::vector<HostValue>{v(box)});
  EXPECT_EQ(vis::selection_layer_names(), std::vector<std::string>{"B"});
  EXPECT_EQ(vis::selection_layer_names(std::vector<HostValue>{v(box), v(lamp_b), v(sun)}),
            (std::vector<std::string>{"B", "C"}));
  EXPECT_TRUE(vis::selection_layer_names(std::vector<HostValue>{}).empty());

  ASSERT_TRUE(list_objects({lamp_b, chair, lamp_c}));
  const int redraws = scene().redraws;
  EXPECT_EQ(vis::select_hidden_nodes(h(cam)), 2);
  EXPECT_EQ(scene().content().selection, (std::vector<std::int64_t>{h(lamp_b), h(lamp_c)}));
  EXPECT_EQ(scene().redraws, redraws + 1);

  auto zed = scene().new_layer("zed");
  auto apple = scene().new_layer("apple");
  scene().set_layer_parent(*zed, apple);
  using Row = std::pair<std::string, int>;
  EXPECT_EQ(vis::layer_tree(), (std::vector<Row>{{"0", 0}, {"A", 0}, {"B", 1}, {"apple", 0}, {"zed", 1}, {"C", 0}}));
}

}  // namespace
}  // namespace standin_test
