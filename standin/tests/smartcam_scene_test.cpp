// The smart camera's host side over the stand-in: scene basics, the scene change watch and the
// signature, the kept item list and grid cache, and the host probe on real meshes (against the
// brute-force oracle, in millimetre and inch scenes).
#include "revirazo/orvex_revirazo_max.h"
#include "standin/rays.h"
#include "standin/tests/smartcam_fixture.h"

#include <random>

namespace {

using namespace standin_test;
using standin::Matrix3;
using standin::Vec3;
namespace rm = orvex_revirazo_max;
namespace rv = orvex_revirazo;

class SmartCamScene : public SmartCamTest {
 protected:
  std::size_t watch_callbacks() {
    std::size_t n = 0;
    for (const auto& c : scene().callbacks()) n += c.id == "orxGeoWatch";
    return n;
  }
};

// ---------------------------------------------------------------------------------------------
// Scene basics

TEST_F(SmartCamScene, UnitFactor) {
  struct Row {
    std::string type;
    double scale;
    double mm;
  };
  for (const Row& r : std::vector<Row>{{"meters", 1, 1000.0},     {"#METERS", 1, 1000.0}, {"centimeters", 2.5, 25.0},
                                       {"miles", 1, 1609344.0}, {"inches", 1, 25.4}}) {
    scene().set_units(r.type, r.scale);
    EXPECT_DOUBLE_EQ(rm::mm_per_unit(), r.mm) << r.type;
  }
  // A unit name outside the table counts as inches.
  scene().content().units.type = "furlongs";
  scene().content().units.scale = 2;
  EXPECT_DOUBLE_EQ(rm::mm_per_unit(), 50.8);
  // A scale of 0 or one that is not a number would make every length 0 mm: refused.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    scene().content().units.type = "millimeters";
    scene().content().units.scale = bad;
    EXPECT_THROW(rm::mm_per_unit(), orx::ValueError) << bad;
  }
}

TEST_F(SmartCamScene, VisibilityFacesSoftClassesAndTheSceneKey) {
  auto a = box("A", {0, 0, 0}, 10, 10, 10);
  auto off = scene().new_layer("Off");
  scene().set_layer(*a, off);
  scene().set_layer_on(*off, false);
  EXPECT_FALSE(rm::_visible(v(a)));
  EXPECT_FALSE(rm::_hidden(v(a))) << "the layer is not the node's own flag";
  auto b = box("B", {0, 0, 0}, 10, 10, 10);
  scene().set_hidden(*b, true);
  EXPECT_FALSE(rm::_visible(v(b)));
  EXPECT_TRUE(rm::_hidden(v(b)));

  for (const auto& [cls, soft] : std::vector<std::pair<std::string, bool>>{
           {"ForestPackPro", true}, {"RailClone_PROXY", true}, {"ArmChairFurniture", true}, {"Editable_Poly", false}})
    EXPECT_EQ(rm::is_soft(v(scene().add_node(cls, "GeometryClass", cls))), soft) << cls;

  rm::SceneItem item;
  item.node = v(a);
  control().polygon_count[a->handle] = 25000;
  EXPECT_EQ(rm::_faces(item), 25000);
  control().polygon_count.clear();
  EXPECT_EQ(rm::_faces(item), 25000) << "read once";
  rm::SceneItem gone;
  gone.node = v(b);
  scene().delete_node(b);
  EXPECT_EQ(rm::_faces(gone), 1000);

  EXPECT_EQ(rm::_scene_key(), "");
  scene().save(path("room.max"));
  EXPECT_EQ(rm::_scene_key(), scene().file_path + "room.max");
}

// ---------------------------------------------------------------------------------------------
// Watch and signature

