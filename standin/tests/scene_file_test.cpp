// Scene files: application data, the hide-reference attribute, meshes and node references
// survive save and reopen; a bad file changes nothing.
#include "standin/raster.h"
#include "standin/tests/fixture.h"

#include <algorithm>

#include <fstream>

namespace standin_test {
namespace {

constexpr std::int64_t CAM_SLOT = 1067354737, SCENE_SLOT = 1067354738, LAYER_SLOT = 1067354739;

class SceneFile : public StandinTest {};

TEST_F(SceneFile, AppDataOnNodeRootAndLayerSurvivesByteForByte) {
  // Texts the plug-in may find stored: its records, corrupt records, bytes that are no UTF-8.
  const std::vector<std::string> texts = {
      R"({"schema_version": 2, "name": "Caf\u00e9"})",
      "{\"broken\": [1, 2",
      std::string("not utf-8: \xff\xfe\x80 end"),
      std::string("nul\0inside\ttab\r\n", sizeof("nul\0inside\ttab\r\n") - 1),
      "",
  };
  auto cam = scene().create_node("Physical", "Cam");
  auto layer = scene().new_layer("Walls");
  HostValue cam_v = node_value(cam);
  EXPECT_TRUE(rt.call("getAppData", cam_v, CAM_SLOT).is_none()) << "an empty slot reads as undefined";

  HostValue layer_v = rt.get("LayerManager").get("getLayerFromName").call("walls");
  HostValue targ = layer_v.get("layerAsRefTarg");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    rt.call("setAppData", cam_v, CAM_SLOT + static_cast<std::int64_t>(i) * 10, texts[i]);
    rt.call("setAppData", rt.get("rootNode"), SCENE_SLOT + static_cast<std::int64_t>(i) * 10, texts[i]);
    rt.call("setAppData", targ, LAYER_SLOT + static_cast<std::int64_t>(i) * 10, texts[i]);
  }
  scene().save(path("a.json"));
  scene().reset();
  EXPECT_TRUE(rt.call("getAppData", rt.get("rootNode"), SCENE_SLOT).is_none()) << "reset leaves no data behind";
  scene().open(path("a.json"));

  HostValue cam2 = rt.call("getNodeByName", "Cam");
  HostValue targ2 = rt.get("LayerManager").get("getLayerFromName").call("Walls").get("layerAsRefTarg");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto k = static_cast<std::int64_t>(i) * 10;
    EXPECT_EQ(rt.call("getAppData", cam2, CAM_SLOT + k), HostValue(texts[i])) << i;
    EXPECT_EQ(rt.call("getAppData", rt.get("rootNode"), SCENE_SLOT + k), HostValue(texts[i])) << i;
    EXPECT_EQ(rt.call("getAppData", targ2, LAYER_SLOT + k), HostValue(texts[i])) << i;
  }
}

TEST_F(SceneFile, HideRefsWithADeletedEntrySurviveReopen) {
  auto cam = scene().create_node("Physical", "Cam");
  auto chair = scene().create_node("Box", "Chair");
  auto lamp = scene().create_node("Omnilight", "Lamp");
  auto gone = scene().create_node("Box", "Gone");
  HostValue cam_v = node_value(cam);
  EXPECT_FALSE(rt.call("isProperty", cam_v, HostName{"orxHideRefs"}).as_bool());

  rt.get("custAttributes").get("add").call(cam_v, HostValue(std::make_shared<standin::AttribDefObject>("orxHideRefs")));
  auto monitor = [&](const std::shared_ptr<standin::Node>& n) {
    return rt.get("nodeTransformMonitor").call(kw("node", node_value(n)), kw("forwardTransformChangeMsgs", false));
  };
  HostValue attr = cam_v.get("orxHideRefs");
  attr.set("refs", HostArray{monitor(chair), HostValue(), monitor(lamp), monitor(gone)});
  attr.set("names", HostArray{"Chair", "Never a node", "Lamp", "Gone \u00e9 \"q\""});
  rt.call("delete", node_value(gone));
  ASSERT_TRUE(cam_v.get("orxHideRefs").get("refs").as_array()[3].get("node").is_none())
      << "a monitor of a deleted node reads as having no node";

  scene().save(path("refs.json"));
  scene().open(path("refs.json"));

  HostValue cam2 = rt.call("getNodeByName", "Cam");
  ASSERT_TRUE(rt.call("isProperty", cam2, HostName{"ORXHIDEREFS"}).as_bool());
  EXPECT_FALSE(rt.call("isProperty", rt.call("getNodeByName", "Chair"), HostName{"orxHideRefs"}).as_bool());
  HostArray refs = cam2.get("orxHideRefs").get("refs").as_array();
  HostArray names = cam2.get("orxHideRefs").get("names").as_array();
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_EQ(refs[0].get("node"), rt.call("getNodeByName", "Chair"));
  EXPECT_TRUE(refs[1].is_none()) << "an entry without a monitor stays without one";
  EXPECT_EQ(refs[2].get("node"), rt.call("getNodeByName", "Lamp"));
  EXPECT_TRUE(refs[3].get("node").is_none()) << "the deleted entry keeps its monitor without a node";
  EXPECT_EQ(names, (HostArray{"Chair", "Never a node", "Lamp", "Gone \u00e9 \"q\""}));
}

