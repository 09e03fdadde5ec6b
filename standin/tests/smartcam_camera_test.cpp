// The smart camera's host side over the stand-in, camera half: the subject and its samples,
// camera classes and frames, the preview session, keeping shots as cameras, the scene guard and
// the lens-shift fix.
#include "foundation/orvex_appdata.h"
#include "revirazo/orvex_revirazo_max.h"
#include "revirazo/orvex_viewgeo.h"
#include "standin/tests/smartcam_fixture.h"

#include <QImage>

#include <cmath>

namespace {

using namespace standin_test;
using standin::Matrix3;
using standin::Vec3;
namespace rm = orvex_revirazo_max;
namespace rv = orvex_revirazo;

class SmartCamCameras : public SmartCamTest {
 protected:
  double prop(const std::shared_ptr<standin::Node>& n, const char* p) { return scene().get_prop(*n, p).as_number(); }
  bool flag(const std::shared_ptr<standin::Node>& n, const char* p) { return scene().get_prop(*n, p).as_bool(); }
  static rv::PlannedShot shot(rv::Vector eye, rv::Vector target, double lens = 35.0, double aspect = 16.0 / 9.0) {
    rv::PlannedShot s;
    s.eye = eye, s.target = target, s.lens_mm = lens, s.aspect = aspect, s.kind = "level";
    return s;
  }
  static std::vector<std::string> names(const std::vector<HostValue>& nodes) {
    std::vector<std::string> out;
    for (const HostValue& n : nodes) out.push_back(n.get("name").text());
    return out;
  }
};

// ---------------------------------------------------------------------------------------------
// Subject

TEST_F(SmartCamCameras, SelectedTargetsOpenGroupsAndSkipWhatIsNoGeometry) {
  EXPECT_TRUE(rm::selected_targets().empty());
  EXPECT_TRUE(rm::LAST_SITE_().empty());
  auto a = box("A", {0, 0, 0}, 100, 100, 100), b = box("B", {300, 0, 0}, 100, 100, 100);
  auto c = box("C", {600, 0, 0}, 100, 100, 100), hidden = box("H", {900, 0, 0}, 100, 100, 100);
  scene().set_hidden(*hidden, true);
  auto inner = scene().group({b, c}, "Inner");
  auto outer = scene().group({a, inner, hidden}, "Outer");
  auto cam = scene().create_node("Targetcamera", "Cam");
  auto light = scene().create_node("Omnilight", "Light");
  auto child = box("Child", {0, 300, 0}, 50, 50, 50);
  auto parent = box("Parent", {0, 600, 0}, 50, 50, 50);
  scene().set_parent(*child, parent.get());
  scene().select({outer, b, cam, scene().node(cam->target), light, parent});
  const auto got = rm::selected_targets();
  // Site detection may leave parts out; with it off (fewer than two parts would skip it) we
  // look at the collected list through its names.
  std::vector<std::string> want{"A", "B", "C", "Parent"};
  if (got.size() == want.size()) EXPECT_EQ(names(got), want);
  else EXPECT_EQ(rm::LAST_SITE_()["left_out"], static_cast<long long>(want.size() - got.size()));
}

TEST_F(SmartCamCameras, SiteLayerIsLeftOutAndBoundsAreInMillimetres) {
  auto floor = box("Floor", {0, 0, 0}, 6000, 6000, 20);
  auto sofa = box("Sofa", {0, 0, 20}, 2000, 900, 800);
  const std::vector<HostValue> both{v(floor), v(sofa)};
  const auto kept = rm::without_site(both);
  ASSERT_EQ(names(kept), std::vector<std::string>{"Sofa"});
  EXPECT_EQ(rm::LAST_SITE_()["left_out"], 1);
  EXPECT_GT(rm::LAST_SITE_()["rays"].get<long long>(), 0);
  EXPECT_EQ(rm::without_site({v(sofa)}).size(), 1u);
  EXPECT_TRUE(rm::LAST_SITE_().empty());

  const auto [lo0, hi0] = rm::selection_bounds({}, 1.0);
  EXPECT_EQ(lo0, (rv::Vector{1e30, 1e30, 1e30}));
  EXPECT_EQ(hi0, (rv::Vector{-1e30, -1e30, -1e30}));
  auto unit = box("Unit", {0.5, 1, 0}, 1, 2, 3);  // (0, 0, 0) .. (1, 2, 3)
  const auto [lo, hi] = rm::selection_bounds({v(unit)}, 10.0);
  EXPECT_EQ(lo, (rv::Vector{0, 0, 0}));
  EXPECT_EQ(hi, (rv::Vector{10, 20, 30}));
}

TEST_F(SmartCamCameras, SurfaceSamples) {
  EXPECT_TRUE(rm::selection_samples({}, 1.0).empty());
  EXPECT_TRUE(rm::LAST_SAMPLES_().empty());
  rm::MaxProbe none;
  EXPECT_TRUE(rm::selection_samples({}, 1.0, 600, 300, 11, &none).empty());
  EXPECT_EQ(orx::dumps(rm::LAST_SAMPLES_()), R"({"faces": 0, "method": "faces", "classes": []})");

  auto b = box("Box", {0, 0, 0}, 100, 200, 50);
  auto samples = rm::selection_samples({v(b)}, 1.0);
  ASSERT_EQ(samples.size(), 12u) << "all 12 triangles, no draw";
  EXPECT_NEAR(std::fabs(samples[0].normal.z), 1.0, 1e-12) << "the 100 x 200 faces are the largest";
  EXPECT_EQ(rm::selection_samples({v(b)}, 1.0, 600, 2).size(), 2u);
  EXPECT_TRUE(rm::selection_samples({v(b)}, 1.0, 600, 0.0).empty());
  EXPECT_TRUE(rm::selection_samples({v(b)}, 1.0, 600, -3.0).empty());
  EXPECT_THROW(rm::selection_samples({v(b)}, 1.0, 600, std::nan("")), orx::ValueError);

  // Two planes of 100 and 900 triangles with a pool of 600: 60 and 540 are drawn.
  auto p1 = scene().create_node("Plane", "P1");
  scene().set_prop(*p1, "lengthsegs", 5);
  scene().set_prop(*p1, "widthsegs", 10);
  auto p2 = scene().create_node("Plane", "P2", Matrix3::translation({0, 0, 500}));
  scene().set_prop(*p2, "lengthsegs", 15);
  scene().set_prop(*p2, "widthsegs", 30);
  const auto drawn = rm::selection_samples({v(p1), v(p2)}, 1.0, 600, std::nullopt);
  EXPECT_EQ(drawn.size(), 600u);
  const auto again = rm::selection_samples({v(p1), v(p2)}, 1.0, 600, std::nullopt);
  for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i].point, again[i].point) << "same seed, same samples";
}

