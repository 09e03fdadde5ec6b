// The recipe preview over the stand-in: cameras' recipes in and out of the open scene, kept
// out of saved files, and dropped when another scene is opened.
#include "core/orx_loader.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_postfx.h"
#include "standin/host_faults.h"
#include "standin/layer_faults.h"
#include "standin/tests/visibility_fixture.h"

#include <fstream>
#include <iterator>

namespace standin_test {
namespace {

namespace recipe = orvex_recipe;
namespace core = orvex_core;

class Preview : public VisibilityRoom {
 protected:
  void SetUp() override {
    VisibilityRoom::SetUp();
    recipe::reset_preview_state();
    (void)recipe::preview_take_save_notice();
    hdri = path("sky.hdr");
    orx_test::write_all(hdri, "hdr");
    camB = scene().create_node("Physical", "CamB");
    ASSERT_EQ(recipe::save_vis_config(h(cam), {"C"}), true);
    ASSERT_EQ(recipe::save_vis_config(h(camB), {"A"}), true);
    ASSERT_EQ(recipe::save_env_config(h(camB), {{"env_override", true}, {"env_hdri_path", hdri}}), true);
  }
  void TearDown() override {
    recipe::reset_preview_state();
    VisibilityRoom::TearDown();
  }
  // Layer on states and the environment map, as the scene holds them now.
  std::string scene_state() {
    std::string s;
    for (const auto& l : scene().layers()) s += l->name + (l->on ? "+ " : "- ");
    return s + "env=" + rt.get("environmentMap").text();
  }
  std::size_t guards() const {
    std::size_t n = 0;
    for (const auto& c : sim->scene().callbacks()) n += c.id == recipe::PREVIEW_SAVE_CALLBACK_ID_;
    return n;
  }
  Json saved_layers(const std::string& file) {
    std::ifstream in(file);
    Json out = Json::object();
    const Json doc = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    for (const Json& l : doc["layers"])
      out[l["name"].get<std::string>()] = l["on"];
    return out;
  }

