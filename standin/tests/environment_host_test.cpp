// The environment override against the stand-in: renderer detection, HDRI lookup, the texmap
// cache, snapshot and restore under each renderer, and the apply with its result statuses and
// its rollback.
#include "fixture.h"

#include "foundation/orvex_appdata.h"
#include "foundation/orvex_errors.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_postfx.h"
#include "scene/orvex_renderer_corona.h"
#include "standin/script_post.h"
#include "standin/classes.h"

#include <fstream>

namespace {

using namespace standin_test;
namespace env = orvex_environment;
using orx::Json;

// A renderer whose host refuses writes of one property.
class RefusingRenderer : public standin::BagObject {
 public:
  RefusingRenderer(const std::string& cls, std::string refused)
      : BagObject(cls, std::string(standin::SUPER_RENDERER)), refused(std::move(refused)) {
    props = standin::class_defaults(cls);
  }
  void set(std::string_view prop, HostValue value) override {
    if (standin::iequal(prop, refused)) throw HostError("-- Runtime error: " + refused + " refused");
    BagObject::set(prop, std::move(value));
  }
  std::string refused;
};

class EnvHost : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    env::TEXMAP_CACHE_().clear();
    orvex_postfx::forget_applied();
    hdri = path("Sky.hdr");
    std::ofstream(hdri) << "hdr";
    cam = scene().create_node("Physical", "Cam");
    recipe({{"env_override", true}, {"env_hdri_path", hdri}, {"env_rotation", 90.0}, {"env_intensity", 1.5}});
  }
  void TearDown() override {
    env::TEXMAP_CACHE_().clear();
    orvex_postfx::forget_applied();
    StandinTest::TearDown();
  }
  void recipe(const Json& values) { ASSERT_TRUE(orvex_appdata::_set_app_data(node_value(cam), values)); }
  HostValue renderer() { return rt.get("renderers").get("current"); }
  // The environment and every renderer property, as text.
  std::string state() {
    std::string s = "env=" + rt.get("environmentMap").text() + " use=" + rt.get("useEnvironmentMap").text();
    for (const auto& [k, v] : scene().content().renderer->props.items()) s += " " + k + "=" + v.text();
    return s;
  }
  std::string hdri;
  std::shared_ptr<standin::Node> cam;
};

TEST_F(EnvHost, DetectsTheRendererFamilyByClassName) {
  const std::pair<const char*, const char*> cases[] = {
      {"CoronaRenderer", "corona"}, {"V_Ray_6", "vray"},         {"V_Ray_GPU_6", "vray"},
      {"my_CORONA_build", "corona"}, {"VRayNext", "vray"},       {"Corona_vray_hybrid", "corona"},
      {"Default_Scanline_Renderer", "standard"}, {"Arnold", "standard"},
  };
  for (const auto& [cls, family] : cases) {
    scene().set_renderer(std::make_shared<standin::BagObject>(cls, std::string(standin::SUPER_RENDERER)));
    EXPECT_EQ(env::detect_renderer(), family) << cls;
  }
}

TEST_F(EnvHost, FindsTheHdriOnDiskOrInTheMapFolders) {
  EXPECT_EQ(env::resolve_hdri_path({{"env_hdri_path", hdri}}), hdri);
  const std::string maps = path("maps");
  std::filesystem::create_directories(maps);
  std::ofstream(maps + "/moved.hdr") << "hdr";
  scene().host.map_paths = {maps};
  EXPECT_EQ(env::resolve_hdri_path({{"env_hdri_path", "D:\\HDRI\\moved.hdr"}, {"env_hdri_filename", ""}}), maps + "/moved.hdr");
  EXPECT_EQ(env::resolve_hdri_path({{"env_hdri_path", "/gone/x.hdr"}, {"env_hdri_filename", "moved.hdr"}}), maps + "/moved.hdr");
  EXPECT_EQ(env::resolve_hdri_path({{"env_hdri_path", "/gone/moved2.hdr"}}), std::nullopt);
  EXPECT_EQ(env::resolve_hdri_path(Json::object()), std::nullopt);
}

