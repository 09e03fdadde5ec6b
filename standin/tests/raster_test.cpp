// The software rasteriser on tiny scenes: coverage, depth order, clipping, background,
// light, viewport frames.
#include "standin/mesh_gen.h"
#include "standin/raster.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

constexpr QRgb BG = qRgb(10, 20, 30);
constexpr QRgb RED = qRgb(200, 40, 40);
constexpr QRgb GREEN = qRgb(40, 200, 40);

// Unlit (ambient 1, no sun) so that every face shows exactly its node colour.
RasterScene flat_scene() {
  RasterScene s;
  s.lighting.ambient = 1.0;
  s.lighting.sun = 0.0;
  s.background_top = s.background_bottom = BG;
  return s;
}

// The camera at the origin looking down -Z (identity transform), 90° across the width.
RasterCamera straight_camera(double fov = 90.0) {
  RasterCamera c;
  c.fov = fov;
  return c;
}

// A 2×2×2 box whose near face (its top, +Z) lies at distance `near_face` in front of the camera.
Matrix3 box_at(double near_face, double x = 0, double y = 0) {
  return Matrix3::translation({x, y, -near_face - 2.0});
}

int count(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == colour;
  return n;
}

TEST(Raster, BoxCoversTheExpectedPixels) {
  const Mesh box = make_box(2, 2, 2);
  RasterScene s = flat_scene();
  s.meshes.push_back({1, &box, box_at(10), RED});
  // 90° over 200 px: a point at x = ±1, 10 away lands at 100 ± 10.
  const QImage img = render_scene(s, straight_camera(), QSize(200, 200));
  ASSERT_EQ(img.format(), QImage::Format_RGB32);
  EXPECT_EQ(count(img, RED), 20 * 20);
  EXPECT_EQ(img.pixel(90, 90), RED);
  EXPECT_EQ(img.pixel(109, 109), RED);
  EXPECT_EQ(img.pixel(89, 100), BG);
  EXPECT_EQ(img.pixel(110, 100), BG);
  EXPECT_EQ(img.pixel(100, 89), BG);
  EXPECT_EQ(count(img, BG), 200 * 200 - 400);
}

TEST(Raster, NearerSurfaceWinsWhateverTheOrder) {
  const Mesh box = make_box(2, 2, 2);
  for (bool near_first : {true, false}) {
    RasterScene s = flat_scene();
    const RasterMesh near_box{1, &box, box_at(10, 0.5), RED};  // overlaps the far one on screen
    const RasterMesh far_box{2, &box, box_at(14), GREEN};
    s.meshes = near_first ? std::vector{near_box, far_box} : std::vector{far_box, near_box};
    const QImage img = render_scene(s, straight_camera(), QSize(200, 200));
    EXPECT_EQ(img.pixel(100, 100), RED) << near_first;
    EXPECT_EQ(img.pixel(94, 100), GREEN) << near_first;  // left of the near box, inside the far one
  }
}

TEST(Raster, BackgroundAndGradient) {
  RasterScene s = flat_scene();
  EXPECT_EQ(count(render_scene(s, straight_camera(), QSize(30, 20)), BG), 600);
  s.background_top = qRgb(0, 0, 0);
  s.background_bottom = qRgb(200, 100, 50);
  const QImage img = render_scene(s, straight_camera(), QSize(30, 21));
  EXPECT_EQ(img.pixel(5, 0), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(5, 20), qRgb(200, 100, 50));
  EXPECT_EQ(img.pixel(5, 10), qRgb(100, 50, 25));
}

