// The thumbnail service without the host: the capture outcome, the width cap and the captures'
// host-less answers.
#include "scene/orvex_thumbnail.h"

#include "core/orx_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace th = orvex_thumbnail;
using orx::Json;

class ThumbnailHostless : public ::testing::Test {
 protected:
  void SetUp() override { orx::loader::reset_for_tests(); }
};

TEST_F(ThumbnailHostless, CaptureResultStartsCleanAndHandsOutCopies) {
  th::CaptureResult r = th::capture_last_result();
  EXPECT_FALSE(r.capture_ok);
  EXPECT_TRUE(r.viewport_restore_ok);
  EXPECT_TRUE(r.errors.empty());
  r.errors.push_back("mine");
  EXPECT_TRUE(th::capture_last_result().errors.empty());
}

TEST_F(ThumbnailHostless, WidthCapTakesWholeNumbersAndRefusesTheRest) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json in;
    int want;
  };
  const Case cases[] = {{500, 800},      {2400, 1600},    {1234.9, 1234}, {"1300", 1300}, {"wide", 1300},
                        {nullptr, 1300}, {"", 1300},      {nan, 1300},    {inf, 1300},    {-inf, 1300},
                        {1e300, 1300},   {Json::array(), 1300}, {1e12, 1600}, {"1e3", 1600}};
  for (const Case& c : cases) EXPECT_EQ(th::set_capture_max_width(c.in), c.want) << c.in.dump();
  EXPECT_EQ(th::capture_max_width(), 1600);
}

TEST_F(ThumbnailHostless, CapturesGiveNothingWithoutTheHost) {
  EXPECT_EQ(th::capture_camera_viewport(1001, "/nowhere/x.png"), "");
  EXPECT_TRUE(th::capture_last_result().errors.empty());
  EXPECT_EQ(th::capture_camera_thumbnail(1001, "/nowhere"), "");
  th::CaptureResult r = th::capture_last_result();
  EXPECT_FALSE(r.capture_ok);
  EXPECT_TRUE(r.viewport_restore_ok);
  EXPECT_EQ(r.errors, std::vector<std::string>{"3ds Max viewport is unavailable"});
  EXPECT_EQ(th::capture_camera_thumbnail_in_f10(1001, "/nowhere"), "");
  EXPECT_FALSE(th::grab_fit_f10());
  EXPECT_FALSE(th::_esc_stop());
  EXPECT_EQ(th::_save_flag(), std::nullopt);
}

}  // namespace

namespace {

TEST(ThumbnailWatchHostless, StartsWithoutRegisteringAnything) {
  orx::loader::reset_for_tests();
  EXPECT_TRUE(orvex_thumbnail::_thumbnail_scene_watch_start());
  EXPECT_FALSE(orvex_thumbnail::_thumbnail_scene_watch_active());
  EXPECT_EQ(orvex_thumbnail::_thumbnail_scene_identity(), "MOCK");
  EXPECT_TRUE(orvex_thumbnail::_thumbnail_scene_watch_stop());
  EXPECT_EQ(orvex_thumbnail::_thumbnail_scene_watch_epoch(), 0);
  EXPECT_FALSE(orvex_thumbnail::camera_thumbnail_signature(1).has_value());
  EXPECT_EQ(orvex_thumbnail::camera_view_sig(1), "");
  EXPECT_FALSE(orvex_thumbnail::camera_test_render_key(1).has_value());
  EXPECT_FALSE(orvex_thumbnail::camera_test_render_view(1).has_value());
  EXPECT_FALSE(orvex_thumbnail::camera_needs_temp_f10(1));
  EXPECT_FALSE(orvex_thumbnail::keep_test_render(1, "/tmp/x.png", "k"));
  EXPECT_EQ(orvex_thumbnail::kept_test_render(1, "/tmp"), std::make_pair(std::optional<orx::Json>(), true));
  EXPECT_FALSE(orvex_thumbnail::forget_test_render(1, "/tmp"));
}

}  // namespace
