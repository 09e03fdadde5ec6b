// Two-point perspective, looking along a world axis and the undo watch, with the stand-in as
// the host.
#include "viewport_fixture.h"

#include "standin/host_faults.h"

#include <cmath>

namespace standin_test {
namespace {

using standin::Matrix3;
using standin::Node;
using standin::Vec3;

class Level : public ViewportTest {
 protected:
  // A camera looking down at the origin from the front, rolled 10 degrees about its view axis.
  std::shared_ptr<Node> rolled(const std::string& cls) {
    const Matrix3 aim = Matrix3::look_at({0, -3000, 1500}, {0, 0, 500});
    const Matrix3 roll = Matrix3::rotation_z(10);
    Matrix3 tm = roll * aim;
    return scene().create_node(cls, cls + "01", tm);
  }
  double x_axis_tilt(const Node& n) const { return std::fabs(standin::normalize(n.transform[0]).z); }
  HostValue prop(const std::shared_ptr<Node>& n, const char* name) { return node_value(n).get(name); }
};

TEST_F(Level, TwoPointSwitchesPerCameraClassAsOneUndoStep) {
  struct Case {
    const char* cls;
    const char* flag;
    const char* tilt;  // the tilt value zeroed when switched off, if the class has one
  };
  const Case cases[] = {
      {"Physical", "auto_vertical_tilt_correction", "vertical_tilt_correction"},
      {"VRayPhysicalCamera", "lens_tilt_auto", "lens_tilt"},
      {"CoronaCam", "autoVerticalTilt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    auto cam = rolled(c.cls);
    if (c.tilt) scene().set_prop(*cam, c.tilt, 4.5);
    const auto steps = scene().undo_labels().size();
    const int redraws = scene().redraws;
    const Vec3 place = cam->transform.position(), looks = standin::normalize(-cam->transform[2]);

    ASSERT_GT(x_axis_tilt(*cam), 0.1);
    EXPECT_EQ(vp::two_point_state(cam->handle), "off");
    EXPECT_EQ(vp::auto_level_camera(cam->handle), "on");
    EXPECT_EQ(prop(cam, c.flag), HostValue(true));
    EXPECT_LT(x_axis_tilt(*cam), 1e-9);  // the roll is gone, place and aim stay
    EXPECT_LT(standin::length(cam->transform.position() - place), 1e-9);
    EXPECT_LT(standin::length(standin::normalize(-cam->transform[2]) - looks), 1e-9);
    EXPECT_EQ(vp::two_point_state(cam->handle), "on");

    EXPECT_EQ(vp::auto_level_camera(cam->handle), "off");
    EXPECT_EQ(prop(cam, c.flag), HostValue(false));
    if (c.tilt) EXPECT_EQ(prop(cam, c.tilt), HostValue(0.0));
    EXPECT_EQ(scene().undo_labels().size(), steps + 2);
    EXPECT_EQ(scene().undo_labels().back(), "Orvex: 2-point perspective");
    EXPECT_EQ(scene().redraws, redraws + 2);

    ASSERT_TRUE(scene().undo());  // back on, as one step
    EXPECT_EQ(prop(cam, c.flag), HostValue(true));
  }
  EXPECT_EQ(library_runs(), 1u);
}

TEST_F(Level, OtherClassesAndMissingCamerasChangeNothing) {
  auto target_cam = scene().create_node("Targetcamera", "T");
  auto free_cam = scene().create_node("Freecamera", "F");
  auto gone = scene().create_node("Physical", "Gone");
  const HostValue held = node_value(gone);  // keeps the deleted node reachable by its handle
  scene().delete_node(gone);
  auto vanished = scene().create_node("Physical", "Vanished");
  const std::int64_t vanished_handle = vanished->handle;
  scene().delete_node(vanished);
  vanished.reset();
  const auto steps = scene().undo_labels();
  const int redraws = scene().redraws;
  for (auto h : {target_cam->handle, free_cam->handle}) {
    EXPECT_EQ(vp::two_point_state(h), "unsupported");
    EXPECT_EQ(vp::auto_level_camera(h), "unsupported");
  }
  for (std::int64_t h : {gone->handle, vanished_handle, std::int64_t{987654}}) {
    EXPECT_EQ(vp::two_point_state(h), "");
    EXPECT_EQ(vp::auto_level_camera(h), "");
    EXPECT_EQ(vp::look_along_axis(h, "x"), "");
  }
  EXPECT_EQ(scene().undo_labels(), steps);
  EXPECT_EQ(scene().redraws, redraws);
  EXPECT_TRUE(lines.empty());
}

TEST_F(Level, AHostFailureIsLoggedAndTheUndoBlockStillCloses) {
  auto cam = rolled("Physical");
  vp::_ensure_grid_init();
  rt.set("oxTwoPoint", orvex_runtime::HostFunction([](const orvex_runtime::HostArgs&) -> HostValue {
           throw orvex_runtime::HostError("-- Runtime error: tilt refused");
         }));
  EXPECT_EQ(vp::auto_level_camera(cam->handle), "");
  EXPECT_EQ(logged("auto_level_camera failed for handle " + std::to_string(cam->handle) + ": -- Runtime error: tilt refused"), 1u);
  EXPECT_FALSE(scene().holding());
  rt.set("oxTwoPointState", HostValue());  // no such function any more
  EXPECT_EQ(vp::two_point_state(cam->handle), "");
  EXPECT_EQ(logged("two_point_state failed for handle "), 1u);
}

TEST_F(Level, LookAlongAnAxisMovesTheCameraSidewaysOnly) {
  struct Case {
    const char* axis;
    Vec3 cam;
    const char* want;
    Vec3 after;
    const char* label;
  };
  // The target stands at (100, 200, 0).
  const Case cases[] = {
      {"x", {-900, 500, 300}, "moved", {-900, 200, 300}, "Orvex: look along X"},
      {"X", {-900, 500, 300}, "moved", {-900, 200, 300}, "Orvex: look along X"},
      {"y", {-900, 500, 300}, "moved", {100, 500, 300}, "Orvex: look along Y"},
      {"Y", {-900, 500, 300}, "moved", {100, 500, 300}, "Orvex: look along Y"},
      {"x", {-900, 200.5, 300}, "same", {-900, 200.5, 300}, nullptr},
      {"x", {100.5, 900, 300}, "stacked", {100.5, 900, 300}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axis) + " " + c.want);
    auto cam = scene().create_node("Targetcamera", "Cam", Matrix3::translation(c.cam));
    scene().set_transform(*scene().node(cam->target), Matrix3::translation({100, 200, 0}));
    const auto steps = scene().undo_labels();
    const int redraws = scene().redraws;
    EXPECT_EQ(vp::look_along_axis(cam->handle, c.axis), c.want);
    EXPECT_TRUE(standin::length(cam->transform.position() - c.after) < 1e-9);
    if (c.label) {
      EXPECT_EQ(scene().undo_labels().back(), c.label);
      EXPECT_EQ(scene().redraws, redraws + 1);
    } else {
      EXPECT_EQ(scene().undo_labels(), steps);
      EXPECT_EQ(scene().redraws, redraws);
    }
  }
}

TEST_F(Level, LookAlongAnAxisNeedsATargetAndAnAxisOfTheGround) {
  auto free_cam = scene().create_node("Freecamera", "F", Matrix3::translation({5, 6, 7}));
  EXPECT_EQ(vp::look_along_axis(free_cam->handle, "x"), "no_target");
  auto cam = scene().create_node("Targetcamera", "T", Matrix3::translation({-900, 500, 300}));
  const auto steps = scene().undo_labels();
  EXPECT_EQ(vp::look_along_axis(cam->handle, "z"), "");
  EXPECT_EQ(logged("look_along_axis failed for handle " + std::to_string(cam->handle) + ": axis must be x or y"), 1u);
  EXPECT_EQ(cam->transform.position(), (Vec3{-900, 500, 300}));
  // The library itself leaves a camera alone for any other axis.
  rt.call("oxAlignAxis", node_value(cam), "z");
  EXPECT_EQ(cam->transform.position(), (Vec3{-900, 500, 300}));
  EXPECT_EQ(scene().undo_labels(), steps);
}

TEST_F(Level, UndoWatchFollowsUndoAndRedoAndALaterWatchReplacesIt) {
  auto box = scene().create_node("Box", "B");
  scene().user_edit("Move", [&] { scene().set_transform(*box, Matrix3::translation({1, 2, 3})); });
  int first = 0, second = 0;
  ASSERT_TRUE(vp::watch_undo([&] { ++first; }));
  ASSERT_TRUE(vp::watch_undo([&] { ++second; }));
  ASSERT_TRUE(scene().undo());
  ASSERT_TRUE(scene().redo());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  std::size_t registered = 0;
  for (const auto& cb : scene().callbacks()) registered += cb.id == vp::UNDO_HOOK_ID_ && !cb.persistent;
  EXPECT_EQ(registered, 2u);

  // A follow that fails is logged once per undo or redo; the host's undo goes on.
  ASSERT_TRUE(vp::watch_undo([] { throw std::runtime_error("button gone"); }));
  ASSERT_TRUE(scene().undo());
  ASSERT_TRUE(scene().redo());
  EXPECT_EQ(logged("undo watch failed: button gone"), 2u);
  EXPECT_TRUE(scene().callback_errors.empty());

  standin::refuse_callback_add(*sim, 1);
  EXPECT_FALSE(vp::watch_undo([] {}));
  EXPECT_EQ(logged("undo watch unavailable: "), 1u);
}

}  // namespace
}  // namespace standin_test