TEST_F(SmartCamScene, WhatChangesTheSignature) {
  auto cam = scene().create_node("Physical", "Cam");
  auto a = box("A", {0, 0, 0}, 10, 10, 10);
  auto full = scene().new_layer("Full");
  scene().set_layer(*a, full);
  auto empty = scene().new_layer("Empty");
  const auto s0 = rm::scene_sign();
  ASSERT_TRUE(s0);
  EXPECT_EQ(rm::scene_sign(), s0) << "reading changes nothing";
  scene().set_hidden(*cam, true);
  EXPECT_EQ(rm::scene_sign(), s0) << "hiding a camera";
  scene().set_layer_on(*empty, false);
  EXPECT_EQ(rm::scene_sign(), s0) << "an empty layer off";
  scene().set_layer_on(*full, false);
  const auto s1 = rm::scene_sign();
  EXPECT_NE(s1, s0) << "a layer with nodes off";
  EXPECT_EQ(s1->off, (std::vector<long long>{a->handle}));
  scene().delete_node(cam);
  const auto s2 = rm::scene_sign();
  EXPECT_NE(s2, s1) << "deleting a camera";
  scene().content().slider_time = 7;
  const auto s3 = rm::scene_sign();
  EXPECT_NE(s3, s2);
  EXPECT_EQ(s3->slider, "7f");
  scene().set_transform(*a, Matrix3::translation({5, 0, 0}));
  EXPECT_NE(rm::scene_sign(), s3) << "a moved mesh";
  EXPECT_EQ(rt.get("orxGeoTouched"), HostValue(HostArray{a->handle}));
}

TEST_F(SmartCamScene, TouchedRecordsAndASecondRun) {
  auto a = box("A", {0, 0, 0}, 10, 10, 10);
  ASSERT_TRUE(rm::_watch_on());
  std::vector<std::int64_t> handles{a->handle};
  for (std::int64_t h = 100000; h < 100000 + 1000; ++h) handles.push_back(h);
  scene().node_event("geometryChanged", handles);  // 1001 handles
  EXPECT_EQ(rt.get("orxGeoTouched").as_array().size(), 1000u);
  EXPECT_TRUE(rt.get("orxGeoTouchedAll").as_bool());
  const long long events = rt.get("orxGeoEvents").as_int();
  rt.execute(rm::WATCH_MXS_);
  EXPECT_EQ(rt.get("orxGeoEvents").as_int(), events + 1);
  EXPECT_TRUE(rt.get("orxGeoTouched").as_array().empty());
  EXPECT_FALSE(rt.get("orxGeoTouchedAll").as_bool());
  EXPECT_EQ(watch_callbacks(), 11u);
  std::size_t enabled = 0;
  for (const auto& l : scene().node_listeners()) enabled += l->enabled;
  EXPECT_EQ(enabled, 1u);
  // Events on a childless camera or light do not count; on a mesh they do, once per event.
  auto cam = scene().create_node("Physical", "Cam");
  const long long before = rt.get("orxGeoEvents").as_int();
  scene().node_event("geometryChanged", {cam->handle});
  EXPECT_EQ(rt.get("orxGeoEvents").as_int(), before);
  scene().node_event("geometryChanged", {cam->handle, a->handle});
  EXPECT_EQ(rt.get("orxGeoEvents").as_int(), before + 1);
  EXPECT_EQ(rt.get("orxGeoTouched").as_array().size(), 2u) << "every handle of a counting event is recorded";
}

TEST_F(SmartCamScene, AnUnavailableWatchIsRetriedAndLoggedOnce) {
  control().watch_raises = true;
  const long long logged = log_count("Smart camera scene watch unavailable");
  EXPECT_FALSE(rm::scene_sign());
  EXPECT_FALSE(rm::scene_sign());
  EXPECT_FALSE(rm::_off_layer_handles());
  EXPECT_EQ(log_count("Smart camera scene watch unavailable"), logged + 1);
  EXPECT_EQ(std::count(sim->scripts().log().begin(), sim->scripts().log().end(), std::string(rm::WATCH_MXS_)), 3);
  control().watch_raises = false;
  EXPECT_TRUE(rm::scene_sign()) << "the next call installs it";
}

// ---------------------------------------------------------------------------------------------
// Kept list and grid cache

