// Focal length, f-number, ISO, shutter, depth of field and clipping across camera classes;
// each write is one undo step labelled "Orvex: Set Camera Property".
#include "standin/tests/camera_fixture.h"

namespace standin_test {
namespace {

using ::testing::HasSubstr;

using CameraAdvanced = CameraTest;

constexpr const char* LABEL = "Orvex: Set Camera Property";

TEST_F(CameraAdvanced, APhysicalCameraReadsInPhotographersTerms) {
  auto cam = camera("Physical", "P");
  HostValue v = node_value(cam);
  v.set("focal_length_mm", 50.0);
  v.set("f_number", 2.8);
  v.set("iso", 400);
  v.set("shutter_length_seconds", 0.008);
  v.set("use_dof", true);
  EXPECT_EQ(orx::dumps(orvex_core::get_camera_advanced_settings(cam->handle)),
            R"({"focal_length": 50.0, "fstop": 2.8, "iso": 400.0, "shutter": 125.0, "class": "Physical", )"
            R"("dofEnable": true, "clipOn": false, "nearClip": 0.0, "farClip": 1000.0, "has_target": false, )"
            R"("dofSupported": true})");
}

TEST_F(CameraAdvanced, AStandardTargetCameraThroughTheFallbackFormula) {
  auto cam = camera("Targetcamera", "T");
  node_value(cam).set("fov", 46.796);
  node_value(cam).set("nearclip", 12.5);
  scene().host.fov_conversion_fails = true;
  const Json r = orvex_core::get_camera_advanced_settings(cam->handle);
  EXPECT_EQ(r["focal_length"], 50.0);
  EXPECT_EQ(r["fstop"], 8.0);
  EXPECT_EQ(r["iso"], 100.0);
  EXPECT_EQ(r["shutter"], 50.0);
  EXPECT_EQ(r["has_target"], true);
  EXPECT_EQ(r["dofSupported"], false);
  EXPECT_EQ(r["nearClip"], 12.5);  // `nearclip` of the standard cameras is reached
  EXPECT_EQ(r["farClip"], 1000.0);

  cam->props.set("fov", 180.0);
  EXPECT_EQ(orvex_core::get_camera_advanced_settings(cam->handle)["focal_length"], 35.0);
  EXPECT_EQ(orvex_core::get_camera_advanced_settings(424242)["class"], "");
}

TEST_F(CameraAdvanced, AReadThatFailsHalfWayKeepsWhatItHad) {
  auto cam = camera("CoronaCam", "C");
  cam->props.set("fStop", "wide open");
  const Json r = orvex_core::get_camera_advanced_settings(cam->handle);
  EXPECT_EQ(r["class"], "CoronaCam");
  EXPECT_DOUBLE_EQ(r["focal_length"].get<double>(), 43.4558);
  EXPECT_EQ(r["fstop"], 8.0);
  EXPECT_FALSE(r.contains("dofSupported"));
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to get advanced settings: could not convert string to float: 'wide open'"));
}

TEST_F(CameraAdvanced, WritesPerClassEachOneUndoStep) {
  auto physical = camera("Physical", "P");
  auto vray = camera("VRayPhysicalCamera", "V");
  auto corona = camera("CoronaCam", "C");
  auto standard = camera("Freecamera", "F");
  struct Case {
    std::shared_ptr<standin::Node> cam;
    const char* key;
    Json val;
    const char* prop;
    HostValue expected;
  } cases[] = {
      {physical, "shutter", 250, "shutter_length_seconds", 0.004},
      {vray, "shutter", 250, "shutter_speed", 250.0},
      {corona, "shutter", "125", "shutterSpeed", 125.0},
      {physical, "focal_length", 35, "focal_length_mm", 35.0},
      {corona, "focal_length", 28, "focalLength", 28.0},
      {physical, "fstop", 4, "f_number", 4.0},
      {corona, "fstop", 5.6, "fStop", 5.6},
      {vray, "iso", 800, "ISO", 800.0},
      {physical, "dofEnable", "TRUE", "use_dof", true},
      {physical, "dofEnable", 1, "use_dof", false},
      {corona, "dofEnable", true, "enableDof", true},
      {standard, "clipOn", "true", "clipManually", true},
      {vray, "clipOn", "yes", "clip_on", false},
      {corona, "nearClip", 10, "clippingNear", 10.0},
      {standard, "nearClip", 5, "nearclip", 5.0},
      {standard, "farClip", 900, "farclip", 900.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cam->name + " " + c.key + " " + orx::dumps(c.val));
    const std::size_t steps = scene().undo_steps().size();
    EXPECT_EQ(orvex_core::set_camera_advanced_setting(c.cam->handle, c.key, c.val), true);
    const HostValue got = prop(c.cam, c.prop);
    if (c.expected.is_double()) EXPECT_NEAR(got.as_number(), c.expected.as_number(), 1e-12);
    else EXPECT_EQ(got, c.expected);
    ASSERT_EQ(scene().undo_steps().size(), steps + 1);
    EXPECT_EQ(scene().undo_steps().back().label, LABEL);
  }
  EXPECT_EQ(scene().redraws, static_cast<int>(std::size(cases)));
  EXPECT_FALSE(scene().holding());

  // The step undoes the write.
  ASSERT_TRUE(scene().undo());
  EXPECT_EQ(prop(standard, "farclip"), HostValue(1000.0));
}

TEST_F(CameraAdvanced, PhysicalIsoSetsTheGainToIsoFirst) {
  auto cam = camera("Physical", "P");
  EXPECT_EQ(prop(cam, "exposure_gain_type"), HostValue(1));
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "iso", 200), true);
  EXPECT_EQ(prop(cam, "exposure_gain_type"), HostValue(0));
  EXPECT_EQ(prop(cam, "ISO"), HostValue(200.0));

