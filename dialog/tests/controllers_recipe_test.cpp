// The recipe preview controller on the test dialog, with the preview service scripted: the
// trying, idle and recovery states, refusals, the periodic checks, the guard, the summary line
// and the follow-up of an edit.
#include "dialog/tests/controllers_edit_host.h"
#include "platform/orx_platform.h"
#include "ui_base/orx_modal.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace {

using namespace edit_test;

Json component(const char* status, bool applied, Json errors = Json::array(), Json warnings = Json::array()) {
  return Json{{"status", status}, {"applied", applied}, {"errors", errors}, {"warnings", warnings}};
}

// A preview service in memory: whether a trial is on and for which camera, scripted answers
// for apply and restore, and the calls it got.
struct FakePreview {
  bool active = false;
  bool vis_only = false;
  std::optional<Handle> owner;
  Json apply_result = Json{{"vis", component("applied", true)}, {"env", component("skipped", false)}};
  std::optional<std::string> apply_raises;
  std::deque<bool> restores;  // answers of the next restores; empty: succeed
  bool restore_raises = false;
  Json last = Json{{"status", "restored"}};
  bool drop = false;
  std::optional<std::string> notice;
  std::vector<std::string> calls;

  orvex_controllers::PreviewServices services() {
    orvex_controllers::PreviewServices s;
    s.apply = [this](Handle h) {
      calls.push_back("apply:" + std::to_string(h));
      active = true;
      owner = h;
      vis_only = false;
      if (apply_raises) throw std::runtime_error(*apply_raises);
      return apply_result;
    };
    s.apply_vis_only = [this](Handle h) {
      calls.push_back("vis:" + std::to_string(h));
      active = vis_only = true;
      owner = h;
      return Json{{"vis", component("applied", true)}};
    };
    s.restore = [this] {
      calls.push_back("restore");
      if (restore_raises) throw std::runtime_error("snapshot unreadable");
      bool ok = true;
      if (!restores.empty()) {
        ok = restores.front();
        restores.pop_front();
      }
      if (ok) active = vis_only = false, owner.reset();
      return ok;
    };
    s.is_active = [this] { return active; };
    s.is_vis_only = [this] { return active && vis_only; };
    s.active_handle = [this] { return active ? owner : std::nullopt; };
    s.last_restore_result = [this] { return last; };
    s.discard_if_scene_changed = [this] {
      if (!drop) return false;
      active = false;
      return true;
    };
    s.take_save_notice = [this] { return std::exchange(notice, std::nullopt); };
    return s;
  }
};

