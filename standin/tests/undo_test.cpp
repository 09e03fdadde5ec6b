// Undo steps: one step per named block, nothing while recording is off, and undo/redo hooks.
#include "standin/tests/fixture.h"

namespace standin_test {
namespace {

class Undo : public StandinTest {
 protected:
  HostValue hold() { return rt.get("theHold"); }
  void begin() { hold().get("Begin").call(); }
  void accept(const std::string& label) { hold().get("Accept").call(label); }
};

TEST_F(Undo, ANamedBlockIsOneStepThatUndoesAndRedoes) {
  auto cam = scene().create_node("Physical", "Cam");
  HostValue c = node_value(cam);
  listen({"sceneUndo", "sceneRedo"});
  HostValue label;
  rt.get("callbacks").get("addScript").call(HostName{"sceneUndo"}, HostFunction([&](const HostArgs&) -> HostValue {
                                              label = rt.get("callbacks").get("notificationParam").call();
                                              // Handlers run after the change: they see the old values.
                                              EXPECT_EQ(rt.call("getNodeByName", "Cam").get("f_number"), HostValue(8.0));
                                              return {};
                                            }),
                                            kw("id", HostName{"probe"}));

  begin();
  c.set("f_number", 2.8);
  c.set("name", "Hero");
  c.set("pos", standin::make_point3({5, 6, 7}));
  c.set("isHidden", true);
  accept("Orvex: Set Camera Property");
  ASSERT_EQ(scene().undo_labels(), (std::vector<std::string>{"Orvex: Set Camera Property"}));

  ASSERT_TRUE(scene().undo());
  EXPECT_EQ(c.get("f_number"), HostValue(8.0));
  EXPECT_EQ(c.get("name"), HostValue("Cam"));
  EXPECT_EQ(cam->transform, standin::Matrix3());
  EXPECT_FALSE(cam->hidden);
  EXPECT_EQ(label, HostValue("Orvex: Set Camera Property"));

  ASSERT_TRUE(scene().redo());
  EXPECT_EQ(c.get("f_number"), HostValue(2.8));
  EXPECT_EQ(c.get("name"), HostValue("Hero"));
  EXPECT_EQ(cam->transform.position(), (standin::Vec3{5, 6, 7}));
  EXPECT_TRUE(cam->hidden);
  EXPECT_EQ(events, (std::vector<std::string>{"sceneUndo", "sceneRedo"}));
  EXPECT_FALSE(scene().redo()) << "nothing left to redo";
}

TEST_F(Undo, WritesWithRecordingOffOrOutsideABlockLeaveNoStep) {
  auto cam = scene().create_node("Physical", "Cam");
  HostValue c = node_value(cam);
  c.set("f_number", 4.0);  // outside any block

  begin();
  hold().get("Suspend").call();
  EXPECT_TRUE(hold().get("IsSuspended").call().as_bool());
  c.set("f_number", 5.6);
  rt.call("delete", rt.call("Physical"));
  hold().get("Resume").call();
  accept("Batch");

  {
    Scene::UndoOff off(scene());  // the native form
    c.set("name", "Quiet");
  }
  EXPECT_TRUE(scene().undo_steps().empty());
  EXPECT_FALSE(scene().undo());
  EXPECT_EQ(c.get("f_number"), HostValue(5.6));
}

TEST_F(Undo, NestedBlocksFormOneStepUnderTheOuterLabel) {
  auto box = scene().create_node("Box", "B");
  begin();
  node_value(box).set("height", 10.0);
  begin();
  node_value(box).set("width", 20.0);
  accept("inner");
  accept("outer");
  EXPECT_EQ(scene().undo_labels(), (std::vector<std::string>{"outer"}));
  scene().undo();
  EXPECT_EQ(node_value(box).get("height"), HostValue(100.0));
  EXPECT_EQ(node_value(box).get("width"), HostValue(100.0));
}

TEST_F(Undo, CancelRevertsTheOpenBlock) {
  auto box = scene().create_node("Box", "B");
  begin();
  node_value(box).set("height", 10.0);
  rt.call("Box", kw("name", "Extra"));
  hold().get("Cancel").call();
  EXPECT_EQ(node_value(box).get("height"), HostValue(100.0));
  EXPECT_TRUE(rt.call("getNodeByName", "Extra").is_none());
  EXPECT_TRUE(scene().undo_steps().empty());
  EXPECT_FALSE(hold().get("Holding").call().as_bool());

  // A native block whose hold a script cancelled closes quietly.
  {
    Scene::UndoBlock block(scene(), "Native");
    node_value(box).set("height", 20.0);
    hold().get("Cancel").call();
  }
  EXPECT_EQ(node_value(box).get("height"), HostValue(100.0));
  EXPECT_TRUE(scene().undo_steps().empty());
}

TEST_F(Undo, DeletionUndoesToTheSameNodeAndHandle) {
  auto cam = scene().create_node("Targetcamera", "Cam");
  auto target = scene().node(cam->target);
  ASSERT_TRUE(target);
  auto box = scene().create_node("Box", "Child");
  scene().set_parent(*box, cam.get());
  scene().set_viewport_camera(1, cam);
  scene().select({cam});
  const std::int64_t h = cam->handle;

  scene().user_edit("Delete Camera", [&] { rt.call("delete", node_value(target)); });
  EXPECT_TRUE(rt.call("isDeleted", node_value(cam)).as_bool()) << "deleting a target takes its camera";
  HostValue remembered = rt.call("getAnimByHandle", h);
  ASSERT_FALSE(remembered.is_none()) << "the undo step still holds the deleted node";
  EXPECT_TRUE(rt.call("isDeleted", remembered).as_bool());
  EXPECT_FALSE(rt.call("isValidNode", remembered).as_bool());
  EXPECT_THROW(remembered.get("name"), HostError);
  EXPECT_EQ(box->parent, 0);
  EXPECT_EQ(rt.get("viewport").get("getType").call(kw("index", 1)), HostValue(HostName{"view_persp_user"}));
  EXPECT_TRUE(scene().selection().empty());

  scene().undo();
  EXPECT_FALSE(rt.call("isDeleted", node_value(cam)).as_bool());
  EXPECT_EQ(rt.call("getAnimByHandle", h).get("target"), node_value(target));
  EXPECT_EQ(box->parent, h);
  EXPECT_EQ(scene().viewport_camera(1), cam);
  EXPECT_EQ(scene().selection().size(), 1u);
}

TEST_F(Undo, ADeletedNodeNobodyHoldsIsGone) {
  auto box = scene().create_node("Box", "B");
  const std::int64_t h = box->handle;
  rt.call("delete", node_value(box));  // outside any block: no undo step keeps it
  box.reset();
  EXPECT_TRUE(rt.call("getAnimByHandle", h).is_none());
}

TEST_F(Undo, TargetingThroughAPropertyIsOneStep) {
  auto cam = scene().create_node("Freecamera", "Cam");
  scene().user_edit("Target", [&] { node_value(cam).set("type", HostName{"target"}); });
  EXPECT_EQ(rt.call("classOf", node_value(cam)).text(), "Targetcamera");
  auto target = scene().node(cam->target);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->name, "Cam.Target");
  scene().undo();
  EXPECT_EQ(rt.call("classOf", node_value(cam)).text(), "Freecamera");
  EXPECT_TRUE(target->deleted);
  EXPECT_EQ(cam->target, 0);
}

}  // namespace
}  // namespace standin_test