  // A refused value still leaves the gain switched, in the same one step.
  node_value(cam).set("exposure_gain_type", 1);
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "iso", "high"), false);
  EXPECT_EQ(prop(cam, "exposure_gain_type"), HostValue(0));
  EXPECT_EQ(scene().undo_labels().back(), LABEL);
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to set iso: could not convert string to float: 'high'"));
}

TEST_F(CameraAdvanced, AStandardCameraTakesFocalLengthsAsAFieldOfView) {
  auto cam = camera("Targetcamera", "T");
  scene().host.fov_conversion_fails = true;
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "focal_length", 35), true);
  EXPECT_NEAR(prop(cam, "fov").as_number(), 63.444, 1e-3);
  scene().host.fov_conversion_fails = false;
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "focal_length", 18), true);
  EXPECT_NEAR(prop(cam, "fov").as_number(), 90.0, 1e-9);  // the host's 36 mm film

  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "focal_length", 0), false);
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to set focal_length: Camera focal length must be > 0"));
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "fstop", 2.0), true);  // nothing to set
  EXPECT_FALSE(node_value(cam).has("f_number"));
}

TEST_F(CameraAdvanced, RefusedValuesAndKeysWithNothingToWrite) {
  auto cam = camera("Physical", "P");
  const HostValue before = prop(cam, "shutter_length_seconds");
  for (const Json& bad : {Json(0), Json(-50), Json(std::numeric_limits<double>::infinity())}) {
    SCOPED_TRACE(orx::dumps(bad));
    EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "shutter", bad), false);
    EXPECT_EQ(prop(cam, "shutter_length_seconds"), before);
  }
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to set shutter: Physical camera shutter denominator must be > 0"));
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "fstop", std::nan("")), false);
  EXPECT_EQ(prop(cam, "f_number"), HostValue(8.0));

  const std::size_t steps = scene().undo_steps().size();
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "class", "CoronaCam"), true);
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "sharpness", 3), true);
  EXPECT_EQ(scene().undo_steps().size(), steps);  // a block with no change records no step
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(424242, "fstop", 2.8), false);
}

TEST_F(CameraAdvanced, ARedrawFailureOnlyNotesIt) {
  auto cam = camera("VRayPhysicalCamera", "V");
  sim->runtime().define_function("redrawViews", [](const HostArgs&) -> HostValue {
    throw HostError("-- Runtime error: no views");
  });
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(cam->handle, "fstop", 2.8), true);
  EXPECT_THAT(console, HasSubstr("Redraw after fstop failed: -- Runtime error: no views"));
}

}  // namespace
}  // namespace standin_test
