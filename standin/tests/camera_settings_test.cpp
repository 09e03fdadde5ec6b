// Per-camera settings kept in the camera's record (output size, group, note, batch mark, guide)
// and the group colours in the scene data record; none of these writes is an undo step.
#include "standin/tests/camera_fixture.h"

namespace standin_test {
namespace {

using ::testing::HasSubstr;
using orvex_camera::SCENE_APPDATA_CHUNK;

class CameraSettings : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    cam = camera("Physical", "Cam");
    other = camera("CoronaCam", "Other");
    scene().set_render_size(800, 600);
    show(4, cam);  // the active viewport looks through `cam`
    activate(4);
  }
  using Size = orvex_camera::Size;
  Size render_size() { return {scene().content().render.width, scene().content().render.height}; }
  std::string scene_data() {
    auto text = scene().app_data(scene().root()->app_data, SCENE_APPDATA_CHUNK);
    return text ? *text : "<none>";
  }
  void set_scene_data(const std::string& text) { scene().root()->app_data[SCENE_APPDATA_CHUNK] = text; }

  std::shared_ptr<standin::Node> cam, other;
};

// ---- resolution ---------------------------------------------------------------------------

TEST_F(CameraSettings, ASizeIsStoredAndBecomesTheRenderSizeOnlyForTheActiveCamera) {
  EXPECT_EQ(orvex_core::set_camera_resolution(other->handle, 1920, 1080), true);
  EXPECT_EQ(record_of(other)["width"], 1920);
  EXPECT_EQ(record_of(other)["height"], 1080);
  EXPECT_EQ(render_size(), Size(800, 600));

  EXPECT_EQ(orvex_core::set_camera_resolution(cam->handle, 1920, 1080), true);
  EXPECT_EQ(render_size(), Size(1920, 1080));
  EXPECT_THAT(console, HasSubstr("Saved resolution 1920x1080 to camera: Cam\n"));

  EXPECT_EQ(orvex_core::_save_camera_resolution(cam->handle, 2560.9, "1080"), true);
  EXPECT_EQ(record_of(cam)["width"], 2560);
  EXPECT_EQ(render_size(), Size(1920, 1080));  // never synced
  EXPECT_THAT(console, HasSubstr("Saved resolution 2560.9x1080 to camera: Cam\n"));  // as given
  EXPECT_TRUE(scene().undo_steps().empty());
}

TEST_F(CameraSettings, SizesAreStoredUncheckedButMustBeIntegers) {
  EXPECT_EQ(orvex_core::set_camera_resolution(other->handle, 0, -5), true);
  EXPECT_EQ(record_of(other)["width"], 0);
  EXPECT_EQ(record_of(other)["height"], -5);
  for (const Json& bad : {Json("19.5"), Json("wide"), Json(std::nan("")), Json(1e300), Json(nullptr)}) {
    SCOPED_TRACE(orx::dumps(bad));
    console.clear();
    EXPECT_EQ(orvex_core::set_camera_resolution(other->handle, bad, 1080), false);
    EXPECT_THAT(console, HasSubstr("ERROR: Failed to set camera resolution: "));
    EXPECT_EQ(record_of(other)["width"], 0);
  }
}

TEST_F(CameraSettings, SyncCopiesOnlyForTheActiveCameraAndStopsAtABadHeight) {
  orvex_core::_sync_render_resolution(other->handle, 1000, 500);
  EXPECT_EQ(render_size(), Size(800, 600));
  EXPECT_FALSE(other->app_data.count(orvex_appdata::APP_DATA_CHUNK));  // nothing stored

  orvex_core::_sync_render_resolution(cam->handle, 1000, "tall");
  EXPECT_EQ(render_size(), Size(1000, 600));
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to sync render resolution: invalid literal for int() with base 10: 'tall'"));
}

TEST_F(CameraSettings, ADamagedRecordRefusesTheSizeAndTheRenderSizeStays) {
  store(cam, std::string("not json"));
  EXPECT_EQ(orvex_core::set_camera_resolution(cam->handle, 1920, 1080), false);
  EXPECT_EQ(cam->app_data.at(orvex_appdata::APP_DATA_CHUNK), "not json");
  EXPECT_EQ(render_size(), Size(800, 600));
  EXPECT_THAT(console, HasSubstr("ORX-DAT-001 Refusing to overwrite corrupt camera AppData"));
}

TEST_F(CameraSettings, TheCameraSizeReaderFallsBackToTheRenderSize) {
  store(cam, Json::object({{"width", 1080}, {"height", 1920}}));
  EXPECT_EQ(orvex_camera::get_camera_resolution(cam->handle), orvex_camera::Size(1080, 1920));
  store(cam, Json::object({{"width", 0}, {"height", 1920}}));
  EXPECT_EQ(orvex_camera::get_camera_resolution(cam->handle), orvex_camera::Size(800, 600));
  EXPECT_EQ(orvex_camera::get_camera_resolution(987654), orvex_camera::Size(800, 600));
  scene().set_render_size(40000, 600);
  EXPECT_EQ(orvex_camera::get_render_resolution(), orvex_camera::Size(1920, 1080));
}

// ---- the setters' three results ------------------------------------------------------------