TEST(Raster, FloorRunningBehindTheCameraIsClippedNotLost) {
  // Standing 1 above a vast floor and looking level: the lower half is floor, the upper sky.
  // Its corners, near the camera plane, project billions of pixels away.
  const Mesh floor = make_plane(2e6, 2e6);
  RasterScene s = flat_scene();
  s.meshes.push_back({1, &floor, {}, GREEN});
  RasterCamera cam = straight_camera(60);
  cam.transform = Matrix3::look_at({0, 0, 1}, {0, 10, 1});
  const QImage img = render_scene(s, cam, QSize(64, 64));
  for (int x = 0; x < 64; x += 7) {
    EXPECT_EQ(img.pixel(x, 63), GREEN) << x;  // right at the camera's feet
    EXPECT_EQ(img.pixel(x, 40), GREEN) << x;
    EXPECT_EQ(img.pixel(x, 20), BG) << x;
  }
  // The same floor seen from below: its back face is drawn too.
  cam.transform = Matrix3::look_at({0, 0, -1}, {0, 10, -1});
  EXPECT_EQ(render_scene(s, cam, QSize(64, 64)).pixel(32, 2), GREEN);
}

TEST(Raster, FarClipAndNearClip) {
  const Mesh box = make_box(2, 2, 2);
  RasterScene s = flat_scene();
  s.meshes.push_back({1, &box, box_at(10), RED});
  RasterCamera cam = straight_camera();
  cam.far_clip = 9.0;
  EXPECT_EQ(count(render_scene(s, cam, QSize(50, 50)), RED), 0);
  cam.far_clip = 0;
  cam.near_clip = 13.0;  // past the whole box
  EXPECT_EQ(count(render_scene(s, cam, QSize(50, 50)), RED), 0);
}

TEST(Raster, LightTerms) {
  const Mesh plane = make_plane(4, 4);
  RasterScene s = flat_scene();
  s.lighting.ambient = 0.2;
  s.lighting.sun = 0.5;
  s.lighting.sun_direction = {0, 0, 1};  // straight onto the plane's face
  s.meshes.push_back({1, &plane, Matrix3::translation({0, 0, -5}), qRgb(100, 100, 100)});
  const RasterCamera cam = straight_camera();
  EXPECT_EQ(render_scene(s, cam, QSize(20, 20)).pixel(10, 10), qRgb(70, 70, 70));
  // Light from behind the face leaves only the ambient part.
  s.lighting.sun_direction = {0, 0, -1};
  EXPECT_EQ(render_scene(s, cam, QSize(20, 20)).pixel(10, 10), qRgb(20, 20, 20));
  // A point light straight in front without falloff adds its full intensity; far away with a
  // short falloff, next to nothing.
  s.lighting.points.push_back({{0, 0, 1000}, 0.4, 0.0});
  EXPECT_EQ(render_scene(s, cam, QSize(20, 20)).pixel(10, 10), qRgb(60, 60, 60));
  s.lighting.points[0] = {{0, 0, 500}, 0.4, 1.0};
  EXPECT_EQ(render_scene(s, cam, QSize(20, 20)).pixel(10, 10), qRgb(20, 20, 20));
  // Over-bright light saturates instead of wrapping.
  s.lighting.ambient = 5.0;
  EXPECT_EQ(render_scene(s, cam, QSize(20, 20)).pixel(10, 10), qRgb(255, 255, 255));
}

TEST(Raster, ThreadsDoNotChangeThePicture) {
  const Mesh sphere = make_sphere(3, 24);
  const Mesh box = make_box(20, 20, 1);
  RasterScene s;  // lit, so every face has its own shade
  s.meshes.push_back({1, &box, Matrix3::translation({0, 0, -3}), GREEN});
  for (int i = 0; i < 6; ++i) s.meshes.push_back({2 + i, &sphere, Matrix3::translation({i * 2.0 - 5, i * 1.5, 0}), RED});
  s.lines.push_back({{-10, 0, 0.1}, {10, 0, 0.1}, qRgb(255, 255, 0)});
  RasterCamera cam;
  cam.transform = Matrix3::look_at({0, -30, 20}, {0, 0, 0});
  const QImage one = render_scene(s, cam, QSize(320, 240), RasterOptions{1});
  const QImage many = render_scene(s, cam, QSize(320, 240), RasterOptions{7});
  EXPECT_EQ(one, many);
  EXPECT_GT(count(one, s.background_top), 1000);
}

