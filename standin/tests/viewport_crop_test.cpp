// The safe-frame crop and a camera's render size, read from the stand-in's render settings and
// camera records.
#include "viewport_fixture.h"

#include "foundation/orvex_appdata.h"

namespace standin_test {
namespace {

using orx::Json;

class Crop : public ViewportTest {
 protected:
  void render(std::int64_t w, std::int64_t h, double pixel_aspect = 1.0) {
    scene().content().render.width = w;
    scene().content().render.height = h;
    scene().content().render.pixel_aspect = pixel_aspect;
  }
  HostValue camera(const Json& record) {
    auto cam = scene().create_node("Physical", "Cam");
    if (!record.is_null()) EXPECT_TRUE(orvex_appdata::_set_app_data(node_value(cam), record));
    return node_value(cam);
  }
};

TEST_F(Crop, SafeFrameCropWorkedTable) {
  struct Case {
    int vp_w, vp_h;
    std::int64_t rw, rh;
    double px;
    Json record;  // the camera's own size; null: no camera
    std::optional<vp::CropRect> want;
  };
  const Case cases[] = {
      {1200, 800, 1920, 1080, 1.0, nullptr, vp::CropRect{0, 63, 1200, 674}},  // 675 is odd
      {1600, 800, 1920, 1080, 1.0, nullptr, vp::CropRect{89, 0, 1422, 800}},
      {1600, 900, 1920, 1080, 1.0, nullptr, std::nullopt},                    // the frame fills it
      {1000, 1000, 1000, 1000, 1.2, nullptr, vp::CropRect{0, 84, 1000, 832}},
      {1601, 901, 1000, 1000, 1.0, nullptr, vp::CropRect{350, 0, 900, 900}},  // both odd sides lose one
      {3, 1000, 1000, 1000, 1.0, nullptr, vp::CropRect{0, 499, 2, 2}},
      {1600, 900, 1920, 1080, 1.0, Json{{"width", 1080}, {"height", 1080}}, vp::CropRect{350, 0, 900, 900}},
      {1600, 900, 1920, 1080, 1.0, Json{{"width", "1080"}, {"height", "1080"}}, vp::CropRect{350, 0, 900, 900}},
      {1600, 900, 1920, 1080, 1.0, Json{{"width", 1080}}, std::nullopt},       // half a size: the render's
      {1600, 900, 1920, 1080, 1.0, Json{{"width", "wide"}, {"height", 1080}}, std::nullopt},
      {1600, 900, 1920, 1080, 0.0, nullptr, std::nullopt},                    // no pixel aspect
  };
  for (const Case& c : cases) {
    render(c.rw, c.rh, c.px);
    const HostValue cam = c.record.is_null() ? HostValue() : camera(c.record);
    EXPECT_EQ(vp::calculate_safe_frame_crop(c.vp_w, c.vp_h, cam), c.want) << c.vp_w << "x" << c.vp_h << " " << c.record;
  }
  EXPECT_EQ(logged("Error calculating safe frame crop"), 0u);
}

TEST_F(Crop, SafeFrameCropOfADeletedCameraAndOfAnEmptyViewport) {
  render(1920, 1080);
  const HostValue cam = camera(Json{{"width", 1080}, {"height", 1080}});
  scene().delete_node(scene().node_of(cam));
  EXPECT_EQ(vp::calculate_safe_frame_crop(1200, 800, cam), (vp::CropRect{0, 63, 1200, 674}));
  EXPECT_EQ(vp::calculate_safe_frame_crop(1200, 0), std::nullopt);
  EXPECT_EQ(logged("Error calculating safe frame crop: float division by zero"), 1u);
  render(0, 1080);
  EXPECT_EQ(vp::calculate_safe_frame_crop(1200, 0), std::nullopt);  // no size: no crop, no line
  EXPECT_EQ(logged("Error calculating safe frame crop"), 1u);
}

TEST_F(Crop, CameraRenderSizeFromItsRecordElseTheRenderSettings) {
  struct Case {
    Json record;  // null: no camera
    std::int64_t rw, rh;
    std::optional<std::pair<long long, long long>> want;
  };
  using P = std::pair<long long, long long>;
  const Case cases[] = {
      {nullptr, 1920, 1080, P{1920, 1080}},
      {Json{{"width", 1280}, {"height", 720}}, 1920, 1080, P{1280, 720}},
      {Json{{"width", 1600.7}, {"height", 900}}, 1920, 1080, P{1600, 900}},
      {Json{{"width", 1280}, {"height", 0}}, 1920, 1080, P{1920, 1080}},
      {Json{{"width", "1600.7"}, {"height", 900}}, 1920, 1080, P{1920, 1080}},  // no whole number
      {Json{{"width", "1600"}, {"height", 900}}, 1920, 1080, P{1600, 900}},
      {Json::object(), 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    render(c.rw, c.rh);
    const HostValue cam = c.record.is_null() ? HostValue() : camera(c.record);
    EXPECT_EQ(vp::camera_render_size(cam), c.want) << c.record;
  }
}

}  // namespace
}  // namespace standin_test
