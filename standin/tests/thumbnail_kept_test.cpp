// The registry of kept test renders over the stand-in: what a keep writes, what a lookup finds,
// and how a damaged or planted registry is handled.
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_disk.h"
#include "scene/orvex_thumbnail.h"
#include "standin/tests/fixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace standin_test {
namespace {

namespace th = orvex_thumbnail;
namespace fs = std::filesystem;
using orx::Json;

class Kept : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    cam = scene().create_node("Physical", "Cam");
    scene().save(path("room.json"));
    renders = dir / "renders";
    fs::create_directories(renders);
  }
  std::string image(const std::string& name, double mtime = 0) {
    const std::string p = (renders / name).string();
    orx_test::write_all(p, "png");
    if (mtime > 0) {
      const auto t = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::duration<double>(mtime)));
      fs::last_write_time(p, std::chrono::file_clock::from_sys(t));
    }
    return p;
  }
  std::string key() { return *th::camera_test_render_key(cam->handle); }
  Json registry() { return orx::loads(orx_test::read_all((renders / "kept.json").string())); }
  std::optional<Json> found() {
    auto [r, settled] = th::kept_test_render(cam->handle, renders.string());
    EXPECT_TRUE(settled);
    return r;
  }

  std::shared_ptr<standin::Node> cam;
  fs::path renders;
};

TEST_F(Kept, KeepWritesOneEntryPerFileAndFindsItWhileTheCameraIsUnchanged) {
  EXPECT_EQ(found(), std::nullopt);
  EXPECT_FALSE(th::forget_test_render(cam->handle, renders.string()));
  const std::string a = image("a.png");
  ASSERT_TRUE(th::keep_test_render(cam->handle, a, key(), 12.5, 1000.0, "max"));
  const std::string text = orx_test::read_all((renders / "kept.json").string());
  EXPECT_EQ(text.rfind(R"({"v": 1, "items": [{"scene": ")", 0), 0u);
  EXPECT_NE(text.back(), '\n');
  // An image written long after its note is not that render any more.
  EXPECT_EQ(found(), std::nullopt);
  image("a.png", 1004.0);
  const auto r = found();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["path"], a);
  EXPECT_EQ((*r)["seconds"], 12.5);
  EXPECT_EQ((*r)["by"], "max");
  image("a.png", 1006.0);
  EXPECT_EQ(found(), std::nullopt);

  // The same file again, and the same camera state under another file: one entry each time.
  image("a.png", 2000.0);
  ASSERT_TRUE(th::keep_test_render(cam->handle, a, key(), 0, 2000.0));
  const std::string b = image("b.png", 3000.0);
  ASSERT_TRUE(th::keep_test_render(cam->handle, b, key(), 0, 3000.0));
  ASSERT_EQ(registry()["items"].size(), 1u);
  EXPECT_EQ(registry()["items"][0]["file"], "b.png");

  // Another view of the camera has another key; going back finds the render again.
  scene().set_prop(*cam, "focal_length_mm", 21.0);
  EXPECT_EQ(found(), std::nullopt);
  scene().set_prop(*cam, "focal_length_mm", 40.0);
  ASSERT_TRUE(th::keep_test_render(cam->handle, image("c.png", 3500.0), key(), 0, 3500.0));
  scene().set_prop(*cam, "focal_length_mm", 21.0);
  ASSERT_TRUE(th::keep_test_render(cam->handle, image("d.png", 3600.0), key(), 0, 3600.0));
  scene().set_prop(*cam, "focal_length_mm", 40.0);
  EXPECT_EQ((*found())["path"], (renders / "c.png").string());

  fs::remove(renders / "c.png");
  EXPECT_EQ(found(), std::nullopt);
  EXPECT_TRUE(th::forget_test_render(cam->handle, renders.string()));
  EXPECT_TRUE(registry()["items"].empty());
}

TEST_F(Kept, TheRegistryKeepsTheNewestThreeHundred) {
  for (int i = 0; i < 301; ++i)
    ASSERT_TRUE(th::keep_test_render(cam->handle, image("r" + std::to_string(i) + ".png"), "k" + std::to_string(i), 0,
                                     double(i)));
  const Json items = registry()["items"];
  ASSERT_EQ(items.size(), 300u);
  EXPECT_EQ(items[0]["file"], "r1.png");
}

