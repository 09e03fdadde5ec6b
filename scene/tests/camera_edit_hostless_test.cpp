// Camera edits without the host: the simulated results, and the creation script's text.
#include "scene/orvex_camera.h"

#include "core/orx_loader.h"

#include <gtest/gtest.h>

namespace {

namespace cam = orvex_camera;
using orx::Json;

TEST(CameraEditHostless, EditsGiveTheirSimulatedResults) {
  orx::loader::reset_for_tests();
  const Json r = cam::_create_camera_from_active_view_result(3, false, "x", "y");
  EXPECT_EQ(r, Json({{"ok", true}, {"changed", true}, {"code", ""}, {"message", ""},
                     {"data", {{"name", "Simulated_Camera_01"}, {"handle", nullptr}, {"requested_type", "VRayPhysicalCamera"},
                               {"actual_type", "VRayPhysicalCamera"}, {"fallback", false}}},
                     {"warnings", Json::array()}}));
  EXPECT_EQ(cam::create_camera_from_active_view(), std::make_pair(true, std::string("Simulated_Camera_01")));
}

TEST(CameraCreateScript, InsertsTheValuesEscaped) {
  EXPECT_EQ(cam::mxs_escape(R"(a"b\c)"), R"(a\"b\\c)");
  EXPECT_EQ(cam::mxs_escape(R"(\")"), R"(\\\")");
  const std::string s = cam::_create_camera_script(-2, "B\"", false, "L\\");
  EXPECT_NE(s.find("local type_idx = -2\n"), std::string::npos);
  EXPECT_NE(s.find("uniqueName \"B\\\"\""), std::string::npos);
  EXPECT_NE(s.find("if 0 == 1 do"), std::string::npos);
  EXPECT_NE(s.find("local layer_name = \"L\\\\\""), std::string::npos);
  EXPECT_EQ(cam::requested_camera_class(7), "Freecamera");
}

}  // namespace

namespace {

TEST(CameraEditHostless, RenameDeleteDuplicateAndAutoRename) {
  orx::loader::reset_for_tests();
  EXPECT_EQ(cam::_rename_camera_result(7, "New")["data"], Json({{"handle", 7}, {"name", "New"}}));
  EXPECT_EQ(cam::_delete_camera_result(7)["data"], Json({{"handle", 7}}));
  EXPECT_TRUE(cam::delete_camera(7));
  EXPECT_EQ(cam::duplicate_camera(7), std::make_pair(false, std::string("No Max environment")));
  EXPECT_TRUE(cam::auto_rename_camera(7, "16:9").is_null());
}

}  // namespace

#include "foundation/orvex_appdata.h"
#include "scene/orvex_core_scene.h"

namespace {

TEST(CameraServiceModule, FacadeNamesAreTheServicesOwnAndSlotsStayApart) {
  EXPECT_EQ(&orvex_core::duplicate_camera, &orvex_camera::duplicate_camera);
  EXPECT_EQ(&orvex_core::_delete_camera_result, &orvex_camera::_delete_camera_result);
  EXPECT_EQ(&orvex_core::apply_vis_override, &orvex_visibility::apply_vis_override);
  EXPECT_EQ(&orvex_core::restore_layers, &orvex_visibility::restore_layers);
  EXPECT_EQ(&orvex_core::capture_camera_thumbnail_in_f10, &orvex_thumbnail::capture_camera_thumbnail_in_f10);
  EXPECT_EQ(&orvex_core::camera_test_render_key, &orvex_thumbnail::camera_test_render_key);
  EXPECT_NE(orvex_camera::SCENE_APPDATA_CHUNK, orvex_appdata::APP_DATA_CHUNK);
  EXPECT_NE(orvex_visibility::LAYER_ID_CHUNK, orvex_appdata::APP_DATA_CHUNK);
  EXPECT_STREQ(orvex_camera::CREATE_UNDO_LABEL, "Create Camera from View");
}

}  // namespace
