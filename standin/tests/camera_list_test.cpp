// The scene camera list over the stand-in: records, sizes, damaged records, missing HDRI files,
// missing hidden layers, focal lengths per class and the scan issues.
#include "standin/tests/camera_fixture.h"

#include <fstream>
#include <limits>

namespace standin_test {
namespace {

using ::testing::HasSubstr;

// A node whose every property read fails, as a damaged host object would.
class BrokenNode : public HostNode {
 public:
  std::int64_t handle() const override { return 999; }
  HostValue get(std::string_view) override { throw HostError("-- Runtime error: broken node"); }
  bool has(std::string_view) override { return false; }
  void set(std::string_view, HostValue) override { throw HostError("-- Runtime error: broken node"); }
};

using CameraList = CameraTest;

TEST_F(CameraList, ARecordInKeyOrderAndTargetsAndOwnNodesLeftOut) {
  auto cam = camera("Targetcamera", "Hall");  // its target is in `cameras` too
  camera("Physical", "__Orvex_RevirAzo_Preview");
  const Json cams = orvex_core::get_scene_cameras();
  ASSERT_EQ(cams.size(), 1u);
  EXPECT_EQ(orx::dumps(cams[0]),
            R"({"name": "Hall", "handle": )" + std::to_string(cam->handle) +
                R"(, "class": "Targetcamera", "aspect": "16:9", "resolution": "", "checked": true, )"
                R"("focal_length": 43.5, "guide": "Off", "group": "", "note": "", "_appdata": {"_vis_count": 0}})");
  EXPECT_EQ(orvex_core::last_camera_scan_issues(), Json::array());
  EXPECT_EQ(orvex_core::get_camera_handle_by_name("Hall"), cam->handle);
  EXPECT_EQ(orvex_core::get_camera_handle_by_name("Nowhere"), std::nullopt);
}

TEST_F(CameraList, StoredValuesAreReadBackCleanedAndPassedThrough) {
  auto cam = camera("Physical", "Cam");
  store(cam, Json::object({{"group", "  Living   room "}, {"note", "Wide\r\nshot  \n"}, {"batch_render", false},
                           {"guide_mode", "Rule of Thirds"}, {"lm_override", true}, {"custom", Json::array({1, 2})}}));
  const Json r = listed("Cam");
  EXPECT_EQ(r["group"], "Living room");
  EXPECT_EQ(r["note"], "Wide\nshot");
  EXPECT_EQ(r["checked"], false);
  EXPECT_EQ(r["guide"], "Rule of Thirds");
  EXPECT_EQ(r["_appdata"]["custom"], Json::array({1, 2}));  // other keys pass untouched
  EXPECT_FALSE(r.contains("lm_override"));                   // flags stay inside _appdata
  EXPECT_EQ(r["_appdata"]["group"], "  Living   room ");
}

TEST_F(CameraList, SizesGiveResolutionAndAspect) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Json width, height;
    const char* resolution;
    const char* aspect;
  } cases[] = {
      {1920, 1080, "1920\u00d71080", "16:9"},   {1080, 1920, "1080\u00d71920", "9:16"},
      {2560, 1080, "2560\u00d71080", "64:27"},  {1000, 1000, "1000\u00d71000", "1:1"},
      {"1920", 1080, "1920\u00d71080", "16:9"}, {"wide", 1080, "wide\u00d71080", "16:9"},
      {0, 1080, "", "16:9"},                    {1920.0, 1080, "1920\u00d71080", "16:9"},
      {nan, 1080, "nan\u00d71080", "16:9"},     {1e300, 1080, "1e+300\u00d71080", "16:9"},
      {"0", "0", "0\u00d70", "16:9"},
  };
  auto cam = camera("CoronaCam", "Sized");
  for (const auto& c : cases) {
    SCOPED_TRACE(orx::dumps(c.width) + " x " + orx::dumps(c.height));
    store(cam, Json::object({{"width", c.width}, {"height", c.height}}));
    const Json r = listed("Sized");
    EXPECT_EQ(r["resolution"], c.resolution);
    EXPECT_EQ(r["aspect"], c.aspect);
  }
}

