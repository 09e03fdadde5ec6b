// The scene-camera services without a host: this executable never registers one, so every
// operation takes its host-less path (simulated cameras, empty results, no value from setters,
// the 43.27 mm lens formulas).
#include "core/orx_text.h"
#include "foundation/orvex_runtime.h"
#include "platform/orx_platform.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_visibility.h"
#include "testsupport/test_files.h"
#include "foundation/orvex_log_tokens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace orvex_camera;
using ::testing::HasSubstr;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Console lines written while `body` runs, with the debug log on.
template <class F>
std::string debug_lines_of(F&& body) {
  std::string lines;
  auto previous = orx::platform::set_console_sink([&lines](std::string_view line) {
    lines += line;
    lines += '\n';
  });
  orvex_log::DEBUG_VERBOSE = true;
  body();
  orvex_log::DEBUG_VERBOSE = false;
  orx::platform::set_console_sink(std::move(previous));
  return lines;
}

TEST(HostlessCameras, NoHostIsRegistered) { ASSERT_FALSE(orvex_runtime::HAS_MAX()); }

TEST(HostlessCameras, ListingGivesTheThreeSimulatedCamerasAndLeavesTheIssuesAlone) {
  const Json cams = orvex_core::get_scene_cameras();
  ASSERT_EQ(cams.size(), 3u);
  EXPECT_EQ(orx::dumps(cams[0]),
            R"({"name": "Virtual_Camera_01", "handle": 1001, "class": "Physical", "aspect": "16:9", )"
            R"("_appdata": {"env_override": true, "env_hdri_path": "D:/HDRI/sunny.hdr", "env_rotation": 45}})");
  EXPECT_EQ(orx::dumps(cams[1]),
            R"({"name": "Virtual_Camera_02", "handle": 1002, "class": "VRayPhysicalCamera", "aspect": "4:3", "_appdata": {}})");
  EXPECT_EQ(orx::dumps(cams[2]),
            R"({"name": "Virtual_Camera_03", "handle": 1003, "class": "CoronaCam", "aspect": "16:9", )"
            R"("_appdata": {"env_override": true, "vis_override": true, "hidden_layers": ["Trees"], )"
            R"("lm_override": true, "lm_preset_path": "D:/LM/night.clms"}})");
  EXPECT_EQ(orvex_core::last_camera_scan_issues(), Json::array());
  EXPECT_EQ(orvex_core::get_camera_handle_by_name("Virtual_Camera_01"), std::nullopt);
}

TEST(HostlessCameras, ViewportQuestionsHaveNoAnswerAndSelectionOnlyLogs) {
  EXPECT_EQ(orvex_core::get_active_camera_handle(), std::nullopt);
  EXPECT_EQ(orvex_core::get_displayed_camera_handle(5), std::nullopt);
  EXPECT_EQ(_activate_camera_viewport(), std::nullopt);
  const std::string log = debug_lines_of([] { orvex_core::select_camera(1001); });
  EXPECT_THAT(log, HasSubstr("Simulating selection of camera handle: 1001\n"));
}

TEST(HostlessCameras, ExposureCopiesNothing) {
  EXPECT_TRUE(exposure_reference("Physical").is_none());
  EXPECT_TRUE(copy_exposure(HostValue(), HostValue()).empty());
  EXPECT_EQ(take_scene_exposure(HostValue()), "");
}