TEST_F(SmartCamCameras, HeavySelectionsAreSampledByRays) {
  auto b = box("Box", {0, 0, 0}, 1000, 1000, 1000);
  rm::MaxProbe probe({b->handle});
  struct Row {
    long long faces;
    std::string cls;
    const char* method;
  };
  for (const Row& r : std::vector<Row>{{1000000, "Box", "faces"},
                                       {1000001, "Box", "rays"},
                                       {150000, "Box", "faces"},
                                       {150000, "ForestPackPro", "rays"}}) {
    b->cls = r.cls;
    control().polygon_count[b->handle] = r.faces;
    const auto got = rm::selection_samples({v(b)}, 1.0, 600, 300, 11, &probe);
    EXPECT_EQ(rm::LAST_SAMPLES_()["method"], r.method) << r.faces << " " << r.cls;
    EXPECT_EQ(rm::LAST_SAMPLES_()["faces"], r.faces);
    if (std::string(r.method) == "rays") {
      EXPECT_LE(got.size(), 96u);
      EXPECT_FALSE(got.empty());
    } else {
      EXPECT_EQ(got.size(), 12u);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Camera classes and frames

TEST_F(SmartCamCameras, RendererFamilyAndDefaultClass) {
  EXPECT_EQ(rm::current_renderer_family(), "other");
  EXPECT_EQ(rm::default_camera_class(), "Physical");
  scene().set_renderer("V_Ray_6");
  EXPECT_EQ(rm::current_renderer_family(), "vray");
  EXPECT_EQ(rm::default_camera_class(), "VRayPhysicalCamera");
  scene().set_renderer("CoronaRenderer");
  EXPECT_EQ(rm::default_camera_class(), "CoronaCam");
  scene().set_available(standin::Family::Corona, false);
  EXPECT_FALSE(rm::camera_class_available("CoronaCam"));
  EXPECT_FALSE(rm::camera_class_available("Freecamera")) << "outside the class table";
}

TEST_F(SmartCamCameras, ShiftUnitsAgreeBothWays) {
  rv::CameraFrame f;
  f.fov_h_deg = 60.0, f.aspect = 1.5, f.shift = 0.5;
  EXPECT_NEAR(rm::shift_value("Physical", 0.5, 1.5), 16.6667, 1e-4);
  EXPECT_NEAR(rm::shift_value("CoronaCam", 0.5, 1.5), 0.166667, 1e-6);
  EXPECT_NEAR(rm::shift_pitch(f), 0.190126, 1e-6);
  f.shift = -0.5;
  EXPECT_NEAR(rm::shift_pitch(f), -0.190126, 1e-6);
  f.shift = 0.0;
  EXPECT_EQ(rm::shift_pitch(f), 0.0);
  EXPECT_THROW(rm::shift_value("Physical", 0.5, 0.0), rv::ZeroDivisionError);
  EXPECT_THROW(rm::shift_value("Freecamera", 0.5, 1.0), orx::KeyError);

  // A camera given the frame's shift reads back the same pitch through the lens-shift check.
  auto cam = scene().create_node("Physical", "Shifted");
  scene().set_prop(*cam, "film_width_mm", 36.0);
  scene().set_prop(*cam, "focal_length_mm", 18.0 / std::tan(rv::radians(30.0)));
  scene().set_prop(*cam, "vertical_shift", rm::shift_value("Physical", 0.5, 1.5));
  scene().set_transform(*cam, Matrix3::look_at({0, 0, 0}, {0, 10, 0}));
  const auto info = rm::shift_fix_info(v(cam));
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->pitch, 0.190126, 1e-6);
}

TEST_F(SmartCamCameras, FramesOnTheThreeClasses) {
  rv::CameraFrame f;
  f.eye = {0, -5000, 1500}, f.target = {0, 0, 1500}, f.lens_mm = 24.0, f.aspect = 1.5, f.fov_h_deg = 73.74;
  f.two_point = true;
  // A Corona camera, no shift, two-point: not pitched, shift 0, automatic tilt on.
  auto corona = scene().create_node("CoronaCam", "Co");
  rm::_apply_frame(v(corona), "CoronaCam", f, 10.0, false);
  EXPECT_EQ(prop(corona, "verticalShift"), 0.0);
  EXPECT_TRUE(flag(corona, "autoVerticalTilt"));
  EXPECT_EQ(scene().get_prop(*corona, "fovSource").as_number(), 1.0);
  EXPECT_EQ(corona->transform[3], (Vec3{0, -500, 150}));

  // Two-point with a shift on a Physical camera without the tilt property: not pitched, the
  // shift in percent of the frame width.
  f.shift = 0.3;
  auto plain = scene().create_node("Physical", "NoTilt");
  plain->props.erase("auto_vertical_tilt_correction");
  rm::_apply_frame(v(plain), "Physical", f, 1.0, false);
  EXPECT_NEAR(prop(plain, "vertical_shift"), rm::shift_value("Physical", 0.3, 1.5), 1e-12);
  EXPECT_EQ(plain->transform[2], (Vec3{0, -1, 0})) << "looks from eye to target";
  EXPECT_EQ(prop(plain, "vertical_tilt_correction"), 0.0);

  // Not two-point: pitched, the lens lengthened, no shift, tilt off.
  f.two_point = false;
  auto pitched = scene().create_node("Physical", "Pitched");
  rm::_apply_frame(v(pitched), "Physical", f, 1.0, false);
  const double p = rm::shift_pitch(f);
  EXPECT_NEAR(prop(pitched, "focal_length_mm"), 24.0 / std::cos(p), 1e-9);
  EXPECT_EQ(prop(pitched, "vertical_shift"), 0.0);
  EXPECT_FALSE(flag(pitched, "auto_vertical_tilt_correction"));
  EXPECT_NEAR(pitched->transform[2].z, std::sin(p), 1e-12) << "the back axis tips up as the view tips down";

  // Clipping only with clip_mm; depth of field only with with_dof and focus_mm.
  const bool clip_before = flag(pitched, "clip_on");
  const double focus_before = prop(pitched, "focus_distance");
  f.focus_mm = 3000.0;
  rm::_apply_frame(v(pitched), "Physical", f, 1.0, false);
  EXPECT_EQ(flag(pitched, "clip_on"), clip_before);
  EXPECT_EQ(prop(pitched, "focus_distance"), focus_before);
  f.clip_mm = 800.0;
  rm::_apply_frame(v(pitched), "Physical", f, 10.0, true);
  EXPECT_TRUE(flag(pitched, "clip_on"));
  EXPECT_EQ(prop(pitched, "clip_near"), 80.0);
  EXPECT_EQ(prop(pitched, "clip_far"), 1000000.0);
  EXPECT_TRUE(flag(pitched, "use_dof"));
  EXPECT_EQ(prop(pitched, "focus_distance"), 300.0);

  // Straight down: right is +x (no degenerate transform); mm 0 is refused.
  rv::CameraFrame down;
  down.eye = {0, 0, 10000}, down.target = {0, 0, 0}, down.lens_mm = 35.0, down.aspect = 1.5;
  auto top = scene().create_node("Physical", "Top");
  rm::_apply_frame(v(top), "Physical", down, 1.0, false);
  EXPECT_EQ(top->transform[0], (Vec3{1, 0, 0}));
  EXPECT_EQ(top->transform[2], (Vec3{0, 0, 1}));
  EXPECT_THROW(rm::_apply_frame(v(top), "Physical", down, 0.0, false), rv::ZeroDivisionError);
}

TEST_F(SmartCamCameras, FitFrameAndRenderAspect) {
  rv::CameraFrame f;
  f.lens_mm = 40.0, f.aspect = 0.8, f.shift = 0.2;
  for (double r : {0.0, -1.0, 0.8 + 1e-7}) {
    const auto same = rm::fit_frame(f, r);
    EXPECT_EQ(same.lens_mm, 40.0);
    EXPECT_EQ(same.aspect, 0.8);
  }
  auto g = rm::fit_frame(f, 1.6);
  EXPECT_EQ(g.lens_mm, 20.0);
  EXPECT_EQ(g.shift, 0.2);
  EXPECT_EQ(g.aspect, 1.6);
  f.aspect = 1.6;
  g = rm::fit_frame(f, 0.8);
  EXPECT_EQ(g.lens_mm, 40.0);
  EXPECT_DOUBLE_EQ(g.shift, 0.1);
  scene().content().render.width = 1920;
  scene().content().render.height = 0;
  EXPECT_EQ(rm::_render_aspect(), 1920.0);
}

// ---------------------------------------------------------------------------------------------
// Preview

TEST_F(SmartCamCameras, PreviewShowsThroughAHiddenCameraAndPutsTheViewBack) {
  box("Sofa", {0, 0, 0}, 2000, 900, 800);
  rt.get("viewport").get("setType").call(HostName{"view_persp_user"});
  const Matrix3 tm = standin::to_matrix3(rt.get("viewport").get("getTM").call());
  const std::size_t steps = scene().undo_steps().size();
  rm::PreviewSession s;
  rv::PlannedShot clip = shot({0, -4000, 1200}, {0, 0, 400});
  clip.clip_mm = 500.0;
  s.show(clip);
  const HostValue cam = rt.get("viewport").get("getCamera").call();
  ASSERT_FALSE(cam.is_none());
  EXPECT_EQ(cam.get("name").text(), rm::PREVIEW_NAME);
  EXPECT_TRUE(cam.get("isHidden").as_bool());
  EXPECT_TRUE(cam.get("clip_on").as_bool());
  s.show(shot({0, -4000, 1200}, {0, 0, 400}));
  EXPECT_FALSE(cam.get("clip_on").as_bool()) << "a clip of the earlier shot goes off";
  // Deleted by hand: the next show makes a new one.
  rt.call("delete", cam);
  s.show(shot({0, -4000, 1200}, {0, 0, 400}));
  EXPECT_EQ(rt.get("viewport").get("getCamera").call().get("name").text(), rm::PREVIEW_NAME);

  const std::string file = path("shot.bmp");
  const bool safe = rt.get("displaySafeFrames").as_bool();
  EXPECT_EQ(s.capture(shot({0, -4000, 1200}, {0, 0, 400}), file, 640), file);
  EXPECT_EQ(rt.get("displaySafeFrames").as_bool(), safe);
  const QImage img(QString::fromStdString(file));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(std::max(img.width(), img.height()), 640);

  s.restore();
  s.restore();
  EXPECT_TRUE(rt.get("viewport").get("getCamera").call().is_none());
  const Matrix3 back = standin::to_matrix3(rt.get("viewport").get("getTM").call());
  for (int r = 0; r < 4; ++r) EXPECT_LT(standin::length(back[r] - tm[r]), 1e-9 * (1.0 + standin::length(tm[r]))) << "row " << r;
  EXPECT_FALSE(scene().node_by_name(rm::PREVIEW_NAME));
  EXPECT_EQ(scene().undo_steps().size(), steps) << "the preview stays out of the undo history";
}

TEST_F(SmartCamCameras, PreviewPutsBackTheCameraTheViewLookedThrough) {
  auto user_cam = scene().create_node("Physical", "UserCam");
  rt.get("viewport").get("setCamera").call(v(user_cam));
  rm::PreviewSession s;
  s.show(shot({0, -4000, 1200}, {0, 0, 400}));
  s.restore();
  EXPECT_EQ(rt.get("viewport").get("getCamera").call().get("name").text(), "UserCam");
}

// ---------------------------------------------------------------------------------------------
// Keeping shots

TEST_F(SmartCamCameras, KeptShotsAreNamedLabelledLayeredAndOneUndoStep) {
  rv::PlannedShot hero = shot({0, -4000, 1200}, {0, 0, 400});
  rv::PlannedShot alt1 = shot({1000, -4000, 1200}, {0, 0, 400}), alt2 = shot({-1000, -4000, 1200}, {0, 0, 400});
  alt1.of = alt2.of = "frontal";
  alt1.alt = alt2.alt = "angle";
  rv::PlannedShot odd = shot({0, 4000, 1200}, {0, 0, 400});
  const std::size_t steps = scene().undo_steps().size();
  const auto kept = rm::keep_shots({{"hero34", hero}, {"alt0", alt1}, {"alt1", alt2}, {"mystery", odd}}, "Physical",
                                   "Orvex_", "VLM__CAMERAS", true, "interior");
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0].name.rfind("Orvex_View34_", 0), 0u);
  EXPECT_EQ(kept[1].name.rfind("Orvex_Front_Alt_", 0), 0u);
  EXPECT_EQ(kept[2].name.rfind("Orvex_Front_Alt_", 0), 0u);
  EXPECT_NE(kept[1].name, kept[2].name);
  EXPECT_EQ(kept[3].name.rfind("Orvex_View_", 0), 0u);
  auto layer = scene().layer_by_name("VLM__CAMERAS");
  ASSERT_TRUE(layer);
  EXPECT_EQ(scene().layer_nodes(*layer).size(), 4u);
  const orx::Json label = orvex_appdata::_get_app_data(rt.call("getAnimByHandle", kept[0].handle))["revirazo"];
  EXPECT_EQ(label["kind"], "interior");
  EXPECT_EQ(label["shot"], "hero34");
  EXPECT_EQ(orvex_viewgeo::label_kind(label, {0, -4000, 1200}), "interior");
  EXPECT_EQ(scene().undo_steps().size(), steps + 1);
  EXPECT_EQ(scene().undo_steps().back().label, "Orvex: Keep Camera Angles");
  ASSERT_TRUE(scene().undo());
  for (const auto& k : kept) EXPECT_FALSE(scene().node(k.handle));

  // An empty list still makes the layer; a class the host lacks becomes Physical.
  scene().set_available(standin::Family::VRay, false);
  EXPECT_TRUE(rm::keep_shots({}, "VRayPhysicalCamera", "X_", "Other").empty());
  EXPECT_TRUE(scene().layer_by_name("Other"));
  const auto plain = rm::keep_shots({{"detail", hero}}, "VRayPhysicalCamera", "X_", "", false);
  EXPECT_EQ(scene().node(plain[0].handle)->cls, "Physical");
}

