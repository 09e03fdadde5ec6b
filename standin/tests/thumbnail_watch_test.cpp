// The thumbnail scene watch over the stand-in: which host events raise the epoch, and what a
// refused registration leaves behind.
#include "platform/orx_platform.h"
#include "scene/orvex_thumbnail.h"
#include "standin/host_faults.h"
#include "standin/tests/fixture.h"

namespace standin_test {
namespace {

namespace th = orvex_thumbnail;

class SceneWatch : public StandinTest {
 protected:
  std::size_t under_id() const {
    std::size_t n = 0;
    for (const auto& c : sim->scene().callbacks()) n += c.id == th::THUMBNAIL_SCENE_CALLBACK_ID_;
    return n;
  }
};

TEST_F(SceneWatch, NewResetAndOpenRaiseTheEpochOnceEachAndSavingDoesNot) {
  ASSERT_TRUE(th::_thumbnail_scene_watch_start());
  ASSERT_TRUE(th::_thumbnail_scene_watch_start());
  EXPECT_EQ(under_id(), 3u);
  EXPECT_TRUE(th::_thumbnail_scene_watch_active());
  for (const auto& c : sim->scene().callbacks()) EXPECT_FALSE(c.persistent);
  EXPECT_EQ(th::_thumbnail_scene_identity(), "UNSAVED");

  long long e = th::_thumbnail_scene_watch_epoch();
  scene().save(path("a.json"));
  EXPECT_EQ(th::_thumbnail_scene_watch_epoch(), e);
  EXPECT_EQ(th::_thumbnail_scene_identity(), path("a.json"));
  scene().save(path("b.json"));
  EXPECT_EQ(th::_thumbnail_scene_identity(), path("b.json"));
  scene().new_scene();
  EXPECT_EQ(th::_thumbnail_scene_watch_epoch(), ++e);
  scene().reset();
  EXPECT_EQ(th::_thumbnail_scene_watch_epoch(), ++e);
  scene().open(path("a.json"));
  EXPECT_EQ(th::_thumbnail_scene_watch_epoch(), ++e);
  th::_thumbnail_scene_watch_bump(orvex_runtime::detail::make_args(1, "two", 3.0));
  EXPECT_EQ(th::_thumbnail_scene_watch_epoch(), ++e);

  EXPECT_TRUE(th::_thumbnail_scene_watch_stop());
  EXPECT_EQ(under_id(), 0u);
  EXPECT_FALSE(th::_thumbnail_scene_watch_active());
  scene().reset();
  EXPECT_EQ(th::_thumbnail_scene_watch_epoch(), e);
}

TEST_F(SceneWatch, ARefusedRegistrationLeavesNothingBehind) {
  std::vector<std::string> lines;
  auto prev = orx::platform::set_console_sink([&](std::string_view l) { lines.emplace_back(l); });
  standin::refuse_callback_add(*sim, 2);
  EXPECT_FALSE(th::_thumbnail_scene_watch_start());
  orx::platform::set_console_sink(prev);
  EXPECT_EQ(under_id(), 0u);
  EXPECT_FALSE(th::_thumbnail_scene_watch_active());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Thumbnail scene watcher unavailable: "), std::string::npos);

  sim->runtime().set_missing("callbacks");
  EXPECT_FALSE(th::_thumbnail_scene_watch_stop());
  EXPECT_FALSE(th::_thumbnail_scene_watch_active());
  sim->runtime().set_missing("callbacks", false);
  sim->runtime().set_missing("maxFileName");
  EXPECT_EQ(th::_thumbnail_scene_identity(), std::nullopt);
}

}  // namespace
}  // namespace standin_test
