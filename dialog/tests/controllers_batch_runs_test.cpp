// The three runs over scripted services: test render (kept image, stop, blank, renderer
// error, raising), quick export and batch render (questions, outputs, deferred close), the
// lock never left behind, and a dialog that dies during the render.
#include "controllers_batch_fixture.h"

#include <fstream>

namespace batch_test {
namespace {

void write_file(const std::string& path, const std::string& body) { std::ofstream(path, std::ios::binary) << body; }
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TestRender : public BatchRun {
 protected:
  void SetUp() override {
    BatchRun::SetUp();
    d->_thumbnail_cache_root = root.string();
    d->_selected_cam_handle = 7;
    d->_selected_cam_name = "Hall: North?";
    kept = root / "test_render" / "Hall_ North___h7.png";
    fs::create_directories(kept.parent_path());
    write_file(kept.string(), "old image");
  }
  // The render writes `body` into the work file and answers `result`.
  void script(Json result, const std::string& body = "new image") {
    svc.test_render = [this, result, body](Handle handle, const std::string& out) {
      EXPECT_EQ(handle, 7);
      EXPECT_TRUE(d->_test_render_active.value_or(false));
      EXPECT_TRUE(d->_batch_ui_locked);
      works.push_back(out);
      if (!body.empty()) write_file(out, body);
      if (during) during();
      return result;
    };
    apply();
  }
  fs::path kept;
  std::vector<std::string> works;
  std::function<void()> during;
};

TEST_F(TestRender, GoodRenderReplacesTheKeptImage) {
  script({{"done", 1}, {"processed", 1}, {"total", 1}, {"seconds", 75}, {"quality", "size"},
          {"quality_notes", {"region", "gi"}}});
  EXPECT_TRUE(ctl.handle_test_render(*d));
  EXPECT_EQ(fs::path(works.at(0)).filename(), "Hall_ North___h7__new.png");
  EXPECT_EQ(read_file(kept), "new image");
  EXPECT_FALSE(fs::exists(works[0]));
  ASSERT_TRUE(d->_test_renders && d->_test_renders->count(7));
  EXPECT_EQ(d->_test_renders->at(7)["path"], kept.string());
  EXPECT_EQ(d->_test_renders->at(7)["seconds"], 75);
  EXPECT_EQ(status(), "Test render done · Hall: North? · 1:15 · F10 quality (this renderer is only scaled down) · "
                      "Corona VFB regions ignored · GI: Brute force instead of Irradiance map for this render");
  EXPECT_EQ(d->_test_render_reason, "");
  EXPECT_FALSE(d->_batch_ui_locked);
  EXPECT_FALSE(d->_test_render_active.value_or(true));
}

TEST_F(TestRender, BadRendersKeepThePreviousImage) {
  struct Case {
    Json result;
    bool blank;
    const char* reason;
    const char* status;
  } cases[] = {
      {{{"done", 1}, {"processed", 1}, {"total", 1}}, true, "blank", "Test render of Hall: North?: blank, not used."},
      {{{"done", 0}, {"processed", 1}, {"total", 1}, {"renderer_error", "  V-Ray warning [ 12 ] "}}, false, "renderer",
       "Test render of Hall: North? gave no image: the renderer reported an error and stopped. See the “V-Ray "
       "warning” window."},
      {{{"done", 0}, {"processed", 1}, {"total", 1}}, false, "failed", "Test render of Hall: North? failed"},
  };
  for (const auto& c : cases) {
    blank = c.blank;
    script(c.result);
    EXPECT_FALSE(ctl.handle_test_render(*d));
    EXPECT_EQ(read_file(kept), "old image");
    EXPECT_FALSE(fs::exists(works.back()));
    EXPECT_EQ(d->_test_render_reason, c.reason);
    EXPECT_EQ(status(), c.status);
    EXPECT_FALSE(d->_batch_ui_locked);
  }
  EXPECT_EQ(read_file(kept.parent_path() / "Hall_ North___h7__blank.png"), "new image");
}

TEST_F(TestRender, NestedStopSetsTheGuardAndTheBatchWaitsForIt) {
  stop_answer = "corona";
  during = [this] {
    running = true;
    EXPECT_TRUE(ctl.handle_test_render(*d));  // a second request is a stop
    EXPECT_EQ(button_text("render_btn"), "Stopping…");
    running = false;
  };
  script({{"done", 0}, {"cancelled", true}, {"processed", 0}, {"total", 1}});
  EXPECT_FALSE(ctl.handle_test_render(*d));
  EXPECT_EQ(status(), "Test render of Hall: North? stopped; previous image kept");
  EXPECT_EQ(d->_test_render_reason, "stopped");
  EXPECT_EQ(read_file(kept), "old image");
  ASSERT_TRUE(d->_stop_guard_until);
  EXPECT_DOUBLE_EQ(*d->_stop_guard_until, mono + 1.5);

  d->opt<QLineEdit>("txt_out_path")->setText(QString::fromStdString((root / "out").string()));
  mono += 1.0;
  ctl.handle_render(*d);
  EXPECT_EQ(status(), "The test render was just stopped: click again in a second if you want to Render.");
  EXPECT_TRUE(default_sizes.size() == 1);  // only the test render's
  mono += 0.6;
  ctl.handle_render(*d);
  EXPECT_EQ(default_sizes.size(), 3u);  // the batch set it and put it back
}

TEST_F(TestRender, RaisingRenderEndsInTheRecoveryLock) {
  auto answers = answer_modals();
  svc.test_render = [](Handle, const std::string&) -> Json { throw orx::RuntimeError("renderer crashed"); };
  apply();
  d->_test_render_quiet = true;
  d->_batch_close_pending = true;
  EXPECT_FALSE(ctl.handle_test_render(*d));
  EXPECT_TRUE(d->_batch_recovery_locked);
  EXPECT_TRUE(d->_batch_ui_locked);
  EXPECT_EQ(status(), "SCENE CHECK REQUIRED · Processed 0/1 cameras · Scene was not fully restored · Batch actions "
                      "are locked");
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0], "Error | SCENE CHECK REQUIRED · Processed 0/1 cameras · Scene was not fully restored · Batch "
                       "actions are locked\nrenderer crashed");
  EXPECT_EQ(read_file(kept), "old image");
  EXPECT_TRUE(deferred.empty());  // no close in the recovery lock
}

