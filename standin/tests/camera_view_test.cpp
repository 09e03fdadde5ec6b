// The camera the viewports show, and switching a viewport to a camera.
#include "standin/tests/camera_fixture.h"

namespace standin_test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

class CameraView : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    a = camera("Physical", "A");
    b = camera("VRayPhysicalCamera", "B");
    c = camera("CoronaCam", "C");
    no_camera_views();
    activate(1);
  }
  std::shared_ptr<standin::Node> a, b, c;
};

TEST_F(CameraView, TheActiveViewportsCameraAlwaysWins) {
  show(1, a);
  show(3, b);
  EXPECT_EQ(orvex_core::get_active_camera_handle(), a->handle);
  EXPECT_EQ(orvex_core::get_displayed_camera_handle(b->handle), a->handle);
}

TEST_F(CameraView, OtherwiseThePreferredCameraOnScreenElseTheFirst) {
  show(2, b);
  show(4, c);
  EXPECT_EQ(orvex_core::get_active_camera_handle(), std::nullopt);
  EXPECT_EQ(orvex_core::get_displayed_camera_handle(), b->handle);
  EXPECT_EQ(orvex_core::get_displayed_camera_handle(c->handle), c->handle);
  EXPECT_EQ(orvex_core::get_displayed_camera_handle(a->handle), b->handle);  // not on screen

  scene().delete_node(b);  // its viewport stops being a camera view
  EXPECT_EQ(orvex_core::get_displayed_camera_handle(), c->handle);
  perspective(4);
  EXPECT_EQ(orvex_core::get_displayed_camera_handle(), std::nullopt);
}

TEST_F(CameraView, ActivatingACameraViewportOnlyWhenTheActiveOneIsNone) {
  show(3, b);
  EXPECT_EQ(orvex_camera::_activate_camera_viewport(), 3);
  EXPECT_EQ(scene().content().views.active, 3);
  EXPECT_EQ(orvex_camera::_activate_camera_viewport(), std::nullopt);  // a camera view is active
  EXPECT_EQ(scene().content().views.active, 3);
}

TEST_F(CameraView, SelectingShowsTheCameraWithSafeFramesAndRedraws) {
  orvex_core::select_camera(a->handle);
  EXPECT_EQ(scene().viewport(1).type, "view_camera");
  EXPECT_EQ(scene().viewport(1).camera, a->handle);
  ASSERT_EQ(scene().selection().size(), 1u);
  EXPECT_EQ(scene().selection()[0], a);
  EXPECT_TRUE(scene().content().views.safe_frames);
  EXPECT_EQ(scene().complete_redraws, 1);
  EXPECT_THAT(console, HasSubstr("Switched viewport 1 to camera: A | select=True SafeFrame=ON\n"));
  EXPECT_TRUE(scene().undo_steps().empty());  // neither selection nor viewport is an undo step
}

TEST_F(CameraView, SafeFramesKeptAndSelectionLeftWhenNotAsked) {
  scene().select({c});
  orvex_core::select_camera(b->handle, false, false);
  EXPECT_FALSE(scene().content().views.safe_frames);
  EXPECT_EQ(scene().selection()[0], c);
  EXPECT_THAT(console, HasSubstr("Switched viewport 1 to camera: B | select=False SafeFrame=kept\n"));
}

TEST_F(CameraView, APreferredCameraViewportTakesTheCameraAndTheUsersViewStays) {
  show(2, b);
  orvex_core::select_camera(a->handle, true, true, true);
  EXPECT_EQ(scene().content().views.active, 2);
  EXPECT_EQ(scene().viewport(2).camera, a->handle);
  EXPECT_EQ(scene().viewport(1).type, "view_persp_user");
}

TEST_F(CameraView, AGoneCameraChangesNothingSilently) {
  const std::int64_t gone = c->handle;
  scene().delete_node(c);
  orvex_core::select_camera(gone);
  orvex_core::select_camera(123456);
  EXPECT_EQ(scene().viewport(1).type, "view_persp_user");
  EXPECT_TRUE(scene().selection().empty());
  EXPECT_EQ(scene().complete_redraws, 0);
  EXPECT_EQ(console, "");
}

TEST_F(CameraView, AHostFailureIsLoggedAndEarlierStepsStay) {
  sim->runtime().define_function("completeRedraw", [](const HostArgs&) -> HostValue {
    throw HostError("-- Runtime error: redraw refused");
  });
  orvex_core::select_camera(a->handle);
  EXPECT_EQ(scene().viewport(1).camera, a->handle);
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to select camera: -- Runtime error: redraw refused"));
}

}  // namespace
}  // namespace standin_test
