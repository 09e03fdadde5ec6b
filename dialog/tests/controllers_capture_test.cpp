#include "dialog/testsupport/fake_host.h"

#include "i18n/orvex_i18n.h"
#include "scene/orvex_thumbnail.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;

// A dialog with a first scene scope whose captures write a file and report the diagnostics the
// test chooses.
struct Capture : ::testing::Test {
  QTemporaryDir tmp;
  FakeHost host;
  orvex_widgets::CameraCard* card = nullptr;
  QTimer thumb;
  Json diagnostics = Json::object();
  int captures = 0;
  bool throws = false;
  bool esc = false;
  bool fit = false;

  void SetUp() override {
    orvex_i18n::set_lang("en");
    ThumbnailServices services;
    services.capture_thumbnail = [this](Handle h, const std::string& dir, bool) {
      ++captures;
      if (throws) throw orx::RuntimeError("grab failed");
      const std::string path = T::cache_path(dir, h);
      write_png(path);
      return path;
    };
    services.capture_active = [this](Handle h, const std::string& dir) {
      ++captures;
      const std::string path = T::cache_path(dir, h);
      write_png(path);
      return path;
    };
    services.capture_last_result = [this] { return diagnostics; };
    services.esc_down = [this] { return esc; };
    services.needs_fit = [this](Handle) { return fit; };
    set_thumbnail_services_for_tests(services);
    host.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
    T::initialize(host);
    card = host.add_card(1, {{"name", "Kitchen"}});
    host._thumb_timer = &thumb;
  }
  void TearDown() override { set_thumbnail_services_for_tests({}); }
};

TEST_F(Capture, BackgroundCaptureCountsAndReturnsTheFile) {
  const Json r = T::capture_result_for_host(host, 1, false, true);
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["value"], T::cache_path(host.temp_dir, 1));
  EXPECT_EQ(host._thumb_attempted, 1);
  throws = true;
  const Json failed = T::capture_result_for_host(host, 1, false, true);
  EXPECT_EQ(failed["code"], "ORX-CAP-002");
  EXPECT_EQ(failed["errors"], Json::array({"grab failed"}));
  EXPECT_EQ(failed["scene_safe"], true);
  EXPECT_EQ(host._thumb_attempted, 2);  // a failed attempt counts too
  EXPECT_NE(host._thumbnail_recovery_locked, true);
}

TEST_F(Capture, FailedRestoreLocksUntilANewScene) {
  host._thumbnail_queue = {{1, 1}, {1, 2}};
  thumb.start(600);
  diagnostics = {{"viewport_restore_ok", false}};
  EXPECT_EQ(T::capture_for_host(host, 1), "");  // the file was written, but the view was not put back
  EXPECT_EQ(host._thumbnail_recovery_locked, true);
  EXPECT_TRUE(host._thumbnail_queue.empty());
  EXPECT_FALSE(thumb.isActive());
  EXPECT_EQ(host.statuses, std::vector<QString>{"Viewport could not be restored after capturing the thumbnail: Kitchen"});
  EXPECT_EQ(host.ticks, 1);

  // Locked: nothing is captured, counted or shown.
  diagnostics = Json::object();
  const int before = captures;
  const Json locked = T::capture_result_for_host(host, 1, false, true);
  EXPECT_EQ(locked["code"], "ORX-RST-004");
  EXPECT_EQ(locked["scene_safe"], false);
  EXPECT_EQ(locked["errors"], Json::array({"Viewport recovery is required before another capture"}));
  EXPECT_EQ(captures, before);
  EXPECT_EQ(host._thumb_attempted, std::optional<long long>(0));
  EXPECT_EQ(host.statuses.size(), 1u);
  EXPECT_EQ(T::capture_active_for_host(host, 1), "");

  // A save under another path keeps the lock; opening a scene lifts it.
  host._thumbnail_identity_override = tmp.path().toStdString() + "/saved.max";
  T::ensure_scene_scope(host);
  EXPECT_EQ(host._thumbnail_recovery_locked, true);
  orvex_thumbnail::_thumbnail_scene_watch_bump();
  T::ensure_scene_scope(host);
  EXPECT_EQ(host._thumbnail_recovery_locked, false);
  EXPECT_EQ(T::capture_for_host(host, 1), T::cache_path(host.temp_dir, 1));
}