TEST_F(TestRender, RefusalsLockNothing) {
  running = true;
  EXPECT_FALSE(ctl.handle_test_render(*d));
  EXPECT_EQ(status(), "The plugin is busy (rendering or loading the cameras) — click again when it is done.");
  running = false;
  d->_camera_list_loading = true;
  EXPECT_FALSE(ctl.handle_test_render(*d));
  d->_camera_list_loading = false;
  d->_selected_cam_handle.reset();
  EXPECT_FALSE(ctl.handle_test_render(*d));
  EXPECT_EQ(status(), "Select a camera first");
  EXPECT_FALSE(d->_batch_ui_locked);
  EXPECT_TRUE(d->events.empty());
  EXPECT_FALSE(d->_thumbnail_paused_for_batch);
}

TEST_F(TestRender, VRayShowsTheEscHintForTheWholeRender) {
  renderer = "vray";
  during = [this] {
    EXPECT_EQ(button_text("render_btn"), "Press Esc to stop");
    EXPECT_FALSE(button_enabled("render_btn"));
    EXPECT_TRUE(d->_test_stop_esc.value_or(false));
  };
  script({{"done", 1}, {"processed", 1}, {"total", 1}});
  EXPECT_TRUE(ctl.handle_test_render(*d));
  EXPECT_FALSE(d->_test_stop_esc.value_or(true));
}

TEST_F(TestRender, CloseAskedDuringTheRenderFollowsIt) {
  during = [this] { d->_batch_close_pending = true; };
  script({{"done", 1}, {"processed", 1}, {"total", 1}});
  ctl.handle_test_render(*d);
  EXPECT_FALSE(d->_batch_close_pending);
  run_deferred(0);
  EXPECT_EQ(d->events.back(), "close");
}

