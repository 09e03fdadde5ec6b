// Batch render runs against the stand-in: what they write, what they report, and that the scene
// is as before afterwards (layers, environment, Render Hidden, quiet mode, element file names,
// no undo step), also when the user stops, a node goes, an output is not written, or the scene
// is saved, reset or replaced during the run.
#include "visibility_fixture.h"

#include "core/orx_loader.h"
#include "scene/orvex_batch.h"
#include "scene/orvex_postfx.h"
#include "standin/render_element_faults.h"
#include "standin/host_faults.h"
#include "scene/orvex_core_scene.h"

#include <fstream>

namespace {

using namespace standin_test;
namespace b = orvex_batch;

class BatchRun : public VisibilityRoom {
 protected:
  void SetUp() override {
    VisibilityRoom::SetUp();
    // Cam hides layer C through its recipe; four more plain cameras.
    record({{"vis_override", true}, {"hidden_layers", {"C"}}});
    for (int i = 2; i <= 5; ++i) cams.push_back(scene().create_node("Physical", "Cam0" + std::to_string(i)));
    scene().content().render.hidden = true;
    out = (dir / "out").string();
    before = state();
    steps_before = scene().undo_steps().size();
  }
  // What a run must leave as it found it.
  std::string state() {
    std::string s;
    for (const auto& l : {A, B, C}) s += l->name + (l->on ? "1" : "0");
    s += " hidden=" + std::to_string(scene().content().render.hidden);
    s += " quiet=" + std::to_string(scene().host.quiet_mode);
    s += " env=" + std::to_string(scene().content().env.use_map);
    return s;
  }
  void expect_scene_as_before() {
    EXPECT_EQ(state(), before);
    EXPECT_EQ(scene().undo_steps().size(), steps_before);
    EXPECT_FALSE(b::batch_is_running());
    for (const auto& c : scene().callbacks()) EXPECT_NE(c.id, "VLM_Orvex_BatchGuard");
  }
  std::vector<std::shared_ptr<standin::Node>> cams;
  std::string out, before;
  std::size_t steps_before = 0;
};

TEST_F(BatchRun, RendersEveryMarkedCameraIntoItsPlannedFile) {
  std::vector<std::string> progress;
  const Json r = b::batch_render_v2(out, ".PNG", false, [&](long long p, long long n, const std::string& name) {
    progress.push_back(std::to_string(p) + "/" + std::to_string(n) + " " + name);
  });
  EXPECT_EQ(r["total"], 5);
  EXPECT_EQ(r["processed"], 5);
  EXPECT_EQ(r["done"], 5);
  EXPECT_TRUE(r["failed"].empty()) << r.dump();
  EXPECT_EQ(r["outputs"][std::to_string(cam->handle)], out + "/Cam.png");
  EXPECT_TRUE(std::filesystem::exists(out + "/Cam05.png"));
  EXPECT_EQ(progress.front(), "1/5 Cam");
  EXPECT_TRUE(r["scene_restore_ok"].get<bool>());
  // Render Hidden was forced off for the hide recipe and is back on.
  EXPECT_EQ(logged("rendHidden forced OFF"), 0u);  // debug only, verbose is off
  expect_scene_as_before();
}

TEST_F(BatchRun, EscDuringCameraTwoOfFiveStopsTheBatchAndPutsTheSceneBack) {
  const Json r = b::batch_render_v2(out, "png", false, [&](long long p, long long, const std::string&) {
    if (p == 1) scene().queue_during_next_render([this] { scene().press_esc(true); scene().press_esc(false); });
  });
  EXPECT_TRUE(r["cancelled"].get<bool>());
  EXPECT_EQ(r["processed"], 2);
  EXPECT_EQ(r["done"], 1);
  EXPECT_EQ(r["total"], 5);
  expect_scene_as_before();
}

TEST_F(BatchRun, AMissingNodeAndAnUnwrittenOutputFailOnlyTheirCameras) {
  int renders = 0;
  scene().render_image = [&renders](const Scene&, const standin::RenderRequest& req) {
    ++renders;
    if (renders == 4) return QImage();  // nothing to save
    QImage img(static_cast<int>(req.width), static_cast<int>(req.height), QImage::Format_RGB32);
    img.fill(Qt::gray);
    return img;
  };
  const Json r = b::batch_render_v2(out, "jpg", true, [&](long long p, long long, const std::string&) {
    if (p == 1) scene().queue_during_next_render([this] { scene().delete_node(cams[1]); });
  });
  EXPECT_EQ(r["processed"], 5);
  EXPECT_EQ(r["done"], 3);
  EXPECT_EQ(r["failed"], Json::array({"Cam03", "Cam05"})) << r.dump();
  EXPECT_EQ(r["failed_details"][0]["code"], "ORX-CAM-001");
  EXPECT_EQ(r["failed_details"][0]["error"], "Camera node is unavailable");
  EXPECT_EQ(r["failed_details"][1]["code"], "ORX-BAT-005");
  EXPECT_EQ(r["failed_details"][1]["error"], "Output file was not written: " + out + "/Cam05/Cam05.jpg");
  expect_scene_as_before();
}

TEST_F(BatchRun, ASaveDuringTheBatchWritesTheSceneWithoutTheRecipeAndTheBatchGoesOn) {
  const std::string saved = path("during.json");
  scene().queue_during_next_render([&] { scene().save(saved); });  // during Cam, which hides C
  const Json r = b::batch_render_v2(out, "png", false);
  EXPECT_EQ(r["done"], 5);
  EXPECT_FALSE(r["cancelled"].get<bool>());
  std::ifstream in(saved);
  const Json doc = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  for (const Json& l : doc["layers"]) EXPECT_TRUE(l["on"].get<bool>()) << l.dump();
  EXPECT_TRUE(doc["render"]["hidden"].get<bool>());
  expect_scene_as_before();
}

TEST_F(BatchRun, AResetOrOpenEndsTheBatchWithoutRestoringIntoTheNewScene) {
  const std::string file = path("other.json");
  scene().save(file);
  for (int kind = 0; kind < 2; ++kind) {
    orvex_postfx::STATE_().applied = true;  // as if a preset had gone in before the scene went
    scene().queue_during_next_render([&] { kind == 0 ? scene().open(file) : scene().reset(); });
    const Json r = b::batch_render_v2(out, "png", false);
    EXPECT_TRUE(r["cancelled"].get<bool>());
    EXPECT_EQ(r["processed"], 1);
    ASSERT_FALSE(r["warning_details"].empty()) << kind << r.dump();
    EXPECT_EQ(r["warning_details"].back()["code"], "ORX-BAT-007");
    EXPECT_EQ(r["warnings"].back(), "Batch [scene]: the scene was closed during the batch; stopped");
    EXPECT_FALSE(orvex_postfx::preset_applied());
    EXPECT_FALSE(b::batch_is_running());
    EXPECT_FALSE(scene().host.quiet_mode);
  }
}

TEST_F(BatchRun, ValidationAndHostlessAnswers) {
  Json r = b::batch_render_v2("   ", ".gif", false);
  EXPECT_EQ(r["failed"], Json::array({"Batch"}));
  EXPECT_EQ(r["failed_details"][0]["code"], "ORX-BAT-001");
  r = b::batch_render_v2(out, ".GIF", false);
  EXPECT_EQ(r["failed_details"][0]["error"], "Unsupported output format: '.GIF'");
  b::BATCH_STATE_().running = true;
  r = b::batch_render_v2(out, "png", false);
  EXPECT_TRUE(r["failed"].empty());
  EXPECT_EQ(r["total"], 0);
  b::reset_batch_state();
}

TEST_F(BatchRun, TheLayerSnapshotFailingRecordsOneBatchFailureAndResetsTheState) {
  scene().host.quiet_mode = false;
  auto lm = std::dynamic_pointer_cast<standin::MemberObject>(rt.get("layerManager").as_object());
  ASSERT_TRUE(lm);
  lm->value("count", [] () -> HostValue { throw HostError("-- Runtime error: layers unreadable"); });
  const Json r = b::batch_render_v2(out, "png", false);
  EXPECT_EQ(r["failed"], Json::array({"Batch"})) << r.dump();
  EXPECT_EQ(r["failed_details"][0]["code"], "ORX-SNP-001");
  EXPECT_EQ(r["processed"], 0);
  EXPECT_FALSE(b::batch_is_running());
}

TEST_F(BatchRun, AnUndoScopeThatWillNotCloseIsAFatalRestoreAndTheRestIsPutBack) {
  auto hold = std::dynamic_pointer_cast<standin::MemberObject>(rt.get("theHold").as_object());
  ASSERT_TRUE(hold);
  hold->function("Resume", [](const HostArgs&) -> HostValue { throw HostError("-- Runtime error: hold busy"); });
  const Json r = b::batch_render_v2(out, "png", false);
  EXPECT_EQ(r["done"], 5);
  EXPECT_FALSE(r["scene_restore_ok"].get<bool>());
  EXPECT_EQ(r["restore_errors"], Json::array({"Undo context close failed: -- Runtime error: hold busy"}));
  const Json& issue = r["failed_details"].back();
  EXPECT_EQ(issue["code"], "ORX-BAT-004");
  EXPECT_EQ(issue["camera"], "Scene");
  EXPECT_EQ(issue["stage"], "restore");
  EXPECT_EQ(issue["severity"], "fatal");
  EXPECT_EQ(state(), before) << "layers, environment, Render Hidden and quiet mode still come back";
  EXPECT_FALSE(b::batch_is_running());
}

}  // namespace