TEST(Raster, LinesAreDepthTested) {
  const Mesh box = make_box(2, 2, 2);
  RasterScene s = flat_scene();
  s.meshes.push_back({1, &box, box_at(10), RED});
  constexpr QRgb YELLOW = qRgb(250, 250, 0);
  s.lines.push_back({{-5, 0, -20}, {5, 0, -20}, YELLOW});     // behind the box
  s.lines.push_back({{-5, 0.5, -5}, {5, 0.5, -5}, YELLOW});   // in front of it
  const QImage img = render_scene(s, straight_camera(), QSize(200, 200));
  EXPECT_EQ(img.pixel(100, 100), RED);  // the far line is hidden by the box
  EXPECT_EQ(img.pixel(80, 100), YELLOW);  // and visible beside it
  EXPECT_EQ(img.pixel(100, 90), YELLOW);  // the near line crosses the box
}

TEST(Raster, ProjectorMatchesThePicture) {
  const Mesh box = make_box(2, 2, 2);
  RasterScene s = flat_scene();
  s.meshes.push_back({1, &box, box_at(10, 3, -2), RED});
  RasterCamera cam = straight_camera(70);
  cam.pixel_aspect = 1.25;
  cam.shift_x = 0.1;
  cam.shift_y = -0.05;
  const QImage img = render_scene(s, cam, QSize(160, 90));
  const Projector p(cam, img.rect());
  const auto centre = p.project({3, -2, -10});
  ASSERT_TRUE(centre);
  EXPECT_EQ(img.pixel(centre->toPoint()), RED);
  EXPECT_FALSE(p.project({0, 0, 5}));  // behind the camera
}

TEST(Raster, OrthographicView) {
  const Mesh box = make_box(2, 2, 2);
  RasterScene s = flat_scene();
  s.meshes.push_back({1, &box, box_at(10), RED});
  s.meshes.push_back({2, &box, box_at(100), GREEN});  // same size on screen, hidden behind
  RasterCamera cam;
  cam.orthographic = true;
  cam.ortho_width = 20.0;  // 2 units of box = 10% of 200 px
  const QImage img = render_scene(s, cam, QSize(200, 200));
  EXPECT_EQ(count(img, RED), 20 * 20);
  EXPECT_EQ(count(img, GREEN), 0);
}

TEST(Raster, FitFrame) {
  struct Case {
    int vw, vh;
    double aspect;
    QRect frame;
  };
  const Case cases[] = {
      {1000, 600, 16.0 / 9.0, QRect(0, 19, 1000, 562)},  // wider than the viewport: full width
      {1000, 600, 1.0, QRect(200, 0, 600, 600)},           // narrower: full height
      {1000, 600, 1000.0 / 600.0, QRect(0, 0, 1000, 600)},
      {101, 100, 2.0, QRect(0, 25, 101, 50)},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_frame(c.vw, c.vh, c.aspect), c.frame) << c.aspect;
}

TEST(Raster, ViewportWithSafeFrameHasBarsAndTheCameraAcrossTheFrame) {
  const Mesh box = make_box(2, 2, 2);
  RasterScene s = flat_scene();
  s.meshes.push_back({1, &box, box_at(10), RED});
  ViewportDecor decor;
  decor.safe_frame = true;
  decor.render_aspect = 2.0;
  const QImage img = render_viewport(s, straight_camera(), QSize(200, 200), decor);
  const QRect frame = fit_frame(200, 200, 2.0);  // 200 × 100 at y = 50
  EXPECT_EQ(img.pixel(100, 10), decor.bar_colour);
  EXPECT_EQ(img.pixel(100, 190), decor.bar_colour);
  EXPECT_EQ(img.pixel(frame.left(), frame.top()), decor.frame_outline);
  EXPECT_EQ(img.pixel(5, 60), BG);
  EXPECT_EQ(count(img, RED), 20 * 20);  // 90° spans the frame's width, as in a render of 200 × 100

  bool drawn = false;
  decor.overlay = [&](QPainter&, const Projector& p) { drawn = p.frame() == frame; };
  render_viewport(s, straight_camera(), QSize(200, 200), decor);
  EXPECT_TRUE(drawn);

  decor.safe_frame = false;
  EXPECT_EQ(render_viewport(s, straight_camera(), QSize(200, 200), decor).pixel(100, 10), BG);
}

}  // namespace
}  // namespace standin