TEST_F(TestRender, ErrorAfterTheLockLeavesNoLock) {
  d->throw_on = "Test render done";
  script({{"done", 1}, {"processed", 1}, {"total", 1}});
  EXPECT_THROW(ctl.handle_test_render(*d), orx::RuntimeError);
  EXPECT_FALSE(d->_batch_ui_locked);
  EXPECT_FALSE(d->_test_render_active.value_or(false));
  EXPECT_TRUE(button_enabled("render_btn"));
}

TEST_F(TestRender, LongNamesFitTheFileSystem) {
  const std::string name = std::string(300, 'a') + "é";
  const auto files = _test_render_files(*d, std::string(253, 'b') + "é", 123456789);
  for (const std::string& path : {files.kept, files.work, _blank_copy_path(files.work)}) {
    const std::string file = fs::path(path).filename().string();
    EXPECT_LE(file.size(), 255u);
    EXPECT_EQ(QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())).toUtf8().toStdString(), file);
  }
  EXPECT_EQ(fs::path(_test_render_files(*d, name, 1).kept).filename().string().substr(0, 3), "aaa");
  EXPECT_EQ(_blank_copy_path("/x/a.png"), "/x/a.png.blank.png");
}

// ---- quick export ---------------------------------------------------------------------------------

class QuickExport : public BatchRun {
 protected:
  void SetUp() override {
    BatchRun::SetUp();
    d->opt<QLineEdit>("txt_out_path")->setText(QString::fromStdString((root / "out").string()));
  }
};

TEST_F(QuickExport, NoFolderOpensTheOutputSettings) {
  auto answers = answer_modals();
  d->opt<QLineEdit>("txt_out_path")->clear();
  ctl.handle_capture(*d);
  EXPECT_EQ(d->events, (std::vector<std::string>{"ensure_restored", "focus_output"}));
  EXPECT_EQ(status(), "Choose an output folder in Settings › Output before continuing");
  EXPECT_EQ(modals, (std::vector<std::string>{"Warning | Choose an output folder in Settings › Output."}));
}

TEST_F(QuickExport, ConflictsAreAskedAboutAndNoStopsEverything) {
  auto answers = answer_modals({"No", "No"});
  conflicts = Json::array();
  for (const char* cam : {"A", "B", "C", "D"}) conflicts.push_back({{"camera", cam}, {"path", "x"}});
  ctl.handle_capture(*d);
  conflicts.erase(3);
  ctl.handle_capture(*d);
  ASSERT_EQ(modals.size(), 2u);
  EXPECT_NE(modals[0].find("4 files in the output folder (A, B, C...)"), std::string::npos) << modals[0];
  EXPECT_NE(modals[1].find("3 files in the output folder (A, B, C) "), std::string::npos) << modals[1];
  EXPECT_FALSE(d->_batch_ui_locked);
  EXPECT_TRUE(d->opt<QWidget>("progress_bar")->isHidden());
}

TEST_F(QuickExport, CaptureRunsLockedAndReports) {
  auto answers = answer_modals();
  svc.output_conflicts = [](const std::string&, const std::string&, bool) -> Json {
    throw orx::RuntimeError("disk");
  };
  svc.capture = [this](const std::string& path, const std::string& fmt, bool, BatchProgress cb) {
    EXPECT_TRUE(d->_batch_ui_locked);
    EXPECT_FALSE(button_enabled("render_btn"));
    EXPECT_EQ(esc, std::vector<bool>{true});
    EXPECT_EQ(fmt, "jpg");
    EXPECT_EQ(path, (root / "out").string());
    cb(1, 2, "Cam A");
    EXPECT_EQ(status(), "Quick export 1/2: Cam A");
    d->_batch_close_pending = true;
    return Json{{"total", 0}, {"processed", 2}, {"done", 2}, {"warnings", {"slow"}}};
  };
  apply();
  ctl.handle_capture(*d);
  EXPECT_EQ(esc, (std::vector<bool>{true, false}));
  EXPECT_FALSE(d->_batch_ui_locked);
  EXPECT_EQ(status(), "Processed 2/2 cameras · 2 succeeded · 0 failed · 1 warnings");  // total put right
  EXPECT_EQ(modals.size(), 1u);  // the details window, for plain warnings too
  run_deferred(2000);
  EXPECT_EQ(d->events.back(), "close");  // the close asked during the export
  EXPECT_TRUE(d->opt<QWidget>("progress_bar")->isHidden());
}