TEST_F(Capture, BackgroundWordingAndCameraWithoutCard) {
  diagnostics = {{"viewport_restore_ok", false}};
  T::capture_result_for_host(host, 9, false, true);
  EXPECT_EQ(host.statuses.back(), "Background thumbnail capture stopped — Viewport was not restored safely: Camera");
}

TEST_F(Capture, ActiveViewCaptureKeepsItAndClearsTheStaleMark) {
  T::mark_stale(host, 1);
  diagnostics = {{"viewport_restore_ok", nullptr}};  // only false counts as not restored
  const std::string path = T::capture_active_for_host(host, 1);
  EXPECT_EQ(path, T::cache_path(host.temp_dir, 1));
  EXPECT_FALSE(T::is_stale(host, 1));
  EXPECT_NE(host._thumbnail_recovery_locked, true);
}

TEST_F(Capture, NoFolderForABackgroundCaptureInManualMode) {
  T::_disable_auto_cache(host);
  const Json r = T::capture_result_for_host(host, 1, false, true);
  EXPECT_EQ(r["errors"], Json::array({"Thumbnail cache scope is unavailable"}));
  EXPECT_EQ(r["scene_safe"], true);
  EXPECT_EQ(host._thumb_attempted, std::optional<long long>(0));
  const Json manual = T::capture_result_for_host(host, 1, true);
  EXPECT_EQ(manual["ok"], true);
  EXPECT_EQ(std::filesystem::path(text_form(manual["value"])).parent_path().parent_path().filename(), "manual");
}

TEST_F(Capture, UserRecaptureUpdatesCardPreviewAndStores) {
  HeroRecord& big = host.hero.emplace();
  host._selected_cam_handle = 1;
  host._thumbnail_queue = {{1, 1}, {1, 2}};
  T::mark_stale(host, 1);
  EXPECT_TRUE(T::update_thumbnail(host, 1, {{"name", "Kitchen"}, {"class", "VRayPhysicalCamera"}}));
  const std::string path = T::cache_path(host.temp_dir, 1);
  EXPECT_EQ(host._hero_capture_gen, 1);
  EXPECT_EQ(host._thumbnail_queue, (std::vector<ThumbnailQueueItem>{{1, 2}}));
  EXPECT_EQ(card->preview_path().toStdString(), path);
  EXPECT_EQ(big.items, std::vector<std::string>{path + " | VRayPhysicalCamera"});
  EXPECT_FALSE(T::is_stale(host, 1));
  EXPECT_EQ(host.statuses.back(), "Thumbnail updated: Kitchen");
  EXPECT_FALSE(host._thumbnail_manual_paths->contains(1));  // trusted: kept, not noted as manual

  // Manual-only mode notes the capture under this refresh; a camera without a card still reports.
  T::_disable_auto_cache(host);
  host._refresh_gen = 3;
  host._thumbnail_manual_paths.reset();
  EXPECT_TRUE(T::update_thumbnail(host, 2, {{"name", "Hall"}}));
  EXPECT_EQ(host._thumbnail_manual_paths->at(2).first, 3);
  EXPECT_EQ(host.statuses.back(), "Thumbnail updated: Hall");
}

TEST_F(Capture, UserRecaptureWhileLockedReportsTheRestore) {
  host._thumbnail_recovery_locked = true;
  EXPECT_FALSE(T::update_thumbnail(host, 1, Json::object()));
  EXPECT_EQ(host._hero_capture_gen, 1);
  EXPECT_EQ(host.statuses.back(), "Viewport could not be restored after capturing the thumbnail: Camera");
  throws = true;
  host._thumbnail_recovery_locked = false;
  EXPECT_FALSE(T::update_thumbnail(host, 1, {{"name", "Kitchen"}}));
  EXPECT_EQ(host.statuses.back(), "Thumbnail could not be updated: Kitchen");
}

}  // namespace

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;

// The selected camera 1 with a card and a big preview, on the fake clock.
struct Selected : Capture {
  FakeClock clock;
  HeroRecord& big = host.hero.emplace();
  void SetUp() override {
    Capture::SetUp();
    host._selected_cam_handle = 1;
    card->_payload = {{"name", "Kitchen"}, {"class", "Physical"}};
  }
};

