// The camera list refresh and its end step on the test dialog with the fake clock: scenes of
// chosen cameras, cached and kept thumbnails, and the one-shot requests of the dialog.
#include "dialog/testsupport/fake_host.h"

#include "core/orx_error.h"
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <numeric>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;
using L = orvex_controllers::CameraListController;

Json camera(Handle handle, const std::string& name) {
  return {{"handle", handle}, {"name", name}, {"class", "Physical"}, {"aspect", "1.78"}};
}

// A scene of `count` cameras "Cam 01".. with handles 101.., on a first thumbnail scope whose
// kept thumbnails are filed by the camera handle.
struct ListRefresh : ::testing::Test {
  QTemporaryDir tmp;
  FakeClock clock;
  FakeHost host;
  std::vector<Json> scene;
  std::optional<Handle> active;
  bool viewport_fails = false;

  void SetUp() override {
    orvex_i18n::set_lang("en");
    ThumbnailServices services;
    services.signature = [](Handle h) { return ThumbnailSignature{"scene", "view" + std::to_string(h)}; };
    set_thumbnail_services_for_tests(services);
    CameraListServices list;
    list.scene_cameras = [this] { return Json(scene); };
    list.active_camera = [this] {
      if (viewport_fails) throw orx::RuntimeError("viewport gone");
      return active;
    };
    list.displayed_camera = [] { return std::optional<Handle>(); };
    set_camera_list_services_for_tests(list);
    host.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
    T::initialize(host);
    host.add_timers();
    host.hero.emplace();
  }
  void TearDown() override {
    set_thumbnail_services_for_tests({});
    set_camera_list_services_for_tests({});
  }
  void cameras(int count) {
    scene.clear();
    for (int i = 1; i <= count; ++i) scene.push_back(camera(100 + i, (i < 10 ? "Cam 0" : "Cam ") + std::to_string(i)));
  }
  std::vector<std::string> statuses() {
    std::vector<std::string> out;
    for (const QString& s : host.statuses) out.push_back(s.toStdString());
    host.statuses.clear();
    return out;
  }
  std::vector<Handle> queued() {
    std::vector<Handle> out;
    for (const auto& item : host._thumbnail_queue) out.push_back(item.second);
    return out;
  }
  orvex_widgets::CameraCard* card(Handle h) {
    return host._camera_cards.find(h) ? host._camera_cards.find(h)->data() : nullptr;
  }
};

TEST_F(ListRefresh, TwelveCamerasRebuildInStepsOfFiveTenMillisecondsApart) {
  cameras(12);
  L::refresh(host, true);
  EXPECT_EQ(host._camera_cards.size(), 5u);
  EXPECT_TRUE(host._camera_list_loading);
  EXPECT_EQ(statuses(),
            (std::vector<std::string>{"Found 12 camera(s)", "Loading cameras 0/12…", "Loading cameras 5/12…"}));
  clock.advance(9);
  EXPECT_EQ(host._camera_cards.size(), 5u);
  clock.advance(1);
  EXPECT_EQ(host._camera_cards.size(), 10u);
  EXPECT_TRUE(host.ends.empty());
  clock.advance(10);
  EXPECT_EQ(host._camera_cards.size(), 12u);
  EXPECT_EQ(statuses(),
            (std::vector<std::string>{"Loading cameras 10/12…", "Loading cameras 12/12…", "Found 12 camera(s)"}));
  EXPECT_EQ(host.ends, std::vector<std::string>{"rebuild:12"});
  EXPECT_EQ(host.bar, (std::vector<std::string>{"show 0/12", "set 5/12", "set 10/12", "set 12/12", "hide"}));
  EXPECT_FALSE(host._camera_list_loading);

  // The end step: the first camera selected, every camera queued in display order, the queue
  // handed to the idle timer, the selected camera's picture refreshed after 300 ms.
  EXPECT_EQ(host._selected_cam_handle, 101);
  std::vector<Handle> all(12);
  std::iota(all.begin(), all.end(), Handle{101});
  EXPECT_EQ(queued(), all);
  EXPECT_TRUE(host._idle_timer->isActive());
  EXPECT_FALSE(host._thumb_timer->isActive());
  EXPECT_EQ(host.hero->states.back(), "updating");
  EXPECT_EQ(host.ticks, 1);
  clock.advance(1000);
  EXPECT_EQ(host.ends.size(), 1u);
}

