// A whole run over the scripted host side: planning, the main previews, the alternatives and the
// end, with the status line, the keep button and the picture cache along the way.
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/tests/run_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace run_test {
namespace {

TEST_F(RunTest, PhasesFromIdleToDone) {
  orvex_i18n::set_lang("en");
  dlg->start(ui::host_side().selected_targets());
  EXPECT_EQ(dlg->phase, "planning");
  EXPECT_EQ(script.opts.back(), (orx::Json{{"mode", "auto"}})) << "automatic options carry the mode alone";
  EXPECT_EQ(dlg->lbl_status->text(), QString("Planning camera angles…"));
  EXPECT_FALSE(dlg->pg_mode->isEnabled());
  tick();
  EXPECT_EQ(dlg->lbl_status->text(), QString("Planning camera angles… (2/3)"));
  tick();
  tick();
  ASSERT_EQ(dlg->phase, "previews");
  EXPECT_EQ(keys(), (std::vector<std::string>{"hero34", "frontal", "context", "detail"}));
  EXPECT_EQ(dlg->checked, (std::set<std::string>{"hero34"}));
  EXPECT_EQ(dlg->current, "hero34");
  EXPECT_EQ(dlg->queue, (std::deque<std::string>{"hero34", "frontal", "detail"})) << "the missed shot is not captured";
  EXPECT_EQ(dlg->lbl_sub->text(), QString("1 objects · 1.2 × 0.6 × 0.9 m · interior · planned in 1.4 s"));
  EXPECT_EQ(dlg->lbl_status->text(), QString("Capturing previews… (0/3)"));
  EXPECT_EQ(dlg->btn_keep->text(), QString("Keep 1 shots"));

  tick();
  EXPECT_EQ(dlg->lbl_status->text(), QString("Capturing previews… (1/3)"));
  EXPECT_FALSE(dlg->pixmaps.at("hero34").isNull());
  tick();
  tick();
  EXPECT_EQ(pv.captured.size(), 3u);
  EXPECT_EQ(pv.sessions, 1) << "one session serves every capture";

  tick();  // the queue is empty: the alternatives are searched 30 ms later
  EXPECT_EQ(dlg->phase, "alts");
  EXPECT_FALSE(dlg->_timer->isActive());
  EXPECT_EQ(dlg->lbl_status->text(), QString("Looking for alternatives…"));
  ASSERT_EQ(deferred.size(), 1u);
  EXPECT_EQ(deferred.front().first, 30);
  run_deferred();
  EXPECT_EQ(dlg->phase, "alt_previews");
  EXPECT_EQ(dlg->_keys(true), (std::vector<std::string>{"alt1", "alt2"}));
  EXPECT_EQ(dlg->_keys(false), (std::vector<std::string>{"hero34", "frontal", "context", "detail"}));
  EXPECT_EQ(dlg->lbl_alts_state->text(), QString("Good shots clearly different from the main ones"));
  EXPECT_TRUE(dlg->lbl_strip_alts->isHidden());
  tick();
  tick();
  tick();
  EXPECT_EQ(dlg->phase, "done");
  EXPECT_FALSE(dlg->_timer->isActive()) << "the last tick ends the run";
  EXPECT_EQ(pv.captured.size(), 5u);
  EXPECT_TRUE(dlg->pg_mode->isEnabled());
  EXPECT_TRUE(dlg->btn_keep->isEnabled());
  EXPECT_EQ(dlg->lbl_status->text(), QString("Tick the shots to keep, then “Keep”. Closing gives the viewport back; the "
                                             "scene is unchanged."));
  EXPECT_EQ(dlg->big_title->text(), ui::shot_title("hero34", *dlg->items.front().second, "interior"));
}

TEST_F(RunTest, NoAlternativesOrAFailedSearchEndTheRun) {
  orvex_i18n::set_lang("en");
  for (const bool raise : {false, true}) {
    script.alts.clear();
    script.alts_raise = raise;
    const long long logged = log_count("Smart camera alternatives failed: search broke");
    const auto phases = run_to_done();
    EXPECT_EQ(phases, (std::vector<std::string>{raise ? "done" : "idle", "planning", "previews", "alts", "alt_previews",
                                                "done"})) << raise;
    EXPECT_EQ(dlg->lbl_alts_state->text(), QString("No alternative good enough."));
    EXPECT_EQ(dlg->lbl_strip_alts->text(), QString("No alternative good enough."));
    EXPECT_FALSE(dlg->lbl_strip_alts->isHidden());
    EXPECT_EQ(log_count("Smart camera alternatives failed: search broke") - logged, raise ? 1 : 0);
  }
}

TEST_F(RunTest, FailuresOfThePlanAndOfACapture) {
  orvex_i18n::set_lang("en");
  // The planner cannot begin.
  script.begin_raises = true;
  EXPECT_EQ(run_to_done().back(), "error");
  EXPECT_EQ(dlg->lbl_status->text(), QString("Planning failed (see the log)."));
  EXPECT_TRUE(dlg->pg_mode->isEnabled());
  EXPECT_FALSE(dlg->_timer->isActive());

  // The plan refuses the subject: its own text.
  script.begin_raises = false;
  script.plan.ok = false;
  script.plan.error = "too_small";
  EXPECT_EQ(run_to_done().back(), "error");
  EXPECT_EQ(dlg->lbl_status->text().left(28), QString("The selection is too small ("));

  // A capture fails: logged, the card says so, the run goes on.
  script.plan.ok = true;
  pv.capture_raises = true;
  const long long logged = log_count("Smart camera preview hero34 failed: viewport lost");
  EXPECT_EQ(run_to_done().back(), "done");
  EXPECT_EQ(log_count("Smart camera preview hero34 failed: viewport lost") - logged, 1);
  EXPECT_TRUE(dlg->pixmaps.at("hero34").isNull());
  EXPECT_EQ(dlg->big_image->text(), QString("Preview could not be captured."));
}

TEST_F(RunTest, ReplanReusesPicturesAndPlanningIgnoresOptions) {
  run_to_done();
  ASSERT_EQ(pv.captured.size(), 5u);
  // An option change while planning is ignored: the plan under way goes on.
  dlg->_set_quiet(dlg->pg_lens, 2);
  dlg->_on_options();
  ASSERT_EQ(dlg->phase, "planning");
  EXPECT_EQ(script.made, 2);
  dlg->_set_quiet(dlg->pg_eye, 1);
  dlg->_on_options();
  EXPECT_EQ(script.made, 2);
  EXPECT_EQ(dlg->phase, "planning");
  // The same shots come back: every picture is taken from the cache.
  for (int i = 0; i < 100 && dlg->phase != "done"; ++i) dlg->_timer->isActive() ? tick() : run_deferred();
  EXPECT_EQ(dlg->phase, "done");
  EXPECT_EQ(pv.captured.size(), 5u);
  EXPECT_EQ(dlg->reused_images, 5);
  EXPECT_EQ(script.opts.back(), (orx::Json{{"mode", "auto"}, {"lens", 35.0}}));
}

TEST_F(RunTest, AReplanWithinThePauseDropsTheAlternativesSearch) {
  dlg->start(ui::host_side().selected_targets());
  while (dlg->phase != "alts") tick();
  dlg->_on_options();  // a new plan before the search ran
  ASSERT_EQ(dlg->phase, "planning");
  run_deferred();
  EXPECT_EQ(script.alt_calls, 0);
  EXPECT_EQ(dlg->phase, "planning");
  EXPECT_TRUE(dlg->items.empty());
}

TEST_F(RunTest, TwoPointRecapturesOnlyChangedPictures) {
  run_to_done();
  const std::size_t before = pv.captured.size();
  dlg->sw_2pt->setChecked(false);  // its toggle runs the handler
  EXPECT_FALSE(dlg->two_point);
  ASSERT_EQ(dlg->phase, "alt_previews");
  EXPECT_EQ(dlg->queue, (std::deque<std::string>{"detail"})) << "only the detail shot's picture depends on it";
  EXPECT_EQ(dlg->pixmaps.count("detail"), 0u);
  EXPECT_FALSE(dlg->pg_mode->isEnabled());
  tick();
  tick();
  EXPECT_EQ(dlg->phase, "done");
  EXPECT_EQ(pv.captured.size(), before + 1);
  for (const auto& [key, shot] : dlg->items) {
    if (!ui::has_error(*shot)) {
      EXPECT_EQ(shot->two_point, false) << key;
    }
  }

  // Back on: the old picture of the detail shot is still cached.
  dlg->sw_2pt->setChecked(true);
  tick();
  tick();
  EXPECT_EQ(pv.captured.size(), before + 1);
  // Before any plan only the flag changes.
  dlg->_clear_cards();
  dlg->phase = "idle";
  dlg->sw_2pt->setChecked(false);
  EXPECT_EQ(dlg->phase, "idle");
}

}  // namespace
}  // namespace run_test
