#include "dialog/testsupport/fake_host.h"

#include "core/orx_text.h"
#include "scene/orvex_thumbnail.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;
namespace fs = std::filesystem;

// A dialog whose working folder is a fresh "VLM_Orvex" folder; the scene watcher runs without
// the host (identity "MOCK"), and the epoch moves as the host's scene events would move it.
struct Scope : ::testing::Test {
  QTemporaryDir tmp;
  FakeHost host;
  orvex_widgets::CameraCard* card_a = host.add_card(1, Json::object());
  orvex_widgets::CameraCard* card_b = host.add_card(2, Json::object());
  HeroRecord& big = host.hero.emplace();
  ThumbnailServices services;

  void SetUp() override {
    host.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
  }
  void TearDown() override { set_thumbnail_services_for_tests({}); }
  void use_services() { set_thumbnail_services_for_tests(services); }
  static void scene_opened() { orvex_thumbnail::_thumbnail_scene_watch_bump(); }
};

TEST_F(Scope, FirstScopeThenSceneOpenChangesEverything) {
  T::initialize(host);
  const std::string root = tmp.path().toStdString() + "/VLM_Orvex";
  EXPECT_EQ(host._thumbnail_cache_root, root);
  EXPECT_EQ(host._thumbnail_scope_generation, 1);
  EXPECT_EQ(host._thumbnail_scene_refresh_pending, false);
  EXPECT_EQ(fs::path(host.temp_dir).parent_path(), fs::path(root) / *host._thumbnail_session_id);
  EXPECT_EQ(fs::path(host.temp_dir).filename().string().rfind("scene_", 0), 0u);
  EXPECT_TRUE(fs::is_directory(host.temp_dir));
  const std::string first = host.temp_dir;

  // An unchanged scope makes no folder and writes no field.
  host._thumb_attempted = 5;
  EXPECT_TRUE(T::ensure_scene_scope(host));
  EXPECT_EQ(host._thumb_attempted, 5);
  EXPECT_EQ(host.temp_dir, first);

  host._thumbnail_queue = {{1, 4}};
  host._thumbnail_manual_paths = std::map<Handle, std::pair<long long, std::string>>{{4, {0, "/x"}}};
  host._thumbnail_recovery_locked = true;
  T::mark_stale(host, 4);
  card_a->set_preview(QStringLiteral("/old.png"));
  scene_opened();
  host._camera_list_loading = true;
  EXPECT_FALSE(T::poll_scene_scope(host));  // the scope changed, but a list load runs
  EXPECT_NE(host.temp_dir, first);
  EXPECT_EQ(host._thumbnail_scope_generation, 2);
  EXPECT_EQ(host._thumbnail_queue_generation, 2);
  EXPECT_TRUE(host._thumbnail_queue.empty());
  EXPECT_TRUE(host._thumbnail_manual_paths->empty());
  EXPECT_EQ(host._thumb_attempted, 0);
  EXPECT_FALSE(T::is_stale(host, 4));
  EXPECT_EQ(host._thumbnail_recovery_locked, false);
  EXPECT_TRUE(card_a->preview_path().isEmpty());
  EXPECT_GE(big.placeholders, 1);
  EXPECT_EQ(host._thumbnail_scene_refresh_pending, true);
  EXPECT_TRUE(host.refreshes.empty());

  host._camera_list_loading = false;
  host._batch_ui_locked = true;
  EXPECT_FALSE(T::poll_scene_scope(host));
  host._batch_ui_locked = false;
  EXPECT_TRUE(T::poll_scene_scope(host));
  EXPECT_EQ(host.refreshes, std::vector<bool>{true});
  EXPECT_FALSE(T::poll_scene_scope(host));  // nothing pending any more
}

TEST_F(Scope, AViewWithoutAWorkingFolderCachesInThePrivateOneNotTheCurrentFolder) {
  host.temp_dir.clear();
  T::initialize(host);
  EXPECT_EQ(host._thumbnail_cache_root, orvex_host::private_temp_dir());
  EXPECT_EQ(fs::path(host.temp_dir).parent_path().parent_path(), fs::path(orvex_host::private_temp_dir()));
  EXPECT_FALSE(fs::exists(fs::current_path() / *host._thumbnail_session_id));
  T::shutdown(host);
}

TEST_F(Scope, SaveAsKeepsTheRecoveryLock) {
  T::initialize(host);
  host._thumbnail_recovery_locked = true;
  host._thumbnail_identity_override = tmp.path().toStdString() + "/Room.max";
  EXPECT_TRUE(T::ensure_scene_scope(host));
  EXPECT_EQ(host._thumbnail_scope_generation, 2);
  EXPECT_EQ(host._thumbnail_recovery_locked, true);
  EXPECT_EQ(host._thumbnail_scope_identity->second, orx::py_casefold(tmp.path().toStdString() + "/room.max"));
}

