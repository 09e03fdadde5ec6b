// The camera list and its thumbnails on the stand-in host: the demo room's cameras get rendered
// thumbnails, a second dialog takes the kept ones back, the queue waits while the view moves,
// and a capture that cannot put the viewport back locks further captures until a scene opens.
#include "dialog/testsupport/fake_host.h"
#include "standin/tests/gui_fixture.h"
#include "standin/viewport_moves.h"

#include "scene/orvex_thumbnail.h"

#include <QImage>

#include <algorithm>

#include <memory>

namespace standin_test {
namespace {

using dialog_test::FakeClock;
using dialog_test::FakeHost;
using orvex_controllers::Handle;
using T = orvex_controllers::ThumbnailController;
using L = orvex_controllers::CameraListController;

class CameraListOnHost : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    scene().save(path("room.json"));
  }

  // A dialog with its two timers on the demo room, its list built and its end step done.
  std::unique_ptr<FakeHost> open_dialog() {
    auto host = std::make_unique<FakeHost>();
    host->temp_dir = path("VLM_Orvex");
    host->add_timers();
    T::initialize(*host);
    L::refresh(*host, true);
    clock.advance(1000);
    return host;
  }
  // The queue worked off as its timer would while the user stays idle.
  static int run_queue(FakeHost& host) {
    int steps = 0;
    while (!host._thumbnail_queue.empty() && steps < 100) {
      T::process_next(host);
      ++steps;
    }
    return steps;
  }

  FakeClock clock;
};

TEST_F(CameraListOnHost, TheDemoRoomGetsRenderedThumbnailsAndASecondDialogTakesThemBack) {
  auto first = open_dialog();
  const std::size_t cameras = first->_camera_cards.size();
  ASSERT_GE(cameras, 3u);
  // The selected camera's picture came with the end step's delayed capture; the rest wait.
  const Handle selected = *first->_selected_cam_handle;
  EXPECT_EQ(first->_thumbnail_queue.size(), cameras - 1);
  run_queue(*first);
  for (const auto& [handle, card] : first->_camera_cards) {
    const QImage picture(card->preview_path());
    EXPECT_FALSE(picture.isNull()) << handle;
    EXPECT_GT(picture.width(), 16) << handle;
  }
  EXPECT_EQ(first->_thumb_succeeded, static_cast<long long>(cameras - 1));
  first.reset();

  auto second = open_dialog();  // a new session: the scene cache is empty, the kept store is not
  // Captures framed to a narrower render size are not kept: those cameras wait in the queue.
  std::vector<Handle> waiting;
  for (const auto& item : second->_thumbnail_queue) waiting.push_back(item.second);
  int kept = 0;
  for (const auto& [handle, card] : second->_camera_cards) {
    if (handle != selected && orvex_thumbnail::camera_needs_temp_f10(handle)) {
      EXPECT_NE(std::find(waiting.begin(), waiting.end(), handle), waiting.end()) << handle;
      continue;
    }
    ++kept;
    EXPECT_FALSE(QImage(card->preview_path()).isNull()) << handle;
    // Kept pictures are marked stale; the selected camera's was captured afresh after 300 ms.
    EXPECT_EQ(T::is_stale(*second, handle), handle != second->_selected_cam_handle) << handle;
  }
  EXPECT_GE(kept, 2);
}

TEST_F(CameraListOnHost, TheQueueWaitsWhileTheViewMovesAndAFailedRestoreLocksUntilASceneOpens) {
  auto host = open_dialog();
  ASSERT_FALSE(host->_thumbnail_queue.empty());
  standin::move_active_view(*sim);
  T::process_next(*host);
  EXPECT_TRUE(host->_user_active);
  EXPECT_EQ(host->_thumb_succeeded, 0);
  EXPECT_TRUE(host->_idle_timer->isActive());
  T::on_user_idle(*host);  // the view has not moved since: the queue resumes
  EXPECT_FALSE(host->_user_active);
  EXPECT_TRUE(host->_thumb_timer->isActive());
  T::process_next(*host);
  EXPECT_EQ(host->_thumb_succeeded, 1);

  // From a perspective view only putting the view back can fail (a capture switches the camera).
  scene().set_viewport_type(scene().content().views.active, "view_persp_user");
  T::note_max_look(*host);
  standin::fail_next_viewport_restore(*sim);
  T::process_next(*host);
  EXPECT_EQ(host->_thumbnail_recovery_locked, true);
  EXPECT_TRUE(host->_thumbnail_queue.empty());
  EXPECT_EQ(host->statuses.back().left(33), QStringLiteral("Background thumbnail capture stop"));
  const Handle any = host->_camera_cards.begin()->first;
  EXPECT_EQ(T::capture_for_host(*host, any), "");  // locked: nothing is captured

  scene().save(path("room_copy.json"));  // a save under another name keeps the lock
  T::ensure_scene_scope(*host);
  EXPECT_EQ(host->_thumbnail_recovery_locked, true);
  scene().open(path("room.json"));  // a scene opened: captures work again
  T::ensure_scene_scope(*host);
  EXPECT_EQ(host->_thumbnail_recovery_locked, false);
  EXPECT_NE(T::capture_for_host(*host, scene().node_by_name("CAM_Living_Wide")->handle), "");
}

}  // namespace
}  // namespace standin_test
