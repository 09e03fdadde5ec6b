// The runtime surface as the plug-in reaches it through `rt`: name lookup, globals, errors,
// classes and the plug-in switch, scene queries, layers, viewports and renders.
#include "standin/tests/fixture.h"

#include <QImage>

#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

namespace standin_test {
namespace {

class HostRuntime : public StandinTest {};

TEST_F(HostRuntime, InstalledBeforeLoadingItIsTheHost) {
  EXPECT_TRUE(HAS_MAX());
  EXPECT_TRUE(static_cast<bool>(rt));
}

TEST_F(HostRuntime, NamesAreFoundWithoutRegardToCase) {
  auto cam = scene().create_node("Targetcamera", "Cam");
  HostValue c = node_value(cam);
  const std::vector<std::pair<std::string, std::string>> spellings = {
      {"getAppData", "GETAPPDATA"}, {"Matrix3", "matrix3"},   {"TargetObject", "Targetobject"},
      {"LayerManager", "layermanager"}, {"Name", "name"},   {"classOf", "ClassOf"},
  };
  for (const auto& [a, b] : spellings) {
    EXPECT_FALSE(rt.get(a).is_none()) << a;
    EXPECT_TRUE(rt.get(a) == rt.get(b) || (rt.get(a).is_function() && rt.get(b).is_function())) << a << " / " << b;
  }
  // Members, properties, keywords.
  rt.get("viewport").get("setFOV").call(60.0);
  EXPECT_EQ(rt.get("VIEWPORT").get("getfov").call(), HostValue(60.0));
  rt.get("viewport").get("SetFOV").call(50.0);
  EXPECT_EQ(rt.get("viewport").get("getFOV").call(), HostValue(50.0));
  EXPECT_TRUE(rt.call("hasProperty", c, "FOV").as_bool());
  EXPECT_EQ(c.get("NAME"), HostValue("Cam"));
  EXPECT_EQ(rt.call("getNodeByName", "cam"), c) << "node names match without case unless exact";
  EXPECT_TRUE(rt.call("getNodeByName", "cam", kw("EXACT", true)).is_none());
  // The class text of a target and the class global spelt another way compare equal.
  HostValue target = c.get("target");
  EXPECT_EQ(rt.call("classOf", target).text(), "Targetobject");
  EXPECT_TRUE(rt.call("classOf", target) == rt.get("TargetObject"));
  EXPECT_TRUE(rt.call("classOf", rt.call("matrix3", 1)) == rt.get("Matrix3"));
}

TEST_F(HostRuntime, UnknownGlobalsAreUndefinedAndScriptGlobalsStay) {
  EXPECT_TRUE(rt.get("noSuchGlobalAnywhere").is_none());
  rt.set("OrvexHUD", true);
  EXPECT_EQ(rt.get("orvexhud"), HostValue(true));
  scene().reset();
  EXPECT_EQ(rt.get("OrvexHUD"), HostValue(true)) << "script globals outlive the scene";
  EXPECT_THROW(rt.set("rootNode", 1), HostError) << "system globals are read-only";
  EXPECT_THROW(rt.set("renderWidth", "wide"), HostError);
}

TEST_F(HostRuntime, MissingPropertiesAndHostErrorsAreApart) {
  auto box = scene().create_node("Box", "B");
  HostValue b = node_value(box);
  EXPECT_THROW(b.get("focal_length_mm"), MissingAttribute);
  EXPECT_THROW(b.set("focal_length_mm", 5.0), MissingAttribute);
  EXPECT_FALSE(rt.call("hasProperty", b, "focal_length_mm").as_bool());
  EXPECT_THROW(b.set("height", "tall"), HostError) << "a refused set is a host error";
  EXPECT_THROW(rt.execute("not a script the host knows"), HostError);
  EXPECT_THROW(rt.get("renderers").get("current").get("noSuchSetting"), MissingAttribute);

  sim->runtime().set_missing("escapeEnable");
  EXPECT_THROW(rt.get("escapeEnable"), MissingAttribute);
  sim->runtime().set_missing("escapeEnable", false);
  EXPECT_EQ(rt.get("escapeEnable"), HostValue(true));
}

TEST_F(HostRuntime, PropertiesReadBackWhatWasWritten) {
  auto cam = scene().create_node("Physical", "Cam");
  HostValue c = node_value(cam);
  c.set("f_number", 4);  // an integer into a float property
  EXPECT_TRUE(c.get("f_number").is_double());
  EXPECT_EQ(c.get("f_number"), HostValue(4.0));
  HostValue corona = rt.call("CoronaRenderer");
  rt.get("renderers").set("current", corona);
  rt.get("renderers").get("current").set("progressive_timeLimit", 60000);
  EXPECT_EQ(rt.get("renderers").get("current").get("progressive_timeLimit"), HostValue(60000));
  EXPECT_EQ(rt.call("classOf", rt.get("renderers").get("current")).text(), "CoronaRenderer");
  // Lens and field of view stay consistent.
  EXPECT_NEAR(c.get("fov").as_number(), 2 * std::atan(18.0 / 40.0) * 180 / std::numbers::pi, 1e-9);
  c.set("fov", 90.0);
  EXPECT_NEAR(c.get("focal_length_mm").as_number(), 18.0, 1e-9);
  EXPECT_NEAR(rt.get("cameraFOV").get("MMtoFOV").call(18.0).as_number(), 90.0, 1e-9);
}

class WithoutRendererPlugins : public StandinTest {
  standin::Options options() override {
    standin::Options o;
    o.corona = false;
    o.vray = false;
    return o;
  }
};

TEST_F(WithoutRendererPlugins, TheirClassesAreUndefined) {
  for (const char* name : {"CoronaCam", "CoronaRenderer", "CoronaBitmap", "CoronaSky", "VRayPhysicalCamera", "V_Ray_6",
                           "VRayHDRI", "VRaySun"})
    EXPECT_TRUE(rt.get(name).is_none()) << name;
  for (const char* name : {"Physical", "Freecamera", "Bitmaptexture", "Default_Scanline_Renderer"})
    EXPECT_TRUE(rt.get(name).is_class()) << name;
  EXPECT_THROW(scene().create_node("CoronaCam"), HostError);
  rt.set("CoronaCam", 1);  // an undefined name takes a script global, as in the host
  EXPECT_EQ(rt.get("CoronaCam"), HostValue(1));
}

TEST_F(HostRuntime, ThePluginSwitchWorksAtRunTime) {
  ASSERT_TRUE(rt.get("VRayPhysicalCamera").is_class());
  scene().set_available(standin::Family::VRay, false);
  EXPECT_TRUE(rt.get("VRayPhysicalCamera").is_none());
  EXPECT_TRUE(rt.get("CoronaCam").is_class());
}

TEST_F(HostRuntime, CollectionsHoldTheSceneInHostOrder) {
  auto cam = scene().create_node("Targetcamera", "Cam");
  auto light = scene().create_node("Targetspot", "Spot");
  auto box = scene().create_node("Box", "Box");
  auto names = [](const HostValue& coll) {
    std::vector<std::string> out;
    for (const auto& v : coll.as_object()->items()) out.push_back(v.get("name").as_string());
    return out;
  };
  EXPECT_EQ(names(rt.get("cameras")), (std::vector<std::string>{"Cam", "Cam.Target"}));
  EXPECT_EQ(names(rt.get("lights")), (std::vector<std::string>{"Spot", "Spot.Target"}));
  EXPECT_EQ(names(rt.get("geometry")), (std::vector<std::string>{"Cam.Target", "Spot.Target", "Box"}));
  EXPECT_EQ(rt.get("geometry").get("count"), HostValue(3));
  EXPECT_TRUE(rt.call("superClassOf", node_value(light)) == rt.get("light"));
  EXPECT_EQ(standin::lower(rt.call("superClassOf", node_value(light)).text()), "light");
  EXPECT_TRUE(rt.call("superClassOf", node_value(box)) == rt.get("GeometryClass"));
  rt.call("select", HostArray{node_value(box), node_value(cam)});
  EXPECT_EQ(names(rt.get("selection")), (std::vector<std::string>{"Box", "Cam"}));
  rt.call("clearSelection");
  EXPECT_EQ(rt.get("selection").get("count"), HostValue(0));
}

TEST_F(HostRuntime, HandlesNamesAndDeletion) {
  auto a = scene().create_node("Physical", "Camera001");
  auto b = scene().create_node("Physical");
  EXPECT_EQ(b->name, "Physical001");
  EXPECT_EQ(rt.call("uniqueName", "Camera"), HostValue("Camera002"));
  EXPECT_NE(a->handle, b->handle);
  EXPECT_EQ(rt.call("getHandleByAnim", node_value(a)), HostValue(a->handle));
  EXPECT_EQ(rt.call("getAnimByHandle", a->handle), node_value(a));
  rt.call("delete", node_value(a));
  auto c = scene().create_node("Box");
  EXPECT_GT(c->handle, b->handle) << "handles are never reused";
  EXPECT_TRUE(rt.call("getNodeByName", "Camera001").is_none());
  // Copies get a new handle and name, and keep data and attributes.
  rt.call("setAppData", node_value(b), 7, "data");
  HostValue copy = rt.call("copy", node_value(b));
  EXPECT_NE(copy.as_node()->handle(), b->handle);
  EXPECT_EQ(copy.get("name"), HostValue("Physical002"));
  EXPECT_EQ(rt.call("getAppData", copy, 7), HostValue("data"));
}

// snapshotAsMesh gives the world mesh; under a mirroring transform its faces still point out.
TEST_F(HostRuntime, SnapshotMeshIsInWorldSpaceWithFacesOutEvenWhenMirrored) {
  for (double mirror : {1.0, -1.0}) {
    const standin::Matrix3 tm({mirror, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1000, 0, 0});
    auto box = scene().create_node("Box", "", tm);  // 100 mm cube standing on its pivot
    HostValue m = rt.call("snapshotAsMesh", node_value(box));
    ASSERT_EQ(rt.call("getNumFaces", m), HostValue(12)) << mirror;
    const standin::Vec3 centre{1000, 0, 50};
    for (int f = 1; f <= 12; ++f) {
      const standin::Vec3 corners = standin::to_vec3(rt.call("getFace", m, f));
      standin::Vec3 mid;
      for (double k : {corners.x, corners.y, corners.z}) mid += standin::to_vec3(rt.call("getVert", m, k)) / 3.0;
      EXPECT_NEAR(std::fabs(mid.x - 1000), 0.0, 50.0 + 1e-9) << "world space";
      const standin::Vec3 n = standin::to_vec3(rt.call("getFaceNormal", m, f));
      EXPECT_GT(standin::dot(n, mid - centre), 0.0) << "face " << f << " mirror " << mirror;
    }
    EXPECT_THROW(rt.call("getFaceNormal", m, 13), HostError);
  }
}

TEST_F(HostRuntime, DuplicatingACameraWithItsTargetTheWayThePluginDoes) {
  auto src = scene().create_node("Targetcamera", "Cam");
  HostValue s = node_value(src);
  HostValue copy = rt.call("copy", s);
  copy.set("name", rt.call("uniqueName", "Cam_copy"));
  HostValue tcopy = rt.call("copy", s.get("target"));
  copy.set("target", tcopy);
  tcopy.set("name", copy.get("name").as_string() + ".Target");
  HostValue p = tcopy.get("pos");
  p.set("x", p.get("x").as_number() + 50.0);
  tcopy.set("pos", p);

  EXPECT_EQ(copy.get("name"), HostValue("Cam_copy001"));
  EXPECT_EQ(rt.call("classOf", copy).text(), "Targetcamera");
  EXPECT_TRUE(copy.get("target") == tcopy);
  EXPECT_TRUE(s.get("target") != tcopy) << "the source keeps its own target";
  EXPECT_EQ(tcopy.get("pos").get("x"), HostValue(50.0));
  rt.call("delete", tcopy);
  EXPECT_TRUE(rt.call("isDeleted", copy).as_bool());
  EXPECT_FALSE(rt.call("isDeleted", s).as_bool());
}

TEST_F(HostRuntime, SceneEditsMarkTheSceneAsChanged) {
  auto cam = scene().create_node("Physical", "Cam");
  struct Case {
    const char* what;
    std::function<void()> edit;
    bool marks;
  };
  const std::vector<Case> cases = {
      {"property", [&] { node_value(cam).set("f_number", 2.0); }, true},
      {"render size", [&] { rt.set("renderWidth", 1234); }, true},
      {"viewport camera", [&] { rt.get("viewport").get("setCamera").call(node_value(cam)); }, true},
      {"safe frames", [&] { rt.set("displaySafeFrames", !rt.get("displaySafeFrames").as_bool()); }, true},
      {"new node", [&] { rt.call("Box"); }, true},
      {"application data", [&] { rt.call("setAppData", node_value(cam), 5, "x"); }, false},
      {"selection", [&] { rt.call("select", node_value(cam)); }, true},
      {"reading", [&] { (void)rt.get("cameras").get("count"); }, false},
  };
  for (const auto& c : cases) {
    rt.call("setSaveRequired", false);
    c.edit();
    EXPECT_EQ(rt.call("getSaveRequired").as_bool(), c.marks) << c.what;
  }
}

TEST_F(HostRuntime, Layers) {
  HostValue lm = rt.get("LayerManager");
  EXPECT_EQ(lm.get("count"), HostValue(1));
  EXPECT_EQ(lm.get("getLayer").call(0).get("name"), HostValue("0"));
  HostValue walls = lm.get("newLayerFromName").call("Walls");
  ASSERT_FALSE(walls.is_none());
  EXPECT_TRUE(lm.get("newLayerFromName").call("WALLS").is_none()) << "a name that exists gives undefined";
  EXPECT_TRUE(lm.get("getLayerFromName").call("Nope").is_none());
  EXPECT_TRUE(lm.get("getLayerFromName").call("walls") == walls) << "one value per layer";
  HostValue inner = lm.get("newLayerFromName").call("Inner");
  inner.get("setParent").call(walls);
  EXPECT_TRUE(inner.get("getParent").call() == walls);
  EXPECT_THROW(walls.get("setParent").call(inner), HostError);

  auto box = scene().create_node("Box", "B");
  inner.get("addNode").call(node_value(box));
  EXPECT_TRUE(node_value(box).get("layer") == inner);
  HostValue nodes = inner.get("nodes").call(byref("arr"));
  EXPECT_EQ(nodes.as_array()[1], (HostValue(HostArray{node_value(box)})));
  walls.set("on", false);
  EXPECT_FALSE(scene().visible(*box)) << "a layer inside one that is off is off";
}

TEST_F(HostRuntime, ViewportsAndActiveCamera) {
  HostValue vp = rt.get("viewport");
  EXPECT_EQ(vp.get("numViews"), HostValue(4));
  EXPECT_EQ(vp.get("activeViewport"), HostValue(4));
  EXPECT_TRUE(rt.call("getActiveCamera").is_none());
  auto cam = scene().create_node("Physical", "Cam", standin::Matrix3::look_at({0, -100, 50}, {0, 0, 0}));
  vp.get("setCamera").call(node_value(cam));
  EXPECT_EQ(rt.call("getActiveCamera"), node_value(cam));
  EXPECT_EQ(vp.get("getType").call(), HostValue(HostName{"VIEW_CAMERA"}));
  EXPECT_TRUE(standin::near(standin::to_matrix3(vp.get("getTM").call()), cam->transform.inverse()))
      << "the view matrix of a camera view is the inverse of the camera's transform";
  EXPECT_TRUE(rt.call("getSaveRequired").as_bool()) << "the viewport camera switch marks the scene";
  rt.call("setSaveRequired", false);
  rt.set("displaySafeFrames", true);
  EXPECT_TRUE(rt.call("getSaveRequired").as_bool());
  vp.set("activeViewport", 2);
  EXPECT_TRUE(rt.call("getActiveCamera").is_none());
  EXPECT_TRUE(vp.get("getCamera").call(kw("index", 4)) == node_value(cam));
  EXPECT_THROW(vp.set("activeViewport", 5), HostError);
}

TEST_F(HostRuntime, RendersThroughTheHookAndStopsOnEsc) {
  auto cam = scene().create_node("Physical", "Cam");
  std::vector<std::int64_t> asked;
  scene().render_image = [&](const Scene&, const standin::RenderRequest& r) {
    asked.push_back(r.camera);
    QImage img(static_cast<int>(r.width), static_cast<int>(r.height), QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
  };
  HostValue result = rt.call("render", kw("camera", node_value(cam)), kw("outputFile", path("out.png")), kw("vfb", false),
                             kw("outputwidth", 64), kw("outputheight", 32), byref("cancelled", false));
  ASSERT_TRUE(result.is_array());
  EXPECT_EQ(result.as_array().back(), HostValue(false));
  QImage written(QString::fromStdString(path("out.png")));
  EXPECT_EQ(written.size(), QSize(64, 32));
  EXPECT_EQ(written.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(asked, (std::vector<std::int64_t>{cam->handle}));

  // Esc during the render, and actions queued for the render's middle.
  bool ran_inside = false;
  scene().queue_during_next_render([&] {
    ran_inside = scene().rendering();
    scene().press_esc(true);
  });
  result = rt.call("render", kw("outputFile", path("esc.png")), byref("cancelled", false));
  EXPECT_TRUE(ran_inside);
  EXPECT_EQ(result.as_array().back(), HostValue(true));
  EXPECT_TRUE(rt.get("keyboard").get("escPressed").as_bool());
  EXPECT_FALSE(std::filesystem::exists(path("esc.png"))) << "a cancelled render writes no file";

  scene().press_esc(false);
  auto out = sim->user_render({.camera = 0, .region = true});
  EXPECT_FALSE(out.cancelled);
  EXPECT_FALSE(rt.get("keyboard").get("escPressed").as_bool());
  EXPECT_EQ(rt.call("getRenderType"), HostValue(HostName{"region"}));
  EXPECT_EQ(scene().last_rendered_image.size(), QSize(640, 480));

  // Corona reports an interactive render while it runs, and its own setting again after it.
  std::int64_t during = -1;
  rt.get("callbacks").get("addScript").call(HostName{"postRenderFrame"}, HostFunction([&](const HostArgs&) -> HostValue {
                                              during = scene().content().corona.render_type;
                                              return {};
                                            }),
                                            kw("id", HostName{"probe"}));
  sim->user_render({.corona_interactive = true});
  EXPECT_EQ(during, 3);
  EXPECT_EQ(scene().content().corona.render_type, 0) << "the next render is not interactive";
  sim->user_render();
  EXPECT_EQ(during, 0);
}

TEST_F(HostRuntime, OnlyTheMainThreadReachesTheHost) {
  EXPECT_EQ(rt.get("renderWidth"), HostValue(640));
  std::string error;
  std::thread worker([&] {
    try {
      rt.set("renderWidth", 800);
      error = "no error";
    } catch (const HostError& e) {
      error = e.what();
    }
  });
  worker.join();
  EXPECT_NE(error.find("main thread"), std::string::npos) << error;
  EXPECT_EQ(rt.get("renderWidth"), HostValue(640)) << "the refused write changed nothing";
}

TEST_F(HostRuntime, UndefinedWhenTheSceneIsGone) {
  HostValue stale = node_value(scene().create_node("Box"));
  standin::uninstall_all();
  sim.reset();
  EXPECT_THROW(stale.get("name"), HostError);
  EXPECT_THROW(rt.get("rootNode"), RuntimeUnavailable) << "no host registered any more";
}

TEST(HostLess, NotInstalledMeansNoHost) {
  standin::uninstall_all();
  EXPECT_FALSE(HAS_MAX());
  EXPECT_FALSE(static_cast<bool>(rt));
  EXPECT_THROW(rt.get("cameras"), RuntimeUnavailable);
}

}  // namespace
}  // namespace standin_test
