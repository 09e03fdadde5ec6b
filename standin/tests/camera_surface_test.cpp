// The host surface the camera services rely on, as the stand-in plays it.
#include "standin/tests/fixture.h"

#include <cmath>
#include <numbers>

namespace standin_test {
namespace {

using CameraSurface = StandinTest;

TEST_F(CameraSurface, PropertyNamesMatchWithoutLetterCase) {
  HostValue cam = node_value(scene().create_node("Physical", "Cam"));
  EXPECT_TRUE(rt.call("hasProperty", cam, "iso").as_bool());
  cam.set("iso", 400);
  EXPECT_EQ(cam.get("ISO"), HostValue(400.0));  // one property, a float
  EXPECT_FALSE(rt.call("hasProperty", cam, "fStop").as_bool());
  EXPECT_EQ(rt.call("getNodeByName", "CAM"), cam);
}

TEST_F(CameraSurface, CopyDuplicatesAColourMappingPipeline) {
  HostValue a = node_value(scene().create_node("CoronaCam", "A"));
  HostValue b = node_value(scene().create_node("CoronaCam", "B"));
  const HostValue own = a.get("colorMappingPipeline");
  ASSERT_TRUE(own.is_object());
  EXPECT_FALSE(own == b.get("colorMappingPipeline"));  // each camera has its own
  own.set("exposure", 1.5);
  const HostValue dup = rt.call("copy", own);
  EXPECT_FALSE(dup == own);
  EXPECT_EQ(dup.get("exposure"), HostValue(1.5));
  b.set("colorMappingPipeline", dup);
  EXPECT_TRUE(b.get("colorMappingPipeline") == dup);  // assigning shares
}

TEST_F(CameraSurface, LensConversionOnA36mmFilmAndItsFailureSwitch) {
  const HostValue fov = rt.get("cameraFOV");
  const double mm = fov.get("FOVtoMM").call(90.0).as_number();
  EXPECT_NEAR(mm, standin::FOV_FILM_MM / 2.0, 1e-9);
  EXPECT_NEAR(fov.get("MMtoFOV").call(mm).as_number(), 90.0, 1e-9);
  scene().host.fov_conversion_fails = true;
  EXPECT_THROW(fov.get("FOVtoMM").call(90.0), HostError);
  EXPECT_THROW(fov.get("MMtoFOV").call(18.0), HostError);
}

TEST_F(CameraSurface, ViewportsByIndexAndTheActiveOne) {
  auto cam = scene().create_node("Freecamera", "Cam");
  scene().set_viewport_camera(2, cam);
  const HostValue vp = rt.get("viewport");
  EXPECT_EQ(vp.get("numViews"), HostValue(4));
  EXPECT_EQ(vp.get("getType").call(kw("index", 2)), HostValue(HostName{"view_camera"}));
  EXPECT_EQ(vp.get("getCamera").call(kw("index", 2)), node_value(cam));
  EXPECT_TRUE(rt.call("getActiveCamera").is_none());  // viewport 4, a perspective view
  vp.set("activeViewport", 2);
  EXPECT_EQ(rt.call("getActiveCamera"), node_value(cam));
  rt.call("completeRedraw");
  rt.call("redrawViews");
  EXPECT_EQ(scene().complete_redraws, 1);
  EXPECT_EQ(scene().redraws, 1);
}

}  // namespace
}  // namespace standin_test