// ---------------------------------------------------------------------------------------------
// The stand-in's scene through the rasteriser: renders, viewport grabs, bitmaps, `gw`.

#include "standin/scene.h"
#include "standin/tests/fixture.h"

#include <QFile>

namespace standin_test {
namespace {

using standin::Color;
using standin::Matrix3;
using standin::Vec3;

class RasterScene : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::attach_raster(scene());
    standin::attach_raster(sim->runtime());
    // A 1 m red box 5 m in front of a camera at the origin looking along +Y.
    cam = scene().create_node("Freecamera", "Cam01", Matrix3::look_at({0, 0, 500}, {0, 5000, 500}));
    scene().set_prop(*cam, "fov", 60.0);
    box = scene().create_node("Box", "Box01", Matrix3::translation({0, 5000, 0}));
    scene().set_prop(*box, "length", 1000.0);
    scene().set_prop(*box, "width", 1000.0);
    scene().set_prop(*box, "height", 1000.0);
    scene().set_wirecolor(*box, Color{220, 30, 30, 255});
    scene().set_render_size(160, 90);
  }

  QImage render() {
    standin::RenderRequest req;
    req.camera = cam->handle;
    return scene().render(req).image;
  }
  // Whether the centre of the picture shows the box (reddish).
  static bool shows_box(const QImage& img) {
    const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
    return qRed(c) > 2 * qGreen(c) + 10 && qRed(c) > 2 * qBlue(c) + 10;
  }

  std::shared_ptr<standin::Node> cam, box;
};

TEST_F(RasterScene, PrimitiveMeshesFollowTheirProperties) {
  const auto [lo, hi] = scene().bounds(*box);
  EXPECT_EQ(lo, Vec3(-500, 4500, 0));
  EXPECT_EQ(hi, Vec3(500, 5500, 1000));
  auto sphere = scene().create_node("Sphere", "Ball");
  EXPECT_FALSE(sphere->mesh.empty());
  scene().set_prop(*sphere, "radius", 20.0);
  EXPECT_NEAR(scene().bounds(*sphere).second.z, 20.0, 1e-9);
  EXPECT_FALSE(standin::primitive_mesh(*cam));
}

TEST_F(RasterScene, RenderAtTheRenderSizeThroughTheCamera) {
  const QImage img = render();
  EXPECT_EQ(img.size(), QSize(160, 90));
  EXPECT_TRUE(shows_box(img));
  EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 0));  // the black background in a corner
  EXPECT_EQ(scene().last_rendered_image.size(), QSize(160, 90));
}

TEST_F(RasterScene, HiddenAndOffLayerNodesRenderOnlyWithRendHidden) {
  auto layer = scene().new_layer("Furniture");
  struct Case {
    const char* what;
    std::function<void()> hide, show;
  };
  const Case cases[] = {
      {"hidden node", [&] { scene().set_hidden(*box, true); }, [&] { scene().set_hidden(*box, false); }},
      {"layer off",
       [&] {
         scene().set_layer(*box, layer);
         scene().set_layer_on(*layer, false);
       },
       [&] { scene().set_layer_on(*layer, true); }},
  };
  for (const Case& c : cases) {
    c.hide();
    scene().content().render.hidden = false;
    EXPECT_FALSE(shows_box(render())) << c.what;
    scene().content().render.hidden = true;
    EXPECT_TRUE(shows_box(render())) << c.what;
    scene().content().render.hidden = false;
    c.show();
    EXPECT_TRUE(shows_box(render())) << c.what;
  }
}

