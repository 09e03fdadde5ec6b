// The preview session around saves and scene changes, selection with the viewport following,
// and the window's lifecycle: Escape, closing, a window destroyed without a close.
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/tests/run_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>

namespace run_test {
namespace {

TEST_F(RunTest, SelectionFollowsIntoTheViewportAndBack) {
  orvex_i18n::set_lang("en");
  run_to_done();
  ASSERT_TRUE(dlg->prefs.follow);
  dlg->_select("frontal", true);
  EXPECT_EQ(dlg->viewing, "frontal");
  EXPECT_EQ(dlg->want_view, "frontal");
  EXPECT_EQ(pv.shown.back(), "400");
  EXPECT_TRUE(dlg->cards.at("frontal")->image->tagged());
  EXPECT_TRUE(dlg->big_image->tagged());
  EXPECT_EQ(dlg->lbl_status->text(),
            "The viewport shows “" + ui::shot_title("frontal", *dlg->items[1].second, "interior") + "”." +
                " ← → change shot · Space = tick.");
  // A shot without a place gives the viewport back, said once.
  dlg->_select("context", true);
  EXPECT_FALSE(dlg->viewing);
  EXPECT_FALSE(dlg->want_view);
  EXPECT_EQ(dlg->lbl_status->text(), QString("The viewport is back to your view."));
  EXPECT_EQ(dlg->big_meta->text(), QString("No camera position found"));
  EXPECT_TRUE(dlg->cb_big_keep->isHidden());
  dlg->_render();
  EXPECT_EQ(dlg->lbl_status->text().left(19), QString("Tick the shots to k"));

  // Stepping stops at both ends; the step buttons follow.
  dlg->_step_current(1);
  EXPECT_EQ(dlg->current, "detail");
  for (int i = 0; i < 5; ++i) dlg->_step_current(1);
  EXPECT_EQ(dlg->current, "alt2");
  EXPECT_FALSE(dlg->btn_next->isEnabled());
  EXPECT_TRUE(dlg->btn_prev->isEnabled());
  // In the grid the keys do nothing.
  dlg->prefs.view = "grid";
  dlg->_step_current(-1);
  EXPECT_EQ(dlg->current, "alt2");
}

TEST_F(RunTest, SaveWhileViewingShowsTheShotAgain) {
  run_to_done();
  dlg->show();
  ASSERT_EQ(guard_installs, 1);
  dlg->_select("frontal", true);
  const int restores = pv.restores;
  guard.pre();
  EXPECT_EQ(pv.restores, restores + 1) << "the preview camera leaves the scene before the file is written";
  EXPECT_FALSE(dlg->viewing);
  EXPECT_FALSE(dlg->preview);
  guard.post();
  ASSERT_EQ(deferred.size(), 1u);
  EXPECT_EQ(deferred.front().first, 0);
  run_deferred();
  EXPECT_EQ(dlg->viewing, "frontal");
  // Not shown again when the window was hidden meanwhile; nothing to show without a view.
  guard.pre();
  guard.post();
  dlg->hide();
  run_deferred();
  EXPECT_FALSE(dlg->viewing);
  guard.pre();
  guard.post();
  EXPECT_TRUE(deferred.empty());
}

TEST_F(RunTest, LeavingTheSceneDropsEverythingAndCloses) {
  dlg->start(ui::host_side().selected_targets());
  while (dlg->phase != "alts") tick();
  dlg->show();
  dlg->_select("hero34", true);
  guard.leave();
  EXPECT_FALSE(dlg->preview);
  EXPECT_FALSE(dlg->planner);
  EXPECT_TRUE(dlg->queue.empty());
  EXPECT_EQ(grid_frees, 1);
  EXPECT_TRUE(dlg->isVisible()) << "closed only after the host's notification";
  run_deferred();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(guard_removals, 1);
  EXPECT_EQ(script.alt_calls, 0) << "the pending search died with the session";
  EXPECT_TRUE(std::filesystem::is_empty(dlg->tmp));
  EXPECT_TRUE(dlg->img_cache.empty());
}

TEST_F(RunTest, EscapeClosesWithTheTeardown) {
  run_to_done();
  dlg->show();
  dlg->_select("frontal", true);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(dlg, &esc);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(guard_removals, 1);
  EXPECT_FALSE(dlg->viewing);
  EXPECT_FALSE(dlg->preview);
}

TEST_F(RunTest, AWindowDestroyedWithoutACloseLeavesNoLiveCallables) {
  dlg->show();
  ASSERT_TRUE(guard.pre);
  const Guard kept = guard;  // what the host side would still hold
  delete dlg.data();
  EXPECT_GE(guard_removals, 1);
  kept.pre();  // a save after the window is gone calls nothing of it
  kept.post();
  kept.leave();
  EXPECT_TRUE(deferred.empty());
}

}  // namespace
}  // namespace run_test