TEST_F(SmartCamScene, KeptListPerSignature) {
  auto a = box("A", {0, 0, 0}, 10, 20, 30);
  auto hidden = box("Hidden", {0, 0, 0}, 10, 10, 10);
  scene().set_hidden(*hidden, true);
  auto off = box("Off", {0, 0, 0}, 10, 10, 10);
  auto layer = scene().new_layer("L");
  scene().set_layer(*off, layer);
  scene().set_layer_on(*layer, false);
  auto cam = scene().create_node("Targetcamera", "TCam");  // its target is a geometry node
  (void)cam;
  scene().set_units("centimeters", 1);
  const double mm = rm::mm_per_unit();
  const auto sign = rm::scene_sign();
  const auto [items, index] = rm::kept_list(mm, sign);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ(items->at(0)->handle, a->handle);
  EXPECT_EQ(items->at(0)->lo, (rv::Vector{-50, -100, 0}));
  EXPECT_EQ(items->at(0)->hi, (rv::Vector{50, 100, 300}));
  EXPECT_EQ(rm::list_builds(), 1);
  EXPECT_EQ(rm::kept_list(mm, rm::scene_sign()).first, items) << "the same list object";
  EXPECT_EQ(rm::list_builds(), 1);
  EXPECT_NE(rm::kept_list(mm, std::nullopt).first, items);
  rm::kept_list(mm, std::nullopt);
  EXPECT_EQ(rm::list_builds(), 3);
  rm::kept_list(mm, sign);
  rm::free_grid_cache();
  rm::kept_list(mm, sign);
  EXPECT_EQ(rm::list_builds(), 5) << "after freeing, an unchanged signature builds again";
}

TEST_F(SmartCamScene, TouchedNodesLoseTheirCachedGrids) {
  auto a = box("A", {0, 0, 0}, 10, 10, 10), b = box("B", {100, 0, 0}, 10, 10, 10), c = box("C", {200, 0, 0}, 10, 10, 10);
  rm::MaxProbe p;
  for (double x : {0.0, 100.0, 200.0}) ASSERT_TRUE(p.first({x, -100, 5}, {0, 1, 0}, 1000.0));
  EXPECT_EQ(rm::GRID_CACHE_().size(), 3u);
  scene().set_transform(*a, Matrix3::translation({0, 1, 0}));
  rm::_drop_touched();
  EXPECT_EQ(rm::GRID_CACHE_().size(), 2u);
  EXPECT_FALSE(rm::GRID_CACHE_().count(a->handle));
  EXPECT_TRUE(rt.get("orxGeoTouched").as_array().empty()) << "consumed";
  rt.set("orxGeoTouchedAll", true);
  rm::_drop_touched();
  EXPECT_TRUE(rm::GRID_CACHE_().empty());
  EXPECT_EQ(control().grid_frees, 0) << "dropped, not freed";
  (void)b, (void)c;
}

// ---------------------------------------------------------------------------------------------
// The probe on meshes

TEST_F(SmartCamScene, ProbesShareTheListAndTheGrids) {
  box("A", {0, 0, 0}, 100, 100, 100);
  box("B", {0, 500, 0}, 100, 100, 100);
  rm::MaxProbe p1;
  ASSERT_TRUE(p1.first({0, -1000, 50}, {0, 1, 0}, 5000.0));
  EXPECT_EQ(p1.grid_builds, 1);
  p1.release();
  rm::MaxProbe p2;
  EXPECT_EQ(p2.items, p1.items);
  auto h = p2.first({0, -1000, 50}, {0, 1, 0}, 5000.0);
  ASSERT_TRUE(h);
  EXPECT_DOUBLE_EQ(h->dist, 950.0);
  EXPECT_EQ(p2.grid_builds, 0);
  EXPECT_EQ(control().grid_builds, 1);
  // Save As: the next probe frees every cached grid, and the old probe never calls a freed one.
  scene().save(path("other.max"));
  rm::MaxProbe p3;
  EXPECT_EQ(control().grid_frees, 1);
  h = p2.first({0, -1000, 50}, {0, 1, 0}, 5000.0);
  ASSERT_TRUE(h);
  EXPECT_DOUBLE_EQ(h->dist, 950.0);
  EXPECT_EQ(control().freed_grid_calls, 0);
}

TEST_F(SmartCamScene, FailedBuildsNormalsAndOnlyNodes) {
  auto a = box("A", {0, 0, 0}, 100, 100, 100);
  auto b = box("B", {0, 500, 0}, 100, 100, 100);
  control().fail_build.insert(a->handle);
  rm::MaxProbe p;
  auto h = p.first({0, -1000, 50}, {0, 1, 0}, 5000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->key, b->handle) << "a node without a grid is passed";
  p.first({0, -1000, 50}, {0, 1, 0}, 5000.0);
  EXPECT_EQ(control().grid_builds, 1) << "the failed build is not retried";
  control().fail_build.clear();
  p.release();
  control().normal_raises = true;
  h = p.first({0, -1000, 50}, {0, 1, 0}, 5000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->key, a->handle);
  EXPECT_FALSE(h->normal);
  EXPECT_EQ(h->height_mm, 100.0);

  // `only`: the given nodes alone; one that cannot be read is left out.
  auto gone = box("Gone", {0, 0, 0}, 1, 1, 1);
  const HostValue gone_value = v(gone);
  scene().delete_node(gone);
  rm::MaxProbe only({a->handle}, std::vector<HostValue>{v(b), gone_value});
  ASSERT_EQ(only.items->size(), 1u);
  EXPECT_EQ(only.items->at(0)->handle, b->handle);
  EXPECT_TRUE(only.parts().empty());
}

