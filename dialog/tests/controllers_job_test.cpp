// The missing-thumbnails job on the test dialog and the fake clock, and images handed over as
// thumbnails.
#include "dialog/testsupport/fake_host.h"

#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;

// Three cards in list order 1, 2, 3 on a first scene scope; captures write a picture unless
// the camera fails, and report the viewport unrestored for the unsafe ones.
struct Job : ::testing::Test {
  QTemporaryDir tmp;
  FakeClock clock;
  FakeHost host;
  QTimer idle;
  std::set<Handle> failing, unsafe;
  std::vector<Handle> captured;
  bool preview = false;

  void SetUp() override {
    orvex_i18n::set_lang("en");
    ThumbnailServices services;
    services.capture_thumbnail = [this](Handle h, const std::string& dir, bool) {
      captured.push_back(h);
      if (failing.contains(h)) return std::string();
      const std::string path = T::cache_path(dir, h);
      write_png(path);
      return path;
    };
    services.capture_last_result = [this] {
      const Handle h = captured.back();
      return Json{{"capture_ok", !failing.contains(h)},
                  {"viewport_restore_ok", !unsafe.contains(h)},
                  {"errors", Json::array()}};
    };
    services.preview_on = [this] { return preview; };
    set_thumbnail_services_for_tests(services);
    host.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
    T::initialize(host);
    for (Handle h : {1, 2, 3}) host.add_card(h, {{"name", "Cam " + std::to_string(h)}, {"handle", h}});
    host.order = {1, 2, 3};
    idle.setSingleShot(true);
    host._idle_timer = &idle;
  }
  void TearDown() override { set_thumbnail_services_for_tests({}); }

  bool button() { return host.opt<QAbstractButton>("btn_thumbs")->isChecked(); }
  std::string status() { return host.statuses.back().toStdString(); }
};

TEST_F(Job, RefusalsInTheirOrderAndNothingToDo) {
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"batch before loading", [&] { host._batch_ui_locked = host._camera_list_loading = true; },
       "Thumbnails cannot be captured now: a batch is running or the viewport was not restored safely."},
      {"recovery before preview", [&] { host._thumbnail_recovery_locked = preview = true; },
       "Thumbnails cannot be captured now: a batch is running or the viewport was not restored safely."},
      {"loading before preview", [&] { host._camera_list_loading = preview = true; },
       "The camera list is still loading, press again in a moment."},
      {"preview", [&] { preview = true; }, "A Recipe preview is applied: end the preview before capturing thumbnails."},
  };
  for (const auto& c : cases) {
    host._batch_ui_locked = host._camera_list_loading = preview = false;
    host._thumbnail_recovery_locked = false;
    host.opt<QAbstractButton>("btn_thumbs")->setChecked(true);
    c.set();
    EXPECT_FALSE(T::toggle_missing(host)) << c.what;
    EXPECT_EQ(status(), c.status) << c.what;
    EXPECT_FALSE(button()) << c.what;
    EXPECT_FALSE(host._thumbs_job) << c.what;
  }
  host._batch_ui_locked = host._camera_list_loading = preview = false;
  host._thumbnail_recovery_locked = false;
  for (Handle h : {1, 2, 3}) write_png(T::cache_path(host.temp_dir, h));
  EXPECT_FALSE(T::toggle_missing(host));
  EXPECT_EQ(status(), "All thumbnails are up to date.");
  EXPECT_TRUE(clock.pending.empty());
}

TEST_F(Job, CapturesInListOrderThenUnreportedCardsAndCounts) {
  host.add_card(9, {{"name", "Late"}, {"handle", 9}});  // not in the layout order
  write_png(T::cache_path(host.temp_dir, 2));           // cached and not stale: skipped
  T::mark_stale(host, 3);
  failing = {3};
  T::enqueue(host, 7);
  ASSERT_TRUE(T::toggle_missing(host));
  EXPECT_TRUE(button());
  EXPECT_EQ(host._thumbs_job->at("todo"), Json::array({1, 3, 9}));
  clock.advance(0);
  EXPECT_EQ(status(), "Capturing thumbnails 1/3. (press the image button to stop)");
  clock.advance(T::JOB_STEP_MS * 3);
  EXPECT_EQ(captured, (std::vector<Handle>{1, 3, 9}));
  EXPECT_EQ(status(), "2 thumbnails captured, 1 cameras could not be captured.");
  EXPECT_FALSE(button());
  EXPECT_FALSE(host._thumbs_job);
  EXPECT_EQ(host._camera_cards.find(9)->data()->preview_path().toStdString(), T::cache_path(host.temp_dir, 9));
  EXPECT_TRUE(idle.isActive());  // the queue still holds camera 7: it resumes when the user is idle
  EXPECT_TRUE(host._thumb_last_look.has_value());
  EXPECT_EQ(host._thumb_attempted, 0);  // the user's job is not counted against the background cap
}

