// A new camera takes its exposure from a camera of its class in the scene.
#include "standin/tests/camera_fixture.h"

namespace standin_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using orvex_camera::copy_exposure;
using orvex_camera::exposure_reference;
using orvex_camera::take_scene_exposure;

class RecordingNode : public standin::NodeRef {
 public:
  RecordingNode(std::weak_ptr<Scene> s, std::shared_ptr<standin::Node> n, std::vector<std::string>& writes)
      : NodeRef(std::move(s), std::move(n)), writes_(writes) {}
  void set(std::string_view prop, HostValue value) override {
    writes_.emplace_back(prop);
    NodeRef::set(prop, std::move(value));
  }

 private:
  std::vector<std::string>& writes_;
};

class CameraExposure : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    no_camera_views();
    activate(1);
  }
  // A value of `n` that records the names of the properties written through it, in order.
  HostValue recording(const std::shared_ptr<standin::Node>& n, std::vector<std::string>& writes) {
    return HostValue(std::make_shared<RecordingNode>(sim->scene_ptr(), n, writes));
  }
};

TEST_F(CameraExposure, TheViewedCameraOfTheClassIsTheReference) {
  auto a = camera("Physical", "A");
  camera("Physical", "B");
  auto c = camera("Physical", "C");
  node_value(a).set("exposure_value", 11.5);
  node_value(a).set("white_balance_kelvin", 4200.0);
  show(1, a);
  EXPECT_EQ(take_scene_exposure(node_value(c)), "A");
  EXPECT_EQ(prop(c, "exposure_value"), HostValue(11.5));
  EXPECT_EQ(prop(c, "white_balance_kelvin"), HostValue(4200.0));
  EXPECT_THAT(console, HasSubstr("Exposure of C taken from A: exposure_gain_type, ISO, exposure_value, f_number, "));
  EXPECT_TRUE(scene().undo_steps().empty());
}

TEST_F(CameraExposure, OtherwiseTheFirstUsableCameraOfTheScene) {
  auto v = camera("VRayPhysicalCamera", "V");
  camera("Physical", "__Orvex_RevirAzo_Preview");
  auto b = camera("Physical", "B");
  camera("Physical", "D");
  auto c = camera("Physical", "C");
  show(1, v);
  EXPECT_EQ(exposure_reference("Physical", {c->handle}), node_value(b));
  EXPECT_EQ(take_scene_exposure(node_value(c)), "B");

  show(1, c);  // the new camera itself is on screen: never its own reference
  EXPECT_EQ(take_scene_exposure(node_value(c)), "B");
  EXPECT_EQ(exposure_reference("Physical", {b->handle, c->handle}).get("name"), HostValue("D"));
}

TEST_F(CameraExposure, ClassesWithoutExposureAndLoneCamerasGetNothing) {
  auto free = camera("Freecamera", "F");
  camera("Freecamera", "G");
  EXPECT_TRUE(exposure_reference("Freecamera").is_none());
  EXPECT_TRUE(exposure_reference("Targetcamera").is_none());
  EXPECT_EQ(take_scene_exposure(node_value(free)), "");
  auto lone = camera("CoronaCam", "Lone");
  EXPECT_EQ(take_scene_exposure(node_value(lone)), "");
  EXPECT_EQ(console, "");
}

TEST_F(CameraExposure, DifferentClassesCopyNothing) {
  auto p = camera("Physical", "P");
  auto c = camera("CoronaCam", "C");
  std::vector<std::string> writes;
  EXPECT_TRUE(copy_exposure(node_value(p), recording(c, writes)).empty());
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(copy_exposure(node_value(p), HostValue()).empty());
}

TEST_F(CameraExposure, CoronaRewritesTheShutterTheSourceUsesAndDuplicatesThePipeline) {
  auto src = camera("CoronaCam", "Src");
  auto dst = camera("CoronaCam", "Dst");
  HostValue s = node_value(src);
  s.set("shutterParam", 1);
  s.set("shutterAngle", 90.0);
  s.get("colorMappingPipeline").set("exposure", 2.0);
  std::vector<std::string> writes;
  const auto copied = copy_exposure(s, recording(dst, writes));
  ASSERT_EQ(copied.size(), 28u);
  EXPECT_EQ(copied.back(), "colorMappingPipeline");
  EXPECT_THAT(std::vector<std::string>(writes.end() - 2, writes.end()),
              ElementsAre("colorMappingPipeline", "shutterAngle"));  // written again, last
  EXPECT_EQ(prop(dst, "shutterAngle"), HostValue(90.0));

  writes.clear();
  s.set("shutterParam", 0);
  copy_exposure(s, recording(dst, writes));
  EXPECT_EQ(writes.back(), "shutterSpeed");
  const HostValue pipeline = prop(dst, "colorMappingPipeline");
  EXPECT_FALSE(pipeline == s.get("colorMappingPipeline"));  // its own object
  EXPECT_EQ(pipeline.get("exposure"), HostValue(2.0));

  // A source without a pipeline: the property is skipped, not listed.
  src->props.set("colorMappingPipeline", HostValue());
  const auto again = copy_exposure(s, node_value(dst));
  EXPECT_EQ(again.size(), 27u);
  EXPECT_EQ(std::count(again.begin(), again.end(), "colorMappingPipeline"), 0);
}

TEST_F(CameraExposure, VRayRewritesWhiteBalanceAndThenTheExposureValueLast) {
  auto src = camera("VRayPhysicalCamera", "Src");
  auto dst = camera("VRayPhysicalCamera", "Dst");
  node_value(src).set("exposure", 2);
  node_value(src).set("whiteBalance_preset", 3);
  node_value(src).set("exposure_value", 4.5);
  std::vector<std::string> writes;
  EXPECT_EQ(copy_exposure(node_value(src), recording(dst, writes)).size(), 16u);
  ASSERT_EQ(writes.size(), 18u);
  EXPECT_THAT(std::vector<std::string>(writes.end() - 2, writes.end()),
              ElementsAre("whiteBalance_preset", "exposure_value"));
  EXPECT_EQ(prop(dst, "exposure_value"), HostValue(4.5));

  writes.clear();
  node_value(src).set("exposure", 1);
  copy_exposure(node_value(src), recording(dst, writes));
  ASSERT_EQ(writes.size(), 17u);
  EXPECT_EQ(writes.back(), "whiteBalance_preset");
}

TEST_F(CameraExposure, AMissingPropertyIsSkippedAndAFailingOneIsNoted) {
  auto src = camera("Physical", "Src");
  auto dst = camera("Physical", "Dst");
  dst->props.erase("vignetting_amount");
  src->props.set("white_balance_kelvin", "warm");  // the target refuses a text
  const auto copied = copy_exposure(node_value(src), node_value(dst));
  EXPECT_EQ(copied.size(), 11u);
  EXPECT_EQ(std::count(copied.begin(), copied.end(), "vignetting_amount"), 0);
  EXPECT_EQ(std::count(copied.begin(), copied.end(), "white_balance_kelvin"), 0);
  EXPECT_THAT(console, HasSubstr("Exposure property white_balance_kelvin not copied: "));
}

}  // namespace
}  // namespace standin_test