TEST(HostlessCameras, EverySetterAnswersNoValueAndColoursAreEmpty) {
  EXPECT_EQ(orvex_core::set_camera_resolution(1001, 1920, 1080), std::nullopt);
  EXPECT_EQ(orvex_core::_save_camera_resolution(1001, 1920, 1080), std::nullopt);
  EXPECT_EQ(_set_camera_resolution_impl(1001, 1920, 1080, true), std::nullopt);
  orvex_core::_sync_render_resolution(1001, 1920, 1080);  // nothing to do, nothing raised
  EXPECT_EQ(orvex_core::set_camera_group(1001, "Hall"), std::nullopt);
  EXPECT_EQ(orvex_core::set_camera_note(1001, "note"), std::nullopt);
  EXPECT_EQ(orvex_core::set_camera_batch_status(1001, false), std::nullopt);
  EXPECT_EQ(orvex_core::set_camera_guide(1001, "Crosshair"), std::nullopt);
  EXPECT_EQ(orvex_core::set_group_color("Hall", "red"), std::nullopt);
  EXPECT_EQ(orvex_core::set_camera_advanced_setting(1001, "fstop", 2.8), std::nullopt);
  EXPECT_EQ(orvex_core::group_colors(), Json::object());
  auto [root, data] = _scene_data_state();
  EXPECT_TRUE(root.is_none());
  EXPECT_EQ(data, Json::object());
}

TEST(HostlessCameras, ResolutionReadsGiveTheDefaultSize) {
  EXPECT_EQ(get_render_resolution(), Size(1920, 1080));
  EXPECT_EQ(get_camera_resolution(1001), Size(1920, 1080));
}

TEST(HostlessCameras, AdvancedSettingsAreTheNineDefaults) {
  EXPECT_EQ(orx::dumps(orvex_core::get_camera_advanced_settings(1001)),
            R"({"focal_length": 35.0, "fstop": 8.0, "iso": 100.0, "shutter": 50.0, "class": "", )"
            R"("dofEnable": false, "clipOn": false, "nearClip": 0.0, "farClip": 1000.0})");
}

// ---------------------------------------------------------------------------------------------
// Lens and shutter conversions by formula

TEST(HostlessLens, FieldOfViewAndFocalLengthByTheFrameDiagonal) {
  EXPECT_NEAR(orvex_core::_standard_mm_to_fov(50), 46.796, 1e-3);
  EXPECT_NEAR(orvex_core::_standard_mm_to_fov(35), 63.444, 1e-3);
  EXPECT_NEAR(orvex_core::_standard_mm_to_fov(24), 84.067, 1e-3);
  EXPECT_NEAR(orvex_core::_standard_fov_to_mm(46.796), 50.0, 1e-3);
  EXPECT_NEAR(orvex_core::_standard_fov_to_mm(90), 21.635, 1e-9);
  EXPECT_NEAR(orvex_core::_standard_fov_to_mm(60), 37.47, 1e-2);
  EXPECT_LT(orvex_core::_standard_fov_to_mm(-60), 0.0);  // no range check: a negative length
  EXPECT_NEAR(orvex_core::_standard_fov_to_mm(orvex_core::_standard_mm_to_fov(27.3)), 27.3, 1e-9);
  EXPECT_NEAR(orvex_core::_standard_mm_to_fov("50"), 46.796, 1e-3);  // texts of numbers convert
}

