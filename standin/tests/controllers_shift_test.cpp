// The lens-shift fix in the camera editor over the stand-in and the smart-camera host service:
// the box for the selected camera, one notice per scene file, fixing one or all, the ignore mark.
#include "revirazo/orvex_revirazo_max_bind.h"
#include "standin/tests/controllers_edit_fixture.h"

#include <QAbstractButton>

namespace standin_test {
namespace {

class Shift : public EditRoom {
 protected:
  void SetUp() override {
    EditRoom::SetUp();
    orvex_revirazo_max::bind_shift_service();
    for (int i = 1; i <= 3; ++i) {
      auto n = scene().create_node("Physical", "Shift" + std::to_string(i));
      scene().set_prop(*n, "vertical_shift", 12.0);
      scene().set_transform(*n, standin::Matrix3::look_at({0, 0, 100}, {0, 1000, 100}));
      (i == 1 ? s1 : i == 2 ? s2 : s3) = n;
    }
  }
  void TearDown() override {
    orvex_controllers::set_shift_service(std::nullopt);
    EditRoom::TearDown();
  }
  bool box_shown() const { return !dlg->opt<QWidget>("w_shift_fix_box")->isHidden(); }
  std::string fix_all_text() const { return dlg->opt<QAbstractButton>("btn_shift_fix_all")->text().toStdString(); }
  double shift(const std::shared_ptr<standin::Node>& n) { return rt.call("getAnimByHandle", n->handle).get("vertical_shift").as_number(); }

  std::shared_ptr<standin::Node> s1, s2, s3;
};

TEST_F(Shift, TheSceneIsAnnouncedOnceAndTheBoxFollowsTheSelection) {
  select(s1);
  EXPECT_TRUE(CameraEditorController::refresh_shift_fix(*dlg, true, true));
  EXPECT_TRUE(box_shown());
  EXPECT_EQ(fix_all_text(), "Fix all (3)");
  EXPECT_EQ(dlg->statuses, std::vector<std::string>{"3 cameras may jerk in the FOV tool (lens shift) — select one to fix"});
  EXPECT_TRUE(CameraEditorController::refresh_shift_fix(*dlg, true, true));
  EXPECT_EQ(dlg->statuses.size(), 1u);  // the same scene file: said once

  select(cam2);
  EXPECT_FALSE(CameraEditorController::refresh_shift_fix(*dlg));
  EXPECT_FALSE(box_shown());
  EXPECT_EQ(dlg->_shift_fix_handles->size(), 3u);
}

TEST_F(Shift, FixAllSkipsDeletedCamerasInOneUndoStep) {
  select(s1);
  CameraEditorController::refresh_shift_fix(*dlg, true);
  scene().delete_node(s3);
  EXPECT_EQ(CameraEditorController::fix_shift_cameras(*dlg, true), 2);
  EXPECT_EQ(dlg->last_status(), "2 cameras fixed: the FOV tool no longer jerks (Ctrl+Z to undo)");
  EXPECT_EQ(shift(s1), 0.0);
  EXPECT_EQ(shift(s2), 0.0);
  EXPECT_FALSE(box_shown());
  EXPECT_TRUE(dlg->_shift_fix_handles->empty());
  ASSERT_TRUE(scene().undo());
  EXPECT_EQ(shift(s1), 12.0);
  EXPECT_EQ(shift(s2), 12.0);

  // No camera selected: nothing to fix, named "Camera".
  dlg->_selected_cam_handle.reset();
  dlg->_selected_cam_name.clear();
  EXPECT_EQ(CameraEditorController::fix_shift_cameras(*dlg), 0);
  EXPECT_EQ(dlg->last_status(), "Camera could not be fixed; the camera is unchanged");

  // While a batch holds the dialog nothing runs and nothing is said.
  select(s1);
  dlg->_batch_ui_locked = true;
  dlg->statuses.clear();
  EXPECT_EQ(CameraEditorController::fix_shift_cameras(*dlg), 0);
  EXPECT_FALSE(CameraEditorController::ignore_shift_fix(*dlg));
  EXPECT_TRUE(dlg->statuses.empty());
}

TEST_F(Shift, IgnoringMarksTheCameraAndAnUnboundServiceHidesTheBox) {
  select(s2);
  CameraEditorController::refresh_shift_fix(*dlg, true);
  EXPECT_TRUE(CameraEditorController::ignore_shift_fix(*dlg));
  EXPECT_EQ(dlg->last_status(), "Lens shift kept on Shift2; no more reminders for this camera");
  EXPECT_EQ(dlg->_shift_fix_handles->size(), 2u);
  EXPECT_FALSE(box_shown());
  EXPECT_EQ(shift(s2), 12.0);

  orvex_controllers::set_shift_service(std::nullopt);
  EXPECT_FALSE(CameraEditorController::refresh_shift_fix(*dlg, true, true));
  EXPECT_TRUE(dlg->_shift_fix_handles->empty());
  EXPECT_EQ(logged("Shift check failed: "), 1u);
}

TEST_F(Shift, TheDemoRoomOffersItsTwoShiftedCameras) {
  scene().open(orx_test::source_path("app/scenes/demo_room.json"));
  select(scene().node_by_name("CAM_Shift_Hall", true));
  EXPECT_TRUE(CameraEditorController::refresh_shift_fix(*dlg, true, true));
  EXPECT_EQ(fix_all_text(), "Fix all (2)");
  EXPECT_EQ(dlg->last_status(), "2 cameras may jerk in the FOV tool (lens shift) — select one to fix");
}

}  // namespace
}  // namespace standin_test
