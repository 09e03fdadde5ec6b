// The batch controller's common core: terminal states and messages, the details report, the
// locks and the batch actions, the cancel request and the test render's stop.
#include "controllers_batch_fixture.h"

namespace batch_test {
namespace {

TEST(BatchResults, TerminalStateAndMessage) {
  orvex_i18n::set_lang("en");
  struct Case {
    Json summary;
    const char* state;
    const char* message;  // "render" wording
  } cases[] = {
      {Json::object(), "success", "Completed 0/0 cameras · Scene restored"},
      {{{"scene_restore_ok", false}, {"cancelled", true}, {"_exception", true}, {"processed", 1}, {"total", 4}},
       "recovery",
       "SCENE CHECK REQUIRED · Processed 1/4 cameras · Scene was not fully restored · Batch actions are locked"},
      {{{"_exception", true}, {"cancelled", true}, {"processed", 0}, {"total", 2}}, "failed",
       "Batch stopped after processing 0/2 cameras"},
      {{{"cancelled", true}, {"processed", 2}, {"done", 2}, {"total", 5}}, "cancelled",
       "Stopped at 2/5 cameras · Scene restored"},
      {{{"processed", 5}, {"total", 5}, {"done", 3}, {"failed", {"A", "B"}}}, "issues",
       "Processed 5/5 cameras · 3 succeeded · 2 failed · 0 warnings"},
      {{{"processed", 3}, {"total", 5}}, "failed", "Batch stopped after processing 3/5 cameras"},
      {{{"failed", {"Batch"}}, {"processed", 1}, {"total", 1}}, "failed", "Batch stopped after processing 1/1 cameras"},
      {{{"failed_details", {{{"camera", "Batch"}}}}, {"processed", 1}, {"total", 1}}, "failed",
       "Batch stopped after processing 1/1 cameras"},
      {{{"warnings", {"w1"}}, {"warning_details", {{{"code", "X"}}, {{"code", "Y"}}}}, {"processed", 1}, {"total", 1}},
       "issues", "Processed 1/1 cameras · 0 succeeded · 0 failed · 2 warnings"},
      {{{"processed", "2"}, {"total", 2.0}, {"done", 2}}, "success", "Completed 2/2 cameras · Scene restored"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BatchController::_terminal_state(c.summary), c.state) << c.summary.dump();
    EXPECT_EQ(BatchController::_terminal_message(c.summary, "render").toStdString(), c.message) << c.summary.dump();
  }
  EXPECT_EQ(BatchController::_terminal_message({{"done", 2}, {"total", 2}, {"processed", 2}}, "capture").toStdString(),
            "Quick export done: 2/2 cameras");
  // Counts that are no whole number are refused, never cast.
  for (const Json& bad : {Json("abc"), Json(std::nan("")), Json(1e300)})
    EXPECT_THROW(BatchController::_terminal_state({{"processed", bad}, {"total", 1}}), orx::ValueError) << bad.dump();
}

TEST(BatchResults, DetailsReportSections) {
  orvex_i18n::set_lang("en");
  EXPECT_EQ(BatchController::_format_result_details(Json::object()), "");
  EXPECT_EQ(BatchController::_format_result_details({{"restore_errors", {"layers"}}}), "SCENE RESTORE\n- layers");
  const Json plain_warnings{{"warnings", {"slow", "dark"}}};
  EXPECT_EQ(BatchController::_format_result_details(plain_warnings),
            "WARNINGS (2)\n- [ORX-REN-001] warning: slow\n- [ORX-REN-001] warning: dark");
  const Json all{{"failed_details", {{{"code", "ORX-REN-002"}, {"camera", "A"}, {"error", "boom"}}}},
                 {"warning_details", {{{"code", "ORX-VIS-002"}, {"camera", "B"}, {"stage", "vis"}, {"error", "w"}}}},
                 {"warnings", {"hidden by the details"}},
                 {"restore_errors", {"env"}}};
  EXPECT_EQ(BatchController::_format_result_details(all),
            "ERRORS (1)\n- [ORX-REN-002] A: boom\n\nWARNINGS (1)\n- [ORX-VIS-002] B / vis: w\n\nSCENE RESTORE\n- env");
}

TEST_F(BatchRun, DetailsWindowCountsIssuesNotNames) {
  auto answers = answer_modals();
  ctl._show_result_details(*d, Json::object(), "render");
  EXPECT_TRUE(modals.empty());
  ctl._show_result_details(*d, {{"failed", {"A", "B"}}, {"failed_details", {{{"code", "C"}, {"error", "e"}}}}},
                           "render");
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0], "Error and warning details | ERRORS (1)\n- [C] e");
}