TEST_F(SceneFile, ReferencesAndMeshesAreMappedToTheReopenedNodes) {
  auto cam = scene().create_node("Targetcamera", "Cam");
  auto head = scene().create_node("Dummy", "Group");
  auto box = scene().create_node("Box", "Table", standin::Matrix3::translation({10, 20, 30}));
  scene().set_parent(*box, head.get());
  scene().set_mesh(*box, standin::Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0.1}}, {{0, 1, 2}}});
  scene().set_layer(*box, scene().new_layer("Furniture"));
  scene().set_hidden(*box, true);
  node_value(cam).set("fov", 60.5);
  scene().set_viewport_camera(2, cam);
  scene().select({box, cam});
  scene().set_render_size(1600, 900);
  const std::int64_t old_cam = cam->handle, old_box = box->handle;

  scene().save(path("s.json"));
  scene().open(path("s.json"));

  auto cam2 = scene().node_by_name("Cam"), box2 = scene().node_by_name("Table");
  auto target2 = scene().node_by_name("Cam.Target"), head2 = scene().node_by_name("Group");
  ASSERT_TRUE(cam2 && box2 && target2 && head2);
  EXPECT_NE(cam2->handle, old_cam) << "a reopened scene gets new handles";
  EXPECT_NE(box2->handle, old_box);
  EXPECT_TRUE(rt.call("getAnimByHandle", old_cam).is_none()) << "the old scene's handles lead nowhere";
  EXPECT_EQ(cam2->target, target2->handle);
  EXPECT_EQ(target2->target_of, cam2->handle);
  EXPECT_EQ(box2->parent, head2->handle);
  EXPECT_EQ(box2->layer->name, "Furniture");
  EXPECT_TRUE(box2->hidden);
  EXPECT_EQ(box2->transform, standin::Matrix3::translation({10, 20, 30}));
  EXPECT_EQ(box2->mesh, (standin::Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0.1}}, {{0, 1, 2}}}));
  EXPECT_EQ(node_value(cam2).get("fov"), HostValue(60.5));
  EXPECT_EQ(scene().viewport_camera(2), cam2);
  EXPECT_EQ(scene().selection(), (std::vector<std::shared_ptr<standin::Node>>{box2, cam2}));
  EXPECT_EQ(rt.get("renderWidth"), HostValue(1600));
  EXPECT_EQ(rt.get("maxFileName"), HostValue("s.json"));
  EXPECT_EQ(rt.get("maxFilePath"), HostValue(dir.string() + "/"));
  EXPECT_FALSE(rt.call("getSaveRequired").as_bool());
}

class KeptHandles : public StandinTest {
 protected:
  standin::Options options() override {
    standin::Options o;
    o.keep_handles_on_open = true;
    return o;
  }
};

TEST_F(KeptHandles, ReopenKeepsTheStoredHandles) {
  auto cam = scene().create_node("Physical", "Cam");
  const std::int64_t h = cam->handle;
  scene().save(path("k.json"));
  scene().open(path("k.json"));
  EXPECT_EQ(rt.call("getAnimByHandle", h).get("name"), HostValue("Cam"));
  auto fresh = scene().create_node("Box");
  EXPECT_GT(fresh->handle, h) << "new nodes never take a stored handle";
}