TEST_F(EnvHost, TexmapCacheReusesLiveTexmapsOnly) {
  scene().set_renderer("V_Ray_6");
  auto a = env::build_env_texmap("vray", hdri, 90, 1);
  auto b = env::build_env_texmap("vray", hdri, 90.00001, 1.0);
  EXPECT_EQ(a.tex, b.tex);
  EXPECT_EQ(env::build_env_texmap("vray", hdri, HostValue(), 1).tex, env::build_env_texmap("vray", hdri, 0, 1).tex);
  b.warnings.push_back("mine");
  EXPECT_TRUE(env::build_env_texmap("vray", hdri, 90, 1).warnings.empty());

  // A texmap the host deleted is built again.
  std::dynamic_pointer_cast<standin::BagObject>(a.tex.as_object())->deleted = true;
  const auto c = env::build_env_texmap("vray", hdri, 90, 1);
  EXPECT_NE(c.tex, a.tex);

  // Bounded: the 18th distinct build empties the cache first.
  env::TEXMAP_CACHE_().clear();
  for (int i = 0; i < 17; ++i) env::build_env_texmap("vray", hdri, i, 1);
  EXPECT_EQ(env::TEXMAP_CACHE_().size(), 17u);
  env::build_env_texmap("vray", hdri, 17, 1);
  EXPECT_EQ(env::TEXMAP_CACHE_().size(), 1u);

  // Nothing cached without a texmap.
  env::TEXMAP_CACHE_().clear();
  sim->runtime().define_function("Bitmaptexture", [](const HostArgs&) -> HostValue { throw HostError("no bitmaps"); });
  EXPECT_TRUE(env::build_env_texmap("standard", hdri, 0, 1).tex.is_none());
  EXPECT_TRUE(env::TEXMAP_CACHE_().empty());
}

TEST_F(EnvHost, ApplyThenRestoreLeavesEachRendererAsItWas) {
  for (const char* cls : {"CoronaRenderer", "V_Ray_6", "V_Ray_GPU_6", "Default_Scanline_Renderer"}) {
    scene().set_renderer(cls);
    const std::string before = state();
    const auto snap = env::snapshot_environment();
    const Json r = env::apply_env_override(cam->handle);
    EXPECT_EQ(r["status"], "applied") << cls << r.dump();
    EXPECT_TRUE(r["applied"].get<bool>());
    EXPECT_EQ(r["hdri"], "Sky.hdr");
    EXPECT_EQ(r["post"]["status"], "skipped");
    EXPECT_FALSE(r["texmap"].contains("tex"));
    EXPECT_NE(state(), before) << cls;
    EXPECT_FALSE(rt.get("environmentMap").is_none());
    EXPECT_TRUE(env::restore_environment(snap)) << cls;
    EXPECT_EQ(state(), before) << cls;
    EXPECT_TRUE(env::restore_environment(snap));  // a snapshot may be restored again
  }
  EXPECT_TRUE(scene().undo_steps().empty());
  EXPECT_FALSE(env::restore_environment(env::EnvSnapshot{}));
  EXPECT_FALSE(env::restore_environment(std::nullopt));
}

TEST_F(EnvHost, RestoreUsesTheRendererObjectOfTheSnapshot) {
  scene().set_renderer("CoronaRenderer");
  const HostValue corona = renderer();
  const auto snap = env::snapshot_environment();
  env::apply_env_override(cam->handle);
  EXPECT_TRUE(corona.get("bg_texmapUseDirect").as_bool());
  scene().set_renderer("V_Ray_6");
  EXPECT_TRUE(env::restore_environment(snap));
  EXPECT_FALSE(corona.get("bg_texmapUseDirect").as_bool());
  EXPECT_TRUE(corona.get("bg_texmapDirect").is_none());
  EXPECT_TRUE(rt.get("environmentMap").is_none());

  // Without a renderer object and with another family now, the slots are skipped.
  env::EnvSnapshot bare = snap;
  orvex_renderer_base::put_prop(bare, "renderer_obj", HostValue());
  env::apply_env_override(cam->handle);
  EXPECT_TRUE(env::restore_environment(bare));
  EXPECT_TRUE(rt.get("environmentMap").is_none());
}

