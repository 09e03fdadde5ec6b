// The renderer adapters against the stand-in's renderers and texmaps: property helpers with
// read-back, texmap builds with their fallbacks, the environment slots, and the Corona quick
// render with everything put back.
#include "fixture.h"

#include "foundation/orvex_log.h"
#include "foundation/orvex_log_tokens.h"
#include "platform/orx_platform.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_renderer_corona.h"
#include "scene/orvex_renderer_vray.h"
#include "standin/classes.h"
#include "standin/host_faults.h"

#include <QImage>

#include <mutex>

namespace {

using namespace standin_test;
namespace base = orvex_renderer_base;
namespace corona = orvex_renderer_corona;
namespace vray = orvex_renderer_vray;

// A renderer whose host clamps one property and refuses another.
class FussyRenderer : public standin::BagObject {
 public:
  explicit FussyRenderer(const std::string& cls) : BagObject(cls, std::string(standin::SUPER_RENDERER)) {
    props = standin::class_defaults(cls);
  }
  void set(std::string_view prop, HostValue value) override {
    if (standin::iequal(prop, refused)) throw HostError("-- Runtime error: " + std::string(prop) + " refused");
    if (standin::iequal(prop, clamped) && value.is_number() && value.as_number() > 10) value = 10;
    BagObject::set(prop, std::move(value));
  }
  std::string refused, clamped;
};

class AdapterHost : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    orvex_log::DEBUG_VERBOSE = true;
    previous_ = orx::platform::set_console_sink([this](std::string_view line) {
      std::lock_guard lk(mu_);
      lines_ += std::string(line) + "\n";
    });
  }
  void TearDown() override {
    orx::platform::set_console_sink(std::move(previous_));
    orvex_log::DEBUG_VERBOSE = false;
    StandinTest::TearDown();
  }
  std::string log() {
    std::lock_guard lk(mu_);
    return std::exchange(lines_, {});
  }
  std::shared_ptr<FussyRenderer> fussy(const std::string& cls) {
    auto r = std::make_shared<FussyRenderer>(cls);
    scene().set_renderer(r);
    return r;
  }
  HostValue renderer() { return rt.get("renderers").get("current"); }
  // Every renderer property and the environment, as text.
  std::string state() {
    std::string s = "env=" + rt.get("environmentMap").text() + " use=" + rt.get("useEnvironmentMap").text();
    for (const auto& [k, v] : scene().content().renderer->props.items()) s += " " + k + "=" + v.text();
    return s;
  }

 private:
  orx::platform::ConsoleSink previous_;
  std::mutex mu_;
  std::string lines_;
};

TEST_F(AdapterHost, SetPropsReportsWhatDidNotTake) {
  auto r = fussy("CoronaRenderer");
  r->clamped = "progressive_passLimit";
  r->refused = "adaptivity_targetError";
  const auto failed = base::set_props(renderer(), {{"adaptivity_targetError", 3.0},
                                                   {"progressive_passLimit", 50},
                                                   {"progressive_timeLimit", 60000},
                                                   {"no_such_prop", 1},
                                                   {"lights_useAdaptiveSolver", false}});
  EXPECT_EQ(failed, (std::vector<std::string>{"adaptivity_targetError", "progressive_passLimit", "no_such_prop"}));
  EXPECT_EQ(renderer().get("progressive_timeLimit").as_int(), 60000);
  EXPECT_FALSE(renderer().get("lights_useAdaptiveSolver").as_bool());
  EXPECT_TRUE(base::set_props(renderer(), {}).empty());
  EXPECT_TRUE(base::set_props(renderer(), {{"progressive_passLimit", 10.00001}}).empty());  // within tolerance

  const auto snap = base::snapshot_props(renderer(), {"progressive_timeLimit", "absent", "bg_texmapDirect"});
  ASSERT_EQ(snap.size(), 2u);
  EXPECT_EQ(snap[0].first, "progressive_timeLimit");
  EXPECT_TRUE(snap[1].second.is_none());
  EXPECT_TRUE(base::snapshot_props(renderer(), {}).empty());

  EXPECT_EQ(base::set_first_prop(renderer(), {"absent", "adaptivity_targetError", "progressive_timeLimit"}, 5),
            "progressive_timeLimit");  // the refused candidate is passed over
  EXPECT_EQ(base::set_first_prop(renderer(), {}, 5), std::nullopt);
}