TEST_F(SmartCamScene, FirstHitAgreesWithTheOracleInMillimetreAndInchScenes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-400, 400), size(20, 160);
  for (int i = 0; i < 24; ++i) box("B" + std::to_string(i), {pos(rng), pos(rng), pos(rng) / 4}, size(rng), size(rng), size(rng));
  auto sphere = scene().create_node("Sphere", "Ball", Matrix3::translation({0, 0, 600}));
  control().polygon_count[sphere->handle] = 50000;  // heavy: segment pre-test first
  const auto oracle = standin::make_brute_force_rays(standin::scene_ray_inputs(scene()));
  std::normal_distribution<double> n(0, 1);
  for (const char* units : {"millimeters", "inches"}) {
    scene().set_units(units, 1);
    rm::MaxProbe p;
    const double mm = p.mm;
    int hits = 0;
    for (int k = 0; k < 400; ++k) {
      const Vec3 o{pos(rng), pos(rng), pos(rng) + 300};
      const Vec3 d{n(rng), n(rng), n(rng)};
      const auto want = oracle->intersect(o, d, 3000.0);
      const auto got = p.first({o.x * mm, o.y * mm, o.z * mm}, {d.x, d.y, d.z}, 3000.0 * mm, true);
      ASSERT_EQ(got.has_value(), want.has_value()) << units << " ray " << k;
      if (!got) continue;
      ++hits;
      EXPECT_NEAR(got->dist, want->distance * mm, 1e-6 * want->distance * mm) << units << " ray " << k;
      EXPECT_EQ(*got->key, want->node);
    }
    EXPECT_GT(hits, 50) << units;
  }
  EXPECT_EQ(control().freed_grid_calls, 0);
}

TEST_F(SmartCamScene, SolidQueriesAndSceneCameras) {
  auto scatter = scene().add_node("ScatterPro", "GeometryClass", "Grass");
  scene().set_mesh(*scatter, standin::make_box(400, 400, 10));
  auto wall = box("Wall", {0, 1000, 0}, 400, 10, 400);
  scene().set_transform(*scatter, Matrix3::translation({0, 0, 0}));
  rm::MaxProbe p;
  EXPECT_EQ(p.first({0, 0, 100}, {0, 0, -1}, 500.0)->key, scatter->handle);
  EXPECT_FALSE(p.first_solid({0, 0, 100}, {0, 0, -1}, 500.0)) << "soft objects are passed";
  auto h = p.first_solid({0, -100, 100}, {0, 1, 0}, 5000.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->key, wall->handle);
  EXPECT_EQ(p.last_item->handle, wall->handle);

  auto cam = scene().create_node("Targetcamera", "TCam", Matrix3::translation({10, 20, 30}));
  auto preview = scene().create_node("Physical", rm::PREVIEW_NAME);
  auto scaled = scene().create_node("Physical", "Scaled", Matrix3({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}));
  (void)preview;
  const auto cams = p.cameras();
  ASSERT_EQ(cams.size(), 2u) << "targets and the preview camera are left out";
  EXPECT_EQ(cams[0].first, (rv::Vector{10, 20, 30}));
  EXPECT_DOUBLE_EQ(rv::length(cams[1].second), 2.0);
  (void)cam, (void)scaled;
}

TEST_F(SmartCamScene, AtMostFiveHundredCamerasAreRead) {
  scene().create_node("Physical", rm::PREVIEW_NAME);
  for (int i = 0; i < 520; ++i) scene().create_node("Physical", "C" + std::to_string(i));
  rm::MaxProbe p;
  EXPECT_EQ(p.cameras().size(), 499u);
}

}  // namespace