TEST_F(ListRefresh, ARefreshInMidLoadEndsTheOldLoadAndFinishesInPlace) {
  cameras(12);
  L::refresh(host, true);
  const long long first_gen = host._refresh_gen;
  L::refresh(host, false);  // the rebuilt area has a layout: updated in place
  EXPECT_EQ(host._refresh_gen, first_gen + 1);
  EXPECT_EQ(host.ends, std::vector<std::string>{"incremental:12"});
  EXPECT_EQ(host._camera_cards.size(), 12u);
  EXPECT_EQ(host.bar.back(), "hide");
  EXPECT_EQ(host._progress_mode, QStringLiteral("idle"));
  clock.advance(1000);  // the old load's next step finds a newer refresh
  EXPECT_EQ(host.ends.size(), 1u);
}

TEST_F(ListRefresh, EmptyScenesSmallScenesAndBatchLocks) {
  L::refresh(host, true);  // no camera
  EXPECT_EQ(host.ends, std::vector<std::string>{"rebuild:0"});
  EXPECT_TRUE(host.bar.empty());
  EXPECT_FALSE(host._camera_list_loading);
  EXPECT_EQ(statuses().front(), "Found 0 camera(s)");
  EXPECT_EQ(host.hero->placeholder, "no_camera");

  cameras(5);
  L::refresh(host, true);  // one step: the end step runs before the refresh returns
  EXPECT_EQ(host.ends.back(), "rebuild:5");

  const long long gen = host._refresh_gen;
  host._batch_recovery_locked = true;
  statuses();
  L::refresh(host, true);
  EXPECT_EQ(host._refresh_gen, gen);
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_EQ(host.ends.size(), 2u);
}

TEST_F(ListRefresh, CardsTakeCachedOrKeptPicturesAndOnlyTheRestAreQueued) {
  cameras(4);
  L::refresh(host, true);
  for (Handle h : {101, 102, 103}) write_png(T::cache_path(host.temp_dir, h));
  // 102's file vanishes; 103 has a kept copy from an earlier session; 104 has nothing.
  const std::string kept = tmp.path().toStdString() + "/kept.png";
  write_png(kept);
  T::persist(host, 103, kept);
  std::filesystem::remove(T::cache_path(host.temp_dir, 103));
  std::filesystem::remove(T::cache_path(host.temp_dir, 102));
  card(102)->set_preview(QString::fromStdString(kept));
  card(101)->set_preview(QString::fromStdString(kept));
  L::refresh(host, false);
  EXPECT_EQ(queued(), (std::vector<Handle>{102, 104}));
  EXPECT_EQ(card(101)->preview_path().toStdString(), kept);  // cached: the card keeps its picture
  EXPECT_TRUE(card(102)->preview_path().isEmpty());
  EXPECT_EQ(card(103)->preview_path().toStdString(), T::cache_path(host.temp_dir, 103));
  EXPECT_TRUE(T::is_stale(host, 103));
  EXPECT_FALSE(T::is_stale(host, 101));

  // A camera that no longer passes the search keeps no card.
  host._search_query = "Cam 04";
  L::refresh(host, false);
  EXPECT_EQ(host._camera_cards.size(), 1u);
  EXPECT_TRUE(card(104));
  EXPECT_EQ(host._selected_cam_handle, 104);
}

// ---- End step

TEST_F(ListRefresh, ANewCameraIsSelectedQueuedFirstAndScrolledTo) {
  cameras(6);
  L::refresh(host, true);
  clock.advance(10);
  scene.push_back(camera(200, "Fresh"));
  host._target_new_camera = "Fresh";
  host._list_scroll_back = 40;
  host.take_calls();
  L::refresh(host, true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the event loop between steps
  clock.advance(20);
  EXPECT_EQ(host._selected_cam_handle, 200);
  EXPECT_EQ(queued().front(), 200);
  EXPECT_FALSE(host._target_new_camera);
  EXPECT_FALSE(host._list_scroll_back);  // not put back: the new camera is shown instead
  EXPECT_EQ(host.focusWidget(), card(200));
  const auto calls = host.take_calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "clicked:Fresh"), 1);

  // Hidden by the search: the pending text gains the hint, the old selection stays.
  scene.push_back(camera(201, "Hidden"));
  host._search_query = "Cam";
  host._target_new_camera = "Hidden";
  host._pending_refresh_status = QStringLiteral("Duplicated");
  statuses();
  L::refresh(host, false);
  EXPECT_EQ(statuses().back(),
            "Duplicated  |  Hidden is hidden by the search or a filter. Clear the filters to see it");
  EXPECT_FALSE(host._pending_refresh_status);
  EXPECT_EQ(host._selected_cam_handle, 101);  // 200 is filtered out now: back to the first camera
}

