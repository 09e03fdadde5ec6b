// The batch module without the host: file names, formats, the output plan on both path
// profiles, the test-render size rule and the default resolution.
#include "scene/orvex_batch.h"

#include "core/orx_loader.h"
#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_folders.h"
#include "scene/orvex_core_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace b = orvex_batch;
using orx::Json;

struct WindowsRules {
  WindowsRules() { orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows); }
  ~WindowsRules() { orx::platform::set_os_profile_for_tests(std::nullopt); }
};

TEST(BatchNames, SanitizeTable) {
  const std::pair<Json, std::string> cases[] = {
      {"Living Room: View 1", "Living Room_ View 1"},
      {"Kitchen/Dining*2", "Kitchen_Dining_2"},
      {"a<>?b", "a_b"},
      {"Cam: 01?", "Cam_ 01_"},
      {" Lobby.  ", "Lobby"},
      {"...", "camera"},
      {"", "camera"},
      {"   ", "camera"},
      {"con", "_con"},
      {"nul ", "_nul"},
      {"COM1.final", "_COM1.final"},
      {"aux.png", "_aux.png"},
      {"Lpt9", "_Lpt9"},
      {"COM10", "COM10"},
      {"LPT0", "LPT0"},
      {"?", "_"},
      {".", "camera"},
      {"tab\t.", "tab\t"},  // only dots and spaces are taken off the end
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(b::_sanitize_filename(name), want) << name;
  EXPECT_EQ(b::WINDOWS_RESERVED_.size(), 22u);
  EXPECT_EQ(b::WINDOWS_RESERVED_.count("COM0"), 0u);
}

TEST(BatchNames, FormatTable) {
  const std::pair<Json, std::string> cases[] = {
      {".PNG", "png"}, {"  Jpeg  ", "jpeg"}, {"..tif", "tif"}, {"webp", ""}, {"png.", ""},
      {nullptr, ""},   {"", ""},             {"jpg ", "jpg"},  {"TIFF", "tiff"}, {"hdr", "hdr"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(b::_normalize_batch_format(in), want) << in;
  EXPECT_EQ(b::BATCH_FORMATS_.size(), 9u);
}

Json table_cams() {
  return Json::array({{{"name", "Cam 01"}, {"handle", 101}},
                      {{"name", "cam 01"}, {"handle", 202}},
                      {{"name", "Cam:01"}, {"handle", 303}},
                      {{"name", "Hall"}, {"handle", 7}},
                      {{"name", "Hall__h9"}, {"handle", 8}},
                      {{"name", "hall"}, {"handle", 9}}});
}

TEST(BatchPlan, WindowsProfileReproducesTheRendersTable) {
  WindowsRules win;
  const std::map<std::int64_t, std::pair<std::string, std::string>> want{
      {101, {"D:\\Renders\\Cam 01.jpg", "D:\\Renders\\Cam 01\\Cam 01.jpg"}},
      {202, {"D:\\Renders\\cam 01__h202.jpg", "D:\\Renders\\cam 01__h202\\cam 01__h202.jpg"}},
      {303, {"D:\\Renders\\Cam_01.jpg", "D:\\Renders\\Cam_01\\Cam_01.jpg"}},
      {7, {"D:\\Renders\\Hall.jpg", "D:\\Renders\\Hall\\Hall.jpg"}},
      {8, {"D:\\Renders\\Hall__h9.jpg", "D:\\Renders\\Hall__h9\\Hall__h9.jpg"}},
      {9, {"D:\\Renders\\hall__h9_2.jpg", "D:\\Renders\\hall__h9_2\\hall__h9_2.jpg"}},
  };
  for (bool sub : {false, true}) {
    const b::OutputPlan p = b::_build_batch_output_plan(table_cams(), "D:\\Renders", "jpg", sub);
    for (const auto& [h, paths] : want) EXPECT_EQ(p.plan.at(h), sub ? paths.second : paths.first) << h;
    EXPECT_EQ(orx::dumps(p.renames),
              R"([{"camera": "cam 01", "from": "cam 01", "to": "cam 01__h202"}, {"camera": "hall", "from": "hall", "to": "hall__h9_2"}])");
  }
  // Folder forms: a trailing separator or a bare drive adds none.
  EXPECT_EQ(b::_build_batch_output_plan(Json::array({{{"name", "A"}, {"handle", 1}}}), "D:", "png", false).plan.at(1), "D:A.png");
  EXPECT_EQ(b::_build_batch_output_plan(Json::array({{{"name", "A"}, {"handle", 1}}}), "D:\\x\\", "png", false).plan.at(1),
            "D:\\x\\A.png");
  // "." and ".." steps and forward slashes meet the same key.
  const Json two = Json::array({{{"name", "A"}, {"handle", 1}}, {{"name", "a"}, {"handle", 2}}});
  EXPECT_EQ(b::_build_batch_output_plan(two, "D:/r/./x/..", "png", false).plan.at(2), "D:/r/./x/..\\a__h2.png");
}

TEST(BatchPlan, PosixProfileJoinsWithSlashAndRecordsWithoutHandleUseTheCounter) {
  const Json cams = Json::array({{{"name", "X"}}, {{"name", "x"}}, {{"name", "X"}}});
  const b::OutputPlan p = b::_build_batch_output_plan(cams, "/out", "png", false);
  // The three records share the null key: the last one planned stays.
  EXPECT_EQ(p.plan.at(std::nullopt), "/out/X__h2_2.png");
  EXPECT_EQ(p.renames.size(), 2u);
  EXPECT_EQ(p.renames[0]["to"], "x__h1");
}

TEST(BatchPlan, LongStemsAreCutSoEverySuffixedNameFitsAndTheCutIsReported) {
  const std::string long_name = std::string(300, 'a') + "\xC3\xA9";  // ends in a two-byte character
  const Json cams = Json::array({{{"name", long_name}, {"handle", 12345}}, {{"name", long_name}, {"handle", 777}},
                                 {{"name", long_name}, {"handle", 12345}}});
  const b::OutputPlan p = b::_build_batch_output_plan(cams, "/o", "jpeg", false);
  for (const auto& [h, path] : p.plan) {
    const std::string file = std::filesystem::path(path).filename().string();
    EXPECT_LE(file.size(), b::MAX_FILE_NAME_BYTES) << file;
  }
  ASSERT_EQ(p.renames.size(), 3u);
  EXPECT_EQ(p.renames[0]["from"], b::_sanitize_filename(long_name));
  EXPECT_LT(p.renames[0]["to"].get<std::string>().size(), long_name.size());
  EXPECT_EQ(p.renames[1]["to"], p.renames[0]["to"].get<std::string>() + "__h777");
  EXPECT_EQ(p.renames[2]["to"], p.renames[0]["to"].get<std::string>() + "__h12345");
  // A name that fits is not touched.
  EXPECT_TRUE(b::_build_batch_output_plan(Json::array({{{"name", std::string(200, 'b')}, {"handle", 1}}}), "/o", "png", false)
                  .renames.empty());
}

TEST(BatchPlan, ConflictsListMarkedCamerasWhosePathExistsAsFileOrFolder) {
  const auto dir = std::filesystem::temp_directory_path() / "orvex_batch_conflicts";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "B.png");  // a folder where a file is planned
  std::ofstream(dir / "A.png") << "x";
  const Json cams = Json::array({{{"name", "A"}, {"handle", 1}},
                                 {{"name", "B"}, {"handle", 2}, {"checked", true}},
                                 {{"name", "C"}, {"handle", 3}},
                                 {{"name", "A"}, {"handle", 4}, {"checked", false}}});
  const Json got = b::batch_output_conflicts(dir.string(), ".PNG", false, cams);
  EXPECT_EQ(orx::dumps(got), orx::dumps(Json::array({{{"camera", "A"}, {"path", (dir / "A.png").string()}},
                                                     {{"camera", "B"}, {"path", (dir / "B.png").string()}}})));
  // Blank folder or a format outside the set: nothing, without listing the scene.
  EXPECT_TRUE(b::batch_output_conflicts("  ", "png", false, cams).empty());
  EXPECT_TRUE(b::batch_output_conflicts(dir.string(), "webp", false, cams).empty());
  std::filesystem::remove_all(dir);
}

TEST(BatchPlan, FitLongEdgeTable) {
  struct Case {
    double w, h, e;
    long long ww, hh;
  };
  const Case cases[] = {{1920, 1080, 1280, 1280, 720}, {4000, 3000, 1280, 1280, 960}, {3000, 2001, 1280, 1280, 854},
                        {800, 600, 1280, 800, 600},    {1001, 563, 1280, 1000, 564},  {5, 3, 1280, 4, 4},
                        {0, 0, 1280, 2, 2}};
  for (const Case& c : cases) EXPECT_EQ(b::_fit_long_edge(c.w, c.h, c.e), std::make_pair(c.ww, c.hh)) << c.w << "x" << c.h;
}

class BatchDefault : public testing::Test {
 protected:
  void SetUp() override { b::set_batch_default_resolution(nullptr); }
  void TearDown() override { b::set_batch_default_resolution(nullptr); }
};

TEST_F(BatchDefault, StoresOnlyValidSizes) {
  EXPECT_EQ(b::set_batch_default_resolution(Json::array({1920, 1080})), Json::array({1920, 1080}));
  EXPECT_EQ(b::set_batch_default_resolution(Json::array({1920.9, 1080.2})), Json::array({1920, 1080}));
  EXPECT_EQ(b::set_batch_default_resolution(Json::array({"1600", "900"})), Json::array({1600, 900}));
  for (const Json& bad : {Json::array({0, 1080}), Json(1920), Json(nullptr), Json::array({"wide", 1080}), Json::array({1920})})
    EXPECT_TRUE(b::set_batch_default_resolution(bad).is_null()) << bad;
}

TEST_F(BatchDefault, ResolveAndNote) {
  // Host-less Render Setup size is the 1920 x 1080 fallback.
  EXPECT_EQ(b::resolve_default_resolution(), std::make_pair(1920LL, 1080LL));
  b::set_batch_default_resolution(Json::array({1280, 720}));
  EXPECT_EQ(b::resolve_default_resolution(), std::make_pair(1280LL, 720LL));
  EXPECT_EQ(b::resolve_default_resolution(Json::array({0, 0})), std::make_pair(1920LL, 1080LL));

  b::set_batch_default_resolution(Json::array({1600, 900}));
  const Json cams = Json::array({{{"name", "Cam 01"}, {"resolution", "800x600"}, {"checked", true}},
                                 {{"name", "Cam 02"}, {"resolution", ""}},
                                 {{"name", "Cam 03"}, {"resolution", nullptr}, {"checked", true}},
                                 {{"name", "Off"}, {"resolution", ""}, {"checked", false}}});
  EXPECT_EQ(orx::dumps(b::default_resolution_note(nullptr, cams)),
            R"({"count": 2, "names": "Cam 02, Cam 03", "width": 1600, "height": 900, "source": "fixed"})");
  b::set_batch_default_resolution(nullptr);
  EXPECT_EQ(b::default_resolution_note(nullptr, cams)["source"], "f10");
  EXPECT_TRUE(b::default_resolution_note(nullptr, Json::array({{{"name", "A"}, {"resolution", "1x1"}}})).is_null());

  EXPECT_EQ(b::_names_preview(Json::array({"Cam A", "", "Cam B", "Cam C"})), "Cam A, Cam B, Cam C");
  EXPECT_EQ(b::_names_preview(Json::array({"A", "B", "C", "D"})), "A, B, C...");
  EXPECT_EQ(b::_names_preview(Json::array()), "");
}

TEST(BatchState, TheFacadeSharesTheTableAndEveryLoadClearsIt) {
  orx::loader::reset_for_tests();
  b::BATCH_STATE_().running = true;  // loads the module (and clears), then marks it running
  EXPECT_TRUE(orvex_core::batch_is_running());
  EXPECT_EQ(&orvex_core::BATCH_STATE_(), &b::BATCH_STATE_());
  orvex_core::batch_cancel();
  EXPECT_TRUE(b::BATCH_STATE_().cancel);
  b::TEST_STOP_().asked = true;
  b::reset_batch_state();
  EXPECT_FALSE(b::BATCH_STATE_().running);
  EXPECT_FALSE(b::BATCH_STATE_().cancel);
  EXPECT_TRUE(b::TEST_STOP_().asked);  // not the run state's
  b::BATCH_STATE_().running = true;
  orx::loader::reset_for_tests();
  EXPECT_FALSE(b::batch_is_running());
  b::TEST_STOP_().asked = false;
}

TEST(BatchState, StopWithoutHostOnlySetsTheFlags) {
  orx::loader::reset_for_tests();
  EXPECT_EQ(b::test_render_stop(), "");
  EXPECT_FALSE(b::BATCH_STATE_().cancel);
  b::BATCH_STATE_().running = true;
  EXPECT_EQ(b::test_render_stop(), "flag");
  EXPECT_TRUE(b::BATCH_STATE_().cancel);
  EXPECT_TRUE(b::TEST_STOP_().asked);
  b::reset_batch_state();
  b::TEST_STOP_().asked = false;
}

}  // namespace