TEST_F(AdapterHost, TexmapBuildsAndTheirFallbacks) {
  struct Case {
    std::string family;
    bool plugin;
    std::string cls, file, rot, inten;
    std::vector<std::string> warnings_start;
  };
  const Case cases[] = {
      {"corona", true, "CoronaBitmap", "filename", "uvwRotationW", "output.rgb_level", {}},
      {"corona", false, "Bitmaptexture", "filename", "U_Offset", "rgb_level",
       {"CoronaBitmap unavailable: ", "Using Bitmaptexture fallback for corona"}},
      {"vray", true, "VRayBitmap", "HDRIMapName", "horizontalRotation", "renderMultiplier", {}},
      {"vray", false, "Bitmaptexture", "filename", "U_Offset", "rgb_level",
       {"V-Ray bitmap unavailable: VRayBitmap: ", "Using Bitmaptexture fallback for vray"}},
      {"standard", true, "Bitmaptexture", "filename", "U_Offset", "rgb_level", {}},
  };
  for (const Case& c : cases) {
    scene().set_available(standin::Family::Corona, c.plugin);
    scene().set_available(standin::Family::VRay, c.plugin);
    const auto* adapter = orvex_environment::_adapter(c.family);
    const base::TexmapInfo t = adapter ? adapter->build_texmap("/hdri/sky.hdr", 90, 2)
                                       : base::build_bitmap_fallback("/hdri/sky.hdr", 90, 2);
    EXPECT_EQ(t.cls, c.cls) << c.family << c.plugin;
    EXPECT_EQ(rt.call("classOf", t.tex).text(), c.cls);
    EXPECT_EQ(t.filename_prop.value_or("-"), c.file);
    EXPECT_EQ(t.rotation_prop.value_or("-"), c.rot);
    EXPECT_EQ(t.intensity_prop.value_or("-"), c.inten);
    EXPECT_TRUE(t.errors.empty()) << c.family << " " << t.errors.front();
    ASSERT_EQ(t.warnings.size(), c.warnings_start.size()) << c.family;
    for (std::size_t i = 0; i < t.warnings.size(); ++i) EXPECT_EQ(t.warnings[i].rfind(c.warnings_start[i], 0), 0u) << t.warnings[i];
    if (c.cls == "Bitmaptexture") {
      EXPECT_DOUBLE_EQ(t.tex.get("coords").get("U_Offset").as_number(), 0.25);
      EXPECT_EQ(t.tex.get("coords").get("mappingType").as_int(), 1);
      EXPECT_DOUBLE_EQ(t.tex.get("output").get("rgb_level").as_number(), 2.0);
    }
  }
  EXPECT_NE(log().find("env texmap CoronaBitmap: file->filename rot->uvwRotationW int->output.rgb_level"), std::string::npos);

  // Rotation 0 and intensity 1 need no property; a rotation without a numeric form reaches
  // the caller (the fallback cannot finish a record for it either).
  EXPECT_TRUE(base::build_bitmap_fallback("a.hdr", 0, 1, "VRAY").warnings.empty());
  EXPECT_THROW(corona::build_texmap("a.hdr", "ninety", 1), orx::ValueError);
  EXPECT_THROW(vray::build_texmap("a.hdr", 0, "double"), orx::ValueError);

  // The host cannot make a bitmap at all.
  sim->runtime().define_function("Bitmaptexture", [](const HostArgs&) -> HostValue { throw HostError("no bitmaps today"); });
  const auto none = base::build_bitmap_fallback("a.hdr", 0, 1);
  EXPECT_TRUE(none.tex.is_none());
  EXPECT_EQ(none.errors, (std::vector<std::string>{"no bitmaps today", "No environment texmap could be created",
                                                   "HDRI filename property is unavailable"}));
}