TEST_F(Job, StopRestartAndStaleSteps) {
  ASSERT_TRUE(T::toggle_missing(host));
  clock.advance(0);  // camera 1 taken
  EXPECT_FALSE(T::toggle_missing(host));
  EXPECT_EQ(status(), "Stopped: 1 thumbnails captured.");
  EXPECT_FALSE(idle.isActive());  // nothing queued: the queue is not resumed

  ASSERT_TRUE(T::toggle_missing(host));  // cameras 2 and 3 remain
  const std::string token = host._thumbs_job->at("token");
  clock.advance(1000);  // the old job's pending step carries the old token and does nothing
  EXPECT_EQ(captured, (std::vector<Handle>{1, 2, 3}));
  EXPECT_EQ(status(), "2 thumbnails captured.");
  EXPECT_NE(token, "");

  // A card that goes during the job is skipped but counted in the progress text.
  T::mark_stale(host, 1);
  T::mark_stale(host, 2);
  ASSERT_TRUE(T::toggle_missing(host));
  delete host._camera_cards.find(1)->data();
  host._camera_cards.erase(1);
  clock.advance(0);
  EXPECT_EQ(status(), "Capturing thumbnails 1/2. (press the image button to stop)");
  clock.advance(100);
  EXPECT_EQ(status(), "1 thumbnails captured.");
}

TEST_F(Job, WaitsForTheListThenGoesOnAndEndsOnSceneOrPreviewChange) {
  ASSERT_TRUE(T::toggle_missing(host));
  host._camera_list_loading = true;
  clock.advance(0);
  clock.advance(T::JOB_WAIT_MS * 149);
  EXPECT_TRUE(captured.empty());
  EXPECT_EQ(host._thumbs_job->at("waits"), 150);
  clock.advance(T::JOB_WAIT_MS);  // 150 waits over the whole job: it goes on although loading
  EXPECT_EQ(captured, std::vector<Handle>{1});

  host._thumbnail_scope_generation = 9;  // another scene was opened
  clock.advance(T::JOB_STEP_MS);
  EXPECT_EQ(status(), "Stopped: 1 thumbnails captured.");
  EXPECT_FALSE(host._thumbs_job);

  host._thumbnail_scope_generation = 1;
  host._camera_list_loading = false;
  ASSERT_TRUE(T::toggle_missing(host));
  preview = true;
  clock.advance(0);
  EXPECT_EQ(status(), "A Recipe preview is applied: end the preview before capturing thumbnails.");
  EXPECT_FALSE(host._thumbs_job);
}

TEST_F(Job, UnsafeCaptureEndsWithoutACount) {
  unsafe = {2};
  T::enqueue(host, 3);
  ASSERT_TRUE(T::toggle_missing(host));
  clock.advance(1000);
  EXPECT_EQ(captured, (std::vector<Handle>{1, 2}));
  EXPECT_FALSE(host._thumbs_job);
  EXPECT_FALSE(button());
  EXPECT_EQ(status(), "Viewport could not be restored after capturing the thumbnail: Cam 2");
  EXPECT_EQ(host._thumbnail_recovery_locked, true);
  EXPECT_TRUE(host._thumbnail_queue.empty());
  EXPECT_FALSE(idle.isActive());
}

// ---- Images made elsewhere

TEST_F(Job, AdoptedImagesAreScaledToTheWidthAndReplaceTheCacheWhole) {
  struct Case {
    int width, height;
    int stored_width, stored_height;
  };
  for (const Case& c : {Case{640, 360, 640, 360}, Case{1920, 1080, 800, 450}}) {
    const std::string src = tmp.path().toStdString() + "/shot.jpg";
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(src), "JPG"));
    const std::string path = T::adopt_image(host, 1, src);
    ASSERT_EQ(path, T::cache_path(host.temp_dir, 1));
    const QImage stored(QString::fromStdString(path));
    EXPECT_EQ(stored.width(), c.stored_width);
    EXPECT_EQ(stored.height(), c.stored_height);
    EXPECT_EQ(host._camera_cards.find(1)->data()->preview_path().toStdString(), path);
  }
  // A source that is not an image, or no source: nothing taken, the cache file stays.
  const std::string text = tmp.path().toStdString() + "/notes.png";
  std::ofstream(text) << "not a picture";
  EXPECT_EQ(T::adopt_image(host, 1, text), "");
  EXPECT_EQ(T::adopt_image(host, 1, tmp.path().toStdString() + "/missing.png"), "");
  EXPECT_EQ(QImage(QString::fromStdString(T::cache_path(host.temp_dir, 1))).width(), 800);
  for (const auto& entry : std::filesystem::directory_iterator(host.temp_dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind("_adopt_", 0), std::string::npos) << entry.path();
  }
}

}  // namespace
