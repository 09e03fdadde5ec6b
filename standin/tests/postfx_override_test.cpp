// The post override over the stand-in: a camera's presets into Corona and V-Ray and the
// renderer's own settings back, the renderer hooks, and their refusals.
#include "foundation/orvex_appdata.h"
#include "platform/orx_platform.h"
#include "scene/orvex_postfx.h"
#include "scene/orvex_thumbnail.h"
#include "standin/script_post.h"
#include "standin/tests/fixture.h"

#include <algorithm>

namespace standin_test {
namespace {

namespace fx = orvex_postfx;
using orx::Json;

constexpr const char* CORONA_POST = "float colorMap.exposure = 2\n";
constexpr const char* CORONA_LM = "float colorMap.lightmix.a = 0.5\n";
constexpr const char* TREE_WITH_LM =
    R"({"class": "root", "sub-layers": [{"class": "chaos.ref.lightmix", "properties": {"lmElem_A": 1}}]})";
constexpr const char* VRAY_LM = R"({"version": 1, "lmElem_A": 0.25})";

class PostOverride : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    fx::forget_applied();
    cam = scene().create_node("Physical", "Cam");
    cam2 = scene().create_node("Physical", "Cam2");
    corona().post_settings = "float colorMap.exposure = 0\n";
    corona().lightmix_settings = "float colorMap.lightmix.a = 1\n";
    corona().lightmix_channels = 2;
    previous_sink = orx::platform::set_console_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    orx::platform::set_console_sink(previous_sink);
    fx::forget_applied();
    StandinTest::TearDown();
  }
  standin::CoronaState& corona() { return scene().content().corona; }
  std::string& vfb() { return scene().content().vray.layers_json; }
  standin::PostScriptState& answers() { return standin::post_scripts(*sim); }
  void give(const std::shared_ptr<standin::Node>& n, const std::string& renderer, const std::string& post,
            const std::string& lm) {
    ASSERT_TRUE(orvex_appdata::_set_app_data(
        node_value(n), {{"post_override", true}, {"post_renderer", renderer}, {"post_name", post.empty() ? "" : "p.x"},
                        {"post_data", post}, {"post_lm_name", lm.empty() ? "" : "l.x"}, {"post_lm_data", lm}}));
  }
  std::size_t logged(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }

  std::shared_ptr<standin::Node> cam, cam2;
  std::vector<std::string> lines;
  orx::platform::ConsoleSink previous_sink;
};

TEST_F(PostOverride, CoronaPresetsGoInAndTheSettingsFromBeforeTheFirstComeBack) {
  give(cam, "corona", CORONA_POST, CORONA_LM);
  give(cam2, "corona", "float colorMap.exposure = 7\n", "");
  const Json r = fx::apply_post_override(cam->handle, "corona");
  EXPECT_EQ(r["status"], "applied") << r;
  EXPECT_EQ(r["applied"], true);
  EXPECT_EQ(r["name"], "p.x");
  EXPECT_EQ(r["lightmix"], "l.x");
  EXPECT_EQ(corona().post_settings, CORONA_POST);
  EXPECT_EQ(corona().lightmix_settings, CORONA_LM);
  EXPECT_TRUE(fx::preset_applied());
  EXPECT_EQ(fx::STATE_().snapshot["post"], "float colorMap.exposure = 0\n");

  EXPECT_EQ(fx::apply_post_override(cam2->handle, "corona")["status"], "applied");
  EXPECT_EQ(corona().post_settings, "float colorMap.exposure = 7\n");
  EXPECT_EQ(fx::STATE_().snapshot["post"], "float colorMap.exposure = 0\n");  // the first snapshot stays

  EXPECT_TRUE(fx::restore_post("corona"));
  EXPECT_EQ(corona().post_settings, "float colorMap.exposure = 0\n");
  EXPECT_EQ(corona().lightmix_settings, "float colorMap.lightmix.a = 1\n");
  EXPECT_FALSE(fx::preset_applied());
  const std::vector<std::string>& log = sim->scripts().log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "CoronaRenderer.CoronaFp.loadPostSettings " + fx::_mxs_path(fx::_temp_path("restore_post.conf"))),
            log.end());
}

