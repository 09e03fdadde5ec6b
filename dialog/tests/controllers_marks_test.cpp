#include "dialog/testsupport/fake_host.h"

#include "platform/orx_platform_folders.h"
#include "platform/orx_platform_keys.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;

TEST(ThumbnailMarks, BatchTimersAndAutoCapture) {
  FakeHost host;
  EXPECT_FALSE(T::_batch_blocked(host));
  host._batch_recovery_locked = true;
  EXPECT_TRUE(T::_batch_blocked(host));

  EXPECT_TRUE(T::can_auto_capture(host));  // never initialised
  host._thumbnail_recovery_locked = true;
  EXPECT_FALSE(T::can_auto_capture(host));
  host._thumbnail_recovery_locked = false;
  host._thumbnail_watcher_trusted = false;
  EXPECT_FALSE(T::can_auto_capture(host));

  QTimer thumb;
  thumb.start(600);
  host._thumb_timer = &thumb;
  T::_stop_queue(host);  // no idle timer: no error
  EXPECT_FALSE(thumb.isActive());

  EXPECT_EQ(T::cache_path("/c/scene_x", 1234), "/c/scene_x/orx_thumb_1234.png");
}

TEST(ThumbnailMarks, StaleMarksAndQueue) {
  FakeHost host;
  EXPECT_FALSE(T::is_stale(host, 5));
  T::mark_stale(host, 5, false);  // not marked: no-op, the set now exists
  ASSERT_TRUE(host._thumb_stale.has_value());
  T::mark_stale(host, 5);
  EXPECT_TRUE(T::is_stale(host, 5));
  T::mark_stale(host, 5, false);
  EXPECT_FALSE(T::is_stale(host, 5));

  host._thumbnail_scope_generation = 4;
  EXPECT_EQ(T::_item_parts(host, orvex_controllers::Handle{9}), (ThumbnailQueueItem{4, 9}));
  host._thumbnail_queue = {{3, 1}, {4, 2}, {3, 7}, {4, 1}, {4, 3}};
  T::dequeue(host, 99);
  EXPECT_EQ(host._thumbnail_queue.size(), 5u);
  T::dequeue(host, 1);  // queued under two generations: both go
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{4, 2}, {3, 7}, {4, 3}}));
  EXPECT_FALSE(T::preview_on());
}

// A keyboard that records every code asked and holds the chosen ones.
struct RecordingKeyboard : orx::platform::Keyboard {
  std::vector<int> asked;
  std::set<int> held;
  bool fail = false;
  std::uint16_t async_state(int vk) override {
    asked.push_back(vk);
    if (fail) throw orx::OSError(5, "no keyboard");
    return held.contains(vk) ? orx::platform::KEY_HELD : 0;
  }
};

struct WindowsKeys : ::testing::Test {
  std::shared_ptr<RecordingKeyboard> kb = std::make_shared<RecordingKeyboard>();
  void SetUp() override {
    orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
    orx::platform::set_keyboard_for_tests(kb);
  }
  void TearDown() override {
    orx::platform::set_keyboard_for_tests(nullptr);
    orx::platform::set_os_profile_for_tests(std::nullopt);
  }
};

TEST_F(WindowsKeys, AsksMouseThenKeysNeverReservedCodes) {
  EXPECT_FALSE(T::_input_held());
  std::vector<int> expected = {1, 2, 4, 5, 6};
  for (int vk = 8; vk <= 254; ++vk) expected.push_back(vk);
  EXPECT_EQ(kb->asked, expected);

  kb->asked.clear();
  kb->held = {0x10};  // Shift
  EXPECT_TRUE(T::_input_held());
  EXPECT_EQ(kb->asked.back(), 0x10);
  kb->held = {3, 7, 255};
  EXPECT_FALSE(T::_input_held());
  kb->fail = true;
  EXPECT_FALSE(T::_input_held());
}

TEST_F(WindowsKeys, QuietOnlyWhileNothingHeld) {
  FakeHost host;
  EXPECT_TRUE(T::max_quiet(host));  // no previous look; without the host only input counts
  ASSERT_TRUE(host._thumb_last_look.has_value());
  EXPECT_EQ(host._thumb_last_look->transform, std::nullopt);
  kb->held = {0x10};
  EXPECT_FALSE(T::max_quiet(host));
  kb->held.clear();
  EXPECT_TRUE(T::max_quiet(host));
}

TEST(ViewportLook, PosixNeverHoldsAndComparesTransforms) {
  EXPECT_FALSE(T::_input_held());  // the posix keyboard cannot be asked
  FakeHost host;
  // A previous look whose transform moved: not quiet, and the fresh look replaces it.
  host._thumb_last_look = ViewportLook{false, std::vector<double>(12, 1.0)};
  EXPECT_FALSE(T::max_quiet(host));
  EXPECT_TRUE(T::max_quiet(host));
  T::note_max_look(host);
  EXPECT_TRUE(host._thumb_last_look.has_value());
}

}  // namespace