class Recipe : public ::testing::Test {
 protected:
  void SetUp() override {
    scope.emplace(fake.services());
    dlg.card(Json{{"handle", 7}, {"name", "Cam7"}, {"aspect", "16:9"}});
    dlg.card(Json{{"handle", 8}, {"name", "Cam8"}, {"aspect", "16:9"}});
    previous_sink = orx::platform::set_console_sink([this](std::string_view l) { log.emplace_back(l); });
  }
  void TearDown() override {
    orx::platform::set_console_sink(previous_sink);
    scope.reset();
  }
  void select(Handle h, const std::string& name) {
    dlg._selected_cam_handle = h;
    dlg._selected_cam_name = name;
  }
  bool logged(std::string_view part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  FakePreview fake;
  std::optional<ScopedPreview> scope;
  EditDialog dlg;
  std::vector<std::string> log;
  orx::platform::ConsoleSink previous_sink;
};

TEST_F(Recipe, TryRecipeWithoutACameraOnlyAsksForOne) {
  EXPECT_FALSE(RecipeController::handle_apply(dlg));
  EXPECT_EQ(dlg.statuses, std::vector<std::string>{"Select a camera first"});
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(Recipe, ASuccessfulTrialShowsItsStateAndItsNotes) {
  struct Case {
    Json result;
    std::string status, banner;
  };
  const Json skipped = component("skipped", false);
  const std::vector<Case> cases{
      {Json{{"vis", component("applied", true)}, {"env", skipped}}, "Trying Recipe: Cam7", "● Trying Recipe: Cam7"},
      {Json{{"vis", skipped}, {"env", skipped}},
       "Cam7 has no custom Recipe · the scene is using shared settings",
       "● Scene is using shared settings"},
      {Json{{"vis", [&] {
               Json v = component("applied", true, Json::array(), Json::array({"w"}));
               v["missing"] = Json::array({"a", "b"});
               return v;
             }()},
            {"env", skipped}},
       "Trying Recipe: Cam7  |  2 hidden item(s) missing from the scene",
       "● Trying Recipe: Cam7"},
      {Json{{"vis", component("applied", true, Json::array(), Json::array({"w1", "w2"}))}, {"env", skipped}},
       "Trying Recipe: Cam7  |  Trying the Recipe gave 2 warning(s)",
       "● Trying Recipe: Cam7"},
      {Json{{"vis", skipped}, {"env", [&] {
               Json e = component("applied", true);
               e["missing_hdri"] = true;
               return e;
             }()}},
       "Trying Recipe: Cam7  |  HDRI not found: ?",
       "● Trying Recipe: Cam7"},
  };
  select(7, "Cam7");
  for (const Case& c : cases) {
    fake.apply_result = c.result;
    EXPECT_TRUE(RecipeController::handle_apply(dlg)) << c.result.dump();
    EXPECT_EQ(dlg.last_status(), c.status);
    EXPECT_TRUE(dlg.banner().find(c.banner.substr(4)) != std::string::npos) << dlg.banner();
  }
}

TEST_F(Recipe, AFailedTrialRollsBackOrShowsTheRecoveryState) {
  select(7, "Cam7");
  fake.apply_result = Json{{"vis", "nonsense"}};
  EXPECT_FALSE(RecipeController::handle_apply(dlg));
  EXPECT_TRUE(logged("ORX-CAM-001 Preview Recipe failed for camera 7: Preview service returned a malformed result"));
  EXPECT_EQ(dlg.last_status(), "Could not try the Recipe: Cam7");
  EXPECT_EQ(dlg.banner(), "");
  EXPECT_FALSE(fake.active);  // the half-applied trial was taken off

  fake.apply_result = Json{{"vis", component("failed", false, Json::array({"layer write"}))}, {"env", component("skipped", false)}};
  fake.restores = {false};
  EXPECT_FALSE(RecipeController::handle_apply(dlg));
  EXPECT_EQ(dlg.last_status(), "Scene restore was incomplete — still trying the Recipe: Cam7");
  EXPECT_NE(dlg.banner().find("Restore needed after trying the Recipe: Cam7"), std::string::npos);

  // Stop trying retries the kept snapshot and returns to idle.
  EXPECT_TRUE(RecipeController::handle_restore(dlg));
  EXPECT_EQ(dlg.last_status(), "Original scene restored");
  EXPECT_EQ(dlg.banner(), "");

  fake.apply_raises = "host went away";
  EXPECT_FALSE(RecipeController::handle_apply(dlg));
  EXPECT_TRUE(logged("Preview Recipe raised for camera 7: host went away"));
  EXPECT_TRUE(logged("ORX-VIS-001 Preview Recipe failed for camera 7: host went away"));
}

TEST_F(Recipe, StopTryingNamesTheSceneChangeOrThePreviewedCamera) {
  fake.active = true;
  fake.owner = 8;
  fake.last = Json{{"status", "scene_changed"}};
  EXPECT_TRUE(RecipeController::handle_restore(dlg));
  EXPECT_EQ(dlg.last_status(), "The scene changed: the previous scene's Recipe trial was dropped; the open scene was left unchanged");

  fake.active = true;
  fake.owner = 8;
  fake.restores = {false};
  EXPECT_FALSE(RecipeController::handle_restore(dlg));
  EXPECT_EQ(dlg.last_status(), "Scene restore was incomplete — the snapshot is retained for retry");
  EXPECT_NE(dlg.banner().find("Cam8"), std::string::npos);

  // A previewed camera that is no longer listed falls back to the selected name, then "Camera".
  fake.owner = 99;
  fake.restores = {false, false};
  select(7, "Cam7");
  RecipeController::handle_restore(dlg);
  EXPECT_NE(dlg.banner().find("Cam7"), std::string::npos);
  select(7, "");
  RecipeController::handle_restore(dlg);
  EXPECT_NE(dlg.banner().find(": Camera"), std::string::npos);

  fake.restore_raises = true;
  EXPECT_FALSE(RecipeController::handle_restore(dlg));
  EXPECT_TRUE(logged("Preview restore raised: snapshot unreadable"));
}

TEST_F(Recipe, TheGuardLetsThePreviewedCameraAndTheHideModeThrough) {
  EXPECT_TRUE(RecipeController::ensure_restored(dlg));  // nothing on: nothing said
  EXPECT_TRUE(dlg.statuses.empty());

  fake.active = true;
  fake.owner = 7;
  EXPECT_TRUE(RecipeController::guard_camera_change(dlg, 7));
  fake.vis_only = true;
  EXPECT_TRUE(RecipeController::guard_camera_change(dlg, 8));
  EXPECT_TRUE(fake.calls.empty());

  fake.vis_only = false;
  fake.restores = {false};
  EXPECT_FALSE(RecipeController::guard_camera_change(dlg, 8));
  EXPECT_EQ(dlg.last_status(), "Scene restore was incomplete — still trying the Recipe: Cam7");
  EXPECT_TRUE(RecipeController::guard_camera_change(dlg, 8));
  EXPECT_EQ(dlg.last_status(), "Original scene restored");
  EXPECT_EQ(dlg.banner(), "");
}

TEST_F(Recipe, PeriodicChecksReportADroppedTrialAndSaveNoticesOnce) {
  fake.active = true;
  fake.drop = true;
  EXPECT_TRUE(RecipeController::check_scene(dlg));
  const std::string dropped =
      "The scene changed: the previous scene's Recipe trial was dropped; the open scene was left unchanged";
  EXPECT_EQ(dlg.last_status(), dropped);
  EXPECT_EQ(dlg._pending_refresh_status.value_or("").toStdString(), dropped);

  orvex_controllers::PreviewServices broken = fake.services();
  broken.discard_if_scene_changed = []() -> bool { throw std::runtime_error("no scene"); };
  broken.take_save_notice = []() -> std::optional<std::string> { throw std::runtime_error("no notice"); };
  {
    ScopedPreview inner(broken);
    EXPECT_FALSE(RecipeController::check_scene(dlg));
    EXPECT_EQ(RecipeController::check_save_notice(dlg), std::nullopt);
  }
  EXPECT_TRUE(logged("Preview scene check failed: no scene"));
  EXPECT_TRUE(logged("Preview save notice failed: no notice"));
  scope.emplace(fake.services());

  std::vector<QString> boxes;
  orx_modal::ScopedAnswers answers({[&](QWidget& w) {
    boxes.push_back(static_cast<QMessageBox&>(w).text());
    static_cast<QMessageBox&>(w).accept();
  }});
  fake.notice = "save_restore_failed";
  EXPECT_EQ(RecipeController::check_save_notice(dlg), "save_restore_failed");
  EXPECT_EQ(RecipeController::check_save_notice(dlg), std::nullopt);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].toStdString(), dlg.last_status());
  EXPECT_NE(dlg.last_status().find("could not be removed before saving"), std::string::npos);
}