namespace {

using namespace standin_test;
namespace b = orvex_batch;

class BatchElements : public BatchRun {
 protected:
  void SetUp() override {
    BatchRun::SetUp();
    auto& els = scene().content().elements;
    els.active = true;
    for (const char* name : {"LightMix", "Z Depth"}) {
      auto e = scene().make_bag("VRayLightMix");
      e->set("elementName", name);
      els.list.push_back({e, std::string("/r/") + name + ".exr"});
    }
    auto off = scene().make_bag("VRayDenoiser");
    off->set("enabled", false);
    els.list.push_back({off, "/r/denoise.exr"});
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : scene().content().elements.list) out.push_back(e.filename);
    return out;
  }
};

TEST_F(BatchElements, EachCameraWritesItsElementsBesideItsImageAndTheNamesComeBack) {
  const auto was = names();
  const Json r = b::batch_render_v2(out, "png", false);
  EXPECT_EQ(r["done"], 5);
  EXPECT_TRUE(std::filesystem::exists(out + "/Cam02_LightMix.exr"));
  EXPECT_TRUE(std::filesystem::exists(out + "/Cam02_Z Depth.exr"));
  EXPECT_EQ(names(), was);
  EXPECT_TRUE(r["scene_restore_ok"].get<bool>());
}

TEST_F(BatchElements, ARefusedNameStillPutsEveryOtherNameBackWithOneIssue) {
  auto was = names();
  standin::refuse_element_filename(*sim, "/r/LightMix.exr");
  const Json r = b::batch_render_v2(out, "png", false);
  EXPECT_FALSE(r["scene_restore_ok"].get<bool>());
  int rst006 = 0;
  for (const Json& d : r["failed_details"]) rst006 += d["code"] == "ORX-RST-006";
  EXPECT_EQ(rst006, 1);
  const auto now = names();
  EXPECT_EQ(now[1], was[1]);  // put back despite the refusal before it
  EXPECT_EQ(now[2], was[2]);
}

