// The per-camera AI record written through the host surface, as the prompt panel writes it.
#include "ai_services/orvex_ai.h"
#include "ai_services/tests/console_capture.h"
#include "foundation/orvex_appdata.h"
#include "standin/tests/fixture.h"

#include <gmock/gmock.h>

namespace standin_test {
namespace {

using orx::Json;
using AiRecordOnHost = StandinTest;

TEST_F(AiRecordOnHost, RoundTripKeepsTheCamerasOtherData) {
  orx_test::ConsoleCapture console;
  auto cam = scene().create_node("Physical", "Cam01");
  ASSERT_TRUE(orvex_appdata::_set_app_data(node_value(cam), Json{{"note", "north view"}}));
  const Json record = Json{{"text", "  A stone villa  "}, {"schema", 2}, {"source", "render"}, {"option", "artistic"},
                           {"in_frame", "WHOLE"}, {"junk", true}};
  EXPECT_EQ(orvex_ai::set_camera_ai_record(cam->handle, record), std::optional<bool>(true));
  const Json data = orvex_appdata::_get_app_data(node_value(cam));
  EXPECT_EQ(data["note"], "north view");
  const Json back = orvex_ai::camera_ai_record(data);
  EXPECT_EQ(back, orvex_ai::camera_ai_record(Json{{"ai_prompt", record}}));
  EXPECT_EQ(back["text"], "A stone villa");
  EXPECT_EQ(back["in_frame"], "whole");
  EXPECT_FALSE(data["ai_prompt"].contains("junk"));
  // An empty record erases the prompt.
  EXPECT_EQ(orvex_ai::set_camera_ai_record(cam->handle, Json()), std::optional<bool>(true));
  EXPECT_EQ(orvex_ai::camera_ai_record(orvex_appdata::_get_app_data(node_value(cam))), Json::object());
  EXPECT_EQ(console.take(), "");
}

TEST_F(AiRecordOnHost, DeletedAndUnknownCamerasAreRefusedQuietly) {
  orx_test::ConsoleCapture console;
  auto cam = scene().create_node("Targetcamera", "Cam");
  const std::int64_t h = cam->handle;
  scene().user_edit("Delete Camera", [&] { rt.call("delete", node_value(cam)); });
  ASSERT_FALSE(rt.call("getAnimByHandle", h).is_none()) << "the undo step still holds the deleted node";
  EXPECT_EQ(orvex_ai::set_camera_ai_record(h, Json{{"text", "x"}}), std::optional<bool>(false));
  EXPECT_EQ(orvex_ai::set_camera_ai_record(h + 1000, Json{{"text", "x"}}), std::optional<bool>(false));
  EXPECT_EQ(console.take(), "");
  scene().undo();
  EXPECT_FALSE(cam->app_data.count(orvex_appdata::APP_DATA_CHUNK));
}

TEST_F(AiRecordOnHost, DamagedCameraDataIsNeverOverwritten) {
  auto cam = scene().create_node("Physical", "Cam");
  rt.call("setAppData", node_value(cam), orvex_appdata::APP_DATA_CHUNK, "{\"ai_prompt\": ");
  EXPECT_EQ(orvex_ai::set_camera_ai_record(cam->handle, Json{{"text", "x"}}), std::optional<bool>(false));
  EXPECT_EQ(cam->app_data.at(orvex_appdata::APP_DATA_CHUNK), "{\"ai_prompt\": ");
}

}  // namespace
}  // namespace standin_test