TEST_F(CameraSettings, SettersStoreTheirKeyAndAnswerFalseForAGoneOrDamagedCamera) {
  using Setter = std::function<std::optional<bool>(std::int64_t)>;
  struct Case {
    const char* key;
    Setter set;
    Json stored;
  } cases[] = {
      {"group", [](std::int64_t h) { return orvex_core::set_camera_group(h, "  Living \t room "); }, "Living room"},
      {"note", [](std::int64_t h) { return orvex_core::set_camera_note(h, "Dusk\r\n\n"); }, "Dusk"},
      {"batch_render", [](std::int64_t h) { return orvex_core::set_camera_batch_status(h, "no"); }, true},
      {"batch_render", [](std::int64_t h) { return orvex_core::set_camera_batch_status(h, 0); }, false},
      {"guide_mode", [](std::int64_t h) { return orvex_core::set_camera_guide(h, nullptr); }, "None"},
      {"guide_mode", [](std::int64_t h) { return orvex_core::set_camera_guide(h, "Golden Ratio"); }, "Golden Ratio"},
  };
  auto damaged = camera("Freecamera", "Damaged");
  store(damaged, std::string("[1, 2"));
  const std::int64_t gone = other->handle;
  scene().delete_node(other);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + orx::dumps(c.stored));
    store(cam, Json::object({{"ai_id", "x1"}}));
    EXPECT_EQ(c.set(cam->handle), true);
    const Json r = record_of(cam);
    EXPECT_EQ(r[c.key], c.stored);
    EXPECT_EQ(r["ai_id"], "x1");  // the other keys stay
    EXPECT_EQ(c.set(gone), false);
    EXPECT_EQ(c.set(424242), false);
    EXPECT_EQ(c.set(damaged->handle), false);
    EXPECT_EQ(damaged->app_data.at(orvex_appdata::APP_DATA_CHUNK), "[1, 2");
  }
  EXPECT_TRUE(scene().undo_steps().empty());
}

TEST_F(CameraSettings, AFailingHostWriteIsLoggedAsTheSettersFailure) {
  sim->runtime().define_function("getAnimByHandle", [](const HostArgs&) -> HostValue {
    throw HostError("-- Runtime error: lookup refused");
  });
  EXPECT_EQ(orvex_core::set_camera_note(cam->handle, "x"), false);
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to set camera note: -- Runtime error: lookup refused"));
  EXPECT_EQ(orvex_core::set_camera_guide(cam->handle, "x"), false);
  EXPECT_THAT(console, HasSubstr("ERROR: Failed to set camera guide mode: -- Runtime error: lookup refused"));
}

// ---- group colours ---------------------------------------------------------------------------

TEST_F(CameraSettings, ColoursReadCleanedAndValidOnly) {
  set_scene_data(R"({"group_colors": {" Hall ": "red", "Hall": "mauve", "": "blue", "Yard": "green"}})");
  EXPECT_EQ(orx::dumps(orvex_core::group_colors()), R"({"Hall": "red", "Yard": "green"})");
}

TEST_F(CameraSettings, ColourWritesKeepTheAiProjectPointerAndOtherKeys) {
  set_scene_data(R"({"ai_project": {"id": "p1", "rel": "../ai"}, "extra": 1})");
  EXPECT_EQ(orvex_core::set_group_color("  Hall ", "red"), true);
  EXPECT_EQ(scene_data(), R"({"ai_project": {"id": "p1", "rel": "../ai"}, "extra": 1, "group_colors": {"Hall": "red"}})");

  EXPECT_EQ(orvex_core::set_group_color("Hall", "Red"), true);  // keys are case-sensitive: cleared
  EXPECT_EQ(scene_data(), R"({"ai_project": {"id": "p1", "rel": "../ai"}, "extra": 1, "group_colors": {}})");

  EXPECT_EQ(orvex_core::set_group_color("Hall", "blue"), true);
  EXPECT_EQ(orvex_core::set_group_color("Hall", nullptr, "Lobby"), true);  // carried
  EXPECT_EQ(orx::dumps(orvex_core::group_colors()), R"({"Lobby": "blue"})");
  EXPECT_EQ(orvex_core::set_group_color("Nothing", nullptr, "Else"), true);  // nothing to carry
  EXPECT_EQ(orx::dumps(orvex_core::group_colors()), R"({"Lobby": "blue"})");
  EXPECT_EQ(orvex_core::set_group_color("   ", "red"), false);  // no name
  EXPECT_THAT(scene_data(), HasSubstr(R"("ai_project": {"id": "p1", "rel": "../ai"})"));
  EXPECT_TRUE(scene().undo_steps().empty());

  // Names outside ASCII are written as \u escapes.
  EXPECT_EQ(orvex_core::set_group_color("Ph\u00f2ng kh\u00e1ch", "pink"), true);
  EXPECT_THAT(scene_data(), HasSubstr(R"("Ph\u00f2ng kh\u00e1ch": "pink")"));
}

TEST_F(CameraSettings, ABlockedSceneRecordIsNeverOverwritten) {
  struct Case {
    const char* text;
    bool logged;
  } cases[] = {{"[1, 2]", false}, {"{broken", true}, {"\"text\"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    set_scene_data(c.text);
    console.clear();
    EXPECT_EQ(orvex_core::group_colors(), Json::object());
    EXPECT_EQ(orvex_core::set_group_color("Hall", "red"), false);
    EXPECT_EQ(scene_data(), c.text);
    EXPECT_EQ(console.find("ORX-DAT-001 Scene AppData JSON is corrupt; write blocked") != std::string::npos, c.logged);
  }
}

TEST_F(CameraSettings, ASceneWithoutARecordGetsOne) {
  EXPECT_EQ(scene_data(), "<none>");
  EXPECT_EQ(orvex_core::set_group_color("Hall", "cyan"), true);
  EXPECT_EQ(scene_data(), R"({"group_colors": {"Hall": "cyan"}})");
}

}  // namespace
}  // namespace standin_test
