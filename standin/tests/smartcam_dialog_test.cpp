// The smart-camera window end to end on the demo room with the sofa selected: the real planner,
// captures through the stand-in's viewport, keeping shots as cameras, a keep that fails, a save
// while a shot is in view, the scene replaced under the window, and the remembered window place.
// The step timer is fired by hand and the window's single shots run on the test's own queue.
#include "gui_fixture.h"
#include "standin/smartcam_host.h"

#include "dialog/orvex_controllers.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "platform/orx_settings.h"
#include "revirazo/orvex_revirazo_max.h"
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "testsupport/test_files.h"
#include "ui_base/orx_modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <filesystem>

namespace standin_test {
namespace {

namespace ui = orvex_revirazo_ui;
namespace rm = orvex_revirazo_max;

class SmartCamDialog : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    ui::reset_host_side();
    ui::set_scheduler_for_tests([this](int, ui::Deferred fn) { deferred.push_back(std::move(fn)); });
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    scene().select({scene().node_by_name("Sofa")});
  }
  void TearDown() override {
    if (dlg) delete dlg.data();
    ui::set_scheduler_for_tests({});
    ui::reset_host_side();
    GuiStandinTest::TearDown();
  }
  void run_deferred() {
    while (!deferred.empty()) {
      auto fn = std::move(deferred.front());
      deferred.erase(deferred.begin());
      fn();
    }
  }
  // Opens the window and fires its timer until the run reaches `until` (or ends).
  void run(const std::string& until = "done") {
    if (!dlg) dlg = ui::open_for_host(*dialog);
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 20000 && dlg->phase != until && dlg->phase != "done" && dlg->phase != "error"; ++i) {
      if (dlg->_timer->isActive()) {
        dlg->_timer->stop();
        dlg->_step();
      } else {
        run_deferred();
      }
    }
    ASSERT_EQ(dlg->phase, until);
  }
  std::size_t node_count() { return scene().nodes().size(); }
  standin::SmartCamControl& control() { return standin::smartcam(scene()); }
  static long long log_count(const std::string& text) {
    const std::string all = orx_test::read_all(orvex_log::get_log_file());
    long long n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  std::vector<ui::Deferred> deferred;
  QPointer<ui::RevirAzoDialog> dlg;
};

TEST_F(SmartCamDialog, RunAndKeepTheTickedShots) {
  run();
  ASSERT_FALSE(dlg->items.empty());
  EXPECT_EQ(dlg->items.front().first, "hero34");
  for (const auto& [key, shot] : dlg->items) {
    if (!ui::has_error(*shot)) {
      EXPECT_FALSE(dlg->pixmaps.at(key).isNull()) << key;
    }
  }
  EXPECT_FALSE(scene().node_by_name(rm::PREVIEW_NAME)) << "the viewport is given back at the end";

  // Tick the last placed shot first, then the first: they are made in display order.
  std::string last;
  for (const auto& [key, shot] : dlg->items)
    if (!ui::has_error(*shot) && key != "hero34") last = key;
  ASSERT_FALSE(last.empty());
  dlg->_set_checked(last, true);
  ASSERT_EQ(dlg->checked, (std::set<std::string>{"hero34", last}));
  dialog->_cam_setup_prefs = orx::Json{{"prefix", "Shot_"}, {"width", 1080}, {"height", 1920}};
  const std::size_t steps = scene().undo_steps().size();
  dlg->_on_keep();

  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(scene().undo_steps().size(), steps + 1) << "one undo record";
  ASSERT_TRUE(dialog->_target_new_camera);
  EXPECT_EQ(dialog->_target_new_camera->rfind("Shot_View34_", 0), 0u) << *dialog->_target_new_camera;
  auto first = scene().node_by_name(*dialog->_target_new_camera, true);
  ASSERT_TRUE(first);
  const orx::Json data = orvex_appdata::_get_app_data(node_value(first));
  const double aspect = dlg->items.front().second->aspect;
  EXPECT_EQ(data["width"], 1920);
  EXPECT_EQ(data["height"], std::lround(1920 / aspect)) << aspect;
  const QString status = dialog->req<QLabel>("status_lbl")->text();
  EXPECT_TRUE(status.startsWith("Created 2 cameras from Camera suggestions: " +
                                QString::fromStdString(*dialog->_target_new_camera) + ", "))
      << status.toStdString();
  EXPECT_TRUE(std::filesystem::is_empty(dlg->tmp)) << "the pictures went with the close";
  // Each kept camera's preview became its thumbnail.
  const std::string thumb = orvex_controllers::ThumbnailController::cache_path(dialog->temp_dir, first->handle);
  EXPECT_TRUE(std::filesystem::is_regular_file(thumb)) << thumb;
}