  std::string hdri;
  std::shared_ptr<standin::Node> camB;
};

TEST_F(Preview, CameraToCameraThenRestoreGivesBackTheSceneFromBeforeTheFirst) {
  const std::string before = scene_state();
  Json r = core::preview_apply(h(cam));
  EXPECT_EQ(r["vis"]["applied"], true);
  EXPECT_EQ(r["env"]["status"], "skipped");
  EXPECT_FALSE(C->on);
  EXPECT_TRUE(recipe::preview_is_active());
  EXPECT_EQ(recipe::preview_active_handle(), h(cam));
  EXPECT_EQ(guards(), 2u);  // pre-save and post-save

  r = core::preview_apply(h(camB));
  EXPECT_EQ(r["env"]["status"], "applied");
  EXPECT_TRUE(C->on);  // the first camera's layers went back first
  EXPECT_FALSE(A->on);
  EXPECT_NE(scene_state(), before);

  // The same camera visibility-only: the environment goes back, the hide list stays.
  r = recipe::preview_apply(h(camB), true);
  EXPECT_EQ(r["env"]["status"], "skipped");
  EXPECT_TRUE(rt.get("environmentMap").is_none());
  EXPECT_FALSE(A->on);
  EXPECT_TRUE(recipe::preview_is_vis_only());
  EXPECT_FALSE(recipe::PREVIEW_STATE_().env_touched);

  core::preview_apply(h(camB));
  EXPECT_TRUE(core::preview_restore());
  EXPECT_EQ(scene_state(), before);
  EXPECT_FALSE(recipe::preview_is_active());
  EXPECT_EQ(recipe::preview_active_handle(), std::nullopt);
  EXPECT_EQ(guards(), 0u);
  Json last = recipe::preview_last_restore_result();
  EXPECT_EQ(orx::dumps(last),
            R"({"status": "restored", "restored": true, "layers_ok": true, "environment_ok": true, "errors": []})");
  last["status"] = "changed";  // a copy
  EXPECT_EQ(recipe::preview_last_restore_result()["status"], "restored");
  EXPECT_TRUE(scene().undo_steps().empty());

  EXPECT_FALSE(recipe::preview_restore());  // nothing on
  EXPECT_EQ(recipe::preview_last_restore_result()["status"], "idle");
}

TEST_F(Preview, PostPresetsComeAndGoWithTheEnvironment) {
  scene().set_renderer("CoronaRenderer");
  auto& corona = scene().content().corona;
  corona.post_settings = "float colorMap.exposure = 0\n";
  ASSERT_EQ(recipe::save_post_config(h(camB), {{"post_override", true}, {"post_renderer", "corona"},
                                               {"post_name", "warm.conf"}, {"post_data", "float colorMap.exposure = 3\n"}}),
            true);
  const std::string before = scene_state();
  const Json r = core::preview_apply(h(camB));
  EXPECT_EQ(r["env"]["status"], "applied") << r;
  EXPECT_EQ(corona.post_settings, "float colorMap.exposure = 3\n");
  EXPECT_TRUE(orvex_postfx::preset_applied());

  core::preview_apply(h(cam));  // the next camera has no environment: the scene's own post returns
  EXPECT_EQ(corona.post_settings, "float colorMap.exposure = 0\n");
  core::preview_apply(h(camB));
  EXPECT_TRUE(core::preview_restore());
  EXPECT_EQ(corona.post_settings, "float colorMap.exposure = 0\n");
  EXPECT_FALSE(orvex_postfx::preset_applied());
  EXPECT_EQ(scene_state(), before);
}

TEST_F(Preview, AFailedEnvironmentIsTakenOffAtOnce) {
  std::filesystem::remove(hdri);
  const std::string before = scene_state();
  const Json r = core::preview_apply(h(camB));
  EXPECT_EQ(r["env"]["status"], "failed");
  EXPECT_TRUE(rt.get("environmentMap").is_none());
  EXPECT_FALSE(A->on);
  EXPECT_TRUE(core::preview_restore());
  EXPECT_EQ(scene_state(), before);
}

TEST_F(Preview, APartialRestoreKeepsThePreviewForAnotherTry) {
  core::preview_apply(h(cam));
  const auto locked = standin::refuse_layer_switch(*sim, "C");
  EXPECT_FALSE(core::preview_restore());
  const Json last = recipe::preview_last_restore_result();
  EXPECT_EQ(last["status"], "partial");
  EXPECT_EQ(last["layers_ok"], false);
  EXPECT_EQ(last["errors"], Json({"Layer restore incomplete (0/1)"}));
  EXPECT_EQ(logged("preview_restore incomplete: Layer restore incomplete (0/1)"), 1u);
  EXPECT_TRUE(recipe::preview_is_active());
  EXPECT_EQ(guards(), 2u);

  *locked = false;
  EXPECT_TRUE(core::preview_restore());
  EXPECT_TRUE(C->on);
}

TEST_F(Preview, AbandonAndResetKeepTheSceneAsItIs) {
  core::preview_apply(h(cam));
  orvex_postfx::STATE_().applied = true;
  recipe::preview_abandon();
  EXPECT_EQ(logged("Preview abandoned on close: snapshot dropped, the scene keeps the Preview state"), 1u);
  EXPECT_FALSE(C->on);  // left as the preview made it
  EXPECT_FALSE(recipe::preview_is_active());
  EXPECT_FALSE(orvex_postfx::preset_applied());
  EXPECT_TRUE(vis::journal().empty());
  EXPECT_EQ(recipe::preview_last_restore_result()["status"], "idle");
  EXPECT_EQ(guards(), 0u);
  recipe::preview_abandon();  // nothing on: no line
  EXPECT_EQ(logged("Preview abandoned"), 1u);
}

TEST_F(Preview, ASaveWritesTheFileWithoutThePreviewWhichThenReturns) {
  const std::string file = path("room.json");
  scene().save(file);  // no preview: nothing happens
  EXPECT_EQ(recipe::preview_take_save_notice(), std::nullopt);

  core::preview_apply(h(camB));
  for (int i = 0; i < 2; ++i) {  // each save takes it off and puts it back
    scene().save(file);
    EXPECT_EQ(saved_layers(file)["A"], true) << i;
    EXPECT_FALSE(A->on);
    EXPECT_FALSE(rt.get("environmentMap").is_none());
    EXPECT_TRUE(recipe::preview_is_active());
    EXPECT_EQ(recipe::preview_take_save_notice(), std::nullopt);
    EXPECT_EQ(guards(), 2u);
  }
  EXPECT_TRUE(scene().callback_errors.empty());
}

TEST_F(Preview, FailedTakeOffAndFailedReapplyLeaveOneNotice) {
  const std::string file = path("room.json");
  core::preview_apply(h(cam));
  const auto locked = standin::refuse_layer_switch(*sim, "C");
  scene().save(file);
  EXPECT_EQ(recipe::preview_take_save_notice(), "save_restore_failed");
  EXPECT_EQ(recipe::preview_take_save_notice(), std::nullopt);
  EXPECT_EQ(logged("Preview could not be removed before File Save; the saved file may contain it"), 1u);
  EXPECT_EQ(recipe::PREVIEW_SAVE_().handle, std::nullopt);
  *locked = false;
  ASSERT_TRUE(core::preview_restore());

  // The environment cannot come back after the save: the file is clean and the preview is off.
  core::preview_apply(h(camB));
  std::filesystem::remove(hdri);
  scene().save(file);
  EXPECT_EQ(saved_layers(file)["A"], true);
  EXPECT_EQ(recipe::preview_take_save_notice(), "save_reapply_failed");
  EXPECT_FALSE(recipe::preview_is_active());
  EXPECT_TRUE(A->on);
  EXPECT_TRUE(rt.get("environmentMap").is_none());
  EXPECT_EQ(guards(), 0u);
}

TEST_F(Preview, GuardInstallsOnceAndSurvivesARefusedRegistration) {
  recipe::_save_guard_remove();  // not installed: no host call
  recipe::_save_guard_install();
  recipe::_save_guard_install();
  EXPECT_EQ(guards(), 2u);
  recipe::_save_guard_remove();
  EXPECT_EQ(guards(), 0u);

  standin::refuse_callback_add(*sim, 1);
  core::preview_apply(h(cam));
  EXPECT_EQ(logged("Preview save guard unavailable: "), 1u);
  EXPECT_FALSE(recipe::PREVIEW_SAVE_().installed);
  EXPECT_TRUE(recipe::preview_is_active());  // on without a guard
}

TEST_F(Preview, AnotherSceneDropsThePreviewUnrestored) {
  const std::string other = path("other.json");
  scene().set_layer_on(*C, false);
  scene().save(other);
  scene().set_layer_on(*C, true);
  ASSERT_TRUE(core::_thumbnail_scene_watch_start());
  for (int kind = 0; kind < 3; ++kind) {
    core::preview_apply(h(cam));
    ASSERT_FALSE(core::preview_scene_changed());
    if (kind == 0) scene().open(other);
    if (kind == 1) scene().reset();
    if (kind == 2) scene().new_scene();
    EXPECT_TRUE(core::preview_scene_changed()) << kind;
    scene().save(path("after.json"));  // the pre-save step leaves the gone preview alone
    EXPECT_EQ(recipe::preview_take_save_notice(), std::nullopt);
    EXPECT_TRUE(core::preview_discard_if_scene_changed());
    EXPECT_EQ(logged("Preview snapshot belongs to a scene that is no longer open; dropped without restoring"),
              static_cast<std::size_t>(kind + 1));
    EXPECT_FALSE(core::preview_discard_if_scene_changed());
    EXPECT_FALSE(recipe::preview_is_active());
    EXPECT_EQ(recipe::preview_last_restore_result()["status"], "scene_changed");
    EXPECT_EQ(guards(), 0u);
    // Nothing of the old scene's snapshot (C on) went into this one.
    if (kind == 0) EXPECT_FALSE(scene().layer_by_name("C")->on);
  }
  EXPECT_FALSE(core::preview_discard_if_scene_changed());  // no preview: the last result stays
  EXPECT_EQ(recipe::preview_last_restore_result()["status"], "scene_changed");
}

TEST_F(Preview, SceneTokenNamesTheOpenScene) {
  const std::string file = path("same.json");
  scene().save(file);
  scene().reset();
  ASSERT_FALSE(core::_thumbnail_scene_watch_active());
  EXPECT_EQ(recipe::_scene_token(), (std::pair<std::string, Json>{"path", "UNSAVED"}));
  scene().reset();  // without the watch two unsaved scenes look the same
  EXPECT_EQ(recipe::_scene_token(), (std::pair<std::string, Json>{"path", "UNSAVED"}));
  core::preview_apply(h(cam));

  ASSERT_TRUE(core::_thumbnail_scene_watch_start());
  const auto epoch = recipe::_scene_token();
  ASSERT_TRUE(epoch.has_value());
  EXPECT_EQ(epoch->first, "epoch");
  EXPECT_EQ(orvex_postfx::_scene_token(), epoch);
  // The kinds differ since the preview began: the scene paths decide.
  EXPECT_FALSE(core::preview_scene_changed());
  scene().open(file);
  EXPECT_TRUE(core::preview_scene_changed());
  EXPECT_TRUE(core::preview_restore());  // dropped, not restored
  EXPECT_EQ(recipe::preview_last_restore_result()["status"], "scene_changed");

  const auto opened = recipe::_scene_token();
  scene().open(file);
  EXPECT_NE(recipe::_scene_token(), opened);  // reopening the same file is another scene
}

TEST_F(Preview, EveryFacadeLoadStartsWithNoPreviewInTheSameTables) {
  recipe::PreviewState* table = &core::PREVIEW_STATE_();
  Json* last = &core::PREVIEW_LAST_RESTORE_();
  core::preview_apply(h(cam));
  core::PREVIEW_LAST_RESTORE_()["extra"] = 1;
  orx::loader::reset_for_tests();
  core::load();
  EXPECT_FALSE(core::PREVIEW_STATE_().active);
  EXPECT_FALSE(core::PREVIEW_STATE_().layers.has_value());
  EXPECT_EQ(orx::dumps(core::PREVIEW_LAST_RESTORE_()),
            R"({"status": "idle", "restored": false, "layers_ok": true, "environment_ok": true, "errors": []})");
  EXPECT_EQ(&core::PREVIEW_STATE_(), table);
  EXPECT_EQ(&core::PREVIEW_LAST_RESTORE_(), last);
}

}  // namespace
}  // namespace standin_test