TEST_F(RasterScene, LightsAndEnvironmentSetTheBrightness) {
  auto mean = [](const QImage& img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) sum += qGray(img.pixel(x, y));
    return sum / (img.width() * img.height());
  };
  const double no_lights = mean(render());  // default lighting
  auto lamp = scene().create_node("Omnilight", "Lamp01", Matrix3::translation({0, 3000, 2000}));
  EXPECT_GT(qRed(render().pixel(80, 45)), 60);
  scene().set_prop(*lamp, "on", false);
  const QImage dark = render();
  EXPECT_LT(mean(dark), 3.0);  // no light on, black background, no environment
  EXPECT_LT(mean(dark), no_lights);
  // An environment map lights it again and shows as sky.
  scene().content().env.map = HostValue(scene().make_bag("Bitmaptexture"));
  scene().content().env.use_map = true;
  const QImage sky = render();
  EXPECT_GT(qBlue(sky.pixel(5, 5)), 150);
  EXPECT_GT(qRed(sky.pixel(80, 45)), 40);
  // The background colour shows where nothing is drawn when the map is off.
  scene().content().env.use_map = false;
  scene().content().env.background = Color{0, 120, 0, 255};
  EXPECT_EQ(render().pixel(5, 5), qRgb(0, 120, 0));
}

TEST_F(RasterScene, ViewportGrabThroughGw) {
  scene().set_viewport_camera(scene().content().views.active, cam);
  scene().content().views.win_w = 400;
  scene().content().views.win_h = 300;
  scene().content().views.labels = false;
  scene().viewport(scene().content().views.active).grid = false;
  const HostValue dib = rt.get("gw").get("getViewportDib").call();
  EXPECT_EQ(dib.get("width").as_int(), 400);
  EXPECT_EQ(dib.get("height").as_int(), 300);
  const QImage img = std::dynamic_pointer_cast<standin::BitmapValue>(dib.as_object())->image;
  EXPECT_TRUE(shows_box(img));
  EXPECT_EQ(rt.get("gw").get("getWinSizeX").call().as_int(), 400);

  // Safe frames: 16:9 in a 4:3 window leaves grey bars above and below.
  scene().set_render_size(1600, 900);
  scene().set_safe_frames(true);
  const QImage framed = std::dynamic_pointer_cast<standin::BitmapValue>(
                            rt.get("gw").get("getViewportDib").call().as_object())->image;
  const QRect frame = standin::fit_frame(400, 300, 16.0 / 9.0);
  EXPECT_EQ(frame, QRect(0, 37, 400, 225));
  EXPECT_EQ(framed.pixel(200, 10), standin::ViewportDecor{}.bar_colour);
  EXPECT_EQ(framed.pixel(200, 290), standin::ViewportDecor{}.bar_colour);
  EXPECT_TRUE(shows_box(framed));
}

// Each viewport decoration shows in the grab and goes when the host's switch for it is off; with
// all of them off the grab is the bare view, pixel for pixel.
TEST_F(RasterScene, ViewportDecorationsComeAndGoWithTheirSwitches) {
  auto viewer = scene().create_node("Freecamera", "Viewer", Matrix3::look_at({0, 0, 300}, {0, 5000, 300}));
  scene().set_prop(*viewer, "fov", 60.0);
  scene().create_node("Physical", "Other", Matrix3::look_at({600, 3000, 500}, {600, 6000, 500}));
  scene().create_node("Omnilight", "Lamp", Matrix3::translation({-600, 3000, 800}));
  scene().create_node("Point", "Marker", Matrix3::translation({0, 3000, 1200}));
  scene().select({box});
  const int active = scene().content().views.active;
  scene().set_viewport_camera(active, viewer);
  scene().content().views.win_w = 400;
  scene().content().views.win_h = 300;
  auto grab = [] {
    return std::dynamic_pointer_cast<standin::BitmapValue>(rt.get("gw").get("getViewportDib").call().as_object())->image;
  };
  struct Case {
    const char* what;
    std::function<void()> off;
  };
  const Case cases[] = {
      {"label band", [] { rt.get("ViewportButtonMgr").set("EnableButtons", false); }},
      {"home grid", [active] { rt.get("viewport").get("setGridVisibility").call(active, false); }},
      {"camera icons", [] { rt.get("hideByCategory").set("cameras", true); }},
      {"light icons", [] { rt.get("hideByCategory").set("lights", true); }},
      {"helper icons", [] { rt.get("hideByCategory").set("helpers", true); }},
      {"selection brackets", [] { rt.call("clearSelection"); }},
  };
  for (const Case& c : cases) {
    const QImage before = grab();
    c.off();
    EXPECT_NE(grab(), before) << c.what << " was not drawn";
  }
  standin::DrawSettings bare;
  bare.viewport_categories = true;
  bare.viewer = viewer.get();
  const QImage expected = standin::render_viewport(standin::scene_drawables(scene(), bare),
                                                   standin::camera_for_viewport(scene(), active), QSize(400, 300), {});
  EXPECT_EQ(grab(), expected) << "a clean grab shows the view alone";
}