// Everything a scene file holds comes back: saving a scene that was just opened writes the same
// text again (with kept handles, so that the texts can be compared as they are).
TEST_F(KeptHandles, SavingAnOpenedSceneWritesTheSameText) {
  Scene& s = scene();
  standin::attach_raster(s);  // primitive meshes
  auto walls = s.new_layer("Walls");
  auto inner = s.new_layer("Walls_Inner");
  s.set_layer_parent(*inner, walls);
  s.set_layer_on(*inner, false);
  s.set_app_data(inner->app_data, LAYER_SLOT, "0123456789abcdef");
  s.content().current_layer = walls;
  s.set_app_data(s.root()->app_data, SCENE_SLOT, std::string("{\"group_colors\": {}}\xff"));

  auto corona = s.create_node("CoronaCam", "Hero", standin::Matrix3::look_at({100, -900, 150}, {0, 0, 100}));
  s.set_prop(*corona, "fov", 61.5);
  s.set_prop(*corona, "targeted", true);
  s.set_prop(*corona, "colorMappingPipeline", HostValue(s.make_bag("Bitmaptexture")));
  auto free_cam = s.create_node("Freecamera", "Side");
  s.set_prop(*free_cam, "clipManually", true);
  auto lamp = s.create_node("Omnilight", "Lamp", standin::Matrix3::translation({0, 0, 250}));
  s.set_prop(*lamp, "on", false);
  auto box = s.create_node("Box", "Table");
  s.set_prop(*box, "height", 75.0);
  s.set_layer(*box, inner);
  s.set_hidden(*box, true);
  auto sphere = s.create_node("Sphere", "Ball");
  s.group({box, sphere}, "Set");
  s.set_app_data(corona->app_data, CAM_SLOT, R"({"notes": "t\u00e9te"})");
  s.set_hide_refs(*corona, standin::HideRefs{{standin::HideRefs::Monitor{box->handle}, std::nullopt}, {"Table", "gone"}});
  s.select({sphere, corona});

  s.set_units("inches", 2.0);
  s.content().slider_time = 12;
  s.set_render_size(1600, 1200);
  rt.set("renderPixelAspect", 1.25);
  rt.set("rendSaveFile", true);
  rt.set("rendOutputFilename", "/renders/shot.exr");
  rt.set("rendHidden", true);
  s.set_renderer("CoronaRenderer");
  rt.get("renderers").get("current").set("progressive_passLimit", 25);
  auto sky = s.make_bag("VRaySky");
  sky->set("sun_node", node_value(lamp));
  rt.set("environmentMap", HostValue(sky));
  rt.set("useEnvironmentMap", false);
  rt.set("backgroundColor", standin::make_color({10, 20, 30, 255}));
  auto element = s.make_bag("CShading_LightMix");
  element->set("elementName", "Mix");
  rt.get("maxOps").get("GetCurRenderElementMgr").call().get("AddRenderElement").call(HostValue(element));
  rt.get("maxOps").get("GetCurRenderElementMgr").call().get("SetRenderElementFilename").call(0, "/renders/mix.exr");
  s.content().corona.post_settings = "post";
  s.content().corona.lightmix_channels = 4;
  s.content().corona.statistics[5] = 1234.5;
  s.content().vray.layers_json = R"({"class":"root","properties":{"x":1},"sub-layers":[]})";
  s.set_viewport_camera(2, corona);
  s.set_viewport_type(3, "view_persp_user");
  s.set_viewport_fov(3, 70.0);
  s.set_active_viewport(2);
  s.set_safe_frames(true);
  rt.get("ViewportButtonMgr").set("EnableButtons", false);
  rt.get("hideByCategory").set("lights", true);
  rt.get("viewport").get("setGridVisibility").call(1, false);

  s.save(path("a.json"));
  const std::string first = s.to_file_text();
  s.open(path("a.json"));
  EXPECT_EQ(s.to_file_text(), first);
  // A few of the values, read back the way the plug-in reads them.
  EXPECT_EQ(rt.get("renderers").get("current").get("progressive_passLimit"), HostValue(25));
  EXPECT_EQ(rt.get("environmentMap").get("sun_node"), rt.call("getNodeByName", "Lamp"));
  EXPECT_EQ(rt.get("LayerManager").get("getLayerFromName").call("Walls_Inner").get("getParent").call(),
            rt.get("LayerManager").get("getLayerFromName").call("walls"));
  EXPECT_EQ(rt.get("units").get("SystemType"), HostValue(HostName{"inches"}));
}