TEST_F(PostOverride, SkippedAndWarningCasesChangeNothing) {
  EXPECT_EQ(fx::apply_post_override(cam->handle, "corona")["status"], "skipped");  // no preset
  ASSERT_TRUE(orvex_appdata::_set_app_data(node_value(cam), {{"post_override", false}, {"post_data", CORONA_POST}}));
  EXPECT_EQ(fx::apply_post_override(cam->handle, "corona")["status"], "skipped");
  EXPECT_EQ(fx::apply_post_override(999999, "corona")["status"], "skipped");

  give(cam, "corona", CORONA_POST, "");
  Json r = fx::apply_post_override(cam->handle, "vray");
  EXPECT_EQ(r["status"], "warning");
  EXPECT_EQ(r["applied"], false);
  EXPECT_EQ(r["warnings"], Json({"Post preset is for corona, the scene renders with vray: scene settings used"}));
  give(cam, "", CORONA_POST, "");
  r = fx::apply_post_override(cam->handle, "standard");
  EXPECT_EQ(r["warnings"][0], "Post preset is for ?, the scene renders with standard: scene settings used");
  EXPECT_FALSE(fx::preset_applied());
  EXPECT_TRUE(sim->scripts().log().empty());  // nothing reached the renderer

  // LightMix without channels: the post settings go in, the LightMix preset is skipped.
  corona().lightmix_channels = 0;
  give(cam, "corona", CORONA_POST, CORONA_LM);
  r = fx::apply_post_override(cam->handle, "corona");
  EXPECT_EQ(r["status"], "warning");
  EXPECT_EQ(r["applied"], true);
  EXPECT_EQ(r["warnings"], Json({"The scene has no LightMix element: LightMix preset skipped"}));
  EXPECT_EQ(corona().lightmix_settings, "float colorMap.lightmix.a = 1\n");
  EXPECT_FALSE(fx::STATE_().snapshot.contains("lightmix"));
}

TEST_F(PostOverride, RefusalsAndBadPresetsFailWithOneErrorLine) {
  struct Case {
    HostValue answer;
    bool refused;
  } cases[] = {{HostValue(), false}, {true, false}, {0, false}, {false, true}, {1, true}};
  give(cam, "corona", CORONA_POST, "");
  for (const auto& c : cases) {
    answers().load_answer = c.answer;
    const Json r = fx::apply_post_override(cam->handle, "corona");
    EXPECT_EQ(r["status"], c.refused ? "failed" : "applied") << c.answer.text();
    if (c.refused)
      EXPECT_EQ(r["errors"][0], "Post preset could not be applied: Corona loadPostSettings refused the file (" +
                                    c.answer.text() + ")");
    EXPECT_TRUE(fx::preset_applied());  // past the snapshot: the scene's settings wait to come back
    answers().load_answer = true;
    EXPECT_TRUE(fx::restore_post());
  }
  EXPECT_EQ(logged("ORX-ENV-003 apply_post_override failed: Corona loadPostSettings refused the file ("), 2u);

  // A refused restore reaches the caller and keeps the snapshot for another try.
  fx::apply_post_override(cam->handle, "corona");
  answers().load_answer = false;
  EXPECT_THROW(fx::restore_post("corona"), orx::RuntimeError);
  EXPECT_TRUE(fx::preset_applied());
  answers().load_answer = true;
  EXPECT_TRUE(fx::restore_post("corona"));
  EXPECT_EQ(corona().post_settings, "float colorMap.exposure = 0\n");

  // A slot holding the other kind fails before anything is changed.
  give(cam, "corona", CORONA_LM, "");
  const Json r = fx::apply_post_override(cam->handle, "corona");
  EXPECT_EQ(r["errors"], Json({"Post preset could not be applied: post slot holds a lightmix preset"}));
  EXPECT_FALSE(fx::preset_applied());
}

TEST_F(PostOverride, SnapshotReadsOnlyWhatCoronaWroteNow) {
  // A stale file under the snapshot's name is removed before Corona saves; a save that writes
  // nothing fails the apply instead of restoring the stale text later.
  orx_test::write_all(fx::_temp_path("snapshot_post.conf"), "float colorMap.planted = 1\n");
  answers().save_writes = false;
  give(cam, "corona", CORONA_POST, "");
  const Json r = fx::apply_post_override(cam->handle, "corona");
  EXPECT_EQ(r["status"], "failed");
  EXPECT_EQ(r["errors"][0], "Post preset could not be applied: Corona savePostSettings wrote no settings file");
  EXPECT_FALSE(fx::preset_applied());
  EXPECT_EQ(corona().post_settings, "float colorMap.exposure = 0\n");

  answers().save_writes = true;
  const Json snap = fx::snapshot_post("corona");
  EXPECT_EQ(snap, Json({{"renderer", "corona"}, {"post", "float colorMap.exposure = 0\n"},
                        {"lightmix", "float colorMap.lightmix.a = 1\n"}}));
  EXPECT_EQ(fx::snapshot_post("standard"), Json::object());
}