TEST_F(Scope, ManualOnlyModeWhenTheWatcherFails) {
  services.scene_watch_start = [] { return false; };
  use_services();
  T::initialize(host);
  const std::string manual = *host._thumbnail_cache_root + "/" + *host._thumbnail_session_id + "/manual";
  EXPECT_EQ(host.temp_dir, manual);
  EXPECT_EQ(host._thumbnail_manual_root, manual);
  EXPECT_TRUE(fs::is_directory(manual));
  EXPECT_FALSE(T::can_auto_capture(host));
  EXPECT_FALSE(T::ensure_scene_scope(host));
  EXPECT_EQ(T::_capture_dir(host, false), "");
  const std::string a = T::_capture_dir(host, true);
  const std::string b = T::_capture_dir(host, true);
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), fs::path(manual));
  EXPECT_TRUE(fs::is_directory(b));

  // A manual capture is shown only during the refresh in which it was made.
  const std::string shot = a + "/orx_thumb_3.png";
  std::ofstream(shot) << "png";
  host._refresh_gen = 4;
  host._thumbnail_manual_paths = std::map<Handle, std::pair<long long, std::string>>{{3, {4, shot}}, {5, {4, a + "/gone"}}};
  EXPECT_EQ(T::cache_path_for_host(host, 3), shot);
  EXPECT_EQ(T::cache_path_for_host(host, 5), "");
  EXPECT_FALSE(host._thumbnail_manual_paths->contains(5));
  host._refresh_gen = 5;
  EXPECT_EQ(T::cache_path_for_host(host, 3), "");
  EXPECT_TRUE(host._thumbnail_manual_paths->empty());
}

TEST_F(Scope, UnreadableIdentitiesAndFoldersFallBackToManual) {
  struct Case {
    const char* what;
    std::function<std::optional<std::string>()> identity;
  };
  const std::vector<Case> cases = {
      {"blank identity", [] { return std::optional<std::string>("   "); }},
      {"no identity", [] { return std::optional<std::string>(); }},
      {"identity fails", []() -> std::optional<std::string> { throw orx::RuntimeError("host gone"); }},
  };
  for (const auto& c : cases) {
    FakeHost h;
    h.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
    services.scene_identity = c.identity;
    use_services();
    T::initialize(h);
    EXPECT_EQ(h._thumbnail_watcher_trusted, false) << c.what;
    EXPECT_EQ(fs::path(h.temp_dir).filename(), "manual") << c.what;
  }

  // The scope folder cannot be made: manual-only, the previous scope stays recorded.
  set_thumbnail_services_for_tests({});
  T::initialize(host);
  const auto key = host._thumbnail_scope_identity;
  fs::remove_all(*host._thumbnail_cache_root + "/" + *host._thumbnail_session_id);
  std::ofstream(*host._thumbnail_cache_root + "/" + *host._thumbnail_session_id) << "in the way";
  scene_opened();
  EXPECT_FALSE(T::ensure_scene_scope(host));
  EXPECT_EQ(host._thumbnail_scope_identity, key);
  EXPECT_EQ(host._thumbnail_scope_generation, 1);
  EXPECT_EQ(host._thumbnail_watcher_trusted, false);
}

TEST_F(Scope, ShutdownEndsDelayedWorkAndClearPreviewsSkipsDestroyedCards) {
  T::initialize(host);
  QTimer thumb;
  host._thumb_timer = &thumb;
  thumb.start(600);
  host._thumbs_job = "job";
  T::shutdown(host);
  EXPECT_EQ(host._hero_capture_gen, 1);
  EXPECT_EQ(host._thumbs_job, std::nullopt);
  EXPECT_FALSE(thumb.isActive());

  delete host.add_card(7, Json::object());
  card_b->set_preview(QStringLiteral("/old.png"));
  T::_clear_visible_previews(host);
  EXPECT_TRUE(card_b->preview_path().isEmpty());
}

TEST(BatchPause, PauseAndResumeTable) {
  struct Case {
    const char* what;
    bool thumb_running;
    bool user_active;
    long long attempted;
    bool queue;
    bool thumb_after, idle_after;
  };
  const std::vector<Case> cases = {
      {"nothing ran: nothing restarts", false, false, 0, true, false, false},
      {"thumb timer restarts", true, false, 0, true, true, false},
      {"active user: idle timer", true, true, 0, true, false, true},
      {"cap reached", true, false, 30, true, false, false},
      {"empty queue", true, false, 0, false, false, false},
  };
  for (const auto& c : cases) {
    FakeHost host;
    QTimer thumb, idle;
    idle.setSingleShot(true);
    thumb.setInterval(600);
    idle.setInterval(1000);
    host._thumb_timer = &thumb;
    host._idle_timer = &idle;
    if (c.thumb_running) thumb.start();
    host._user_active = c.user_active;
    host._thumb_attempted = c.attempted;
    if (c.queue) host._thumbnail_queue = {{0, 1}};
    T::pause_for_batch(host);
    T::pause_for_batch(host);  // a second pause keeps the flag
    EXPECT_EQ(host._thumbnail_paused_for_batch, c.thumb_running) << c.what;
    EXPECT_FALSE(thumb.isActive()) << c.what;
    T::resume_after_batch(host);
    EXPECT_FALSE(host._thumbnail_paused_for_batch) << c.what;
    EXPECT_EQ(thumb.isActive(), c.thumb_after) << c.what;
    EXPECT_EQ(idle.isActive(), c.idle_after) << c.what;
    EXPECT_EQ(host._thumb_last_look.has_value(), c.thumb_after || c.idle_after) << c.what;
  }
}

}  // namespace
