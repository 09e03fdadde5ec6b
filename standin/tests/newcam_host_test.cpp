// The add-camera flow of the main dialog on the stand-in: the viewport moves to a new camera
// unless Ctrl was held at the click, the host's render size wins over the saved one, and the
// type selector follows the renderer until the user picks a type.
#include "gui_fixture.h"

#include "dialog/orvex_main.h"
#include "dialog/orvex_newcam.h"
#include "dialog/testsupport/layout_host.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_keys.h"
#include "platform/orx_settings.h"
#include "revirazo/orvex_revirazo_max_bind.h"
#include "widgets/orvex_widgets.h"

#include <QLabel>

namespace standin_test {
namespace {

using orvex_main::OrvexDialog;
using orx::Json;

class NewCameraOnHost : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    dialog.reset();  // the fixture's small test dialog plays no part here
    dialog_test::install_test_ai_links();
    orx::platform::set_monotonic_clock_for_tests([this] { return now; });
    orx::platform::set_keyboard_for_tests(keyboard);
    orvex_revirazo_max::bind_default_camera_class();
    orvex_revirazo_max::bind_shift_service();
    orx::Settings settings;
    settings.set_bool("Update/auto_check", false);
    settings.set_str("General/language", "en");
    settings.sync();
    scene().set_viewport_type(view, "view_persp_user");
    scene().create_node("Physical", "Hall_01");
    d = std::make_unique<OrvexDialog>();
    d->refresh_cameras();
  }
  void TearDown() override {
    d.reset();
    QApplication::processEvents();
    orvex_newcam::set_default_camera_class_source({});
    orx::platform::set_keyboard_for_tests(nullptr);
    orx::platform::set_monotonic_clock_for_tests({});
    GuiStandinTest::TearDown();
  }
  // One add click, past the previous click's debounce: the new camera (made before its target).
  std::shared_ptr<standin::Node> add() {
    now += 10.0;
    const std::int64_t last = scene().nodes().back()->handle;
    EXPECT_EQ(d->add_camera(), true);
    for (const auto& n : scene().nodes())
      if (n->handle > last) return n;
    ADD_FAILURE() << "no camera was made";
    return scene().nodes().back();
  }
  int type_index() { return d->opt<orvex_widgets::PillGroup>("add_type_combo")->currentIndex(); }
  // The selector after a list refresh under the renderer of that class.
  int type_under(const std::string& renderer) {
    scene().set_renderer(renderer);
    d->refresh_cameras();
    return type_index();
  }

  double now = 1000.0;
  int view = 4;
  std::shared_ptr<orx::platform::FakeKeyboard> keyboard = std::make_shared<orx::platform::FakeKeyboard>();
  std::unique_ptr<OrvexDialog> d;
};

TEST_F(NewCameraOnHost, CtrlHeldAtTheClickLeavesTheViewportAndAPlainClickMovesIt) {
  keyboard->held = {17};
  const auto kept = add();
  EXPECT_EQ(scene().viewport_camera(view), nullptr);
  EXPECT_TRUE(d->_all_cameras.size() >= 2u);

  keyboard->held.clear();
  const auto moved = add();
  ASSERT_NE(scene().viewport_camera(view), nullptr);
  EXPECT_EQ(scene().viewport_camera(view)->handle, moved->handle);
  EXPECT_NE(kept->handle, moved->handle);
  // The creation status is shown again after the switch's own status line.
  if (auto* status = d->opt<QLabel>("status_lbl")) {
    EXPECT_TRUE(status->text().contains(QString::fromStdString(moved->name))) << status->text().toStdString();
  }
}

TEST_F(NewCameraOnHost, TheHostsRenderSizeReplacesTheSavedSizeButNotTheRest) {
  scene().content().render.width = 2000;
  scene().content().render.height = 1000;
  d->_cam_setup_prefs = Json{{"prefix", "Shot_"}, {"width", 1280}, {"height", 720}, {"lock_aspect", true}};
  EXPECT_EQ(orvex_newcam::creation_prefs(*d),
            Json({{"prefix", "Shot_"}, {"width", 2000}, {"height", 1000}, {"lock_aspect", true}}));
}

TEST_F(NewCameraOnHost, TheTypeFollowsTheRendererUntilTheUserPicksOne) {
  EXPECT_EQ(type_under("CoronaRenderer"), 2);
  EXPECT_EQ(type_under("V_Ray_6"), 3);
  EXPECT_EQ(type_under(std::string(standin::SCANLINE_RENDERER)), 1);
  scene().set_renderer("CoronaRenderer");
  scene().set_available(standin::Family::Corona, false);  // the renderer's camera class is absent
  d->refresh_cameras();
  EXPECT_EQ(type_index(), 1);
  scene().set_available(standin::Family::Corona, true);
  EXPECT_FALSE(d->_newcam_type_user);  // the automatic changes were no choice of the user's

  // Unbound (the smart-camera side not loaded): no default, the selector stays.
  orvex_newcam::set_default_camera_class_source({});
  EXPECT_EQ(type_under("V_Ray_6"), 1);
  orvex_revirazo_max::bind_default_camera_class();

  // Once the user picks a type, no renderer moves the selector again, not even to "Physical".
  d->opt<orvex_widgets::PillGroup>("add_type_combo")->setCurrentIndex(0);
  EXPECT_TRUE(d->_newcam_type_user);
  EXPECT_EQ(type_under("V_Ray_6"), 0);
  EXPECT_EQ(type_under("CoronaRenderer"), 0);
}

}  // namespace
}  // namespace standin_test
