// Hide-list storage and the scene lookups of the visibility service, over the stand-in.
#include "standin/tests/visibility_fixture.h"

#include <regex>

namespace standin_test {
namespace {

using Store = VisibilityRoom;

TEST_F(Store, LayerIdsAreMadeOnceAndFoundByIdAfterARename) {
  const auto ids = vis::layer_ids_for({"A", "Nope", "A", "C"});
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_TRUE(std::regex_match(ids[0], std::regex("[0-9a-f]{16}")));
  EXPECT_EQ(ids[1], "");
  EXPECT_EQ(ids[2], ids[0]);
  EXPECT_NE(ids[3], ids[0]);
  EXPECT_EQ(vis::layer_ids_for({"A"}), std::vector<std::string>{ids[0]});  // kept, not rewritten
  EXPECT_TRUE(vis::layer_ids_for({}).empty());
  EXPECT_TRUE(scene().undo_steps().empty());

  // The id wins over the name: a renamed layer is still found, its row keeps the stored name.
  scene().set_layer_name(*A, "A renamed");
  const Json rec = {{"hidden_layers", {"A", "C", "B"}}, {"hide_layer_ids", {ids[0], "feedfeedfeedfeed"}}};
  const auto rows = vis::_resolve_layers(rec);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "A");
  EXPECT_EQ(rows[0].layer, layer_value(A));
  EXPECT_EQ(rows[1].layer, layer_value(C));  // unknown id: found by name, stored id kept
  EXPECT_EQ(rows[1].lid, "feedfeedfeedfeed");
  EXPECT_EQ(rows[2].lid, "");  // past the end of the id list
  EXPECT_EQ(rows[2].layer, layer_value(B));
  EXPECT_TRUE(vis::_resolve_layers(Json{{"hidden_layers", {"Gone"}}})[0].layer.is_none());
}

TEST_F(Store, TwoLayersWithOneIdGiveTheFirst) {
  const std::string id = vis::layer_ids_for({"B"})[0];
  rt.call("setAppData", vis::_layer_ref(layer_value(C)), vis::LAYER_ID_CHUNK, id);
  EXPECT_EQ(vis::_scene_layers().by_id.at(id), layer_value(B));
}

TEST_F(Store, ObjectListRoundTripsWithMissingObjects) {
  EXPECT_TRUE(vis::_read_refs(v(cam)).empty());
  EXPECT_TRUE(vis::_write_refs(v(cam), {}));  // empty write adds no attribute
  EXPECT_FALSE(cam->hide_refs.has_value());
  ASSERT_TRUE(list_objects({box, chair}));
  EXPECT_TRUE(cam->hide_refs.has_value());
  EXPECT_TRUE(scene().undo_steps().empty());

  scene().delete_node(chair);
  auto refs = vis::_read_refs(v(cam));
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].node, v(box));
  EXPECT_TRUE(refs[1].node.is_none());
  EXPECT_EQ(refs[1].name, "Chair");
  ASSERT_TRUE(vis::_write_refs(v(cam), refs));  // the missing entry keeps its name
  EXPECT_EQ(cam->hide_refs->names, (std::vector<std::string>{"Box01", "Chair"}));
  EXPECT_FALSE(cam->hide_refs->refs[1].has_value());

  // Names beyond the monitors read with no node; monitors beyond the names are not read.
  cam->hide_refs->names.push_back("Extra");
  refs = vis::_read_refs(v(cam));
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_TRUE(refs[2].node.is_none());
  EXPECT_FALSE(vis::_write_refs(HostValue(), refs));
  EXPECT_TRUE(vis::_read_refs(HostValue()).empty());
}

TEST_F(Store, RenamedObjectsAreStoredUnderTheirNewNameOnce) {
  ASSERT_TRUE(list_objects({box}));
  scene().set_name(*box, "Sofa");
  const auto fresh = vis::_sync_names(v(cam), vis::_read_refs(v(cam)));
  EXPECT_EQ(fresh[0].name, "Sofa");
  EXPECT_EQ(cam->hide_refs->names[0], "Sofa");
  rt.set("orxHideRefsSet", HostFunction([](const HostArgs&) -> HostValue { throw orvex_runtime::HostError("no write expected"); }));
  EXPECT_EQ(vis::_sync_names(v(cam), fresh)[0].name, "Sofa");
  EXPECT_EQ(logged("could not be written"), 0u);
}

TEST_F(Store, UnavailableHelpersReadEmptyAndRefuseWrites) {
  standin::attach_hide_refs(*sim, standin::HideRefsScript::TextGetter);
  EXPECT_TRUE(vis::_read_refs(v(cam)).empty());
  EXPECT_FALSE(vis::read_refs_checked(v(cam)).has_value());
  EXPECT_FALSE(list_objects({box}));
  EXPECT_EQ(logged("ORX-VIS-004"), 0u);

  rt.set("orxHideRefsGet", HostValue());
  standin::attach_hide_refs(*sim, standin::HideRefsScript::Raise);
  EXPECT_TRUE(vis::_read_refs(v(cam)).empty());
  EXPECT_FALSE(list_objects({box}));
  EXPECT_EQ(logged("ORX-VIS-004 Object list helpers unavailable: "), 2u);  // every try runs the text again
}

TEST_F(Store, LookupsAnswerPlainFallbacks) {
  EXPECT_EQ(vis::_node(h(box)), v(box));
  EXPECT_TRUE(vis::_node(999999).is_none());
  scene().delete_node(chair);
  EXPECT_TRUE(vis::_node(h(chair)).is_none());
  EXPECT_EQ(vis::_anim_handle(v(box)), h(box));

  EXPECT_TRUE(vis::_is_light(v(lamp_b)));
  EXPECT_FALSE(vis::_is_light(v(box)));
  EXPECT_EQ(vis::_light_prop(v(lamp_b)), "on");
  EXPECT_EQ(vis::_light_prop(v(sun)), "enabled");
  EXPECT_EQ(vis::_light_prop(v(box)), std::nullopt);

  const auto group = vis::_expand_group(v(table));
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(group[0], v(table));
  EXPECT_EQ(vis::_expand_group(v(box)).size(), 1u);

  auto D = scene().new_layer("D");
  scene().set_layer_parent(*D, B);
  on(chair, D);
  EXPECT_EQ(vis::_layer_chain_names(v(lamp_b)), (std::vector<std::string>{"B", "A"}));
  const auto lights = vis::_scene_lights();
  EXPECT_EQ(lights.size(), 3u);  // lamp_b, lamp_c, sun
}

TEST_F(Store, AGroupChildThatIsNoMemberIsDroppedWithItsSubtree) {
  auto stray = scene().create_node("Box", "Stray");
  scene().set_parent(*stray, table.get());
  scene().set_parent(*leg2, stray.get());  // a member below a non-member
  const auto group = vis::_expand_group(v(table));
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[1], v(leg1));
}

}  // namespace
}  // namespace standin_test