TEST(HostlessLens, RefusedLengthsAndAngles) {
  struct Case {
    Json mm;
    const char* message;
  } cases[] = {{0, "Camera focal length must be > 0"},   {-5, "Camera focal length must be > 0"},
               {NaN, "Camera focal length must be > 0"}, {INF, "Camera focal length must be > 0"},
               {"abc", "could not convert string to float: 'abc'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(orx::dumps(c.mm));
    try {
      orvex_core::_standard_mm_to_fov(c.mm);
      ADD_FAILURE() << "no error";
    } catch (const orx::Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(orvex_core::focal_to_horizontal_fov(c.mm), std::nullopt);
  }
  // 0 degrees is a division by zero, not an infinite length.
  EXPECT_THROW(orvex_core::_standard_fov_to_mm(0), orx::ValueError);
  EXPECT_THROW(orvex_core::_standard_fov_to_mm(nullptr), orx::TypeError);
  EXPECT_NEAR(*orvex_core::focal_to_horizontal_fov(50), 46.796, 1e-3);
}

TEST(HostlessLens, ShutterBothWays) {
  EXPECT_DOUBLE_EQ(orvex_core::_physical_shutter_seconds_to_ui(0.02), 50.0);
  EXPECT_DOUBLE_EQ(orvex_core::_physical_shutter_seconds_to_ui(0.008), 125.0);
  for (const Json& bad : {Json(0), Json(-0.5), Json(nullptr), Json("abc"), Json(NaN), Json(INF)}) {
    SCOPED_TRACE(orx::dumps(bad));
    EXPECT_DOUBLE_EQ(orvex_core::_physical_shutter_seconds_to_ui(bad), 50.0);
    EXPECT_DOUBLE_EQ(orvex_core::_physical_shutter_seconds_to_ui(bad, 30), 30.0);
  }
  EXPECT_THROW(orvex_core::_physical_shutter_seconds_to_ui(0, "many"), orx::ValueError);

  EXPECT_DOUBLE_EQ(orvex_core::_physical_shutter_ui_to_seconds(125), 0.008);
  EXPECT_DOUBLE_EQ(orvex_core::_physical_shutter_ui_to_seconds(50), 0.02);
  for (const Json& bad : {Json(0), Json(-1), Json(INF), Json(NaN)}) {
    SCOPED_TRACE(orx::dumps(bad));
    try {
      orvex_core::_physical_shutter_ui_to_seconds(bad);
      ADD_FAILURE() << "no error";
    } catch (const orx::ValueError& e) {
      EXPECT_STREQ(e.what(), "Physical camera shutter denominator must be > 0");
    }
  }
  EXPECT_THROW(orvex_core::_physical_shutter_ui_to_seconds("fast"), orx::ValueError);
}

// ---------------------------------------------------------------------------------------------
// Pure helpers

TEST(CameraCleaning, GroupNames) {
  auto group = [](Json v) { return orvex_core::camera_group_name(Json::object({{"group", std::move(v)}})); };
  EXPECT_EQ(group("  Living \t room   east  "), "Living room east");
  EXPECT_EQ(group("Hall\u00a0\u2003North\nWing"), "Hall North Wing");  // Unicode white space too
  EXPECT_EQ(group(nullptr), "");
  EXPECT_EQ(group(0), "");
  EXPECT_EQ(group(""), "");
  EXPECT_EQ(group(7), "7");
  EXPECT_EQ(orvex_core::camera_group_name(Json::array({"Hall"})), "");
  EXPECT_EQ(orvex_core::camera_group_name(nullptr), "");
  EXPECT_EQ(orvex_core::camera_group_name(Json::object()), "");
  // The cut comes after the joining: 59 letters, a blank, more letters.
  EXPECT_EQ(group(std::string(59, 'a') + "   bbbb"), std::string(59, 'a') + " ");
  // Characters, not bytes: 61 two-byte letters keep 60 of them.
  std::string many;
  for (int i = 0; i < 61; ++i) many += "\xC3\xA9";
  EXPECT_EQ(orx::cp_len(group(many)), 60u);
}

TEST(CameraCleaning, Notes) {
  auto note = [](Json v) { return orvex_core::camera_note_text(Json::object({{"note", std::move(v)}})); };
  EXPECT_EQ(note("  first\r\nsecond\rthird\n\n\n  \t"), "  first\nsecond\nthird");
  EXPECT_EQ(note("a\n\n\nb"), "a\n\n\nb");  // inner blank lines stay
  EXPECT_EQ(orx::cp_len(note(std::string(2500, 'x'))), 2000u);
  EXPECT_EQ(note(nullptr), "");
  EXPECT_EQ(orvex_core::camera_note_text(Json::object()), "");
  EXPECT_EQ(orvex_core::camera_note_text(nullptr), "");
}

TEST(CameraViewType, CameraViewNames) {
  using orvex_runtime::HostName;
  EXPECT_TRUE(_is_camera_view(HostName{"view_camera"}));
  EXPECT_TRUE(_is_camera_view(HostValue("#view_camera")));
  EXPECT_TRUE(_is_camera_view(HostValue("VIEW_CAMERA")));
  EXPECT_TRUE(_is_camera_view(HostValue("##view_camera")));
  EXPECT_FALSE(_is_camera_view(HostName{"view_persp_user"}));
  EXPECT_FALSE(_is_camera_view(HostValue()));
  EXPECT_FALSE(_is_camera_view(HostValue(false)));
  EXPECT_FALSE(_is_camera_view(HostValue(" #view_camera")));
}

TEST(CameraSizes, ValidSizeTable) {
  struct Case {
    Json value;
    std::optional<Size> size;
  } cases[] = {
      {Json::array({1920, 1080}), Size{1920, 1080}},
      {Json::array({"1920", " 1080 "}), Size{1920, 1080}},
      {Json::array({1920.9, 1080}), Size{1920, 1080}},
      {Json::array({32768, 32768}), Size{32768, 32768}},
      {Json::array({32769, 1080}), std::nullopt},
      {Json::array({0, 1080}), std::nullopt},
      {Json::array({-5, 1080}), std::nullopt},
      {Json::array({"19.5", 1080}), std::nullopt},
      {Json::array({"wide", 1080}), std::nullopt},
      {Json::array({NaN, 1080}), std::nullopt},
      {Json::array({INF, 1080}), std::nullopt},
      {Json::array({1e300, 1080}), std::nullopt},
      {Json::array({nullptr, nullptr}), std::nullopt},
      {Json::array({1920}), std::nullopt},
      {Json("1920x1080"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(orx::dumps(c.value));
    EXPECT_EQ(_valid_size(c.value), c.size);
  }
}

TEST(CameraSizes, OnlyAnOversizedPairIsLogged) {
  std::string lines;
  auto previous = orx::platform::set_console_sink([&lines](std::string_view line) { lines += std::string(line) + "\n"; });
  _valid_size(Json::array({40000, 1080}));
  _valid_size(Json::array({0, 1080}));
  orx::platform::set_console_sink(std::move(previous));
  EXPECT_THAT(lines, HasSubstr("Resolution 40000x1080 above 32768: ignored"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
}

}  // namespace

namespace {

TEST(HostlessEnvironment, AnHdriIsFoundOnlyWhereItIsStored) {
  orx_test::TempDir tmp("hdri");
  const std::string sky = tmp.path("sky.hdr");
  orx_test::write_all(sky, "HDR");
  auto app = [](Json path, Json name = nullptr) {
    return Json::object({{"env_hdri_path", std::move(path)}, {"env_hdri_filename", std::move(name)}});
  };
  EXPECT_EQ(orvex_core::resolve_hdri_path(app(sky)), sky);
  EXPECT_EQ(orvex_core::resolve_hdri_path(app(tmp.path("gone.hdr"), "sky.hdr")), std::nullopt);  // no map paths
  EXPECT_EQ(orvex_core::resolve_hdri_path(app(tmp.path())), std::nullopt);  // a folder is no file
  EXPECT_EQ(orvex_core::resolve_hdri_path(Json::object()), std::nullopt);
  EXPECT_EQ(orvex_core::resolve_hdri_path(nullptr), std::nullopt);
}

TEST(HostlessVisibility, TheCountIsTheHiddenLayers) {
  EXPECT_EQ(orvex_visibility::item_count(HostValue(), Json::object({{"hidden_layers", Json::array({"A", "B", "A"})}})), 3);
  EXPECT_EQ(orvex_visibility::item_count(HostValue(), Json::object()), 0);
  EXPECT_THROW(orvex_visibility::item_count(HostValue(), Json::object({{"hidden_layers", 5}})), orx::TypeError);
}

}  // namespace