TEST_F(AdapterHost, EnvironmentSlotsOfEachAdapter) {
  scene().set_renderer(std::string(standin::SCANLINE_RENDERER));
  EXPECT_EQ(corona::missing_capabilities(renderer()), corona::REQUIRED_ENV_PROPS);
  EXPECT_EQ(vray::missing_capabilities(renderer()), vray::REQUIRED_ENV_PROPS);
  EXPECT_FALSE(corona::vfb_regions_on(renderer()));

  scene().set_renderer("CoronaRenderer");
  EXPECT_TRUE(corona::missing_capabilities(renderer()).empty());
  renderer().set(corona::REGION_PROP, true);
  renderer().set(corona::REGION_LIST, HostArray{HostArray{0, 0, 800, 600}, HostArray{120, 40, 300, 200}});
  EXPECT_TRUE(corona::vfb_regions_on(renderer()));
  const HostValue tex = corona::build_texmap("a.hdr", 0, 1).tex;
  base::PropMap snap;
  corona::snapshot_renderer(renderer(), snap);
  ASSERT_EQ(snap.size(), 2u);
  corona::apply_renderer(renderer(), tex);
  EXPECT_TRUE(renderer().get("bg_texmapUseDirect").as_bool());
  EXPECT_EQ(renderer().get("bg_texmapDirect"), tex);
  corona::restore_renderer(renderer(), {{"bg_use_direct", false}});  // bg_direct absent: left alone
  EXPECT_FALSE(renderer().get("bg_texmapUseDirect").as_bool());
  EXPECT_EQ(renderer().get("bg_texmapDirect"), tex);

  for (const char* cls : {"V_Ray_6", "V_Ray_GPU_6"}) {
    scene().set_renderer(cls);
    const std::string before = state();
    base::PropMap vsnap;
    vray::snapshot_renderer(renderer(), vsnap);
    EXPECT_EQ(vsnap.size(), 6u);
    vray::apply_renderer(renderer(), tex);
    for (const char* on : {"environment_gi_on", "environment_rr_on"}) EXPECT_TRUE(renderer().get(on).as_bool());
    EXPECT_EQ(renderer().get("environment_rr_map"), tex);
    vray::restore_renderer(renderer(), vsnap);
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(corona::vfb_regions_on(renderer()));
    EXPECT_FALSE(orvex_environment::_adapter("vray")->quick_render());
  }
  // Without the reflection/refraction slots only the GI slot is set.
  auto r = fussy("V_Ray_6");
  r->props.erase("environment_rr_on");
  vray::apply_renderer(renderer(), tex);
  EXPECT_EQ(renderer().get("environment_gi_map"), tex);
  EXPECT_TRUE(renderer().get("environment_rr_map").is_none());

  scene().set_renderer("V_Ray_GPU_6");
  EXPECT_EQ(vray::snapshot_quality(renderer()).size(), 3u);
  scene().set_renderer("V_Ray_6");
  EXPECT_EQ(vray::snapshot_quality(renderer()).size(), 9u);
}

}  // namespace

