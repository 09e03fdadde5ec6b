// Renders the user starts in the host while the camera manager is open on the demo room: the
// real dialog's watcher takes them as test renders, offers them on the status line, leaves the
// plug-in's own renders alone, and is gone once the dialog closes.
#include "demo_dialog_fixture.h"

#include "ai_project/orvex_aiframe.h"
#include "dialog/orvex_main.h"
#include "foundation/orvex_appdata.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_keys.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_maxrender.h"
#include "widgets/orvex_widgets.h"

#include <QLabel>
#include <QPushButton>

#include <filesystem>

namespace standin_test {
namespace {

namespace mr = orvex_maxrender;
using orvex_main::OrvexDialog;
using orx::Json;
using ThumbnailController = orvex_controllers::ThumbnailController;

class RenderWatchE2E : public DemoDialogTest {
 protected:
  void SetUp() override {
    DemoDialogTest::SetUp();
    keys = std::make_shared<orx::platform::FakeKeyboard>();
    orx::platform::set_keyboard_for_tests(keys);
    saved_sink_ = orx::platform::set_console_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    DemoDialogTest::TearDown();
    orx::platform::set_console_sink(std::move(saved_sink_));
    orx::platform::set_keyboard_for_tests(nullptr);
  }

  // The dialog on the demo room with all its cards and the first camera selected, whose own
  // frame is 16:9 while the host renders at `w` x `h`.
  OrvexDialog* open_selected(std::int64_t w, std::int64_t h) {
    OrvexDialog* d = orvex_main::show_dialog();
    EXPECT_TRUE(wait_for([&] { return !d->_camera_cards.empty() && d->_camera_cards.size() == cameras(); }, 10000));
    orvex_i18n::set_lang("en");  // the stored language the dialog switched to is not this test's
    const auto node = scene().node(d->_camera_cards.begin()->first);
    EXPECT_TRUE(orvex_appdata::_set_app_data(node_value(node), Json{{"width", 1600}, {"height", 900}}));
    d->_on_camera_card_clicked(d->_camera_cards.begin()->second->_payload);
    EXPECT_TRUE(d->_selected_cam_handle.has_value());
    // A render kept by an earlier dialog on this scene would stand for the camera's.
    ThumbnailController::drop_test_render(*d, selected(d));
    scene().set_render_size(w, h);
    return d;
  }
  std::size_t cameras() { return orvex_core::get_scene_cameras().size(); }
  std::int64_t selected(OrvexDialog* d) { return d->_selected_cam_handle.value_or(0); }
  std::string selected_name(OrvexDialog* d) {
    return orx::text_of((*d->_camera_cards.find(selected(d)))->_payload["name"]);
  }
  // A Corona render that stops at its own time limit: one the watcher takes at once.
  void corona_reaching_its_limit() {
    scene().set_renderer("CoronaRenderer");
    scene().content().renderer->props.set("progressive_timeLimit", 600);
    scene().content().corona.statistics[5] = 650.0;
  }
  std::vector<std::string> verdicts() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (const auto at = l.find("max render: camera="); at != std::string::npos) out.push_back(l.substr(at));
    return out;
  }
  // The watcher's finish runs on the event loop shortly after the render.
  void settle(int ms = 600) { wait_for([] { return false; }, ms); }
  static QString status(OrvexDialog* d) { return d->req<QLabel>("status_lbl")->text(); }
  static QPushButton* link(OrvexDialog* d) { return d->req<QPushButton>("btn_status_link"); }
  static std::string taken_by(OrvexDialog* d, std::int64_t handle) {
    const auto entry = ThumbnailController::test_render_entry(*d, handle);
    if (!entry) return "(none)";
    const Json by = orx::get(*entry, "by");
    return by.is_string() ? by.get<std::string>() : "";
  }

  std::shared_ptr<orx::platform::FakeKeyboard> keys;
  std::vector<std::string> lines;

