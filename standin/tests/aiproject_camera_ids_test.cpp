// Camera ids written into the stand-in's cameras.
#include "ai_project/orvex_aiproject.h"
#include "foundation/orvex_appdata.h"
#include "standin/tests/fixture.h"

#include <gtest/gtest.h>

namespace standin_test {
namespace {

using orx::Json;
using CameraIdsOnHost = StandinTest;
namespace ap = orvex_aiproject;

const std::string kA(16, 'a'), kB(16, 'b'), kC(16, 'c');

TEST_F(CameraIdsOnHost, IdsAndCopiedPromptsOutsideTheUsersUndo) {
  auto one = scene().create_node("Physical", "One");
  auto two = scene().create_node("Physical", "Two");
  auto gone = scene().create_node("Physical", "Gone");
  ASSERT_TRUE(orvex_appdata::_set_app_data(node_value(one), Json{{"note", "keep"}, {"ai_prompt", {{"text", "a villa"}}}}));
  ASSERT_TRUE(orvex_appdata::_set_app_data(node_value(two), Json{{"ai_prompt", {{"text", "  "}}}}));
  scene().user_edit("Delete", [&] { rt.call("delete", node_value(gone)); });
  scene().save_required = false;

  const std::vector<std::int64_t> done =
      ap::write_camera_ids({{one->handle, kA}, {gone->handle, kC}, {two->handle, kB}}, {one->handle, two->handle});
  EXPECT_EQ(done, (std::vector<std::int64_t>{one->handle, two->handle}));
  EXPECT_TRUE(scene().save_required);
  const Json a = orvex_appdata::_get_app_data(node_value(one));
  EXPECT_EQ(a["ai_id"], kA);
  EXPECT_EQ(a["note"], "keep");
  EXPECT_EQ(a["ai_prompt"]["stale"], "duplicated");
  const Json b = orvex_appdata::_get_app_data(node_value(two));
  EXPECT_EQ(b["ai_id"], kB);
  EXPECT_FALSE(b["ai_prompt"].contains("stale"));

  scene().undo();  // the delete comes back; the ids stay
  EXPECT_EQ(ap::camera_ai_id(orvex_appdata::_get_app_data(node_value(one))), kA);

  scene().save_required = false;
  EXPECT_TRUE(ap::write_camera_ids({{gone->handle + 1000, kC}}).empty());
  EXPECT_FALSE(scene().save_required);
  EXPECT_TRUE(ap::write_camera_ids({}).empty());
}

}  // namespace
}  // namespace standin_test