TEST_F(SmartCamDialog, AFailedKeepLeavesTheSceneAndTheWindow) {
  run();
  dlg->_on_tick_all();
  ASSERT_GE(dlg->checked.size(), 2u);
  const std::size_t nodes = node_count();
  const std::size_t layers = scene().layers().size();
  control().camera_fails_in = 2;
  const long long logged = log_count("Smart camera keep failed: ");
  orx_modal::ScopedAnswers answers({[](QWidget& modal) {
    EXPECT_EQ(static_cast<QMessageBox&>(modal).text(),
              QString("The cameras could not be created (see the log). The scene is unchanged."));
    orx_modal::click_button(modal, QStringLiteral("OK"));
  }});
  dlg->_on_keep();
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(log_count("Smart camera keep failed: ") - logged, 1);
  EXPECT_EQ(node_count(), nodes);
  EXPECT_EQ(scene().layers().size(), layers);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(dlg->items.empty());
}

TEST_F(SmartCamDialog, ASaveWhileViewingWritesNoPreviewCamera) {
  run();
  std::string key;
  for (const auto& [k, shot] : dlg->items)
    if (!ui::has_error(*shot)) key = k;
  dlg->_select(key, true);
  ASSERT_EQ(dlg->viewing, key);
  ASSERT_TRUE(scene().node_by_name(rm::PREVIEW_NAME));
  scene().save(path("while_viewing.max"));
  EXPECT_EQ(orx_test::read_all(path("while_viewing.max")).find(rm::PREVIEW_NAME), std::string::npos);
  EXPECT_FALSE(dlg->viewing);
  run_deferred();  // after the save the shot is shown again
  EXPECT_EQ(dlg->viewing, key);
  EXPECT_TRUE(scene().node_by_name(rm::PREVIEW_NAME));
}

TEST_F(SmartCamDialog, OpenNewAndResetCloseTheWindow) {
  const std::string saved = path("room.max");
  scene().save(saved);
  for (const std::string how : {"open", "new", "reset"}) {
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    scene().select({scene().node_by_name("Sofa")});
    dlg = ui::open_for_host(*dialog);
    run("alt_previews");
    dlg->_select(dlg->items.front().first, true);
    if (how == "open") scene().open(saved);
    if (how == "new") scene().new_scene();
    if (how == "reset") scene().reset();
    run_deferred();
    EXPECT_FALSE(dlg->isVisible()) << how;
    EXPECT_FALSE(dlg->preview) << how;
    EXPECT_FALSE(dlg->probe) << how;
    EXPECT_TRUE(rm::GRID_CACHE_().empty()) << how;
    EXPECT_FALSE(rm::scene_guard_installed()) << how;
  }
}

TEST_F(SmartCamDialog, TheWindowPlaceIsStoredSortedAndReadBack) {
  auto stored = [] { return orx::Settings().qt().value("RevirAzo/window").toString(); };
  dlg = ui::open_for_host(*dialog);
  ASSERT_TRUE(dlg);
  dlg->close();
  const orx::Json first = orx::loads(stored().toStdString());
  orx::DumpOpts sorted;
  sorted.sort_keys = true;
  EXPECT_EQ(stored().toStdString(), orx::dumps(first, sorted)) << "sorted keys, \", \" and \": \"";
  // Shown again where it was left, moved, closed: the stored place moves with it.
  dlg = ui::open_for_host(*dialog);
  dlg->move(dlg->pos() + QPoint(37, 21));
  dlg->close();
  const orx::Json second = orx::loads(stored().toStdString());
  EXPECT_EQ(second["x"].get<long long>() - first["x"].get<long long>(), 37);
  EXPECT_EQ(second["y"].get<long long>() - first["y"].get<long long>(), 21);
  delete dlg.data();

  // A new window reads the place once; an unreadable one is logged and the window still opens.
  orx::Settings().qt().setValue("RevirAzo/window", "{not json");
  const long long logged = log_count("Camera suggestions window placement failed: ");
  dlg = ui::open_for_host(*dialog);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(log_count("Camera suggestions window placement failed: ") - logged, 1);
  dlg->place_once();
  EXPECT_EQ(log_count("Camera suggestions window placement failed: ") - logged, 1) << "placed once only";
}

}  // namespace
}  // namespace standin_test
