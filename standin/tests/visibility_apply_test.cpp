// Layer snapshots, the change journal and applying a camera's hide list, over the stand-in.
#include "standin/tests/visibility_fixture.h"

namespace standin_test {
namespace {

using Apply = VisibilityRoom;

// The visible state of the room: layers, hidden flags and light switches.
std::string room_state(Scene& s) {
  std::string out;
  for (const auto& l : s.layers()) out += l->name + (l->on ? "+" : "-") + " ";
  for (const auto& n : s.nodes()) {
    out += n->name + (n->hidden ? "h" : "v");
    for (const char* p : {"on", "enabled"})
      if (s.has_prop(*n, p)) out += s.get_prop(*n, p).as_bool() ? "1" : "0";
    out += " ";
  }
  return out;
}

TEST_F(Apply, HidesLayersObjectsAndLightsAndRestoresExactly) {
  const std::string before = room_state(scene());
  record({{"vis_override", true}, {"hidden_layers", {"A", "Gone2", "Gone1", "Gone2"}}});
  ASSERT_TRUE(list_objects({table, lamp_c, chair}));
  scene().delete_node(chair);
  const auto snap = vis::snapshot_layers();
  const int redraws = scene().complete_redraws;

  const Json r = vis::apply_vis_override(h(cam));
  EXPECT_EQ(r["status"], "warning");
  EXPECT_EQ(r["applied"], true);
  EXPECT_EQ(r["hidden"], 1);
  EXPECT_EQ(r["missing"], Json({"Gone1", "Gone2"}));
  EXPECT_EQ(r["missing_nodes"], Json({"Chair"}));
  EXPECT_EQ(r["warnings"], Json({"Hidden layer(s) missing in scene: Gone1, Gone2", "Hidden object(s) missing in scene: Chair"}));
  EXPECT_EQ(r["nodes_hidden"], 4);  // table head, two legs, the listed lamp
  EXPECT_EQ(r["lights_off"], 2);    // lamp on B (inside A), the listed lamp on C; not the sun on C
  EXPECT_FALSE(A->on);
  EXPECT_TRUE(B->on);
  EXPECT_FALSE(scene().get_prop(*lamp_b, "on").as_bool());
  EXPECT_TRUE(scene().get_prop(*sun, "enabled").as_bool());
  EXPECT_TRUE(leg2->hidden);
  EXPECT_EQ(scene().complete_redraws, redraws + 1);
  EXPECT_TRUE(scene().undo_steps().empty());
  EXPECT_EQ(vis::vis_changed_layer_names(), std::vector<std::string>{"A"});

  EXPECT_EQ(vis::restore_layers(snap), static_cast<long long>(snap.size()));
  EXPECT_EQ(room_state(scene()), before.substr(0, before.find("Chair")) + before.substr(before.find("Lamp")));
  EXPECT_TRUE(vis::journal().empty());
  EXPECT_TRUE(scene().undo_steps().empty());
}

TEST_F(Apply, ResultsForOffEmptyCorruptAndDeletedCameras) {
  EXPECT_EQ(vis::apply_vis_override(h(cam))["status"], "skipped");
  record({{"vis_override", true}});
  const int redraws = scene().complete_redraws;
  const Json empty = vis::apply_vis_override(h(cam));
  EXPECT_EQ(empty["status"], "applied");
  EXPECT_EQ(empty["hidden"], 0);
  EXPECT_EQ(scene().complete_redraws, redraws + 1);

  rt.call("setAppData", v(cam), orvex_appdata::APP_DATA_CHUNK, "{not json");
  EXPECT_EQ(vis::apply_vis_override(h(cam))["status"], "skipped");

  scene().delete_node(cam);
  const Json gone = vis::apply_vis_override(h(cam));
  EXPECT_EQ(gone["status"], "failed");
  EXPECT_EQ(gone["errors"], Json({"Camera node is unavailable"}));
  EXPECT_EQ(gone["applied"], false);
}

TEST_F(Apply, AlreadyOffLayerCountsAndStillSwitchesItsLights) {
  scene().set_layer_on(*B, false);
  record({{"vis_override", true}, {"hidden_layers", {"B"}}});
  const Json r = vis::apply_vis_override(h(cam));
  EXPECT_EQ(r["hidden"], 1);
  EXPECT_EQ(r["lights_off"], 1);
  EXPECT_EQ(vis::journal().size(), 1u);  // the lamp only
}

TEST_F(Apply, JournalRevertsNewestFirstAndLeavesUserChangesAlone) {
  auto layer = layer_value(C);
  ASSERT_TRUE(vis::_set_tracked("layer", layer, "on", false, "C"));
  EXPECT_FALSE(vis::_set_tracked("layer", layer, "on", false, "C"));  // no change, no record
  layer.set("on", true);                                              // the user
  ASSERT_TRUE(vis::_set_tracked("layer", layer, "on", false, "C"));
  ASSERT_TRUE(vis::_set_tracked("node", v(box), "isHidden", true, "Box01"));
  v(box).set("isHidden", false);  // the user unhides it again
  EXPECT_EQ(vis::vis_changed_layer_names(), (std::vector<std::string>{"C", "C"}));
  EXPECT_EQ(vis::revert_vis_changes(), 1);
  EXPECT_TRUE(C->on);
  EXPECT_FALSE(box->hidden);
  EXPECT_EQ(vis::revert_vis_changes(), 0);

  vis::_set_tracked("layer", layer, "on", false, "C");
  vis::drop_vis_changes();
  EXPECT_EQ(vis::revert_vis_changes(), 0);
  EXPECT_FALSE(C->on);
}

TEST_F(Apply, RecordsOfDeletedNodesAndOfAResetSceneWriteNothing) {
  record({{"vis_override", true}, {"hidden_layers", {"C"}}});
  ASSERT_TRUE(list_objects({box}));
  vis::apply_vis_override(h(cam));
  scene().delete_node(box);
  EXPECT_EQ(vis::revert_vis_changes(), 3);  // layer C and its two lights; the deleted box is skipped

  vis::apply_vis_override(h(cam));
  auto old_c = C;
  scene().reset();  // a new empty scene: the journal's layer and lamp are gone
  auto c2 = scene().new_layer("C");
  scene().set_layer_on(*c2, false);
  EXPECT_EQ(vis::revert_vis_changes(), 0);
  EXPECT_FALSE(c2->on);      // the new scene's layer of the same name is not touched
  EXPECT_FALSE(old_c->on);   // and the old layer is not written either
}

TEST_F(Apply, AWholeRevertThatFailsKeepsItsRecords) {
  ASSERT_TRUE(vis::_set_tracked("layer", layer_value(C), "on", false, "C"));
  sim->runtime().set_missing("theHold");
  EXPECT_EQ(vis::revert_vis_changes(), 0);
  EXPECT_EQ(logged("ORX-VIS-003 revert_vis_changes failed: "), 1u);
  sim->runtime().set_missing("theHold", false);
  EXPECT_EQ(vis::journal().size(), 1u);
  EXPECT_EQ(vis::revert_vis_changes(), 1);
  EXPECT_TRUE(C->on);
}

TEST_F(Apply, AGrabEndThatFailsKeepsTheCapturesChangesJournalled) {
  record({{"vis_override", true}, {"hidden_layers", {"C"}}});
  auto token = vis::grab_begin(h(cam));
  ASSERT_FALSE(C->on);
  sim->runtime().set_missing("theHold");
  EXPECT_FALSE(vis::grab_end(token));
  EXPECT_EQ(logged("ORX-VIS-003 Hide list after capture failed: "), 1u);
  sim->runtime().set_missing("theHold", false);
  EXPECT_EQ(vis::restore_layers(vis::LayerSnapshot{{"C", true}}), 1);  // a later restore still finds them
  EXPECT_TRUE(C->on);
  EXPECT_TRUE(scene().get_prop(*lamp_c, "on").as_bool());
}

TEST_F(Apply, RestoreLayersCountsMissingLayersAndRedrawsOnlyOnChange) {
  vis::LayerSnapshot snap = vis::snapshot_layers();
  for (int i = 1; i <= 7; ++i) snap.emplace_back("Lost" + std::to_string(i), true);
  int redraws = scene().complete_redraws;
  EXPECT_EQ(vis::restore_layers(snap), static_cast<long long>(snap.size()));
  EXPECT_EQ(scene().complete_redraws, redraws);
  EXPECT_EQ(logged("restore_layers: 7 layer(s) no longer exist, skipped: Lost1, Lost2, Lost3, Lost4, Lost5"), 1u);
  scene().set_layer_on(*A, false);
  EXPECT_EQ(vis::restore_layers(vis::LayerSnapshot{{"A", true}}), 1);
  EXPECT_TRUE(A->on);
  EXPECT_EQ(scene().complete_redraws, redraws + 1);
  EXPECT_EQ(vis::restore_layers({}), 0);
}

TEST_F(Apply, NestedGrabsShowOnlyTheCapturedCamerasListAndPutThePreviewBack) {
  auto cam2 = scene().create_node("Physical", "Cam2");
  orvex_appdata::_set_app_data(v(cam2), {{"vis_override", true}, {"hidden_layers", {"B"}}});
  record({{"vis_override", true}, {"hidden_layers", {"C"}}});
  ASSERT_TRUE(list_objects({box}));
  const std::string before = room_state(scene());

  vis::apply_vis_override(h(cam));  // a preview of Cam's list
  const std::string preview = room_state(scene());
  auto outer = vis::grab_begin(h(cam2));
  EXPECT_TRUE(C->on);
  EXPECT_FALSE(box->hidden);
  EXPECT_FALSE(B->on);
  auto inner = vis::grab_begin(h(cam));
  EXPECT_TRUE(B->on);
  EXPECT_FALSE(C->on);
  EXPECT_TRUE(vis::grab_end(inner));
  EXPECT_FALSE(B->on);
  EXPECT_TRUE(C->on);
  EXPECT_TRUE(vis::grab_end(outer));
  EXPECT_EQ(room_state(scene()), preview);
  EXPECT_EQ(vis::journal().size(), 4u);  // layer C, the two lights on it, the box
  EXPECT_TRUE(vis::grab_end(std::nullopt));
  vis::revert_vis_changes();
  EXPECT_EQ(room_state(scene()), before);
  EXPECT_TRUE(scene().undo_steps().empty());
}

}  // namespace
}  // namespace standin_test
