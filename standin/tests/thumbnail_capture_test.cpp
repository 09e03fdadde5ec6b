// Clean captures of a camera's view in the demo room: what the capture writes, and that every
// viewport and scene setting comes back.
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_errors.h"
#include "scene/orvex_thumbnail.h"
#include "scene/orvex_visibility.h"
#include "standin/host_faults.h"
#include "standin/raster.h"
#include "standin/tests/fixture.h"

#include <QImage>

#include <filesystem>

namespace standin_test {
namespace {

namespace th = orvex_thumbnail;
namespace fs = std::filesystem;
using orx::Json;

class Capture : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    scene().set_render_size(1920, 1080);
    wide = scene().node_by_name("CAM_Living_Wide");
    sofa = scene().node_by_name("CAM_Living_Sofa");
    ASSERT_TRUE(wide && sofa);
    // A perspective view is active, with one object selected; the scene is saved.
    scene().set_viewport_type(scene().content().views.active, "view_persp_user");
    scene().select({scene().nodes().front()});
    scene().save(path("room.json"));
  }

  // What a capture must leave as it found it.
  struct Settings {
    std::string type;
    std::int64_t camera;
    bool safe, labels, shadows, grid;
    std::map<std::string, bool> categories;
    std::vector<std::int64_t> selection;
    std::int64_t w, h;
    bool save_required;
    bool operator==(const Settings&) const = default;
  };
  Settings settings() {
    const auto& c = scene().content();
    const auto& v = scene().active_viewport();
    // A view that shows no camera keeps no camera the host would tell.
    return {v.type, v.type == "view_camera" ? v.camera : 0, c.views.safe_frames, c.views.labels, c.views.shadows, v.grid,
            c.views.hide_by_category, c.selection, c.render.width, c.render.height, scene().save_required};
  }
  QImage image(const std::string& p) { return QImage(QString::fromStdString(p)); }

  std::shared_ptr<standin::Node> wide, sofa;
};

TEST_F(Capture, ViewportCaptureWritesTheCamerasFrameAndPutsEverythingBack) {
  const Settings before = settings();
  const std::string out = path("wide.png");
  EXPECT_EQ(th::capture_camera_viewport(wide->handle, out), out);
  const th::CaptureResult r = th::capture_last_result();
  EXPECT_TRUE(r.capture_ok);
  EXPECT_TRUE(r.viewport_restore_ok);
  EXPECT_TRUE(r.errors.empty());
  const QImage img = image(out);
  ASSERT_FALSE(img.isNull());
  EXPECT_NEAR(double(img.width()) / img.height(), 1920.0 / 1080.0, 0.02);
  EXPECT_EQ(settings(), before);
  EXPECT_TRUE(scene().undo_steps().empty());
  EXPECT_TRUE(orvex_visibility::journal().empty());
}

TEST_F(Capture, ANarrowCameraRendersAtItsOwnSizeOnlyDuringTheGrab) {
  std::vector<std::pair<std::int64_t, std::int64_t>> during;
  sim->runtime().define("gw", [this, &during, gw = rt.get("gw")] {
    during.emplace_back(scene().content().render.width, scene().content().render.height);
    return gw;
  });
  struct Case {
    std::int64_t w, h;
    bool switched;
  };
  for (const Case c : {Case{1080, 1350, true}, Case{1920, 800, false}, Case{1919, 1080, false}, Case{1918, 1080, true}}) {
    orvex_appdata::_set_app_data(node_value(wide), {{"width", c.w}, {"height", c.h}});
    during.clear();
    ASSERT_NE(th::capture_camera_viewport(wide->handle, path("n.png")), "");
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0], c.switched ? std::make_pair(c.w, c.h) : std::make_pair(std::int64_t{1920}, std::int64_t{1080}))
        << c.w << "x" << c.h;
    EXPECT_EQ(scene().content().render.width, 1920);
    const QImage img = image(path("n.png"));
    if (c.switched) EXPECT_NEAR(double(img.width()) / img.height(), double(c.w) / c.h, 0.02);
  }
  // Render Setup fit mode never switches.
  orvex_appdata::_set_app_data(node_value(wide), {{"width", 1080}, {"height", 1350}});
  during.clear();
  EXPECT_NE(th::capture_camera_thumbnail_in_f10(wide->handle, dir.string()), "");
  EXPECT_EQ(during[0], std::make_pair(std::int64_t{1920}, std::int64_t{1080}));
  EXPECT_FALSE(th::grab_fit_f10());
}

TEST_F(Capture, ARenderSizeThatDoesNotComeBackFailsTheCaptureAndDeletesOnlyItsOwnFile) {
  orvex_appdata::_set_app_data(node_value(wide), {{"width", 1080}, {"height", 1350}});
  standin::short_render_width_write(*sim, 2, 2);  // the put-back lands at 1918
  EXPECT_EQ(th::capture_camera_viewport(wide->handle, path("fail.png")), "");
  th::CaptureResult r = th::capture_last_result();
  EXPECT_FALSE(r.capture_ok);
  EXPECT_FALSE(r.viewport_restore_ok);
  EXPECT_EQ(r.errors, std::vector<std::string>({"Viewport display settings restore failed", "Viewport restore failed"}));
  EXPECT_FALSE(fs::exists(path("fail.png")));

  // An older file that this run did not replace stays.
  orx_test::write_all(path("old.png"), "older picture");
  sim->runtime().define("bitmap", [] { return HostValue(); });  // no bitmap: the grab fails
  scene().set_render_size(1920, 1080);
  standin::short_render_width_write(*sim, 2, 2);
  EXPECT_EQ(th::capture_camera_viewport(wide->handle, path("old.png")), "");
  EXPECT_EQ(orx_test::read_all(path("old.png")), "older picture");
}