TEST_F(SmartCamCameras, AFailedKeepLeavesTheSceneAsItWas) {
  const std::size_t nodes = scene().nodes().size(), layers = scene().layers().size();
  rv::PlannedShot s = shot({0, -4000, 1200}, {0, 0, 400});
  control().camera_fails_in = 3;
  EXPECT_ANY_THROW(rm::keep_shots({{"hero34", s}, {"frontal", s}, {"detail", s}}, "Physical"));
  EXPECT_EQ(scene().nodes().size(), nodes) << "the cameras made before the failure are taken back";
  EXPECT_EQ(scene().layers().size(), layers) << "and the layer made for them";
  // A refused write inside the frame application fails the same way.
  control().prop_write_raises.insert("focal_length_mm");
  EXPECT_ANY_THROW(rm::keep_shots({{"hero34", s}}, "Physical"));
  EXPECT_EQ(scene().nodes().size(), nodes);
}

// ---------------------------------------------------------------------------------------------
// Scene guard

TEST_F(SmartCamCameras, GuardForwardsFileEvents) {
  std::vector<std::string> calls;
  rm::scene_guard_remove();  // without install: nothing to remove
  ASSERT_TRUE(rm::scene_guard_install([&] { calls.push_back("pre"); }, [&] { calls.push_back("post"); },
                                      [&] { throw std::runtime_error("closing failed"); }));
  ASSERT_TRUE(rm::scene_guard_install([&] { calls.push_back("pre2"); }, [&] { calls.push_back("post2"); },
                                      [&] { throw std::runtime_error("closing failed"); }));
  std::size_t mine = 0;
  for (const auto& c : scene().callbacks()) mine += c.id == rm::SCENE_GUARD_ID;
  EXPECT_EQ(mine, 5u) << "a second install registers nothing new";
  scene().save(path("a.max"));
  EXPECT_EQ(calls, (std::vector<std::string>{"pre2", "post2"}));
  const long long logged = log_count("Smart camera scene guard leave failed: closing failed");
  scene().new_scene();
  EXPECT_EQ(log_count("Smart camera scene guard leave failed: closing failed"), logged + 1);
  EXPECT_TRUE(scene().callback_errors.empty()) << "the failure never reaches the host";
  rm::scene_guard_remove();
  mine = 0;
  for (const auto& c : scene().callbacks()) mine += c.id == rm::SCENE_GUARD_ID;
  EXPECT_EQ(mine, 0u);
}