TEST_F(Kept, AnUnreadableRegistryIsMovedAsideAndALinkIsNeverFollowed) {
  orx_test::write_all((renders / "kept.json").string(), "{not json");
  EXPECT_EQ(found(), std::nullopt);
  ASSERT_TRUE(th::keep_test_render(cam->handle, image("a.png"), key()));
  EXPECT_EQ(registry()["items"].size(), 1u);
  int aside = 0;
  for (const auto& e : fs::directory_iterator(renders))
    if (e.path().filename().string().rfind("kept.json.bad-", 0) == 0) {
      ++aside;
      EXPECT_EQ(orx_test::read_all(e.path().string()), "{not json");
    }
  EXPECT_EQ(aside, 1);

  fs::remove(renders / "kept.json");
  const std::string victim = path("victim.json");
  orx_test::write_all(victim, R"({"v": 1, "items": []})");
  fs::create_symlink(victim, renders / "kept.json");
  EXPECT_EQ(th::test_kept_stamp(renders.string()), Json(0));
  EXPECT_FALSE(th::keep_test_render(cam->handle, image("b.png"), key()));
  EXPECT_EQ(orx_test::read_all(victim), R"({"v": 1, "items": []})");
  EXPECT_TRUE(fs::is_symlink(renders / "kept.json"));
}

TEST_F(Kept, NothingIsKeptForAnUnsavedSceneAndAKeyThatCannotBeMadeIsNotSettled) {
  ASSERT_TRUE(th::keep_test_render(cam->handle, image("a.png"), key()));
  sim->runtime().define_function("classOf", [](const HostArgs&) -> HostValue { throw orvex_runtime::HostError("-- busy"); });
  auto [r, settled] = th::kept_test_render(cam->handle, renders.string());
  EXPECT_FALSE(r.has_value());
  EXPECT_FALSE(settled);
  scene().file_name.clear();
  EXPECT_FALSE(th::keep_test_render(cam->handle, image("b.png"), "k"));
  EXPECT_EQ(th::kept_test_render(cam->handle, renders.string()), std::make_pair(std::optional<Json>(), true));
}

TEST_F(Kept, MakerNotesFollowTheSystemsPathRules) {
  th::set_test_render_by("/Renders/A.png", "max");
  EXPECT_EQ(th::test_render_by("/Renders/A.png"), "max");
  EXPECT_EQ(th::test_render_by("/Renders/./x/../A.png"), "max");
  EXPECT_EQ(th::test_render_by("/renders/a.png"), "");  // this system keeps case
  EXPECT_EQ(th::test_render_word("/Renders/A.png"), "ai_file_max");
  th::set_test_render_by("/Renders/A.png");
  EXPECT_EQ(th::test_render_word("/Renders/A.png"), "ai_file_test");

  orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
  orx::platform::set_windows_drives_for_tests(orx::platform::WindowsDrives{"C:\\"});
  th::set_test_render_by("C:\\Renders\\A.png", "max");
  EXPECT_EQ(th::test_render_by("c:/renders/a.PNG"), "max");
  orx::platform::set_os_profile_for_tests(std::nullopt);
  orx::platform::set_windows_drives_for_tests(std::nullopt);
}

TEST_F(Kept, RenderTimesShowTheDayOnlyWhenItIsNotToday) {
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const double today_noon = 1781870400.0;  // 2026-06-19 12:00 UTC
  orx::platform::set_wall_clock_for_tests([today_noon] { return today_noon; });
  EXPECT_EQ(th::test_render_time(today_noon - 3 * 3600 + 5 * 60), "09:05");
  EXPECT_EQ(th::test_render_time(1772528700.0), "03/03 09:05");  // 2026-03-03 09:05 UTC
  EXPECT_EQ(th::test_render_time(0), "01/01 00:00");
  EXPECT_EQ(th::test_render_time(nullptr), "01/01 00:00");
  orx::platform::set_wall_clock_for_tests({});
  if (old_tz) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace standin_test
