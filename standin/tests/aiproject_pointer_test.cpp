// The scene's project pointer on the stand-in's root node.
#include "ai_project/orvex_aiproject.h"
#include "scene/orvex_camera.h"
#include "standin/host_faults_appdata.h"
#include "standin/tests/fixture.h"

#include <gtest/gtest.h>

namespace standin_test {
namespace {

using orx::Json;
using ProjectPointer = StandinTest;
namespace ap = orvex_aiproject;

const std::string kId = "0123456789abcdef0123456789abcdef";

std::string stored(Scene& s) {
  const auto& data = s.root()->app_data;
  const auto it = data.find(orvex_camera::SCENE_APPDATA_CHUNK);
  return it == data.end() ? "" : it->second;
}

TEST_F(ProjectPointer, WrittenOutsideUndoKeepingOtherMembersAndTheirOrder) {
  rt.call("setAppData", rt.get("rootNode"), orvex_camera::SCENE_APPDATA_CHUNK,
          R"({"group_colors": {"A": "red"}, "zz": 1})");
  scene().save_required = false;
  EXPECT_EQ(ap::read_pointer(), Json::object());
  ASSERT_EQ(ap::write_pointer(" " + std::string(32, 'A'), "AI/Villa"), std::optional<bool>(true));
  EXPECT_EQ(stored(scene()), R"({"group_colors": {"A": "red"}, "zz": 1, "ai_project": {"id": ")" + std::string(32, 'a') +
                                 R"(", "rel": "AI\\Villa"}})");
  EXPECT_TRUE(scene().save_required);
  ASSERT_EQ(ap::write_pointer(kId, "B"), std::optional<bool>(true));  // keeps its place
  EXPECT_EQ(stored(scene()), R"({"group_colors": {"A": "red"}, "zz": 1, "ai_project": {"id": ")" + kId + R"(", "rel": "B"}})");
  scene().undo();  // the user's undo never removes it
  EXPECT_EQ(ap::read_pointer(), (Json{{"id", kId}, {"rel", "B"}}));

  ASSERT_EQ(ap::write_pointer("not an id", "B"), std::optional<bool>(true));
  EXPECT_EQ(stored(scene()), R"({"group_colors": {"A": "red"}, "zz": 1})");
}

TEST_F(ProjectPointer, CorruptSceneDataAndHostErrorsLeaveTheTextAsItWas) {
  rt.call("setAppData", rt.get("rootNode"), orvex_camera::SCENE_APPDATA_CHUNK, "{\"ai_project\": ");
  EXPECT_EQ(ap::write_pointer(kId, ""), std::optional<bool>(false));
  EXPECT_EQ(stored(scene()), "{\"ai_project\": ");
  EXPECT_EQ(ap::read_pointer(), Json::object());

  rt.call("setAppData", rt.get("rootNode"), orvex_camera::SCENE_APPDATA_CHUNK, "{}");
  standin::fail_next_set_app_data(*sim);
  EXPECT_EQ(ap::write_pointer(kId, ""), std::optional<bool>(false));
  EXPECT_EQ(stored(scene()), "{}");
  EXPECT_EQ(ap::write_pointer(kId, ""), std::optional<bool>(true));
}

TEST_F(ProjectPointer, SurvivesSaveAndOpen) {
  ASSERT_EQ(ap::write_pointer(kId, "AI"), std::optional<bool>(true));
  const std::string file = path("Villa.max");
  scene().save(file);
  scene().open(file);
  EXPECT_EQ(ap::read_pointer(), (Json{{"id", kId}, {"rel", "AI"}}));
}

}  // namespace
}  // namespace standin_test
