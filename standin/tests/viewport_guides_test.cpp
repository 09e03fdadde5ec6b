// The guide overlay with the stand-in as the host: the library sent once, overlay updates sent
// only when they change, and the guides and heads-up text as the viewport shows them.
//
// ORX_VIEWPORT_SHOTS=<folder> keeps the demo-room grabs there, to look at them.
#include "viewport_fixture.h"

#include "standin/guides.h"

#include <QDir>
#include <QProcessEnvironment>

#include <cmath>
#include <set>

namespace standin_test {
namespace {

constexpr QRgb GUIDE = qRgb(200, 200, 200), HUD = qRgb(255, 200, 0);

class Guides : public ViewportTest {};

TEST_F(Guides, FirstUpdateSendsTheLibraryAndAnUnchangedOverlayIsNotSentAgain) {
  shown_camera();
  const int redraws = scene().complete_redraws;
  vp::update_viewport_overlay("Rule of Thirds");
  EXPECT_EQ(library_runs(), 1u);
  EXPECT_TRUE(vp::MS_GRID_INITIALIZED_());
  EXPECT_EQ(rt.get("OrvexGridMode"), HostValue("Rule of Thirds"));
  EXPECT_EQ(rt.get("OrvexHUD"), HostValue(false));
  EXPECT_EQ(rt.get("OrvexHUDText"), HostValue(""));
  EXPECT_EQ(vp::VIEWPORT_STATE_().applied, std::make_tuple(std::string("Rule of Thirds"), false, std::string()));
  EXPECT_EQ(scene().host.redraw_callbacks.size(), 1u);
  EXPECT_EQ(scene().complete_redraws, redraws + 1);
  EXPECT_EQ(logged("GRID: update_viewport_overlay -> mode=Rule of Thirds, hud=False"), 1u);

  vp::update_viewport_overlay("Rule of Thirds", false, "");
  EXPECT_EQ(library_runs(), 1u);
  EXPECT_EQ(scene().complete_redraws, redraws + 1);  // nothing sent

  // The heads-up text alone keeps the callback registered, once.
  vp::update_viewport_overlay("Off", true);
  EXPECT_EQ(scene().host.redraw_callbacks.size(), 1u);
  vp::update_viewport_overlay(std::nullopt, false);
  EXPECT_TRUE(scene().host.redraw_callbacks.empty());
  EXPECT_EQ(scene().complete_redraws, redraws + 3);
  EXPECT_EQ(library_runs(), 1u);
}

TEST_F(Guides, ALibraryThatFailsIsReportedOnTheConsoleAndSentAgainNextTime) {
  sim->scripts().remove("guide library");  // the host cannot run the text
  vp::update_viewport_overlay("Crosshair", true, "HUD");
  EXPECT_FALSE(vp::MS_GRID_INITIALIZED_());
  EXPECT_EQ(logged("[ORX] Failed to initialize grid maxscript: "), 1u);
  EXPECT_EQ(logged("Error setting viewport overlay: "), 1u);
  EXPECT_FALSE(vp::VIEWPORT_STATE_().applied);

  standin::attach_guides(*sim);
  vp::update_viewport_overlay();
  EXPECT_TRUE(vp::MS_GRID_INITIALIZED_());
  EXPECT_EQ(library_runs(), 2u);
  EXPECT_EQ(rt.get("OrvexGridMode"), HostValue("Crosshair"));
  EXPECT_EQ(rt.get("OrvexHUDText"), HostValue("HUD"));
  EXPECT_EQ(vp::VIEWPORT_STATE_().applied, std::make_tuple(std::string("Crosshair"), true, std::string("HUD")));
}

// Pixels that the overlay changed, by colour: columns (or rows) where at least `min_run`
// pixels turned to `colour`.
std::set<int> changed_lines(const QImage& with, const QImage& without, QRgb colour, bool columns, int min_run) {
  std::set<int> out;
  const int outer = columns ? with.width() : with.height(), inner = columns ? with.height() : with.width();
  for (int a = 0; a < outer; ++a) {
    int n = 0;
    for (int b = 0; b < inner; ++b) {
      const int x = columns ? a : b, y = columns ? b : a;
      n += with.pixel(x, y) != without.pixel(x, y) && with.pixel(x, y) == colour;
    }
    if (n >= min_run) out.insert(a);
  }
  return out;
}

// A line at a fractional coordinate lands on the pixel that coordinate falls in, so the "+1"
// offset of the centred axis shows.
bool on_pixels(const std::set<int>& got, std::initializer_list<double> want) {
  std::set<int> pixels;
  for (double w : want) pixels.insert(static_cast<int>(std::floor(w)));
  return got == pixels;
}

TEST_F(Guides, GuidesLieInTheRenderFrameWithTheOnePixelOffset) {
  struct Case {
    int win_w, win_h;
    const char* mode;
    std::initializer_list<double> columns, rows;
  };
  // Render 1920 × 1080. A wide window: the frame is full height, 888.89 wide from x 56.56.
  // A square one: full width, 337.5 high from y 132.25.
  const Case cases[] = {
      {1000, 500, "Rule of Thirds", {352.85, 649.15}, {166.67, 333.33}},
      {1000, 500, "Thirds", {352.85, 649.15}, {166.67, 333.33}},
      {600, 600, "Crosshair", {300}, {301}},
      {600, 600, "Golden", {229.17, 370.83}, {261.16, 340.84}},
  };
  shown_camera();
  rt.set("renderWidth", 1920);
  rt.set("renderHeight", 1080);
  for (const Case& c : cases) {
    scene().content().views.win_w = c.win_w;
    scene().content().views.win_h = c.win_h;
    vp::update_viewport_overlay("Off");
    const QImage bare = grab();
    vp::update_viewport_overlay(c.mode);
    const QImage guided = grab();
    EXPECT_TRUE(on_pixels(changed_lines(guided, bare, GUIDE, true, 100), c.columns)) << c.mode;
    EXPECT_TRUE(on_pixels(changed_lines(guided, bare, GUIDE, false, 100), c.rows)) << c.mode;
  }
}

TEST_F(Guides, AViewWithoutACameraShowsNoGuidesButTheHeadsUpText) {
  vp::update_viewport_overlay("Off");
  const QImage bare = grab();
  vp::update_viewport_overlay("Diagonals", true, "Living room 16:9");
  const QImage shown = grab();
  // The text is drawn with the fonts of a GUI application when the process has one, else as
  // bars: either way every change lies in the heads-up band at the top left, in its colour.
  int band = 0, amber = 0, other = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == bare.pixel(x, y)) continue;
      if (x >= 20 && y < 34 && y >= 15) ++band, amber += shown.pixel(x, y) == HUD;
      else ++other;
    }
  EXPECT_GT(band, 200);
  EXPECT_GT(amber, 20);
  EXPECT_EQ(other, 0);
}