TEST_F(PostOverride, VRayTreeIsLoadedWithTheLightMixMerged) {
  const std::string own = vfb();
  give(cam, "vray", "", VRAY_LM);  // LightMix only: the tree is the scene's own
  Json r = fx::apply_post_override(cam->handle, "vray");
  EXPECT_EQ(r["warnings"], Json({"The VFB has no LightMix layer: LightMix preset skipped"}));
  EXPECT_EQ(r["applied"], true);

  vfb() = TREE_WITH_LM;  // the user changes the VFB meanwhile; the snapshot stays the first one
  give(cam2, "vray", TREE_WITH_LM, VRAY_LM);
  scene().content().elements.active = false;
  r = fx::apply_post_override(cam2->handle, "vray");
  EXPECT_EQ(r["warnings"], Json({"Render Elements are off or have no VRayLightMix: LightMix preset has no effect"}));
  EXPECT_EQ(orx::loads(vfb())["sub-layers"][0]["properties"]["lmElem_A"], 0.25);

  scene().content().vray.refuse_load = true;
  EXPECT_THROW(fx::restore_post("vray"), orx::RuntimeError);
  scene().content().vray.refuse_load = false;
  EXPECT_TRUE(fx::restore_post("vray"));
  EXPECT_EQ(vfb(), own);

  scene().content().vray.refuse_load = true;
  r = fx::apply_post_override(cam2->handle, "vray");
  EXPECT_EQ(r["errors"], Json({"Post preset could not be applied: V-Ray did not accept the VFB layers"}));
}

TEST_F(PostOverride, RestoreDropsASnapshotOfAnotherSceneOrRenderer) {
  give(cam, "corona", CORONA_POST, "");
  fx::apply_post_override(cam->handle, "corona");
  EXPECT_TRUE(fx::restore_post("vray"));
  EXPECT_EQ(logged("ORX-ENV-003 restore_post: renderer changed (corona -> vray); snapshot dropped"), 1u);
  EXPECT_EQ(corona().post_settings, CORONA_POST);  // nothing loaded
  EXPECT_FALSE(fx::preset_applied());

  corona().post_settings = "float colorMap.exposure = 0\n";
  fx::apply_post_override(cam->handle, "corona");
  EXPECT_TRUE(fx::restore_post());  // no renderer given: no renderer check
  EXPECT_EQ(corona().post_settings, "float colorMap.exposure = 0\n");

  ASSERT_TRUE(orvex_thumbnail::_thumbnail_scene_watch_start());
  fx::apply_post_override(cam->handle, "corona");
  ASSERT_TRUE(fx::STATE_().scene.has_value());
  scene().new_scene();
  corona().post_settings = "new scene";
  EXPECT_TRUE(fx::restore_post("corona"));
  EXPECT_EQ(logged("ORX-ENV-003 restore_post: scene changed since the snapshot; dropped"), 1u);
  EXPECT_EQ(corona().post_settings, "new scene");
  EXPECT_FALSE(fx::preset_applied());
}

TEST_F(PostOverride, HooksReachThePluginsAndRaiseWithoutThem) {
  EXPECT_EQ(fx::_corona_lightmix_channels(), 2);
  EXPECT_TRUE(fx::_corona_fp().is_object());
  EXPECT_TRUE(fx::_vray_layer_mgr().get("saveLayersToJSON").is_callable());
  for (const HostValue& odd : {HostValue(), HostValue("3"), HostValue(2.9)}) {
    answers().channels_answer = odd;
    EXPECT_EQ(fx::_corona_lightmix_channels(), odd.is_double() ? 2 : 0) << odd.text();
  }

  // Render elements: off, none, one whose class names LightMix in any case.
  auto& elements = scene().content().elements;
  EXPECT_FALSE(fx::_vray_lightmix_rendered());  // on, no elements
  elements.list.push_back({scene().make_bag("VRayDenoiser"), ""});
  elements.list.push_back({scene().make_bag("VRayLightMix"), ""});
  EXPECT_TRUE(fx::_vray_lightmix_rendered());
  elements.active = false;
  EXPECT_FALSE(fx::_vray_lightmix_rendered());

  scene().set_available(standin::Family::Corona, false);
  scene().set_available(standin::Family::VRay, false);
  EXPECT_EQ(fx::_corona_lightmix_channels(), 0);
  EXPECT_THROW(fx::_corona_fp(), HostError);
  EXPECT_THROW(fx::_vray_layer_mgr(), HostError);
  give(cam, "corona", CORONA_POST, "");
  EXPECT_EQ(fx::apply_post_override(cam->handle, "corona")["status"], "failed");
  EXPECT_FALSE(fx::preset_applied());  // the snapshot itself failed: nothing to put back
}

}  // namespace
}  // namespace standin_test
