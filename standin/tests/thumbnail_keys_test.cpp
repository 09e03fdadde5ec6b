// Which changes of a camera change which of its keys, over the stand-in.
#include "foundation/orvex_appdata.h"
#include "platform/orx_platform_disk.h"
#include "scene/orvex_thumbnail.h"
#include "scene/orvex_visibility.h"
#include "standin/tests/fixture.h"

namespace standin_test {
namespace {

namespace th = orvex_thumbnail;
using orx::Json;

class ViewKeys : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    cam = scene().create_node("Physical", "Cam", standin::Matrix3::translation({10, 20, 30}));
    box = scene().create_node("Box", "Box01");
    scene().save(path("Room.json"));
  }
  struct Keys {
    std::optional<std::pair<std::string, std::string>> thumb;
    std::string view;
    std::optional<std::string> test, test_view;
  };
  Keys keys() {
    return {th::camera_thumbnail_signature(cam->handle), th::camera_view_sig(cam->handle),
            th::camera_test_render_key(cam->handle), th::camera_test_render_view(cam->handle)};
  }
  // Which of the four keys differ: thumbnail view key, view signature, test key, test view.
  std::string changed(const Keys& a, const Keys& b) {
    std::string out;
    out += a.thumb->second != b.thumb->second ? "T" : "-";
    out += a.view != b.view ? "V" : "-";
    out += a.test != b.test ? "K" : "-";
    out += a.test_view != b.test_view ? "W" : "-";
    return out;
  }
  bool set(const Json& patch) { return orvex_appdata::_set_app_data(node_value(cam), patch); }

  std::shared_ptr<standin::Node> cam, box;
};

TEST_F(ViewKeys, EachChangeMovesTheKeysThatDependOnIt) {
  Keys k = keys();
  ASSERT_TRUE(k.thumb && k.test && k.test_view);
  EXPECT_EQ(k.view.size(), 20u);

  auto step = [&](auto&& change) {
    change();
    Keys now = keys();
    std::string d = changed(k, now);
    k = now;
    return d;
  };
  EXPECT_EQ(step([&] { scene().set_transform(*cam, standin::Matrix3::translation({10.0004, 20, 30})); }), "----");
  EXPECT_EQ(step([&] { scene().set_transform(*cam, standin::Matrix3::translation({10.01, 20, 30})); }), "TVKW");
  EXPECT_EQ(step([&] { set({{"width", 1000}, {"height", 1000}}); }), "T-K-");
  EXPECT_EQ(step([&] { set({{"env_hdri_path", "D:/sky.hdr"}}); }), "--KW");
  EXPECT_EQ(step([&] { set({{"hidden_layers", {"A"}}}); }), "--KW");
  EXPECT_EQ(step([&] { set({{"note", "x"}, {"group", "g"}}); }), "----");
  EXPECT_EQ(step([&] { orvex_visibility::_write_refs(node_value(cam), {{node_value(box), "Box01"}}); }), "--KW");
  EXPECT_EQ(step([&] { scene().delete_node(box); }), "----");  // counted by its stored name
  EXPECT_EQ(step([&] { scene().set_prop(*cam, "focal_length_mm", 24.0); }), "TVKW");
}

TEST_F(ViewKeys, SceneKeyFollowsTheFileAndItsSpellingUnderTheSystemsRules) {
  const auto room = th::camera_thumbnail_signature(cam->handle)->first;
  scene().save(path("Other.json"));  // saving under another name changes the scene key
  const auto other = th::camera_thumbnail_signature(cam->handle)->first;
  EXPECT_NE(other, room);
  scene().file_name = "OTHER.json";  // this system keeps case: another file
  const auto posix_upper = th::camera_thumbnail_signature(cam->handle)->first;
  EXPECT_NE(posix_upper, other);

  orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
  orx::platform::set_windows_drives_for_tests(orx::platform::WindowsDrives{"C:\\"});
  scene().file_path = "C:/Work/";
  scene().file_name = "Room.max";
  const auto w1 = th::camera_thumbnail_signature(cam->handle)->first;
  scene().file_path = "c:\\WORK\\";
  scene().file_name = "ROOM.MAX";
  EXPECT_EQ(th::camera_thumbnail_signature(cam->handle)->first, w1);
  EXPECT_EQ(th::scene_file_identity(), "c:\\work\\room.max");
  orx::platform::set_os_profile_for_tests(std::nullopt);
  orx::platform::set_windows_drives_for_tests(std::nullopt);
  EXPECT_NE(posix_upper, w1);

  scene().file_name = "  ";
  EXPECT_FALSE(th::camera_thumbnail_signature(cam->handle).has_value());  // unsaved
  EXPECT_EQ(th::camera_view_sig(cam->handle).size(), 20u);
  EXPECT_TRUE(th::camera_test_render_key(cam->handle).has_value());
}

TEST_F(ViewKeys, MissingCamerasAndTheTemporaryRenderSize) {
  struct Case {
    Json own;
    std::int64_t rw, rh;
    bool want;
  };
  const Case cases[] = {{Json{{"width", 1000}, {"height", 1000}}, 1920, 1080, true},
                        {Json{{"width", 1920}, {"height", 1080}}, 1000, 1000, false},
                        {Json{{"width", nullptr}}, 1920, 1080, false},
                        {Json{{"width", 1919}, {"height", 1080}}, 1920, 1080, false},
                        {Json{{"width", 1918}, {"height", 1080}}, 1920, 1080, true}};
  for (const Case& c : cases) {
    set({{"width", nullptr}, {"height", nullptr}});
    set(c.own);
    scene().set_render_size(c.rw, c.rh);
    EXPECT_EQ(th::camera_needs_temp_f10(cam->handle), c.want) << c.own.dump();
  }
  scene().delete_node(cam);
  EXPECT_FALSE(th::camera_needs_temp_f10(cam->handle));
  EXPECT_FALSE(th::camera_thumbnail_signature(cam->handle).has_value());
  EXPECT_EQ(th::camera_view_sig(cam->handle), "");
  EXPECT_FALSE(th::camera_test_render_key(cam->handle).has_value());
}

}  // namespace
}  // namespace standin_test