TEST_F(KeptHandles, StoredHandlesNeverMeetTheNewRootsHandle) {
  // Handles 2, 3, ... saved from one session, opened in a fresh one whose next free handle is 2.
  std::vector<std::int64_t> saved;
  for (int i = 0; i < 5; ++i) saved.push_back(scene().create_node("Box", "B" + std::to_string(i))->handle);
  scene().save(path("h.json"));
  sim = standin::install_fresh(options());
  scene().open(path("h.json"));
  std::vector<std::int64_t> now;
  for (const auto& n : scene().nodes()) now.push_back(n->handle);
  EXPECT_EQ(now, saved) << "every node came back, each with its own stored handle";
  EXPECT_EQ(std::count(saved.begin(), saved.end(), scene().root()->handle), 0);
  EXPECT_GT(scene().create_node("Box")->handle, saved.back());
}

TEST_F(SceneFile, PropertiesAFileLeavesOutKeepTheirClassDefaults) {
  std::ofstream(path("min.json"), std::ios::binary) << R"({"format": "orvex-standin-scene", "version": 1,
    "layers": [{"id": 1, "name": "0"}],
    "nodes": [{"handle": 5, "name": "Cam", "class": "Physical", "superclass": "camera", "props": {"f_number": 2.8}}],
    "renderer": {"class": "CoronaRenderer", "superclass": "RendererClass", "props": {}}})";
  scene().open(path("min.json"));
  HostValue cam = rt.call("getNodeByName", "Cam");
  EXPECT_EQ(cam.get("f_number"), HostValue(2.8));
  EXPECT_EQ(cam.get("focal_length_mm"), HostValue(40.0));
  EXPECT_TRUE(rt.get("renderers").get("current").has("progressive_passLimit"));
}

TEST_F(SceneFile, TheSceneIdentityIsAnAbsolutePath) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  scene().save("rel.json");
  std::filesystem::current_path(before);
  EXPECT_EQ(rt.get("maxFileName"), HostValue("rel.json"));
  EXPECT_EQ(rt.get("maxFilePath"), HostValue(dir.string() + "/"));
}

TEST_F(SceneFile, AnUnreadableFileChangesNothingAndFiresNothing) {
  auto cam = scene().create_node("Physical", "Cam");
  scene().save(path("good.json"));
  listen({"filePreOpen", "filePostOpen"});
  const std::vector<std::pair<std::string, std::string>> files = {
      {"missing.json", ""},
      {"empty.json", ""},
      {"text.json", "not json"},
      {"other.json", R"({"format": "something else"})"},
      {"version.json", R"({"format": "orvex-standin-scene", "version": 99})"},
      {"twolayers.json", R"({"format": "orvex-standin-scene", "version": 1,
         "layers": [{"id": 1, "name": "0"}, {"id": 2, "name": "Walls"}, {"id": 3, "name": "WALLS"}]})"},
      {"layerid.json", R"({"format": "orvex-standin-scene", "version": 1,
         "layers": [{"id": 1, "name": "0"}, {"id": 1, "name": "Walls"}]})"},
      {"badtri.json", R"({"format": "orvex-standin-scene", "version": 1, "layers": [{"id": 1, "name": "0"}],
         "nodes": [{"handle": 5, "name": "B", "class": "Box", "superclass": "GeometryClass",
                    "mesh": {"vertices": [[0,0,0]], "triangles": [[0, 1, 2]]}}]})"},
  };
  for (const auto& [name, text] : files) {
    if (name != "missing.json") {
      std::ofstream(path(name), std::ios::binary) << text;
    }
    EXPECT_THROW(scene().open(path(name)), HostError) << name;
  }
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(scene().node_by_name("Cam"), cam);
  EXPECT_EQ(rt.get("maxFileName"), HostValue("good.json"));
}

TEST_F(SceneFile, MergeAddsTheFileNodesWithNewHandles) {
  scene().create_node("Box", "Wall", {});
  scene().save(path("m.json"));
  listen({"filePreMerge", "sceneNodeAdded", "filePostMerge"});
  scene().merge(path("m.json"));
  EXPECT_EQ(events, (std::vector<std::string>{"filePreMerge", "sceneNodeAdded", "filePostMerge"}));
  HostArray walls = rt.call("getNodeByName", "Wall", kw("all", true)).as_array();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_NE(walls[0].as_node()->handle(), walls[1].as_node()->handle());
  EXPECT_EQ(scene().layers().size(), 1u) << "layers are merged by name";
}

}  // namespace
}  // namespace standin_test