namespace {

using namespace standin_test;
namespace corona = orvex_renderer_corona;

class QuickRender : public AdapterHost {
 protected:
  void SetUp() override {
    AdapterHost::SetUp();
    scene().set_renderer("CoronaRenderer");
    cam = scene().create_node("Physical", "Cam");
    other = scene().create_node("Physical", "Other");
    out = path("q.png");
  }
  // The six settings, the active view and the dialog, as text.
  std::string settings() {
    std::string s;
    for (const auto& name : corona::QUICK_RENDER_SETUP) s += name + "=" + rt.get(name).text() + " ";
    const int i = scene().content().views.active;
    const auto& v = scene().viewport(i);
    s += "view=" + v.type + "/" + (v.type == "view_camera" ? std::to_string(v.camera) : standin::make_matrix3(scene().viewport_view(i)).text());
    return s + "/" + std::to_string(scene().viewport_fov(i)) + " dialog=" + std::to_string(scene().host.scene_dialog_open);
  }
  std::shared_ptr<standin::Node> cam, other;
  std::string out;
};

TEST_F(QuickRender, RendersTheCameraAndPutsEverythingBack) {
  struct Case {
    const char* view;  // what the active viewport shows before
    bool dialog_open;
  };
  for (const Case& c : {Case{"cam", false}, Case{"other", true}, Case{"persp", false}}) {
    if (std::string(c.view) == "persp") {
      scene().set_viewport_type(scene().content().views.active, "view_persp_user");
      scene().set_viewport_fov(scene().content().views.active, 61.0);
    } else {
      scene().set_viewport_camera(scene().content().views.active, std::string(c.view) == "cam" ? cam : other);
    }
    scene().host.scene_dialog_open = c.dialog_open;
    scene().host.calls.clear();
    const std::string before = settings();
    listen({"preRender", "postRender"});
    std::filesystem::remove(out);

    EXPECT_TRUE(corona::quick_render(node_value(cam), out, 1280.0, "720").empty()) << c.view;

    const QImage img(QString::fromStdString(out));
    EXPECT_EQ(img.size(), QSize(1280, 720)) << c.view;
    EXPECT_EQ(events, (std::vector<std::string>{"preRender", "postRender"}));
    events.clear();
    rt.get("callbacks").get("removeScripts").call(kw("id", HostName{"test"}));
    EXPECT_EQ(settings(), before) << c.view;
    const std::vector<std::string> dialog_calls{"renderSceneDialog.close", "renderSceneDialog.open"};
    EXPECT_EQ(scene().host.calls, c.dialog_open ? dialog_calls : std::vector<std::string>{});
  }
  EXPECT_NE(log().find("quick_render: 1280.0x720 -> " + out), std::string::npos);
}

TEST_F(QuickRender, WhatCannotBePutBackIsNamed) {
  scene().set_viewport_type(scene().content().views.active, "view_persp_user");
  // The output file name refuses its old value; the view cannot be put back.
  const std::string old_name = rt.get("rendOutputFilename").as_string();
  auto& r = sim->runtime();
  r.define("rendOutputFilename", [w = std::weak_ptr(sim->scene_ptr())] { return HostValue(w.lock()->content().render.output_filename); },
           [w = std::weak_ptr(sim->scene_ptr()), old_name](HostValue v) {
             if (v.as_string() == old_name) throw HostError("-- Runtime error: refused");
             w.lock()->content().render.output_filename = v.as_string();
           });
  standin::fail_viewport_restore(*sim);
  EXPECT_EQ(corona::quick_render(node_value(cam), out, 64, 48), (std::vector<std::string>{"rendOutputFilename", "viewport"}));
  EXPECT_NE(log().find("quick_render: not put back: rendOutputFilename, viewport"), std::string::npos);
}

TEST_F(QuickRender, AFailureReachesTheCallerAfterThePutBack) {
  scene().set_viewport_camera(scene().content().views.active, other);
  scene().host.scene_dialog_open = true;
  const std::string before = settings();
  EXPECT_THROW(corona::quick_render(node_value(cam), out, "wide", 48), orx::ValueError);
  EXPECT_EQ(settings(), before);

  // The render itself fails, and a setting cannot be put back: the names come with the error.
  sim->scripts().on_text("max quick render", [](const standin::ScriptCall&) -> HostValue { throw HostError("render failed"); }, "max quick render");
  const std::string old_name = rt.get("rendOutputFilename").as_string();
  sim->runtime().define("rendOutputFilename", [] { return HostValue(""); }, [old_name](HostValue v) {
    if (v.as_string() == old_name) throw HostError("-- Runtime error: refused");
  });
  try {
    corona::quick_render(node_value(cam), out, 64, 48);
    ADD_FAILURE() << "no error";
  } catch (const corona::QuickRenderError& e) {
    EXPECT_STREQ(e.what(), "render failed");
    EXPECT_EQ(e.not_put_back, std::vector<std::string>{"rendOutputFilename"});
  }
}

TEST_F(QuickRender, AnUnreadableViewKeepsTheCameraAndSaysSo) {
  scene().set_viewport_camera(scene().content().views.active, other);
  auto vp = rt.get("viewport");
  sim->runtime().define("viewport", [vp] {
    auto o = std::make_shared<standin::MemberObject>("viewport");
    for (const char* fn : {"getType", "setCamera", "setType", "setTM", "setFOV", "getTM", "getFOV"})
      o->function(fn, vp.get(fn).as_function());
    o->function("getCamera", [](const HostArgs&) -> HostValue { throw HostError("view unreadable"); });
    return HostValue(o);
  });
  EXPECT_EQ(corona::quick_render(node_value(cam), out, 64, 48), std::vector<std::string>{"viewport"});
  EXPECT_EQ(scene().active_viewport().camera, cam->handle);
  EXPECT_NE(log().find("quick_render: active view unreadable: view unreadable"), std::string::npos);
}

TEST_F(QuickRender, ASaveDuringTheRenderSeesTheUsersSettings) {
  const std::string before_name = rt.get("rendOutputFilename").as_string();
  std::string during_save, after_save;
  scene().queue_during_next_render([&] {
    corona::_quick_render_for_save();
    during_save = rt.get("rendOutputFilename").as_string() + " " + rt.get("renderWidth").text();
    corona::_quick_render_after_save();
    after_save = rt.get("rendOutputFilename").as_string() + " " + rt.get("renderWidth").text();
  });
  EXPECT_TRUE(corona::quick_render(node_value(cam), out, 64, 48).empty());
  EXPECT_EQ(during_save, before_name + " 640");
  EXPECT_EQ(after_save, out + " 64");
  EXPECT_TRUE(corona::_quick_render_for_save().empty());  // outside a render: nothing to do
}

}  // namespace
