// The batch controller's test render over the stand-in's demo room: a camera that sees the room
// keeps its image, a stop asked during a later render (a nested request, as the host delivers
// it) keeps that image and sets the stop guard, and nothing stays locked or running.
#include "dialog/orvex_controllers.h"
#include "gui_fixture.h"
#include "scene/orvex_batch.h"

#include <QLabel>

#include <filesystem>

namespace standin_test {
namespace {

namespace fs = std::filesystem;
using orvex_controllers::BatchController;
using orx::Json;

class BatchHost : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    scene().set_render_size(640, 360);
    wide = scene().node_by_name("CAM_Living_Wide");
    ASSERT_TRUE(wide);
    dialog->_thumbnail_cache_root = path("cache");
    dialog->_selected_cam_handle = wide->handle;
    dialog->_selected_cam_name = wide->name;
  }
  std::string status() { return dialog->opt<QLabel>("status_lbl")->text().toStdString(); }
  fs::path kept_of(const std::string& name, std::int64_t handle) {
    return fs::path(path("cache")) / "test_render" / (name + "__h" + std::to_string(handle) + ".png");
  }

  BatchController ctl;
  std::shared_ptr<standin::Node> wide;
};

TEST_F(BatchHost, TestRenderKeepsAGoodImageAndKeepsItThroughAStop) {
  EXPECT_TRUE(ctl.handle_test_render(*dialog));
  const fs::path kept = kept_of("CAM_Living_Wide", wide->handle);
  ASSERT_TRUE(fs::is_regular_file(kept));
  EXPECT_EQ(dialog->_test_render_reason, "");
  EXPECT_FALSE(dialog->_batch_ui_locked);
  const auto size = fs::file_size(kept);

  // A stopped render leaves the kept image as it was.
  scene().queue_during_next_render([&] { ctl.handle_test_render(*dialog); });
  EXPECT_FALSE(ctl.handle_test_render(*dialog));
  EXPECT_EQ(dialog->_test_render_reason, "stopped");
  EXPECT_TRUE(dialog->_stop_guard_until.has_value());
  EXPECT_FALSE(dialog->_batch_ui_locked);
  EXPECT_FALSE(orvex_batch::batch_is_running());
  EXPECT_EQ(fs::file_size(kept), size);
}

}  // namespace
}  // namespace standin_test
