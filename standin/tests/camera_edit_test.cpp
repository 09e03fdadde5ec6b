// Rename, auto-rename, duplicate and delete over the stand-in: one labelled undo step each, and
// the postconditions checked against the scene.
#include "foundation/orvex_appdata.h"
#include "scene/orvex_camera.h"
#include "standin/tests/fixture.h"

namespace standin_test {
namespace {

namespace cam = orvex_camera;
using orx::Json;

class EditCamera : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    layer = scene().new_layer("Cams");
    tc = scene().create_node("Targetcamera", "Hero_16x9", standin::Matrix3::translation({100, 0, 50}));
    scene().set_layer(*tc, layer);
    scene().set_layer(*scene().node(tc->target), layer);
    orvex_appdata::_set_app_data(node_value(tc), {{"note", "n"}, {"ai_id", "abc"}});
  }
  std::shared_ptr<standin::Layer> layer;
  std::shared_ptr<standin::Node> tc;
};

TEST_F(EditCamera, RenameIsOneStepAndReadBack) {
  Json r = cam::_rename_camera_result(tc->handle, "  Spaced name ");
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["data"], Json({{"handle", tc->handle}, {"name", "  Spaced name "}}));
  EXPECT_EQ(scene().undo_labels(), std::vector<std::string>{"Rename Camera"});
  EXPECT_EQ(cam::_rename_camera_result(tc->handle, "  Spaced name ")["changed"], true);
  scene().delete_node(tc);
  r = cam::_rename_camera_result(tc->handle, "x");
  EXPECT_EQ(r["message"], "Camera node is unavailable");
  EXPECT_EQ(r["code"], "ORX-CAM-001");
}

TEST_F(EditCamera, AutoRenameReplacesOneTrailingSizeSuffix) {
  const std::pair<const char*, const char*> names[] = {
      {"Hero_1920x1080", "Hero"},          {"Hero_ 16 : 9 ", "Hero_ 16 : 9 "},
      {"Hero_16 : 9", "Hero"},             {"Hero_4\xC3\x97" "5", "Hero"},
      {"Hero_16X9", "Hero_16X9"},          {"Hero_1x1_2x3", "Hero_1x1"},
      {"Hero", "Hero"},
  };
  for (const auto& [in, base] : names) EXPECT_EQ(cam::_strip_size_suffix(in), base) << in;
  EXPECT_EQ(cam::auto_rename_camera(tc->handle, "16:9"), "Hero_16x9");
  EXPECT_EQ(cam::auto_rename_camera(tc->handle, "4 \xC3\x97 5"), "Hero_4x5");
  EXPECT_EQ(cam::auto_rename_camera(tc->handle, ""), "Hero_");
  EXPECT_EQ(tc->name, "Hero_");
  EXPECT_EQ(scene().undo_labels().back(), "Auto Rename Camera");
  scene().delete_node(tc);
  EXPECT_EQ(cam::auto_rename_camera(tc->handle, "1:1"), false);
}

TEST_F(EditCamera, DuplicateCopiesTheCameraItsTargetLayerAndDataWithoutTheAiIdentity) {
  const auto [ok, name] = cam::duplicate_camera(tc->handle);
  ASSERT_TRUE(ok) << name;
  EXPECT_EQ(name, "Hero_16x9_copy001");
  auto copy = scene().node_by_name(name);
  ASSERT_TRUE(copy);
  auto t2 = scene().node(copy->target);
  ASSERT_TRUE(t2);
  EXPECT_EQ(t2->name, name + ".Target");
  EXPECT_EQ(copy->cls, "Targetcamera");
  EXPECT_DOUBLE_EQ(copy->transform.position().x, tc->transform.position().x + 50.0);
  EXPECT_DOUBLE_EQ(t2->transform.position().x, scene().node(tc->target)->transform.position().x + 50.0);
  EXPECT_EQ(copy->layer, layer);
  EXPECT_EQ(t2->layer, layer);
  const Json d = orvex_appdata::_get_app_data(node_value(copy));
  EXPECT_EQ(d["ai_id"], "");
  EXPECT_EQ(d["note"], "n");
  EXPECT_EQ(scene().undo_labels(), std::vector<std::string>{"Duplicate Camera"});
  ASSERT_TRUE(scene().undo());
  EXPECT_FALSE(scene().node(copy->handle));

  auto free_cam = scene().create_node("Freecamera", "Loose");
  const auto [ok2, name2] = cam::duplicate_camera(free_cam->handle, -10.0);
  ASSERT_TRUE(ok2);
  EXPECT_EQ(scene().node_by_name(name2)->target, 0);
  scene().delete_node(free_cam);
  EXPECT_EQ(cam::duplicate_camera(free_cam->handle), std::make_pair(false, std::string("Camera not found or deleted")));
}

TEST_F(EditCamera, DeleteTakesTheTargetFirstAndChecksBothAreGone) {
  const std::int64_t target = tc->target;
  Json r = cam::_delete_camera_result(tc->handle);
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["data"], Json({{"handle", tc->handle}, {"camera_deleted", true}, {"target_deleted", true}}));
  EXPECT_FALSE(scene().node(target));
  EXPECT_EQ(scene().undo_labels(), std::vector<std::string>{"Delete Camera"});
  EXPECT_FALSE(cam::delete_camera(tc->handle));

  auto loose = scene().create_node("Freecamera", "Loose");
  EXPECT_TRUE(cam::delete_camera(loose->handle));

  // A host that refuses the target's deletion: the camera stays, nothing changed.
  auto c = scene().create_node("Targetcamera", "Stubborn");
  const HostValue host_delete = rt.get("delete");
  const std::int64_t stubborn_target = c->target;
  sim->runtime().define_function("delete", [host_delete, stubborn_target](const HostArgs& a) -> HostValue {
    if (!a.positional.empty() && a.positional[0].is_node() && a.positional[0].as_node()->handle() == stubborn_target) return true;  // says yes, does nothing
    return host_delete(a);
  });
  r = cam::_delete_camera_result(c->handle);
  EXPECT_EQ(r["ok"], false);
  EXPECT_EQ(r["changed"], false);
  EXPECT_EQ(r["message"], "Camera target delete postcondition was not confirmed");
  EXPECT_TRUE(scene().node(c->handle));
}

TEST_F(EditCamera, ResolutionReadsFallBackToTheRenderSize) {
  scene().set_render_size(1280, 720);
  EXPECT_EQ(cam::get_camera_resolution(tc->handle), cam::Size(1280, 720));  // no size of its own
  orvex_appdata::_set_app_data(node_value(tc), {{"width", 1920.9}, {"height", "1080"}});
  EXPECT_EQ(cam::get_camera_resolution(tc->handle), cam::Size(1920, 1080));
  orvex_appdata::_set_app_data(node_value(tc), {{"width", 800}, {"height", nullptr}});
  EXPECT_EQ(cam::get_camera_resolution(tc->handle), cam::Size(1280, 720));
  scene().set_render_size(40000, 720);
  EXPECT_EQ(cam::get_render_resolution(), cam::Size(1920, 1080));
  scene().delete_node(tc);
  scene().set_render_size(640, 480);
  EXPECT_EQ(cam::get_camera_resolution(tc->handle), cam::Size(640, 480));
}

}  // namespace
}  // namespace standin_test
