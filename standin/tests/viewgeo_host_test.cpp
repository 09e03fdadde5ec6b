// View reading on the host over the stand-in: camera views, cached readings, stored labels,
// failures folded into one log line, and soft objects in a camera's view.
#include "foundation/orvex_appdata.h"
#include "revirazo/orvex_viewgeo.h"
#include "revirazo/orvex_viewgeo_max.h"
#include "standin/tests/smartcam_fixture.h"

#include <cmath>

namespace {

using namespace standin_test;
using standin::Matrix3;
using standin::Vec3;
namespace vm = orvex_viewgeo_max;
namespace rm = orvex_revirazo_max;

class ViewgeoHost : public SmartCamTest {
 protected:
  // A closed room 6 m square and 3 m high around the origin.
  void room() {
    box("Floor", {0, 0, -50}, 6000, 6000, 50);
    box("Ceiling", {0, 0, 3000}, 6000, 6000, 50);
    box("WallW", {-3025, 0, 0}, 50, 6000, 3000);
    box("WallE", {3025, 0, 0}, 50, 6000, 3000);
    box("WallS", {0, -3025, 0}, 6000, 50, 3000);
    box("WallN", {0, 3025, 0}, 6000, 50, 3000);
  }
  std::shared_ptr<standin::Node> camera(Vec3 eye, Vec3 target, const std::string& name = "Cam") {
    return scene().create_node("Physical", name, Matrix3::look_at(eye, target));
  }
};

TEST_F(ViewgeoHost, CameraViews) {
  auto cam = camera({0, 0, 100}, {0, 10, 100});
  scene().set_prop(*cam, "clip_on", false);
  cam->props.set("enableClipping", true);
  cam->props.set("clippingNear", 500.0);
  EXPECT_EQ(vm::camera_view(v(cam), 1.0).near, 0.0) << "only the first pair found decides";
  scene().set_prop(*cam, "clip_on", true);
  scene().set_prop(*cam, "clip_near", -10.0);
  EXPECT_EQ(vm::camera_view(v(cam), 1.0).near, 0.0);
  scene().set_prop(*cam, "clip_near", 10.0);
  const auto view = vm::camera_view(v(cam), 25.4);
  EXPECT_DOUBLE_EQ(view.near, 254.0);
  EXPECT_EQ(view.eye, (orvex_revirazo::Vector{0, 0, 2540}));
  EXPECT_NEAR(view.fwd.y, 1.0, 1e-12);

  auto fov_of = [&](double fov) {
    auto c = scene().add_node("TestCamera", "camera", "F", Matrix3::look_at({0, 0, 0}, {0, 1, 0}));
    c->props.set("fov", fov);
    return vm::camera_view(v(c), 1.0).tan_h;
  };
  EXPECT_DOUBLE_EQ(fov_of(2), std::tan(orvex_revirazo::radians(5.0) / 2.0));
  EXPECT_DOUBLE_EQ(fov_of(180), std::tan(orvex_revirazo::radians(170.0) / 2.0));
  EXPECT_DOUBLE_EQ(fov_of(std::nan("")), std::tan(orvex_revirazo::radians(50.0) / 2.0));
  auto no_fov = box("NoFov", {0, 0, 0}, 1, 1, 1);
  EXPECT_DOUBLE_EQ(vm::camera_view(v(no_fov), 1.0).tan_h, std::tan(orvex_revirazo::radians(50.0) / 2.0));

  scene().content().render.width = 1920;
  scene().content().render.height = 0;
  auto w = vm::camera_view(v(cam), 1.0);
  EXPECT_DOUBLE_EQ(w.tan_v, w.tan_h / 1.5);
  scene().content().render.width = 4;
  scene().content().render.height = 100;
  w = vm::camera_view(v(cam), 1.0);
  EXPECT_DOUBLE_EQ(w.tan_v, w.tan_h / 1.5) << "an aspect of 0.04";
}

TEST_F(ViewgeoHost, ReadingsAreCachedPerSignature) {
  room();
  auto cam = camera({0, 0, 1500}, {0, 1000, 1500});
  const long long lines = log_count("viewgeo: camera " + std::to_string(cam->handle) + " kind=");
  auto first = vm::read_camera(cam->handle);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["kind"], "interior");
  EXPECT_EQ((*first)["why"], "enclosed");
  const long long tests = control().grid_tests;
  (*first)["kind"] = "changed";
  auto second = vm::read_camera(cam->handle);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["kind"], "interior");
  EXPECT_EQ(control().grid_tests, tests) << "no probe for a cached reading";
  (*second)["kind"] = "changed";
  // Moved by less than half a millimetre, or a new render aspect: still the cached record.
  scene().set_transform(*cam, Matrix3::look_at({0.3, 0, 1500}, {0.3, 1000, 1500}));
  scene().content().render.width = 2000;
  EXPECT_EQ((*vm::read_camera(cam->handle))["kind"], "interior");
  EXPECT_EQ(log_count("viewgeo: camera " + std::to_string(cam->handle) + " kind="), lines + 1);
  // Another scene sign reads again.
  box("Chair", {1000, 1000, 0}, 500, 500, 900);
  vm::read_camera(cam->handle);
  EXPECT_EQ(log_count("viewgeo: camera " + std::to_string(cam->handle) + " kind="), lines + 2);
}