TEST_F(BatchRun, LocksAndBatchActions) {
  ctl.update_summary(*d);
  EXPECT_EQ(button_text("render_btn"), "Render 2 cameras");
  EXPECT_TRUE(button_enabled("capture_btn"));
  EXPECT_EQ(d->opt<QLabel>("lbl_list_count")->text().toStdString(), "Batch 2/2");

  d->_thumb_timer = new QTimer(d.get());
  d->_thumb_timer->start(60000);
  ctl.set_ui_locked(*d, true);
  EXPECT_TRUE(d->_batch_ui_locked);
  EXPECT_FALSE(d->_thumb_timer->isActive());  // the thumbnail queue waits for the batch
  EXPECT_TRUE(button_enabled("render_btn"));  // the stop button
  EXPECT_FALSE(button_enabled("capture_btn"));
  ctl.set_ui_locked(*d, true, std::nullopt);
  EXPECT_FALSE(button_enabled("render_btn"));
  ctl.update_summary(*d);  // busy: the running Part's texts stay
  EXPECT_EQ(button_text("render_btn"), "Render 2 cameras");
  EXPECT_FALSE(d->opt<QWidget>("btn_batch_select")->isEnabled());

  EXPECT_TRUE(d->_thumbnail_paused_for_batch);
  ctl.set_ui_locked(*d, false);
  EXPECT_FALSE(d->_batch_ui_locked);
  EXPECT_FALSE(d->_thumbnail_paused_for_batch);

  d->_thumb_timer->start(60000);
  ctl.set_recovery_locked(*d, {{"scene_restore_ok", false}, {"processed", 1}, {"total", 2}});
  ctl.set_ui_locked(*d, false);  // turned into a lock without a cancel action
  EXPECT_TRUE(d->_batch_ui_locked);
  EXPECT_FALSE(button_enabled("render_btn"));
  EXPECT_FALSE(button_enabled("capture_btn"));
  EXPECT_EQ(button_text("capture_btn"), "Quick export 2 cameras");
  EXPECT_NE(d->opt<QWidget>("render_btn")->toolTip().indexOf("SCENE CHECK REQUIRED"), -1);
  EXPECT_TRUE(d->_thumbnail_paused_for_batch);  // kept paused: the unlock was turned into a lock
}

TEST_F(BatchRun, SummaryWithoutCamerasAndWhileLoading) {
  d->_all_cameras.clear();
  ctl.update_summary(*d);
  EXPECT_EQ(button_text("render_btn"), "Render");
  EXPECT_EQ(button_text("capture_btn"), "Quick export");
  EXPECT_FALSE(button_enabled("render_btn"));
  EXPECT_FALSE(d->opt<QWidget>("btn_batch_select")->isEnabled());

  d->_all_cameras = {Json{{"handle", 1}}, Json{{"handle", 2}, {"checked", false}}};
  ctl.update_summary(*d);
  EXPECT_EQ(button_text("render_btn"), "Render 1 cameras");
  d->_camera_list_loading = true;
  ctl.update_summary(*d);
  EXPECT_EQ(button_text("render_btn"), "Render 1 cameras");
  EXPECT_FALSE(button_enabled("render_btn"));
  EXPECT_FALSE(button_enabled("capture_btn"));
}

TEST_F(BatchRun, SmartCameraWindowFollowsTheLockAndMayBeGone) {
  auto* smart = new QWidget;
  d->_revirazo_dialog = smart;
  ctl.set_ui_locked(*d, true);
  EXPECT_FALSE(smart->isEnabled());
  delete smart;
  ctl.set_ui_locked(*d, false);  // the window is gone: nothing to switch
  EXPECT_FALSE(d->_batch_ui_locked);
}

TEST_F(BatchRun, CancelRequestStopsATestRenderOrTheBatch) {
  EXPECT_EQ(ctl.request_cancel(*d), std::nullopt);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(status(), "Stopping after the current camera…");
  EXPECT_EQ(button_text("render_btn"), "Stopping…");
  EXPECT_FALSE(button_enabled("render_btn"));

  d->_test_render_active = true;
  stop_answer = "corona";
  EXPECT_EQ(ctl.request_cancel(*d), std::optional<bool>(true));
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(status(), "Stopping the test render…");
}

TEST_F(BatchRun, TestRenderStopHintFollowsFiveSecondsLater) {
  d->_test_render_active = true;
  for (const char* answer : {"", "flag"}) {
    stop_answer = answer;
    EXPECT_TRUE(ctl.stop_test_render(*d));
    EXPECT_EQ(status(), "The test render has not stopped: press Stop in the render window, or Esc in 3ds Max.");
  }
  stop_answer = "esc";
  ctl.stop_test_render(*d);
  EXPECT_EQ(status(), "Stopping the test render…");
  ASSERT_EQ(deferred.size(), 3u);
  EXPECT_EQ(deferred[0].first, BatchController::TEST_STOP_HINT_MS);
  d->_test_render_active = false;  // stopped in time: no hint
  run_deferred(5000);
  EXPECT_EQ(status(), "Stopping the test render…");
  ctl.stop_test_render(*d);
  d->_test_render_active = true;
  d->show_status("rendering");
  run_deferred(5000);
  EXPECT_EQ(status(), "The test render has not stopped: press Stop in the render window, or Esc in 3ds Max.");
  d.reset();  // a hint after the dialog is gone does nothing
  set_scheduler_for_tests({});
}

TEST_F(BatchRun, EscOnlyForVRay) {
  for (const auto& [name, want] : std::vector<std::pair<std::string, bool>>{
           {"vray", true}, {"VRay", true}, {"corona", false}, {"standard", false}, {"", false}}) {
    renderer = name;
    EXPECT_EQ(BatchController::test_stop_esc_only(), want) << name;
  }
  svc.detect_renderer = []() -> std::string { throw orx::RuntimeError("no renderer"); };
  apply();
  EXPECT_FALSE(BatchController::test_stop_esc_only());
}

TEST_F(BatchRun, PreviewLeftOnBlocksWithItsMessage) {
  auto answers = answer_modals();
  d->restored = false;
  EXPECT_FALSE(ctl._require_preview_restored(*d));
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0], "Error | Scene restore was incomplete — the snapshot is retained for retry");
}

}  // namespace
}  // namespace batch_test