TEST_F(QuickExport, RaisingCaptureKeepsTheProgressAndTheRecoveryLock) {
  auto answers = answer_modals();
  svc.capture = [](const std::string&, const std::string&, bool, BatchProgress) -> Json {
    throw orx::RuntimeError("grab failed");
  };
  apply();
  ctl.handle_capture(*d);
  EXPECT_EQ(esc, (std::vector<bool>{true, false}));
  EXPECT_TRUE(d->_batch_recovery_locked);
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_NE(modals[0].find("Processed 0/2 cameras"), std::string::npos);
  EXPECT_EQ(modals[0].substr(modals[0].size() - 12), "\ngrab failed");
  EXPECT_TRUE(deferred.empty());
  EXPECT_FALSE(d->opt<QWidget>("progress_bar")->isHidden());
}

// ---- batch render -----------------------------------------------------------------------------------

TEST(BatchIssues, LinesCarryTheirCodes) {
  orvex_i18n::set_lang("en");
  const Json items = {
      {{"type", "layers_missing"}, {"camera", "A"}, {"detail", "2"}, {"severity", "warning"}, {"code", "ORX-VIS-002"}},
      {{"type", "something_new"}, {"camera", "B"}, {"detail", "x"}, {"severity", "warning"}},
      {{"type", "res_default_f10"}, {"camera", "C, D"}, {"detail", "2"}, {"severity", "info"}, {"width", 1920},
       {"height", 1080}},
      {{"type", "res_default_fixed"}, {"camera", "E"}, {"detail", "1"}, {"severity", "info"}},
  };
  std::vector<std::string> got;
  for (const QString& line : BatchController::_issue_lines(items)) got.push_back(line.toStdString());
  EXPECT_EQ(got, (std::vector<std::string>{
                     "[ORX-VIS-002] • A: hidden item(s) missing from the scene (2)",
                     "[ORX-UNK-000] • B: hidden item(s) missing from the scene (x)",
                     "• 2 camera(s) without their own resolution (C, D) will render at the F10 size: 1920×1080",
                     "• 1 camera(s) without their own resolution (E) will render at the shared resolution: ×",
                 }));
}

class BatchRender : public BatchRun {
 protected:
  void SetUp() override {
    BatchRun::SetUp();
    d->opt<QLineEdit>("txt_out_path")->setText(QString::fromStdString((root / "a" / "b").string()));
  }
};

TEST_F(BatchRender, BlockingIssuesStopBeforeTheLock) {
  auto answers = answer_modals();
  preflight_issues = {{{"type", "layers_missing"}, {"camera", "A"}, {"detail", "1"}, {"severity", "warning"}},
                      {{"type", "hdri_not_set"}, {"camera", "B"}, {"detail", ""}, {"severity", "blocking"},
                       {"code", "ORX-ENV-001"}}};
  ctl.handle_render(*d);
  EXPECT_TRUE(fs::is_directory(root / "a" / "b"));  // the folder is made first
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0], "Preflight check | Batch cannot start until these blocking issues are fixed:\n\n"
                       "[ORX-ENV-001] • B: Environment (HDRI) is on but no HDRI file is selected");
  EXPECT_EQ(status(), "Batch blocked · Fix the required issues first");
  EXPECT_FALSE(d->_batch_ui_locked);
}