TEST_F(CameraList, ADamagedRecordListsWithDefaultsAndItsCode) {
  auto cam = camera("VRayPhysicalCamera", "Broken");
  store(cam, std::string("{\"group\": \"Hall\", "));
  const Json r = listed("Broken");
  EXPECT_EQ(orx::dumps(r["_appdata"]), R"({"_appdata_corrupt": true, "_appdata_error_code": "ORX-DAT-001", "_vis_count": 0})");
  EXPECT_EQ(r["checked"], true);
  EXPECT_EQ(r["guide"], "Off");
  EXPECT_EQ(r["group"], "");
  EXPECT_EQ(r["aspect"], "16:9");
  EXPECT_THAT(console, HasSubstr("ORX-DAT-001 Camera AppData JSON is corrupt; write blocked"));
  EXPECT_EQ(orvex_core::last_camera_scan_issues(), Json::array());
}

TEST_F(CameraList, AMissingHdriFileIsFlaggedUnlessTheMapPathsFindIt) {
  auto cam = camera("CoronaCam", "Env");
  const std::string gone = path("gone/sky.hdr");
  store(cam, Json::object({{"env_override", true}, {"env_hdri_path", gone}}));
  EXPECT_EQ(listed("Env")["_appdata"]["_env_missing"], true);

  // A file of that name in a map path folder counts as found.
  std::ofstream(path("sky.hdr")) << "HDR";
  scene().host.map_paths = {path("elsewhere"), dir.string()};
  EXPECT_EQ(listed("Env")["_appdata"]["_env_missing"], false);
  EXPECT_THAT(console, HasSubstr("resolve_hdri_path: 'sky.hdr' found via mapPaths -> " + path("sky.hdr")));

  store(cam, Json::object({{"env_override", true}, {"env_hdri_path", ""}}));
  EXPECT_FALSE(listed("Env")["_appdata"].contains("_env_missing"));
  store(cam, Json::object({{"env_override", false}, {"env_hdri_path", gone}}));
  EXPECT_FALSE(listed("Env")["_appdata"].contains("_env_missing"));
}

TEST_F(CameraList, MissingHiddenLayersAreNamedOnceInOrderWhileTheOverrideIsOn) {
  scene().new_layer("Furniture");
  auto cam = camera("Physical", "Vis");
  store(cam, Json::object({{"vis_override", true}, {"hidden_layers", Json::array({"Trees", "Furniture", "Gone", "Trees"})}}));
  Json app = listed("Vis")["_appdata"];
  EXPECT_EQ(app["_vis_count"], 4);
  EXPECT_EQ(app["_vis_missing"], Json::array({"Gone", "Trees"}));

  store(cam, Json::object({{"vis_override", false}, {"hidden_layers", Json::array({"Gone"})}}));
  app = listed("Vis")["_appdata"];
  EXPECT_EQ(app["_vis_count"], 1);
  EXPECT_FALSE(app.contains("_vis_missing"));

  // A list the visibility service cannot read leaves both keys out; the camera still lists.
  store(cam, Json::object({{"vis_override", true}, {"hidden_layers", "Trees"}}));
  app = listed("Vis")["_appdata"];
  EXPECT_FALSE(app.contains("_vis_count"));
  EXPECT_FALSE(app.contains("_vis_missing"));
}

TEST_F(CameraList, FocalLengthPerClass) {
  auto physical = camera("Physical", "P");
  node_value(physical).set("focal_length_mm", 24.567);
  auto vray = camera("VRayPhysicalCamera", "V");
  node_value(vray).set("focal_length", 50);
  auto corona = camera("CoronaCam", "C");
  node_value(corona).set("focalLength", 85.0);
  auto free = camera("Freecamera", "F");
  node_value(free).set("fov", 45.0);
  auto wide = camera("Freecamera", "F0");
  wide->props.set("fov", 0.0);  // values the host's own checks would refuse
  auto flat = camera("Targetcamera", "F180");
  flat->props.set("fov", 180.0);
  auto odd = camera("Physical", "Odd");
  odd->props.set("focal_length_mm", "long");

  EXPECT_EQ(listed("P")["focal_length"], 24.6);
  EXPECT_EQ(listed("V")["focal_length"], 50.0);
  EXPECT_EQ(listed("C")["focal_length"], 85.0);
  // The host's conversion answers (36 mm film): 36 / (2 tan 22.5 deg) = 43.46 -> 43.5.
  EXPECT_EQ(listed("F")["focal_length"], 43.5);
  EXPECT_EQ(listed("F0")["focal_length"], 35.0);
  EXPECT_EQ(listed("F180")["focal_length"], 35.0);
  EXPECT_EQ(listed("Odd")["focal_length"], 35.0);

  // Without the host's conversion the 43.27 mm formula answers: 52.2 mm.
  scene().host.fov_conversion_fails = true;
  EXPECT_EQ(listed("F")["focal_length"], 52.2);
  EXPECT_THAT(console, HasSubstr("cameraFOV.FOVtoMM fallback: -- Runtime error: cameraFOV.FOVtoMM failed"));
}