TEST_F(Selected, DelayedCaptureRunsOnlyForTheLatestRequest) {
  EXPECT_TRUE(T::refresh_selected(host, 1));
  EXPECT_EQ(big.states.back(), "updating");
  EXPECT_TRUE(T::refresh_selected(host, 1));  // supersedes the first
  clock.advance(299);
  EXPECT_EQ(captures, 0);
  clock.advance(1);
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(big.items, std::vector<std::string>{T::cache_path(host.temp_dir, 1) + " | Physical"});

  host._selected_cam_handle = 2;  // another camera selected meanwhile: nothing
  EXPECT_TRUE(T::refresh_selected(host, 1));
  clock.advance(300);
  EXPECT_EQ(captures, 1);

  host._selected_cam_handle = 1;
  host._batch_ui_locked = true;
  EXPECT_FALSE(T::refresh_selected(host, 1));
}

TEST_F(Selected, FailedCaptureLeavesTheOldImageStale) {
  throws = true;
  EXPECT_FALSE(T::_capture_selected(host, 1));
  EXPECT_TRUE(T::is_stale(host, 1));
  EXPECT_EQ(big.states.back(), "stale");
}

TEST_F(Selected, IdleRecaptureWaitsForQuietAndGivesUpAfterAttempt30) {
  EXPECT_FALSE(T::recapture_when_idle(host, 2));  // not the selected camera
  EXPECT_FALSE(T::is_stale(host, 2));

  // A view that moves at every check: 31 checks 2000 ms apart, then nothing more.
  int moves = 0;
  ASSERT_TRUE(T::recapture_when_idle(host, 1));
  EXPECT_TRUE(T::is_stale(host, 1));
  for (int check = 0; check <= 30; ++check) {
    host._thumb_last_look = ViewportLook{false, std::vector<double>(12, double(++moves))};
    clock.advance(2000);
    EXPECT_EQ(clock.pending.size(), check < 30 ? 1u : 0u) << "after check " << check;
  }
  EXPECT_EQ(captures, 0);
  EXPECT_TRUE(T::is_stale(host, 1));

  // Two requests: only the second one's check acts, and a quiet view captures.
  ASSERT_TRUE(T::recapture_when_idle(host, 1));
  ASSERT_TRUE(T::recapture_when_idle(host, 1));
  clock.advance(2000);
  EXPECT_EQ(captures, 1);
  EXPECT_FALSE(T::is_stale(host, 1));
}

}  // namespace

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;

TEST_F(Capture, QueueStepRefusalsAndStops) {
  host._thumbnail_queue = {{1, 1}};
  thumb.start(600);
  esc = true;
  T::process_next(host);
  EXPECT_TRUE(thumb.isActive());
  EXPECT_EQ(host._thumbnail_queue.size(), 1u);
  esc = false;

  host._thumb_attempted = 30;  // at the cap: stopped, entries kept
  T::process_next(host);
  EXPECT_FALSE(thumb.isActive());
  EXPECT_EQ(host._thumbnail_queue.size(), 1u);
  EXPECT_EQ(captures, 0);

  host._thumb_attempted = 0;
  host._thumbnail_queue = {{0, 1}, {1, 1}};  // the first entry is of an older scope
  thumb.start(600);
  T::process_next(host);
  EXPECT_EQ(captures, 0);
  EXPECT_EQ(host._thumbnail_queue.size(), 1u);
  T::process_next(host);  // the next tick captures
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(host._thumb_succeeded, 1);
  EXPECT_EQ(host._thumb_rendered, 1);
  T::process_next(host);  // empty: the timer stops
  EXPECT_FALSE(thumb.isActive());
}

TEST_F(Capture, QueueStepReusesCachedFilesAndMarksFittedCaptures) {
  write_png(T::cache_path(host.temp_dir, 1));
  host._thumbnail_queue = {{1, 1}};
  T::process_next(host);
  EXPECT_EQ(captures, 0);
  EXPECT_EQ(card->preview_path().toStdString(), T::cache_path(host.temp_dir, 1));

  std::filesystem::remove(T::cache_path(host.temp_dir, 1));
  fit = true;
  host._thumbnail_queue = {{1, 1}};
  T::process_next(host);
  EXPECT_EQ(captures, 1);
  EXPECT_TRUE(T::is_stale(host, 1));  // framed to the render size: not the viewport's view
  EXPECT_EQ(host._thumb_attempted, 1);

  host._thumbnail_queue = {{1, 1}};
  host._user_active = true;  // the user works: the idle check takes over
  QTimer idle;
  idle.setSingleShot(true);
  host._idle_timer = &idle;
  thumb.start(600);
  T::process_next(host);
  EXPECT_FALSE(thumb.isActive());
  EXPECT_TRUE(idle.isActive());
  EXPECT_EQ(host._thumbnail_queue.size(), 1u);
}

}  // namespace