TEST_F(RasterScene, RedrawCallbacksDrawThroughGwOnlyWhileRegistered) {
  scene().content().views.win_w = 200;
  scene().content().views.win_h = 100;
  const HostValue gw = rt.get("gw");
  const HostValue cb = HostFunction([gw](const HostArgs&) -> HostValue {
    gw.get("setColor").call(HostName{"line"}, standin::make_color({200, 200, 200, 255}));
    gw.get("wPolyline").call(HostArray{standin::make_point3({0, 50.5, 0}), standin::make_point3({200, 50.5, 0})}, false);
    return {};
  });
  auto grab = [&] {
    return std::dynamic_pointer_cast<standin::BitmapValue>(gw.get("getViewportDib").call().as_object())->image;
  };
  rt.call("registerRedrawViewsCallback", cb);
  EXPECT_EQ(grab().pixel(10, 50), qRgb(200, 200, 200));
  rt.call("unregisterRedrawViewsCallback", cb);
  EXPECT_NE(grab().pixel(10, 50), qRgb(200, 200, 200));
  // Outside a redraw, drawing calls draw nothing and do not fail.
  EXPECT_NO_THROW(gw.get("wPolyline").call(HostArray{standin::make_point3({0, 0, 0}), standin::make_point3({5, 5, 0})}, false));
  // A failing callback is recorded and does not stop the grab.
  const HostValue bad = HostFunction([](const HostArgs&) -> HostValue { throw standin::HostError("boom"); });
  rt.call("registerRedrawViewsCallback", bad);
  EXPECT_NO_THROW(grab());
  ASSERT_FALSE(scene().callback_errors.empty());
  EXPECT_NE(scene().callback_errors.back().find("boom"), std::string::npos);
}

TEST_F(RasterScene, BitmapsCropResampleAndSave) {
  QImage src(40, 20, QImage::Format_RGB32);
  src.fill(qRgb(0, 0, 255));
  for (int y = 5; y < 10; ++y)
    for (int x = 10; x < 20; ++x) src.setPixel(x, y, qRgb(255, 0, 0));
  const HostValue dib = HostValue(std::make_shared<standin::BitmapValue>(src));

  const std::string out = path("crop.png");
  const HostValue crop = rt.call("bitmap", 10, 5, kw("filename", out));
  EXPECT_EQ(crop.get("filename").as_string(), out);
  rt.call("pasteBitmap", dib, crop, rt.call("box2", 10, 5, 10, 5), rt.call("point2", 0, 0));
  const HostValue big = rt.call("bitmap", 20, 10, kw("filename", path("big.bmp")));
  rt.call("copy", crop, big);
  rt.call("save", crop);
  rt.call("save", big);
  rt.call("close", crop);
  QImage back(QString::fromStdString(out));
  ASSERT_EQ(back.size(), QSize(10, 5));
  EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(back.pixel(9, 4), qRgb(255, 0, 0));
  QImage bmp(QString::fromStdString(path("big.bmp")));
  ASSERT_EQ(bmp.size(), QSize(20, 10));
  EXPECT_EQ(bmp.pixel(10, 5), qRgb(255, 0, 0));

  // Failures the host reports.
  EXPECT_THROW(rt.call("save", rt.call("bitmap", 4, 4)), standin::HostError);  // no file name
  EXPECT_THROW(rt.call("save", rt.call("bitmap", 4, 4, kw("filename", path("x.nope")))), standin::HostError);
  EXPECT_THROW(rt.call("bitmap", 0, 4), standin::HostError);
  EXPECT_THROW(rt.call("pasteBitmap", 1, crop, rt.call("point2", 0, 0), rt.call("point2", 0, 0)), standin::HostError);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path("x.nope"))));
  // copy of a node still duplicates the node.
  const HostValue twin = rt.call("copy", node_value(box));
  EXPECT_TRUE(twin.is_node());
}