TEST_F(CameraList, AnUnreadableCameraBecomesAnIssueWithItsPlaceAndTheOthersStillList) {
  auto good = camera("Physical", "Good");
  const HostValue good_value = node_value(good);
  sim->runtime().define("cameras", [good_value] {
    return HostValue(orvex_runtime::HostArray{HostValue(std::make_shared<BrokenNode>()), good_value});
  });
  const Json cams = orvex_core::get_scene_cameras();
  ASSERT_EQ(cams.size(), 1u);
  EXPECT_EQ(cams[0]["name"], "Good");
  EXPECT_EQ(orvex_core::last_camera_scan_issues(),
            Json::array({Json::object({{"camera", "Camera #1"}, {"error", "-- Runtime error: broken node"}})}));
  EXPECT_THAT(console, HasSubstr("ORX-CAM-002 Failed to read camera 'Camera #1': -- Runtime error: broken node\n"));
  EXPECT_THAT(console, HasSubstr("Traceback: RuntimeError: -- Runtime error: broken node"));

  // A listing that cannot read the collection reports the scene.
  sim->runtime().define("cameras", []() -> HostValue { throw HostError("-- Runtime error: no cameras"); });
  EXPECT_EQ(orvex_core::get_scene_cameras(), Json::array());
  EXPECT_EQ(orvex_core::last_camera_scan_issues(),
            Json::array({Json::object({{"camera", "Scene"}, {"error", "-- Runtime error: no cameras"}})}));
  EXPECT_THAT(console, HasSubstr("ORX-CAM-002 Failed to list scene cameras: -- Runtime error: no cameras"));
}

TEST_F(CameraList, IssueCopiesAreTheCallersAndTheKeptListIsEmptiedInPlace) {
  sim->runtime().define("cameras", []() -> HostValue { throw HostError("-- Runtime error: no cameras"); });
  orvex_core::get_scene_cameras();
  Json copy = orvex_core::last_camera_scan_issues();
  copy[0]["camera"] = "changed";
  EXPECT_EQ(orvex_core::last_camera_scan_issues()[0]["camera"], "Scene");

  const Json& kept = orvex_camera::LAST_SCAN_ISSUES_();
  ASSERT_EQ(kept.size(), 1u);
  sim->runtime().define("cameras", [] { return HostValue(orvex_runtime::HostArray{}); });
  orvex_core::get_scene_cameras();
  EXPECT_TRUE(kept.empty());  // the same list, emptied
}

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

TEST_F(CameraList, TheDemoRoomListsItsCamerasWithTheirData) {
  scene().open(orx_test::source_path("app/scenes/demo_room.json"));
  const Json cams = orvex_core::get_scene_cameras();
  ASSERT_EQ(cams.size(), 14u);
  EXPECT_EQ(orvex_core::last_camera_scan_issues(), Json::array());

  const Json wide = listed("CAM_Living_Wide");
  EXPECT_EQ(wide["resolution"], "1920\u00d71080");
  EXPECT_EQ(wide["group"], "Living");
  EXPECT_EQ(wide["guide"], "Rule of Thirds");
  EXPECT_EQ(listed("CAM_Living_Sofa")["aspect"], "64:27");
  EXPECT_EQ(listed("CAM_Entrance")["aspect"], "9:16");
  EXPECT_EQ(listed("CAM_Entrance")["checked"], false);
  EXPECT_EQ(listed("CAM_Detail_Books")["resolution"], "");  // no record at all
  EXPECT_EQ(listed("CAM_Corner_NW")["_appdata"]["_appdata_corrupt"], true);

  int off = 0;
  for (const Json& c : cams) off += c.value("checked", true) ? 0 : 1;
  EXPECT_EQ(off, 3);
  EXPECT_EQ(orx::dumps(orvex_core::group_colors()),
            R"({"Living": "orange", "Dining": "blue", "Details": "green", "Exterior": "cyan"})");
}

}  // namespace
}  // namespace standin_test