TEST_F(Recipe, TheSummaryListsOverridesInAFixedOrder) {
  auto* label = dlg.opt<QLabel>("lbl_recipe_summary");
  const std::vector<std::pair<Json, std::string>> cases{
      {Json{{"post_override", true}, {"vis_override", true}, {"env_override", true}, {"_vis_count", 3}},
       "Recipe: HDRI · 3 hidden item(s) · Post"},
      {Json{{"vis_override", true}, {"hidden_layers", {"a", "b"}}}, "Recipe: 2 hidden item(s)"},
      {Json{{"vis_override", false}, {"hidden_layers", {"a"}}}, "Recipe: shared settings"},
      {nullptr, "Recipe: shared settings"},
  };
  for (const auto& [data, want] : cases) {
    RecipeController::update_summary(dlg, data);
    EXPECT_EQ(label->text().toStdString(), want) << data.dump();
  }
}

TEST_F(Recipe, AnEditReappliesOnlyTheSelectedCamerasRunningTrial) {
  select(7, "Cam7");
  // Not saved: no text, no re-apply, the card still re-read.
  EXPECT_EQ(RecipeController::after_edit(dlg, 7, "status_recipe_copied", false, false, {{"src", "Cam8"}}), "");
  EXPECT_EQ(dlg.take_edits(), std::vector<std::string>{"dots:7"});
  EXPECT_TRUE(dlg.statuses.empty());

  fake.active = true;
  fake.owner = 7;
  const QString text = RecipeController::after_edit(dlg, 7, "status_recipe_copied", false, true, {{"src", "Cam8"}});
  EXPECT_EQ(text.toStdString(), "Recipe copied from Cam8 to Cam7  |  Trying Recipe: Cam7");
  EXPECT_EQ(fake.calls, std::vector<std::string>{"apply:7"});
  EXPECT_EQ(dlg.last_status(), text.toStdString());

  // With a list refresh the text waits for the refresh; another camera's edit re-applies nothing.
  fake.calls.clear();
  dlg.statuses.clear();
  dlg.take_edits();
  const QString later = RecipeController::after_edit(dlg, 8, "status_recipe_copied", true, true, {{"src", "Cam7"}});
  EXPECT_EQ(later.toStdString(), "Recipe copied from Cam7 to Cam8");
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(dlg._pending_refresh_status.value_or("").toStdString(), later.toStdString());
  EXPECT_EQ(dlg.take_edits(), std::vector<std::string>{"refresh"});
  EXPECT_TRUE(dlg.statuses.empty());
}

}  // namespace