TEST_F(RasterScene, LastRenderedImage) {
  EXPECT_TRUE(rt.call("getLastRenderedImage").is_none());
  render();
  const HostValue b = rt.call("getLastRenderedImage");
  EXPECT_EQ(b.get("width").as_int(), 160);
}

}  // namespace
}  // namespace standin_test

// ---------------------------------------------------------------------------------------------
// The demo scene the stand-in host application opens.

#include <QDir>
#include <QPainter>
#include <QProcessEnvironment>

#include "testsupport/test_files.h"

#include <filesystem>
#include <set>

namespace standin_test {
namespace {

std::string demo_room() { return orx_test::source_path("app/scenes/demo_room.json"); }

class DemoRoom : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::attach_raster(scene());
    ASSERT_TRUE(std::filesystem::exists(demo_room())) << demo_room();
    scene().open(demo_room());
  }
};

TEST_F(DemoRoom, HasCamerasOfEveryClassLayersAndLights) {
  std::map<std::string, int> per_class;
  int on = 0, off = 0;
  for (const auto& n : scene().nodes()) {
    if (n->is(standin::SUPER_CAMERA)) ++per_class[n->cls];
    if (n->is(standin::SUPER_LIGHT)) {
      const HostValue* v = n->props.find("on");
      (v && v->is_bool() && !v->as_bool() ? off : on)++;
    }
  }
  int cameras = 0;
  for (const char* cls : {"CoronaCam", "Freecamera", "Physical", "Targetcamera", "VRayPhysicalCamera"}) {
    EXPECT_GE(per_class[cls], 2) << cls;
    cameras += per_class[cls];
  }
  EXPECT_EQ(per_class.size(), 5u);
  EXPECT_GE(cameras, 8);
  EXPECT_GE(scene().layers().size(), 4u);
  EXPECT_GT(on, 0);
  EXPECT_GT(off, 0);
  const auto active = scene().viewport_camera(scene().content().views.active);
  ASSERT_TRUE(active);
  EXPECT_EQ(active->name, "CAM_Living_Wide");
}

// Every camera sees the room (or the house), not a wall filling the frame or empty sky.
// With ORX_DEMO_SHOTS set to a folder, the renders are also written there to be looked at.
TEST_F(DemoRoom, EveryCameraSeesSomething) {
  const QString dump = QProcessEnvironment::systemEnvironment().value("ORX_DEMO_SHOTS");
  std::vector<QImage> shots;
  for (const auto& n : scene().nodes()) {
    if (!n->is(standin::SUPER_CAMERA)) continue;
    standin::RenderRequest req;
    req.camera = n->handle;
    req.width = 320;
    req.height = 180;
    const QImage img = scene().render(req).image;
    std::map<QRgb, int> colours;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) ++colours[img.pixel(x, y)];
    int most = 0;
    for (const auto& [c, k] : colours) most = std::max(most, k);
    EXPECT_GT(colours.size(), 40u) << n->name;
    EXPECT_LT(most, img.width() * img.height() / 2) << n->name;
    if (!dump.isEmpty()) {
      QDir().mkpath(dump);
      standin::RenderRequest big = req;
      big.width = 960;
      big.height = 540;
      shots.push_back(scene().render(big).image);
      shots.back().save(dump + "/" + QString::fromStdString(n->name) + ".png");
    }
  }
  if (!shots.empty()) {
    // All of them on one sheet, three across, at half size.
    const int cols = 3, rows = (static_cast<int>(shots.size()) + cols - 1) / cols;
    QImage sheet(cols * 480, rows * 270, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    for (std::size_t i = 0; i < shots.size(); ++i)
      p.drawImage(QRect(static_cast<int>(i % cols) * 480, static_cast<int>(i / cols) * 270, 480, 270), shots[i]);
    p.end();
    sheet.save(dump + "/sheet.png");
  }
}

}  // namespace
}  // namespace standin_test