TEST_F(EnvHost, SnapshotFailsWhenTheHostRefuses) {
  sim->runtime().set_missing("useEnvironmentMap");
  try {
    env::snapshot_environment();
    ADD_FAILURE() << "no error";
  } catch (const orvex_errors::SnapshotError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Environment snapshot failed: ", 0), 0u) << e.what();
  }
  // The apply fails and has nothing to roll back.
  const Json r = env::apply_env_override(cam->handle);
  EXPECT_EQ(r["status"], "failed");
  EXPECT_FALSE(r.contains("post"));
}

TEST_F(EnvHost, ResultStatusTable) {
  scene().set_renderer("V_Ray_6");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* status;
    Json errors;
    bool post;
  };
  auto deleted = scene().create_node("Physical", "Gone");
  const std::int64_t gone = deleted->handle;
  const Case cases[] = {
      {"environment off", [&] { recipe({{"env_override", false}}); }, "skipped", Json::array(), true},
      {"hdri missing", [&] { recipe({{"env_override", true}, {"env_hdri_path", "C:\\maps\\lost.hdr"}}); }, "failed",
       Json::array({"HDRI file was not found"}), false},
      {"no gi slots",
       [&] {
         auto r = std::make_shared<standin::BagObject>("V_Ray_6", std::string(standin::SUPER_RENDERER));
         r->props = standin::class_defaults("V_Ray_6");
         r->props.erase("environment_gi_on");
         r->props.erase("environment_gi_map");
         scene().set_renderer(r);
       },
       "failed", Json::array({"Vray environment property missing: environment_gi_on, environment_gi_map"}), false},
      {"texmap warning",
       [&] {
         scene().set_renderer("V_Ray_6");
         scene().set_available(standin::Family::VRay, false);
         env::TEXMAP_CACHE_().clear();  // the V-Ray bitmap of the case before is still alive
       },
       "warning", Json::array(), true},
  };
  for (const Case& c : cases) {
    recipe({{"env_override", true}, {"env_hdri_path", hdri}, {"env_rotation", Json()}, {"env_intensity", Json()}});
    c.arrange();
    const std::string before = state();
    const Json r = env::apply_env_override(cam->handle);
    EXPECT_EQ(r["status"], c.status) << c.name << r.dump();
    EXPECT_EQ(r.contains("post"), c.post) << c.name;
    if (!c.errors.empty()) {
      EXPECT_EQ(r["errors"], c.errors) << c.name;
    }
    if (std::string(c.status) != "warning") {
      EXPECT_EQ(state(), before) << c.name;
    }
  }
  const Json missing = env::apply_env_override(cam->handle);  // last case: V-Ray gone, fallback warnings
  EXPECT_EQ(missing["warnings"][0].get<std::string>().rfind("V-Ray bitmap unavailable: ", 0), 0u);

  recipe({{"env_override", true}, {"env_hdri_path", "C:\\maps\\lost.hdr"}});
  const Json lost = env::apply_env_override(cam->handle);
  EXPECT_TRUE(lost["missing_hdri"].get<bool>());
  EXPECT_EQ(lost["hdri"], "lost.hdr");

  scene().delete_node(deleted);
  const Json none = env::apply_env_override(gone);
  EXPECT_EQ(none["errors"], Json::array({"Camera node is unavailable"}));
  EXPECT_FALSE(none.contains("post"));

  // A snapshot without a key the restore needs: refused before any change.
  recipe({{"env_override", true}, {"env_hdri_path", hdri}});
  scene().set_available(standin::Family::VRay, true);
  scene().set_renderer("CoronaRenderer");
  const HostValue env_before = rt.get("environmentMap");
  const Json partial = env::apply_env_override(cam->handle, [] {
    auto s = env::snapshot_environment();
    std::erase_if(s, [](const auto& kv) { return kv.first == "use_env_map" || kv.first == "bg_direct"; });
    return s;
  });
  EXPECT_EQ(partial["errors"], Json::array({"Environment snapshot incomplete: bg_direct, use_env_map"}));
  EXPECT_EQ(rt.get("environmentMap"), env_before);
}