TEST_F(BatchElements, ASaveWhoseElementPutBackFailsSaysSo) {
  standin::refuse_element_filename(*sim, "/r/LightMix.exr");
  scene().queue_during_next_render([&] { scene().save(path("dirty.json")); });
  const Json r = b::batch_render_v2(out, "png", false);
  bool warned = false;
  for (const Json& d : r["warning_details"])
    warned = warned || (d["code"] == "ORX-RST-002" && d["camera"] == "Scene" && d["stage"] == "save");
  EXPECT_TRUE(warned) << r.dump();
  EXPECT_EQ(r["done"], 5);
}

}  // namespace

namespace {

using namespace standin_test;
namespace b = orvex_batch;

TEST_F(BatchRun, PreflightListsTheWorkedExample) {
  record({{"vis_override", true}, {"hidden_layers", {"C", "Trees"}}});
  orvex_appdata::_set_app_data(node_value(cams[0]),
                               {{"env_override", true}, {"env_hdri_path", "D:\\HDRI\\sky.hdr"}});
  orvex_appdata::_set_app_data(node_value(cams[1]), {{"env_override", true}});
  std::filesystem::create_directories(out);
  std::ofstream(out + "/Cam.png") << "x";
  const Json got = b::batch_preflight(out, "png", false);
  std::vector<std::string> lines;
  for (const Json& i : got)
    lines.push_back(i["type"].get<std::string>() + "|" + i["camera"].get<std::string>() + "|" + i["detail"].get<std::string>() +
                    "|" + i["severity"].get<std::string>() + "|" + i["code"].get<std::string>());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "layers_missing|Cam|Trees|warning|ORX-VIS-002",
                       "hdri_missing|Cam02|sky.hdr|blocking|ORX-ENV-001",
                       "hdri_not_set|Cam03||blocking|ORX-ENV-001",
                       "rendhidden_on|Cam|1|warning|ORX-REN-001",
                       "output_exists|Cam|1|warning|ORX-OUT-002",
                   }));
  const Json bad = b::batch_preflight(out, ".gif", false);
  EXPECT_EQ(bad.back()["type"], "output_format_invalid");
  EXPECT_EQ(bad.back()["detail"], ".gif");
  // Corona's frame-buffer regions.
  scene().set_renderer("CoronaRenderer");
  auto r = rt.get("renderers").get("current");
  r.set("system_vfbRegions_enabled", true);
  r.set("system_vfbRegions", HostArray{HostArray{0, 0, 10, 10}, HostArray{2, 2, 5, 5}});
  EXPECT_EQ(b::batch_preflight().back()["type"], "corona_region");
}

}  // namespace

