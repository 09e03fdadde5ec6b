// Cameras made from the active view, over the stand-in that runs the creation script natively.
#include "foundation/orvex_appdata.h"
#include "scene/orvex_camera.h"
#include "standin/tests/fixture.h"

#include <cmath>

namespace standin_test {
namespace {

namespace cam = orvex_camera;
using orx::Json;

class CreateCamera : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    view = scene().content().views.active;
    scene().set_viewport_type(view, "view_persp_user");
    scene().set_viewport_tm(view, standin::Matrix3::translation({100, -2000, 1500}).inverse());
    scene().set_viewport_fov(view, 60.0);
    scene().active_viewport().focal_distance = 2500.0;
  }
  std::shared_ptr<standin::Node> made(const Json& r) {
    return scene().node(r["data"]["handle"].get<std::int64_t>());
  }
  int view = 4;
};

TEST_F(CreateCamera, ClassesFallBackWhenTheirPluginIsAbsent) {
  struct Case {
    long long idx;
    bool corona, vray;
    const char* requested;
    const char* actual;
  };
  const Case cases[] = {
      {0, true, true, "Freecamera", "Targetcamera"},  // made targeted by the view: no fallback
      {1, true, true, "Physical", "Physical"},
      {2, true, true, "CoronaCam", "CoronaCam"},
      {3, true, true, "VRayPhysicalCamera", "VRayPhysicalCamera"},
      {9, true, true, "Freecamera", "Targetcamera"},
      {2, false, true, "CoronaCam", "Physical"},
      {3, true, false, "VRayPhysicalCamera", "Physical"},
  };
  for (const Case& c : cases) {
    scene().set_available(standin::Family::Corona, c.corona);
    scene().set_available(standin::Family::VRay, c.vray);
    const Json r = cam::_create_camera_from_active_view_result(c.idx);
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["data"]["requested_type"], c.requested);
    EXPECT_EQ(r["data"]["actual_type"], c.actual);
    const bool fallback = std::string(c.requested) != c.actual && std::string(c.requested) != "Freecamera";
    EXPECT_EQ(r["data"]["fallback"], fallback);
    EXPECT_EQ(r["warnings"], fallback ? Json({std::string("Requested ") + c.requested + "; created fallback " + c.actual})
                                      : Json::array());
  }
}

TEST_F(CreateCamera, StandsWhereTheViewStandsWithItsLensAndTargetInOneUndoStep) {
  auto ref = scene().create_node("Physical", "Existing");
  scene().set_prop(*ref, "f_number", 2.8);
  const Json r = cam::_create_camera_from_active_view_result(1);
  ASSERT_TRUE(r["ok"].get<bool>());
  auto c = made(r);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "Orvex_001");
  EXPECT_TRUE(c->transform.position() == scene().viewport_view(view).position());
  EXPECT_NEAR(scene().get_prop(*c, "target_distance").as_number(), 2500.0, 1e-6);
  EXPECT_NEAR(scene().camera_fov(*c), 60.0, 0.01);  // the focus correction, corrected once
  EXPECT_EQ(scene().get_prop(*c, "f_number"), HostValue(2.8));  // the scene's exposure
  EXPECT_EQ(c->layer->name, "VLM__CAMERAS");
  EXPECT_EQ(scene().node(c->target)->layer->name, "VLM__CAMERAS");
  EXPECT_EQ(scene().undo_labels(), std::vector<std::string>{"Create Camera from View"});
  ASSERT_TRUE(scene().undo());
  EXPECT_FALSE(scene().node(c->handle));
}

TEST_F(CreateCamera, LensIsMatchedOnlyInsideTheOpenBounds) {
  for (double fov : {0.5, 179.0}) {
    auto other = scene().create_node("Physical", "Viewer");
    scene().set_prop(*other, "fov", 50.0);
    scene().set_viewport_camera(view, other);
    scene().set_prop(*other, "specify_fov", true);
    scene().set_prop(*other, "fov", fov);
    const Json r = cam::_create_camera_from_active_view_result(1);
    auto c = made(r);
    EXPECT_EQ(scene().get_prop(*c, "focal_length_mm"), scene().get_prop(*scene().create_node("Physical"), "focal_length_mm"));
  }
}

TEST_F(CreateCamera, AnOrthographicViewGivesAnUntargetedCameraWithTheDefaultLens) {
  scene().set_viewport_type(view, "view_top");
  const Json r = cam::_create_camera_from_active_view_result(0, false);
  auto c = made(r);
  EXPECT_EQ(r["data"]["actual_type"], "Freecamera");
  EXPECT_EQ(c->target, 0);
  EXPECT_EQ(scene().get_prop(*c, "fov"), scene().get_prop(*scene().create_node("Freecamera"), "fov"));
  EXPECT_EQ(c->layer, scene().content().current_layer);
}

TEST_F(CreateCamera, NamesWithQuotesAndBackslashesReachTheHostUnchanged) {
  const std::string base = R"(Cam "A" \ B_)", layer = R"(Lay\"er\\)";
  const auto [ok, name] = cam::create_camera_from_active_view(0, true, layer, base);
  ASSERT_TRUE(ok);
  EXPECT_EQ(name, base + "001");
  EXPECT_TRUE(scene().layer_by_name(layer));
  EXPECT_NE(sim->scripts().log().back().find(R"(Cam \"A\" \\ B_)"), std::string::npos);
}

TEST_F(CreateCamera, ACameraThatCannotBeFoundAgainIsAFailure) {
  sim->scripts().on_text(cam::_create_camera_script(0, "Orvex_", true, "VLM__CAMERAS"),
                         [](const standin::ScriptCall&) -> HostValue { return "Ghost"; });
  const Json r = cam::_create_camera_from_active_view_result();
  EXPECT_FALSE(r["ok"].get<bool>());
  EXPECT_EQ(r["code"], "ORX-CAM-001");
  EXPECT_EQ(r["message"], "Created camera could not be resolved in the scene");
  EXPECT_EQ(cam::create_camera_from_active_view(), std::make_pair(false, std::string("Created camera could not be resolved in the scene")));

  sim->scripts().on_text(cam::_create_camera_script(0, "Orvex_", true, "VLM__CAMERAS"),
                         [](const standin::ScriptCall&) -> HostValue { throw orvex_runtime::HostError("-- boom"); });
  const Json e = cam::_create_camera_from_active_view_result();
  EXPECT_EQ(e["message"], "-- boom");
  EXPECT_FALSE(scene().holding());  // the undo block was closed
}

}  // namespace
}  // namespace standin_test