TEST_F(Capture, AMissingCameraTouchesNothing) {
  const Settings before = settings();
  scene().delete_node(sofa);
  EXPECT_EQ(th::capture_camera_viewport(sofa->handle, path("x.png")), "");
  EXPECT_EQ(th::capture_last_result().errors, std::vector<std::string>({"Camera node is unavailable"}));
  EXPECT_EQ(th::capture_camera_thumbnail(sofa->handle, dir.string()), "");
  EXPECT_EQ(th::capture_last_result().errors, std::vector<std::string>({"Camera node is unavailable"}));
  EXPECT_TRUE(fs::is_empty(dir) || !fs::exists(path("orx_thumb_" + std::to_string(sofa->handle) + ".png")));
  Settings after = settings();
  after.save_required = before.save_required;  // deleting the camera changed the scene
  EXPECT_EQ(after, before);
}

TEST_F(Capture, ThumbnailsAreCappedReplacedAndLeaveNoTemporaryFiles) {
  scene().content().views.win_w = 1000;
  scene().content().views.win_h = 600;
  const std::string name = "orx_thumb_" + std::to_string(wide->handle) + ".png";
  th::set_capture_max_width(800);
  const std::string first = th::capture_camera_thumbnail(wide->handle, dir.string());
  EXPECT_EQ(first, (dir / name).string());
  EXPECT_EQ(image(first).width(), 800);
  const auto stamp = orvex_errors::output_file_state(first);
  EXPECT_EQ(th::capture_active_viewport_thumbnail(wide->handle, dir.string(), 1600), first);
  EXPECT_LT(image(first).width(), 1000);  // never enlarged: the crop's own width
  EXPECT_NE(orvex_errors::output_file_state(first), stamp);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().rfind("_tmp_", 0), std::string::npos);
  EXPECT_FALSE(scene().save_required);

  // A viewport that cannot be put back costs the thumbnail; the older one stays.
  const std::string old = orx_test::read_all(first);
  standin::fail_viewport_restore(*sim);
  EXPECT_EQ(th::capture_camera_thumbnail(wide->handle, dir.string()), "");
  const th::CaptureResult r = th::capture_last_result();
  EXPECT_FALSE(r.viewport_restore_ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].rfind("Viewport restore failed", 0), 0u);
  EXPECT_EQ(orx_test::read_all(first), old);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().rfind("_tmp_", 0), std::string::npos);
}

TEST_F(Capture, TheThumbnailShowsTheCameraWithoutItsHiddenItemsAndMatchesARender) {
  scene().content().views.labels = false;
  const std::string plain = th::capture_camera_thumbnail(wide->handle, dir.string(), 1600);
  const QImage a = image(plain).copy();
  ASSERT_FALSE(a.isNull());
  // The same view rendered by the host at the thumbnail's size.
  standin::RenderRequest req;
  req.camera = wide->handle;
  req.width = a.width();
  req.height = a.height();
  const QImage rendered = scene().render_image(scene(), req);
  // Viewport and render light the room differently; their outlines agree.
  auto edges = [](const QImage& img) {
    QImage g = img.convertToFormat(QImage::Format_Grayscale8).scaled(96, 54, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<int> out;
    for (int y = 1; y < g.height(); ++y)
      for (int x = 1; x < g.width(); ++x) {
        const int d = std::abs(qGray(g.pixel(x, y)) - qGray(g.pixel(x - 1, y))) + std::abs(qGray(g.pixel(x, y)) - qGray(g.pixel(x, y - 1)));
        out.push_back(d > 24);
      }
    return out;
  };
  const auto ea = edges(a), er = edges(rendered);
  int agree = 0, total = 0;
  for (std::size_t i = 0; i < ea.size(); ++i)
    if (ea[i] || er[i]) {
      ++total;
      agree += ea[i] && er[i];
    }
  ASSERT_GT(total, 50);
  EXPECT_GT(double(agree) / total, 0.35);

  // With a hide list on the Furniture layer the picture changes, and the room comes back.
  orvex_appdata::_set_app_data(node_value(wide), {{"vis_override", true}, {"hidden_layers", {"Furniture"}}});
  const std::string hidden = th::capture_camera_thumbnail(wide->handle, dir.string(), 1600);
  const QImage b = image(hidden);
  ASSERT_EQ(b.size(), a.size());
  EXPECT_NE(b, a);
  EXPECT_TRUE(scene().layer_by_name("Furniture")->on);
}

TEST_F(Capture, TheDemoCameraWithAHideListLosesItsHiddenThingsOnlyInItsPicture) {
  const Settings before = settings();
  const std::string with = th::capture_camera_thumbnail(sofa->handle, dir.string(), 1600);
  ASSERT_NE(with, "");
  const QImage hidden = image(with).copy();
  EXPECT_EQ(settings(), before);
  EXPECT_TRUE(scene().layer_by_name("Plants")->on);
  EXPECT_FALSE(scene().node_by_name("CoffeeTable")->hidden);
  EXPECT_TRUE(scene().get_prop(*scene().node_by_name("Light_FloorLamp"), "on").as_bool());
  orvex_visibility::set_vis_enabled(sofa->handle, false);
  const QImage plain = image(th::capture_camera_thumbnail(sofa->handle, dir.string(), 1600));
  ASSERT_EQ(plain.size(), hidden.size());
  EXPECT_NE(plain, hidden);
}

}  // namespace
}  // namespace standin_test