namespace {

using namespace standin_test;
namespace b = orvex_batch;

TEST_F(BatchRun, TestRendersUnderEachRendererAreSmallDraftAndLeaveTheSettingsAsTheyWere) {
  scene().set_render_size(3000, 2001);
  struct Case {
    const char* renderer;
    std::string quality;
  };
  for (const Case& c : {Case{"CoronaRenderer", "draft"}, Case{"V_Ray_6", "draft"}, Case{"Default_Scanline_Renderer", "size"}}) {
    scene().set_renderer(c.renderer);
    const HostValue r = rt.get("renderers").get("current");
    const std::string before_props = r.has("progressive_passLimit") ? r.get("progressive_passLimit").text() : "";
    if (r.has("system_vfbRegions_enabled")) {
      r.set("system_vfbRegions_enabled", true);
      r.set("system_vfbRegions", HostArray{HostArray{0, 0, 800, 600}, HostArray{120, 40, 300, 200}});
    }
    const std::string file = (dir / "test" / (std::string(c.renderer) + ".png")).string();
    sim->scripts().clear_log();
    const Json res = b::test_render(cams[0]->handle, file);
    EXPECT_EQ(res["done"], 1) << c.renderer << res.dump();
    const auto& sent = sim->scripts().log();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "max quick render"), std::string(c.renderer) == "CoronaRenderer")
        << c.renderer << ": only Corona renders through its quick render";
    const auto& rs = scene().content().render;
    EXPECT_EQ(std::to_string(rs.width) + "x" + std::to_string(rs.height) + (rs.save_file ? " save" : ""), "3000x2001");
    EXPECT_EQ(res["quality"], c.quality) << c.renderer;
    const QImage img(QString::fromStdString(file));
    EXPECT_EQ(img.width(), 1280);
    EXPECT_EQ(img.height(), 854);
    if (std::string(c.renderer) == "CoronaRenderer") {
      EXPECT_EQ(res["quality_notes"], Json::array({"region"}));
      EXPECT_EQ(r.get("progressive_passLimit").text(), before_props);
      EXPECT_TRUE(r.get("system_vfbRegions_enabled").as_bool());
    }
    EXPECT_FALSE(b::TEST_STOP_().asked);
    expect_scene_as_before();
  }
  const Json missing = b::test_render(999999, (dir / "x.png").string());
  EXPECT_EQ(missing["failed"], Json::array({"Camera"}));
  EXPECT_EQ(missing["failed_details"][0]["code"], "ORX-CAM-001");
}