TEST_F(ViewgeoHost, UnsureAndUnsignedReadingsAreNotKept) {
  room();
  auto cam = camera({0, 0, 1500}, {0, 1000, 1500});
  cam->transform[2] = {0, 0, 0};  // no direction: the reading is "error"
  const std::string line = "viewgeo: camera " + std::to_string(cam->handle) + " kind=- why=error";
  const long long before = log_count(line);
  EXPECT_EQ((*vm::read_camera(cam->handle))["why"], "error");
  EXPECT_EQ((*vm::read_camera(cam->handle))["why"], "error");
  EXPECT_EQ(log_count(line), before + 2);

  auto other = camera({0, 0, 1500}, {0, 1000, 1500}, "Other");
  control().watch_raises = true;  // no scene sign: the watch is found off and cannot start again
  rt.get("orxGeoWatch").set("enabled", false);
  const std::string again = "viewgeo: camera " + std::to_string(other->handle) + " kind=interior";
  const long long n = log_count(again);
  vm::read_camera(other->handle);
  vm::read_camera(other->handle);
  EXPECT_EQ(log_count(again), n + 2);
}

TEST_F(ViewgeoHost, AStoredLabelWinsWithoutRays) {
  room();
  auto cam = camera({0, 0, 1500}, {0, 1000, 1500});
  orvex_appdata::_set_app_data(v(cam), orx::Json{{"revirazo", orx::Json{{"kind", "exterior"}, {"eye", {0, 100, 1500}}}}});
  const long long builds = rm::list_builds();
  const std::string line = "viewgeo: camera " + std::to_string(cam->handle) + " label=exterior (kept from a suggested shot)";
  const long long lines = log_count(line);
  const auto rec = vm::read_camera(cam->handle);
  ASSERT_TRUE(rec);
  EXPECT_EQ(orx::dumps(*rec), R"({"kind": "", "why": "label", "lean": "", "h": 0, "pitch": 0, "cover": 0, "walls": 0, "label": "exterior"})");
  EXPECT_EQ(rm::list_builds(), builds);
  EXPECT_EQ(control().grid_tests, 0);
  EXPECT_EQ(log_count(line), lines + 1);
}

TEST_F(ViewgeoHost, NothingToReadAndFailures) {
  EXPECT_FALSE(vm::read_camera(123456));
  auto cam = camera({0, 0, 1500}, {0, 1000, 1500});
  const std::string any = "viewgeo: camera " + std::to_string(cam->handle) + " ";
  const long long lines = log_count(any);
  EXPECT_FALSE(vm::read_camera(cam->handle)) << "no visible geometry";
  EXPECT_EQ(log_count(any), lines);

  room();
  ASSERT_TRUE(vm::read_camera(cam->handle));
  // Grids freed behind the plug-in's back: the host refuses the rays; one folded error line.
  const long long errors = log_count("viewgeo: camera " + std::to_string(cam->handle) + " not read: RuntimeError: -- Runtime error: ");
  const long long finite = log_count("not read: ValueError: the camera's position is not a finite number");
  for (auto& [h, g] : rm::GRID_CACHE_()) g.grid->free();
  scene().set_transform(*cam, Matrix3::look_at({0, 0, 1400}, {0, 1000, 1400}));
  EXPECT_FALSE(vm::read_camera(cam->handle));
  const std::string err = "viewgeo: camera " + std::to_string(cam->handle) + " not read: RuntimeError: -- Runtime error: ";
  EXPECT_EQ(log_count(err), errors + 1);
  for (const auto& item : *rm::KEPT_().items) EXPECT_EQ(item->grid.state, rm::GridSlot::State::None) << "released";

  cam->transform[3] = {std::nan(""), 0, 0};
  EXPECT_FALSE(vm::read_camera(cam->handle)) << "a camera number that is not finite";
  EXPECT_EQ(log_count("not read: ValueError: the camera's position is not a finite number"), finite + 1);
}

TEST_F(ViewgeoHost, SoftObjectsInView) {
  box("Floor", {0, 0, -50}, 20000, 20000, 50);
  auto cam = camera({0, 0, 1500}, {0, 1000, 1500});
  EXPECT_EQ(vm::soft_seen(cam->handle), 0);
  for (int i = 0; i < 5; ++i) box("Grass" + std::to_string(i), {i * 300.0 - 600, 4000, 0}, 200, 200, 200, i == 2 ? "RailClone_PROXY" : "ForestPackPro");
  EXPECT_EQ(vm::soft_seen(cam->handle), 3);
  const long long builds = rm::list_builds();
  scene().set_transform(*cam, Matrix3::look_at({0, 0, 1500}, {0, -1000, 1500}));
  EXPECT_EQ(vm::soft_seen(cam->handle), 0) << "turned away";
  EXPECT_EQ(rm::list_builds(), builds) << "the soft boxes are reused";
  EXPECT_FALSE(vm::soft_seen(987654));
  control().watch_raises = true;
  rt.get("orxGeoWatch").set("enabled", false);
  vm::soft_seen(cam->handle);
  vm::soft_seen(cam->handle);
  EXPECT_EQ(rm::list_builds(), builds + 2) << "no scene sign: built every time";
  vm::forget();
  EXPECT_TRUE(vm::SEEN_().empty());
  EXPECT_FALSE(vm::SOFT_().boxes);
}

}  // namespace