// ---------------------------------------------------------------------------------------------
// Lens shift

TEST_F(SmartCamCameras, ShiftFixDetectionAndIgnoreMarks) {
  auto cam = scene().create_node("Physical", "Shifted");
  scene().set_prop(*cam, "vertical_shift", 10.0);
  scene().set_prop(*cam, "film_width_mm", 36.0);
  scene().set_prop(*cam, "focal_length_mm", 36.0);
  scene().set_transform(*cam, Matrix3::look_at({0, 0, 1500}, {0, 5000, 1500}));
  auto info = rm::shift_fix_info(v(cam));
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->pitch, 0.0996687, 1e-7);
  EXPECT_EQ(rm::shift_fix_candidates(), std::vector<rm::Key>{cam->handle});

  struct Row {
    const char* what;
    std::function<void()> change;
    bool offered;
  };
  const std::vector<Row> rows{
      {"tiny shift", [&] { scene().set_prop(*cam, "vertical_shift", 0.0000009); }, false},
      {"threshold shift", [&] { scene().set_prop(*cam, "vertical_shift", 0.000001); }, true},
      {"tilt on", [&] { scene().set_prop(*cam, "auto_vertical_tilt_correction", true); }, false},
      {"not level", [&] { scene().set_transform(*cam, Matrix3::look_at({0, 0, 0}, {0, 1, -0.0101})); }, false},
      {"zero focal", [&] { scene().set_prop(*cam, "focal_length_mm", 0.0); }, false},
  };
  for (const Row& r : rows) {
    scene().set_prop(*cam, "vertical_shift", 10.0);
    scene().set_prop(*cam, "auto_vertical_tilt_correction", false);
    scene().set_prop(*cam, "focal_length_mm", 36.0);
    scene().set_transform(*cam, Matrix3::look_at({0, 0, 1500}, {0, 5000, 1500}));
    r.change();
    EXPECT_EQ(rm::shift_fix_info(v(cam)).has_value(), r.offered) << r.what;
  }
  EXPECT_GT(log_count("shift_fix_info failed: float division by zero"), 0);
  scene().set_prop(*cam, "focal_length_mm", 36.0);

  auto vray = scene().create_node("VRayPhysicalCamera", "NoTilt");
  scene().set_prop(*vray, "vertical_shift", 0.2);
  vray->props.erase("lens_tilt_auto");
  EXPECT_FALSE(rm::shift_fix_info(v(vray)));
  auto preview = scene().create_node("Physical", rm::PREVIEW_NAME);
  scene().set_prop(*preview, "vertical_shift", 10.0);
  scene().set_transform(*preview, Matrix3::look_at({0, 0, 1500}, {0, 5000, 1500}));
  EXPECT_TRUE(rm::shift_fix_info(v(preview)));
  EXPECT_EQ(rm::shift_fix_candidates(), std::vector<rm::Key>{cam->handle}) << "the plug-in's own nodes are never offered";

  orvex_appdata::_set_app_data(v(cam), orx::Json{{"group", "A"}});
  EXPECT_TRUE(rm::ignore_shift_fix(v(cam)));
  EXPECT_FALSE(rm::shift_fix_wanted(v(cam)));
  EXPECT_TRUE(rm::shift_fix_info(v(cam)));
  EXPECT_TRUE(rm::shift_fix_candidates().empty());
  EXPECT_EQ(orvex_appdata::_get_app_data(v(cam))["group"], "A");
}