TEST_F(BatchRender, WarningsAreAskedAndTheDefaultSizeIsPinnedAndPutBack) {
  auto answers = answer_modals({"No", "Yes"});
  d->opt<orvex_widgets::PillGroup>("cmb_res_mode")->setCurrentIndex(1);
  d->opt<QSpinBox>("spin_res_fixed_w")->setValue(1920);
  d->opt<QSpinBox>("spin_res_fixed_h")->setValue(1080);
  note = {{"count", 2}, {"names", "A, B"}, {"width", 800}, {"height", 600}, {"source", "fixed"}};
  ctl.handle_render(*d);
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_NE(modals[0].find("• 2 cameras without their own resolution (A, B) will render at the shared resolution: "
                           "800×600"),
            std::string::npos);
  EXPECT_FALSE(d->_batch_ui_locked);

  svc.render = [this](const std::string&, const std::string&, bool, BatchProgress cb) {
    EXPECT_EQ(button_text("render_btn"), "Stop batch");
    EXPECT_EQ(default_sizes.back(), Json::array({800, 600}));
    cb(1, 2, "Cam A");
    EXPECT_EQ(status(), "Rendering 1/2: Cam A");
    return Json{{"total", 2}, {"processed", 2}, {"done", 2}, {"outputs", {{"1", "/o/a.jpg"}, {"x", "/o/b.jpg"}}}};
  };
  apply();
  ctl.handle_render(*d);
  EXPECT_EQ(default_sizes.back(), Json::array({1920, 1080}));  // the user's fixed size again
  EXPECT_EQ(status(), "Completed 2/2 cameras · Scene restored");
  ASSERT_TRUE(d->_batch_renders);
  EXPECT_EQ(d->_batch_renders->size(), 1u);  // the output without a number is skipped
  EXPECT_EQ(d->_batch_renders->at(1), (Json{{"path", "/o/a.jpg"}, {"key", "key1"}}));
  EXPECT_FALSE(d->_batch_ui_locked);
}

TEST_F(BatchRender, PressDuringARunIsAStopRequest) {
  running = true;
  ctl.handle_render(*d);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(button_text("render_btn"), "Stopping…");
  EXPECT_TRUE(default_sizes.empty());
}

TEST_F(BatchRender, EmptyAnswerAndRaisingRender) {
  auto answers = answer_modals();
  ctl.handle_render(*d);  // nothing back: the prefilled record, 0 of 2 processed
  EXPECT_EQ(status(), "Batch stopped after processing 0/2 cameras");
  svc.render = [](const std::string&, const std::string&, bool, BatchProgress) -> Json {
    throw orx::RuntimeError("max hung");
  };
  apply();
  d->_batch_close_pending = true;
  ctl.handle_render(*d);  // a close asked before the run is not carried over
  EXPECT_TRUE(d->_batch_recovery_locked);
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].substr(modals[0].size() - 9), "\nmax hung");
}

TEST_F(BatchRender, RecoveryDropsAPendingClose) {
  auto answers = answer_modals();
  svc.render = [this](const std::string&, const std::string&, bool, BatchProgress) {
    d->_batch_close_pending = true;
    return Json{{"total", 2}, {"processed", 2}, {"done", 2}, {"scene_restore_ok", false}, {"restore_errors", {"env"}}};
  };
  apply();
  ctl.handle_render(*d);
  EXPECT_FALSE(d->_batch_close_pending);
  EXPECT_TRUE(deferred.empty());
  EXPECT_TRUE(d->_batch_recovery_locked);
}

TEST_F(BatchRender, DialogDestroyedDuringTheRender) {
  svc.render = [this](const std::string&, const std::string&, bool, BatchProgress cb) {
    cb(1, 2, "Cam A");
    d.reset();  // the dialog closed and went away while the render let events through
    cb(2, 2, "Cam B");
    return Json{{"total", 2}, {"processed", 2}, {"done", 2}};
  };
  apply();
  ctl.handle_render(*d);
  EXPECT_EQ(cancels, 1);  // the run was asked to stop, nothing touched the dialog
  EXPECT_EQ(default_sizes.size(), 2u);  // and the default size was put back
}

}  // namespace
}  // namespace batch_test
