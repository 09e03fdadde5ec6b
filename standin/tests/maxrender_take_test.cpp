// Taking the stand-in's frame-window image as a camera's test render: the files it leaves, what
// the dialog is told, the grab's refusals and the failures that record nothing.
#include "maxrender_fixture.h"

#include "i18n/orvex_i18n.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace {

using namespace standin_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class MaxRenderTake : public MaxRenderTest {
 protected:
  void SetUp() override {
    MaxRenderTest::SetUp();
    orvex_i18n::set_lang("en");
    saved_sync_ = std::exchange(mr::TESTROW_SYNC_(), [this](mr::WatchHost&) { ++syncs; });
  }
  void TearDown() override {
    mr::TESTROW_SYNC_() = std::move(saved_sync_);
    orvex_i18n::set_lang("vi");
    MaxRenderTest::TearDown();
  }
  int syncs = 0;

 private:
  std::function<void(mr::WatchHost&)> saved_sync_;
};

TEST_F(MaxRenderTake, AnAutomaticTakeLeavesOnlyTheFinalPngInAPrivateFolder) {
  auto cam = camera("Kitchen");
  dialog->list(cam->handle, "Kitchen", true);
  scene().set_renderer("CoronaRenderer");
  scene().content().renderer->props.set("progressive_timeLimit", 600);
  scene().content().corona.statistics[5] = 650.0;
  ASSERT_TRUE(mr::start(dialog.get()));
  sim->user_render({.camera = cam->handle});
  run_timers();

  const std::string final_name = "Kitchen__h" + std::to_string(cam->handle) + ".png";
  EXPECT_THAT(files(), ElementsAre(final_name));
  ASSERT_EQ(dialog->notes.size(), 1u);
  EXPECT_EQ(dialog->notes[0].path, dialog->folder + "/" + final_name);
  EXPECT_EQ(dialog->notes[0].by, "max");
  EXPECT_EQ(QImage(QString::fromStdString(dialog->notes[0].path)).size(), QSize(640, 480));
  EXPECT_EQ(dialog->statuses.back(),
            "Took the render of Kitchen made with 3ds Max's Render. · the camera's Recipe not applied");
  EXPECT_EQ(dialog->refreshes, 1);
  EXPECT_EQ(syncs, 1);
  struct stat sb {};
  ASSERT_EQ(::stat(dialog->folder.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);
  bool logged = false;
  for (const auto& l : lines)
    logged |= l.find("max render: taken camera=" + std::to_string(cam->handle) + " size=640x480") != std::string::npos;
  EXPECT_TRUE(logged);

  // A second take replaces the file; a camera without a recipe gets the taken text alone.
  dialog->list(cam->handle, "Kitchen", false);
  EXPECT_TRUE(mr::take(dialog.get(), cam->handle));
  EXPECT_THAT(files(), ElementsAre(final_name));
  EXPECT_EQ(dialog->statuses.back(), "Took the render of Kitchen made with 3ds Max's Render.");
}

TEST_F(MaxRenderTake, GrabIsRefusedForAnotherCamerasRenderOrOneWithoutCamera) {
  auto a = camera("Alpha"), b = camera("Beta");
  ASSERT_TRUE(mr::start(dialog.get()));
  sim->user_render({.camera = b->handle});
  run_timers();
  EXPECT_FALSE(mr::grab_for(dialog.get(), a->handle));
  EXPECT_EQ(dialog->statuses.back(), "The frame window's image is Beta's, not the selected view's.");

  scene().set_viewport_type(scene().content().views.active, "view_persp_user");
  sim->user_render();
  run_timers();
  EXPECT_FALSE(mr::grab_for(dialog.get(), a->handle));
  EXPECT_EQ(dialog->statuses.back(), "The image in the frame window was not rendered from a camera.");
  EXPECT_TRUE(dialog->notes.empty());

  // The plug-in's own render tells nothing about the frame window: the grab goes ahead.
  dialog->esc_render_on = true;
  sim->user_render({.camera = b->handle});
  EXPECT_TRUE(mr::grab_for(dialog.get(), a->handle));
  EXPECT_THAT(files(), ElementsAre("Alpha__h" + std::to_string(a->handle) + ".png"));
}

TEST_F(MaxRenderTake, FailuresRecordNothingAndLeaveNoFiles) {
  auto cam = camera("Kitchen");
  ASSERT_TRUE(mr::start(dialog.get()));
  // Nothing rendered since the host started.
  EXPECT_FALSE(mr::grab_for(dialog.get(), cam->handle));
  EXPECT_EQ(dialog->statuses.back(), "3ds Max's frame window has no image yet.");
  EXPECT_TRUE(files().empty());

  // A blank picture.
  picture = QImage(640, 480, QImage::Format_RGB32);
  picture.fill(qRgb(30, 30, 30));
  sim->user_render({.camera = cam->handle});
  EXPECT_FALSE(mr::grab_for(dialog.get(), cam->handle));
  EXPECT_EQ(dialog->statuses.back(), "The image in the frame window is blank (one colour): not used for Kitchen.");
  EXPECT_TRUE(files().empty());

  // Another shape than the camera's frame.
  picture = QImage(300, 300, QImage::Format_RGB32);
  picture.fill(qRgb(30, 30, 30));
  picture.setPixel(0, 0, qRgb(200, 0, 0));
  sim->user_render({.camera = cam->handle});
  EXPECT_FALSE(mr::grab_for(dialog.get(), cam->handle));
  EXPECT_THAT(dialog->statuses.back(), HasSubstr("another shape than Kitchen's frame"));

  // A blank check that fails lets the image through.
  picture = QImage();
  sim->user_render({.camera = cam->handle});
  auto saved = std::exchange(mr::AIFRAME_IS_BLANK_(), [](const std::string&) -> bool { throw std::runtime_error("x"); });
  EXPECT_TRUE(mr::grab_for(dialog.get(), cam->handle));
  mr::AIFRAME_IS_BLANK_() = std::move(saved);
  EXPECT_EQ(dialog->notes.size(), 1u);

  // No thumbnail controller: nothing at all.
  dialog->has_thumbs = false;
  const auto shown = dialog->statuses.size();
  EXPECT_FALSE(mr::take(dialog.get(), cam->handle));
  EXPECT_EQ(dialog->statuses.size(), shown);
  EXPECT_EQ(dialog->notes.size(), 1u);
}

TEST_F(MaxRenderTake, AFolderThatIsALinkIsRefused) {
  auto cam = camera("Kitchen");
  std::filesystem::create_directories(path("elsewhere"));
  std::filesystem::create_directories(path("cache"));
  std::filesystem::create_directory_symlink(path("elsewhere"), dialog->folder);
  sim->user_render({.camera = cam->handle});
  EXPECT_FALSE(mr::take(dialog.get(), cam->handle));
  EXPECT_EQ(dialog->statuses.back(), "The frame window's image could not be taken for Kitchen.");
  EXPECT_TRUE(std::filesystem::is_empty(path("elsewhere")));
  bool logged = false;
  for (const auto& l : lines) logged |= l.find("max render: image not taken: ") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MaxRenderTake, FrameWindowDumpTriesCoronaFirstAndEscapesThePath) {
  sim->user_render();
  scene().set_renderer("CoronaRenderer");
  const std::string dump = path("we\\ird.bmp");
  scene().set_available(standin::Family::Corona, false);  // Corona's script now raises
  sim->scripts().clear_log();
  ASSERT_TRUE(mr::read_frame_window(dump));
  ASSERT_EQ(sim->scripts().log().size(), 2u);
  EXPECT_THAT(sim->scripts().log()[0], HasSubstr("getVfbContent"));
  EXPECT_THAT(sim->scripts().log()[1], HasSubstr("b.filename = \"" + path("we\\\\ird.bmp") + "\""));
  EXPECT_EQ(QImage(QString::fromStdString(dump)).size(), QSize(640, 480));
}

}  // namespace