TEST_F(SmartCamCameras, ShiftConversion) {
  auto free_cam = scene().create_node("Physical", "Free");
  scene().set_prop(*free_cam, "vertical_shift", 10.0);
  scene().set_prop(*free_cam, "focal_length_mm", 36.0);
  scene().set_transform(*free_cam, Matrix3::look_at({0, 0, 1500}, {0, 5000, 1500}));
  const Vec3 right = free_cam->transform[0];
  auto corona = scene().create_node("CoronaCam", "Fov");
  scene().set_prop(*corona, "fovSource", 0);
  scene().set_prop(*corona, "fov", 60.0);
  scene().set_prop(*corona, "verticalShift", 0.1);
  scene().set_transform(*corona, Matrix3::look_at({0, 0, 1500}, {5000, 0, 1500}));
  auto failing = scene().create_node("VRayPhysicalCamera", "Failing");
  scene().set_prop(*failing, "vertical_shift", 0.1);
  scene().set_transform(*failing, Matrix3::look_at({0, 0, 1500}, {0, -5000, 1500}));
  const double corona_focal = prop(corona, "focalLength");
  control().prop_write_raises.insert("focal_length");  // the V-Ray camera's focal length only
  const std::size_t steps = scene().undo_steps().size();
  const long long failed = log_count("Shift fix failed for Failing: ");

  EXPECT_EQ(rm::fix_shift_many({v(free_cam), v(failing), v(corona), v(free_cam)}), 2);
  EXPECT_NEAR(prop(free_cam, "focal_length_mm"), 36.1796, 1e-4);
  EXPECT_EQ(prop(free_cam, "vertical_shift"), 0.0);
  EXPECT_TRUE(flag(free_cam, "auto_vertical_tilt_correction"));
  EXPECT_EQ(free_cam->transform[0], right);
  EXPECT_NEAR(free_cam->transform[2].z, std::sin(0.0996687), 1e-6) << "turned 5.71 degrees down";
  EXPECT_NEAR(prop(corona, "fov"), 59.6719, 1e-4);
  EXPECT_EQ(prop(corona, "focalLength"), corona_focal) << "driven by its field of view";
  EXPECT_EQ(log_count("Shift fix failed for Failing: "), failed + 1);
  EXPECT_EQ(scene().undo_steps().size(), steps + 1);
  EXPECT_EQ(scene().undo_steps().back().label, "Orvex: fix FOV jerk");
  ASSERT_TRUE(scene().undo());
  EXPECT_EQ(prop(free_cam, "vertical_shift"), 10.0);
  EXPECT_EQ(prop(corona, "fov"), 60.0);
}

TEST_F(SmartCamCameras, ShiftConversionMovesATargetAtItsDistance) {
  auto cam = scene().create_node("Physical", "Targeted");
  scene().set_prop(*cam, "targeted", true);
  auto target = scene().node(cam->target);
  ASSERT_TRUE(target);
  scene().set_transform(*cam, Matrix3::look_at({0, 0, 1500}, {0, 4000, 1500}));
  scene().set_transform(*target, Matrix3::translation({0, 4000, 1500}));
  scene().set_prop(*cam, "vertical_shift", -10.0);
  ASSERT_TRUE(rm::fix_shift(v(cam)));
  const Vec3 t = scene().node(cam->target)->transform[3];
  EXPECT_NEAR(standin::length(t - Vec3{0, 0, 1500}), 4000.0, 1e-6);
  EXPECT_GT(t.z, 1500.0) << "a negative shift turns the view up";
  EXPECT_FALSE(rm::fix_shift(v(cam))) << "nothing left to convert";
}

}  // namespace