TEST_F(EnvHost, AFailingRendererApplyRollsBack) {
  scene().set_renderer(std::make_shared<RefusingRenderer>("CoronaRenderer", "bg_texmapDirect"));
  const std::string before = state();
  int restores = 0;
  const Json r = env::apply_env_override(cam->handle, {}, [&](const std::optional<env::EnvSnapshot>& s) {
    ++restores;
    return env::restore_environment(s);
  });
  EXPECT_EQ(r["status"], "failed");
  EXPECT_FALSE(r["applied"].get<bool>());
  EXPECT_EQ(r["errors"], Json::array({"-- Runtime error: bg_texmapDirect refused"}));
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(state(), before);  // bg_texmapUseDirect, set before the refusal, is back

  const Json twice = env::apply_env_override(cam->handle, {}, [](const std::optional<env::EnvSnapshot>&) -> bool {
    throw HostError("no way back");
  });
  EXPECT_EQ(twice["errors"], Json::array({"-- Runtime error: bg_texmapDirect refused", "Rollback failed: no way back"}));
}

}  // namespace

namespace {

using namespace standin_test;
namespace env = orvex_environment;
using orx::Json;

class EnvPost : public EnvHost {
 protected:
  void SetUp() override {
    EnvHost::SetUp();
    scene().set_renderer("CoronaRenderer");
    scene().content().corona.post_settings = "float colorMap.exposure = 0\n";
  }
  void post_preset(const std::string& renderer) {
    recipe({{"post_override", true}, {"post_renderer", renderer}, {"post_name", "p.conf"},
            {"post_data", "float colorMap.exposure = 2\n"}, {"post_lm_name", ""}, {"post_lm_data", ""}});
  }
};

TEST_F(EnvPost, RestorePutsThePostSettingsBackWithTheEnvironment) {
  post_preset("corona");
  const std::string before = state();
  const auto snap = env::snapshot_environment();
  const Json r = env::apply_env_override(cam->handle);
  EXPECT_EQ(r["status"], "applied") << r.dump();
  EXPECT_EQ(r["post"]["status"], "applied");
  EXPECT_EQ(scene().content().corona.post_settings, "float colorMap.exposure = 2\n");
  EXPECT_TRUE(env::restore_environment(snap));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(scene().content().corona.post_settings, "float colorMap.exposure = 0\n");

  // Corona refuses its own settings back: the environment is back all the same, the answer false.
  env::apply_env_override(cam->handle);
  standin::post_scripts(*sim).load_answer = false;
  EXPECT_FALSE(env::restore_environment(snap));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(scene().content().corona.post_settings, "float colorMap.exposure = 2\n");
}

TEST_F(EnvPost, PostResultDecidesTheFinalStatus) {
  struct Case {
    const char* name;
    bool env_on;
    const char* post_renderer;
    HostValue load_answer;
    const char* status;
    bool applied, post_failed;
  };
  const Case cases[] = {
      {"environment off, post applied", false, "corona", true, "applied", false, false},
      {"environment off, post for the other renderer", false, "vray", true, "warning", false, false},
      {"environment on, post for the other renderer", true, "vray", true, "warning", true, false},
      {"environment on, post refused", true, "corona", false, "failed", true, true},
  };
  for (const Case& c : cases) {
    orvex_postfx::forget_applied();
    recipe({{"env_override", c.env_on}});
    post_preset(c.post_renderer);
    standin::post_scripts(*sim).load_answer = c.load_answer;
    const Json r = env::apply_env_override(cam->handle);
    EXPECT_EQ(r["status"], c.status) << c.name << r.dump();
    EXPECT_EQ(r["applied"], c.applied) << c.name;
    EXPECT_EQ(r.contains("post_failed"), c.post_failed) << c.name;
    if (c.post_failed) {
      EXPECT_EQ(r["errors"][0].get<std::string>().rfind("Post preset could not be applied: ", 0), 0u) << r.dump();
      EXPECT_FALSE(rt.get("environmentMap").is_none());  // the environment stays set
    }
  }
}

}  // namespace
