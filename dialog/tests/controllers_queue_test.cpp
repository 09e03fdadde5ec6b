#include "dialog/testsupport/fake_host.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;

// A dialog with a first scene scope, its two timers and an empty queue.
struct Queue : ::testing::Test {
  QTemporaryDir tmp;
  FakeHost host;
  QTimer* thumb = nullptr;
  QTimer* idle = nullptr;
  void SetUp() override {
    host.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
    T::initialize(host);
    host.add_timers();
    thumb = host._thumb_timer;
    idle = host._idle_timer;
  }
};

TEST_F(Queue, EnqueueKeepsOneEntryPerCameraAndRefusesWhenLocked) {
  EXPECT_TRUE(T::enqueue(host, 1));
  EXPECT_TRUE(T::enqueue(host, 2));
  EXPECT_TRUE(T::enqueue(host, 1));
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{1, 2}, {1, 1}}));
  EXPECT_TRUE(T::enqueue(host, 1, true));
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{1, 1}, {1, 2}}));
  EXPECT_FALSE(thumb->isActive());  // queuing starts nothing

  // A queue filled for an older generation is dropped first.
  host._thumbnail_queue_generation = 0;
  EXPECT_TRUE(T::enqueue(host, 3));
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{1, 3}}));
  EXPECT_EQ(host._thumbnail_queue_generation, 1);

  host._thumbnail_recovery_locked = true;
  EXPECT_FALSE(T::enqueue(host, 4));
  EXPECT_EQ(host._thumbnail_queue.size(), 1u);
}

TEST_F(Queue, ReprioritizeStartsTwoAboveTheFirstVisibleCard) {
  // Cards A..F are 1..6; D and E visible; queue F, A, D and X (99) without a card.
  host.order = {1, 2, 3, 4, 5, 6};
  host.visible = {4, 5};
  host._thumbnail_queue = {{1, 6}, {1, 1}, {1, 4}, {1, 99}};
  T::reprioritize(host);
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{1, 4}, {1, 6}, {1, 1}}));
  T::reprioritize(host);  // again: nothing changes
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{1, 4}, {1, 6}, {1, 1}}));

  host.visible = {42};  // no visible card among the ordered ones
  host._thumbnail_queue = {{1, 6}, {1, 1}};
  T::reprioritize(host);
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{1, 6}, {1, 1}}));
}

TEST_F(Queue, UserActivityHandsTheQueueToTheIdleCheck) {
  T::mark_user_active(host);  // empty queue: only the flag
  EXPECT_TRUE(host._user_active);
  EXPECT_FALSE(idle->isActive());

  host._thumbnail_queue = {{1, 1}};
  thumb->start();
  T::mark_user_active(host);
  EXPECT_FALSE(thumb->isActive());
  EXPECT_TRUE(idle->isActive());

  // While the job owns the viewport the idle check does nothing, not even restart itself.
  idle->stop();
  host._thumbs_job = orvex_controllers::Json("job");
  T::on_user_idle(host);
  EXPECT_TRUE(host._user_active);
  EXPECT_FALSE(idle->isActive());
  host._thumbs_job.reset();

  host._thumb_attempted = 30;  // at the cap: the user goes idle, the queue stays stopped
  T::on_user_idle(host);
  EXPECT_FALSE(host._user_active);
  EXPECT_FALSE(thumb->isActive());

  host._thumb_attempted = 0;
  host.order = {1};
  host.visible = {1};
  T::on_user_idle(host);
  EXPECT_TRUE(thumb->isActive());
  EXPECT_EQ(host.reprioritized, 1);

  host._batch_ui_locked = true;  // a batch takes everything over
  T::on_user_idle(host);
  EXPECT_FALSE(thumb->isActive());
  EXPECT_TRUE(host._thumbnail_paused_for_batch);
}

}  // namespace