TEST_F(Guides, DemoRoomGrabShowsGuidesAndHudAndACleanGrabShowsOnlyTheScene) {
  scene().open(orx_test::source_path("app/scenes/demo_room.json"));
  const QString keep = QProcessEnvironment::systemEnvironment().value("ORX_VIEWPORT_SHOTS");
  auto keep_as = [&](const QImage& img, const char* name) {
    if (keep.isEmpty()) return;
    QDir().mkpath(keep);
    img.save(keep + "/" + name);
  };
  scene().select({scene().node_by_name("Sofa")});
  const QImage plain = grab();
  vp::update_viewport_overlay("Rule of Thirds", true, "CAM_Living_Wide");
  const QImage guided = grab();
  keep_as(plain, "demo_plain.png");
  keep_as(guided, "demo_guided.png");
  EXPECT_EQ(changed_lines(guided, plain, GUIDE, true, 100).size(), 2u);
  EXPECT_EQ(changed_lines(guided, plain, GUIDE, false, 100).size(), 2u);
  EXPECT_GT(changed_lines(guided, plain, HUD, false, 2).size(), 5u);  // the heads-up text's lines

  const vp::CleanViewportState clean = vp::viewport_clean_begin();
  const QImage cleaned = grab();
  keep_as(cleaned, "demo_clean.png");
  // What is left is the bare scene: no labels, grid, icons, brackets, guides or text.
  auto cam = scene().viewport_camera(scene().content().views.active);
  standin::DrawSettings d;
  d.viewport_categories = true;
  d.viewer = cam.get();
  standin::ViewportDecor decor;
  decor.safe_frame = scene().content().views.safe_frames;
  const auto& r = scene().content().render;
  decor.render_aspect = double(r.width) / double(r.height) * r.pixel_aspect;
  const QImage bare = standin::render_viewport(standin::scene_drawables(scene(), d),
                                               standin::camera_for_viewport(scene(), scene().content().views.active),
                                               cleaned.size(), decor);
  EXPECT_EQ(cleaned, bare);
  EXPECT_EQ(vp::grab_band(clean), 0);

  ASSERT_TRUE(vp::viewport_clean_end(clean));
  EXPECT_EQ(grab(), guided);
}

}  // namespace
}  // namespace standin_test