TEST_F(BatchRun, ACoronaTestRenderReportsSettingsItsQuickRenderCouldNotPutBack) {
  scene().set_renderer("CoronaRenderer");
  // The output file name refuses its old value.
  const std::string old_name = rt.get("rendOutputFilename").as_string();
  sim->runtime().define("rendOutputFilename", [w = std::weak_ptr(sim->scene_ptr())] {
    return HostValue(w.lock()->content().render.output_filename);
  }, [w = std::weak_ptr(sim->scene_ptr()), old_name](HostValue v) {
    if (v.as_string() == old_name) throw HostError("-- Runtime error: refused");
    w.lock()->content().render.output_filename = v.as_string();
  });
  const Json r = b::test_render(cams[0]->handle, (dir / "t.png").string());
  EXPECT_EQ(r["done"], 1) << r.dump();
  EXPECT_FALSE(r["scene_restore_ok"].get<bool>());
  EXPECT_EQ(r["restore_errors"], Json::array({"Render Setup not put back: rendOutputFilename"}));
  EXPECT_TRUE(r["failed"].empty()) << "no issue record of its own";
}

TEST_F(BatchRun, ASaveDuringACoronaTestRenderWritesTheUsersRenderSettings) {
  scene().set_renderer("CoronaRenderer");
  scene().set_render_size(3000, 2001);
  const std::string file = path("during.json");
  scene().queue_during_next_render([&] { scene().save(file); });
  const Json r = b::test_render(cams[0]->handle, (dir / "t.png").string());
  EXPECT_EQ(r["done"], 1) << r.dump();
  const Json saved = orx::loads(orx_test::read_all(file));
  EXPECT_EQ(saved["render"]["width"], 3000);
  EXPECT_EQ(saved["render"]["save_file"], false);
  EXPECT_EQ(QImage(QString::fromStdString((dir / "t.png").string())).width(), 1280) << "the render after the save is the draft";
}

TEST_F(BatchRun, ATestRenderStoppedByTheUserIsCancelledNotFailed) {
  scene().set_renderer("V_Ray_6");
  scene().queue_during_next_render([] { b::TEST_STOP_().asked = true; });
  const Json r = b::test_render(cams[0]->handle, (dir / "t.png").string());
  EXPECT_TRUE(r["cancelled"].get<bool>());
  EXPECT_TRUE(r["failed"].empty());
  EXPECT_EQ(r["done"], 0);
  EXPECT_FALSE(b::TEST_STOP_().asked);
}

}  // namespace

namespace {

using namespace standin_test;
namespace b = orvex_batch;

struct EscAfter {
  int calls = 0, after;
  explicit EscAfter(int n) : after(n) { orvex_thumbnail::ESC_STOP_ENTRY_() = [this] { return ++calls >= after; }; }
  ~EscAfter() { orvex_thumbnail::ESC_STOP_ENTRY_() = &orvex_thumbnail::_esc_stop; }
};

TEST_F(BatchRun, BatchCaptureWritesViewportCapturesIntoThePlanAndStopsOnEsc) {
  Json r = orvex_core::batch_capture(out, "jpg", true);
  EXPECT_EQ(r["done"], 5) << r.dump();
  EXPECT_TRUE(std::filesystem::exists(out + "/Cam02/Cam02.jpg"));
  {
    EscAfter esc(2);
    std::vector<long long> seen;
    r = orvex_thumbnail::batch_capture(out, "png", false,
                                       {.progress_cb = [&](long long p, long long, const std::string&) { seen.push_back(p); }});
    EXPECT_TRUE(r["cancelled"].get<bool>());
    EXPECT_EQ(r["processed"], 2);
    EXPECT_EQ(seen, (std::vector<long long>{1, 2}));
  }
  r = orvex_core::batch_capture(" ", "png", false);
  EXPECT_EQ(r["failed_details"][0]["code"], "ORX-CAP-001");
  r = orvex_core::batch_capture(out, "gif", false);
  EXPECT_EQ(r["failed_details"][0]["error"], "Unsupported output format: 'gif'");
}

TEST_F(BatchRun, BatchCaptureStopsWhenTheViewportCannotBePutBack) {
  standin::fail_viewport_restore(*sim);
  const Json r = orvex_core::batch_capture(out, "png", false);
  EXPECT_FALSE(r["scene_restore_ok"].get<bool>()) << r.dump();
  EXPECT_EQ(r["processed"], 1);
  EXPECT_EQ(r["failed_details"].back()["code"], "ORX-RST-004");
  EXPECT_EQ(r["failed_details"].back()["severity"], "fatal");
}

}  // namespace