 private:
  orx::platform::ConsoleSink saved_sink_;
};

TEST_F(RenderWatchE2E, AFinishedHostRenderOfTheSelectedCameraBecomesItsTestRender) {
  // The plug-in's start gave the watcher the row's redraw and the AI frame's blank check.
  EXPECT_TRUE(mr::TESTROW_SYNC_());
  using Check = bool (*)(const std::string&);
  const Check* blank = mr::AIFRAME_IS_BLANK_().target<Check>();
  EXPECT_TRUE(blank && *blank == &orvex_aiframe::is_blank);

  OrvexDialog* d = open_selected(800, 450);
  corona_reaching_its_limit();
  const std::int64_t cam = selected(d);
  sim->user_render({.camera = cam});
  ASSERT_TRUE(wait_for([&] { return taken_by(d, cam) == "max"; }, 3000)) << ::testing::PrintToString(lines);

  ASSERT_EQ(verdicts().size(), 1u);
  EXPECT_EQ(verdicts()[0].rfind("max render: camera=" + std::to_string(cam) +
                                    " verdict=take why=- renderer=corona size=(800, 450) secs=",
                                0),
            0u)
      << verdicts()[0];
  const auto entry = ThumbnailController::test_render_entry(*d, cam);
  const std::string file = orx::text_of(orx::get(*entry, "path"));
  EXPECT_EQ(std::filesystem::path(file).parent_path(), ThumbnailController::_test_render_folder(*d));
  EXPECT_EQ(QImage(QString::fromStdString(file)).size(), QSize(800, 450));
  EXPECT_TRUE(d->preview && d->preview->has_render());
  EXPECT_TRUE(status(d).startsWith(
      QString::fromStdString("Took the render of " + selected_name(d) + " made with 3ds Max's Render.")))
      << status(d).toStdString();
  bool logged = false;
  for (const auto& l : lines) logged |= l.find("max render: taken camera=" + std::to_string(cam)) != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(RenderWatchE2E, ARenderOfUnknownEndIsOfferedAndTheLinkTakesItOneOfAnotherShapeIsNot) {
  OrvexDialog* d = open_selected(960, 540);
  const std::int64_t cam = selected(d);
  const std::string name = selected_name(d);

  // Another shape than the camera's frame: told, neither offered nor taken.
  scene().set_render_size(600, 600);
  sim->user_render({.camera = cam});
  settle();
  EXPECT_EQ(status(d).toStdString(), "The frame window's image has another shape than " + name + "'s frame: not used.");
  EXPECT_TRUE(link(d)->isHidden());
  EXPECT_EQ(taken_by(d, cam), "(none)");

  // The frame's shape, but whether the render ended by itself cannot be told: offered.
  scene().set_render_size(960, 540);
  sim->user_render({.camera = cam});
  ASSERT_TRUE(wait_for([&] { return !link(d)->isHidden(); }, 3000)) << ::testing::PrintToString(lines);
  EXPECT_EQ(status(d).toStdString(), name + " was just rendered with 3ds Max's Render.");
  EXPECT_EQ(link(d)->text(), "Use this image");
  EXPECT_EQ(taken_by(d, cam), "(none)");
  link(d)->click();
  EXPECT_EQ(taken_by(d, cam), "max");
  EXPECT_TRUE(d->preview && d->preview->has_render());
  EXPECT_EQ(verdicts().size(), 2u);
}

TEST_F(RenderWatchE2E, ThePluginsOwnTestRenderIsNeverJudged) {
  OrvexDialog* d = open_selected(320, 180);
  const std::int64_t cam = selected(d);
  d->_on_test_render_clicked();
  settle();
  EXPECT_TRUE(verdicts().empty()) << ::testing::PrintToString(verdicts());
  EXPECT_EQ(taken_by(d, cam), "");  // the plug-in's own render, no maker noted
  EXPECT_FALSE(mr::W_().last == nullptr);
  EXPECT_TRUE(orx::truthy(orx::get(*mr::W_().last, "own")));
}

TEST_F(RenderWatchE2E, ClosingOrDestroyingTheDialogTakesTheWatcherAlong) {
  auto registered = [&] {
    std::size_t n = 0;
    for (const auto& c : scene().callbacks()) n += c.id == mr::CALLBACK_ID;
    return n;
  };
  corona_reaching_its_limit();
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "closed" : "destroyed");
    OrvexDialog* d = open_selected(800, 450);
    EXPECT_EQ(registered(), mr::EVENTS.size());
    EXPECT_TRUE(mr::W_().on);
    for (const auto& l : lines) EXPECT_EQ(l.find("Max render watcher"), std::string::npos) << l;
    const std::int64_t cam = selected(d);
    if (close) {
      EXPECT_TRUE(d->close());
    } else {
      delete d;
    }
    EXPECT_EQ(registered(), 0u);
    EXPECT_FALSE(mr::W_().on);
    lines.clear();
    sim->user_render({.camera = cam});
    settle();
    EXPECT_TRUE(verdicts().empty());
  }
}

}  // namespace
}  // namespace standin_test