TEST_F(ListRefresh, SelectionFallsBackToTheViewportCameraThenTheFirst) {
  cameras(6);
  host._selected_cam_handle = 999;  // deleted meanwhile
  active = 104;
  L::refresh(host, true);
  clock.advance(10);
  EXPECT_EQ(host._selected_cam_handle, 104);

  // A failing viewport query counts as none: the first shown camera.
  viewport_fails = true;
  host._selected_cam_handle = 999;
  L::refresh(host, false);
  EXPECT_EQ(host._selected_cam_handle, 101);

  host._search_query = "nothing matches";
  L::refresh(host, false);
  EXPECT_FALSE(host._selected_cam_handle);
  EXPECT_EQ(host.hero->placeholder, "no_selected");
  const auto calls = host.take_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "_update_selected_summary:none"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "_update_empty_state:6/0"), calls.end());
}

TEST_F(ListRefresh, FocusMovesOnlyFromNowhereOrTheFirstTabStop) {
  cameras(2);
  auto* search = new QLineEdit(&host);
  search->setFocus();
  L::refresh(host, true);
  EXPECT_EQ(host.focusWidget(), search);  // the user's own focus stays
  host._accessibility_tab_order = {search};
  L::refresh(host, false);
  EXPECT_EQ(host.focusWidget(), card(101));
}

TEST_F(ListRefresh, AQuietEndFixesTheListButStartsNothing) {
  cameras(12);
  host._pending_refresh_status = QStringLiteral("Renamed");
  L::refresh(host, true);
  _ProgressContract::begin(host, QStringLiteral("render"), 4);  // a batch takes the bar meanwhile
  statuses();
  host.take_calls();
  clock.advance(20);
  EXPECT_EQ(host.ends, std::vector<std::string>{"rebuild quiet:12"});
  EXPECT_EQ(host._camera_cards.size(), 12u);
  EXPECT_EQ(host._selected_cam_handle, 101);
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_FALSE(host._pending_refresh_status);  // dropped, not shown
  EXPECT_EQ(host.ticks, 0);
  EXPECT_FALSE(host._idle_timer->isActive());
  EXPECT_TRUE(host.hero->states.empty());  // no recapture of the selected camera
  const auto calls = host.take_calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("_refresh_shift_fix", 0) == 0; }),
            0);
  EXPECT_EQ(host._progress_mode, QStringLiteral("render"));
}

TEST_F(ListRefresh, ATickThatStartsANewerRefreshStopsTheOlderEnd) {
  cameras(2);
  L::refresh(host, true);
  host._pending_refresh_status = QStringLiteral("For the newer refresh");
  host._list_scroll_back = 30;
  host.on_tick = [&] {
    host.on_tick = nullptr;
    host._refresh_gen += 1;  // as the scene scope poll starting a refresh would
  };
  statuses();
  L::refresh(host, false);
  EXPECT_EQ(host._pending_refresh_status, QStringLiteral("For the newer refresh"));
  EXPECT_EQ(host._list_scroll_back, 30);
  EXPECT_TRUE(host.statuses.size() == 1u);  // only the refresh's own "Found 2 camera(s)"
  L::refresh(host, false);
  EXPECT_FALSE(host._pending_refresh_status);
  EXPECT_EQ(statuses().back(), "For the newer refresh");
}

TEST_F(ListRefresh, AScrollPositionComesBackOnceTheListIsLongEnough) {
  cameras(3);
  L::refresh(host, true);
  clock.advance(1000);  // the selected camera's delayed recapture
  auto* bar = host.opt<QScrollArea>("scroll_area")->verticalScrollBar();
  const int far = bar->maximum() + 500;
  L::_scroll_list_back(host, far);
  ASSERT_EQ(clock.pending.size(), 1u);
  EXPECT_EQ(clock.pending[0].delay, 0);
  clock.advance(0);
  for (int i = 1; i < L::SCROLL_BACK_TRIES - 1; ++i) clock.advance(L::SCROLL_BACK_MS);
  EXPECT_EQ(clock.pending.size(), 1u);  // the tenth try is still to come
  clock.advance(L::SCROLL_BACK_MS);
  EXPECT_TRUE(clock.pending.empty());
  EXPECT_EQ(bar->value(), bar->maximum());  // clamped on the last try

  // A newer refresh ends the tries.
  L::_scroll_list_back(host, far);
  host._refresh_gen += 1;
  clock.advance(0);
  EXPECT_TRUE(clock.pending.empty());
}

}  // namespace
