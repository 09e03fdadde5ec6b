// The controllers bound to the dialog's view contract: the test dialog with the controllers'
// state, its two thumbnail timers and a recorder for list rebuilds.
#include "dialog/testsupport/fake_host.h"
#include "scene/orvex_thumbnail.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using dialog_test::FakeClock;
using orvex_controllers::_ProgressContract;
using orvex_controllers::ThumbnailController;

class ControllerDialog : public dialog_test::TestViewDialog {
 public:
  ControllerDialog() {
    _thumb_timer = new QTimer(this);
    _thumb_timer->setInterval(600);
    _idle_timer = new QTimer(this);
    _idle_timer->setSingleShot(true);
    _idle_timer->setInterval(1000);
  }
  std::vector<bool> rebuilds;
  void refresh_cameras(bool force_rebuild) override { rebuilds.push_back(force_rebuild); }
};

struct OnDialog : ::testing::Test {
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
  }
};

TEST_F(OnDialog, ProgressBarFollowsItsOwner) {
  FakeClock clock;
  ControllerDialog d;
  auto* bar = d.opt<QProgressBar>("progress_bar");
  ASSERT_NE(bar, nullptr);
  const long long g = _ProgressContract::begin(d, QStringLiteral("render"), 4);
  EXPECT_TRUE(_ProgressContract::update(d, QStringLiteral("render"), g, 3, 4));
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 4);
  EXPECT_TRUE(_ProgressContract::finish(d, QStringLiteral("render"), g));
  clock.advance(2000);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(d._progress_mode, QStringLiteral("idle"));
}

TEST_F(OnDialog, ScopeQueueAndBatchPauseOnTheDialog) {
  QTemporaryDir tmp;
  ControllerDialog d;
  d.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
  ThumbnailController::initialize(d);
  ASSERT_EQ(d._thumbnail_watcher_trusted, true);
  EXPECT_TRUE(std::filesystem::is_directory(d.temp_dir));

  d._thumbnail_queue = {{1, 3}, {1, 4}, {1, 3}};
  ThumbnailController::dequeue(d, 3);
  EXPECT_EQ(d._thumbnail_queue, (std::vector<orvex_host::ThumbnailQueueItem>{{1, 4}}));

  d._thumb_timer->start();
  ThumbnailController::pause_for_batch(d);
  EXPECT_TRUE(d._thumbnail_paused_for_batch);
  ThumbnailController::resume_after_batch(d);
  EXPECT_TRUE(d._thumb_timer->isActive());

  orvex_thumbnail::_thumbnail_scene_watch_bump();
  EXPECT_TRUE(ThumbnailController::poll_scene_scope(d));
  EXPECT_EQ(d.rebuilds, std::vector<bool>{true});
  EXPECT_TRUE(d._thumbnail_queue.empty());
  EXPECT_FALSE(d._thumb_timer->isActive());
  // Without the host no picture comes back, and the viewport counts as put back.
  EXPECT_EQ(ThumbnailController::capture_for_host(d, 99), "");
  EXPECT_NE(d._thumbnail_recovery_locked, true);
  EXPECT_FALSE(ThumbnailController::update_thumbnail(d, 99, orx::Json::object()));
  d._thumbnail_queue = {{*d._thumbnail_scope_generation, 99}};  // no card for it: the step drops the entry
  ThumbnailController::process_next(d);
  EXPECT_TRUE(d._thumbnail_queue.empty());
  d._selected_cam_handle = 1;
  ThumbnailController::mark_hero(d, 1);  // no big preview on this dialog: nothing to badge
  EXPECT_FALSE(ThumbnailController::show_test_render(d, 1));
  ThumbnailController::shutdown(d);
}

}  // namespace
