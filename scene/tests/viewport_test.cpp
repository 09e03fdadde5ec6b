// Viewport utilities without the host: the shot crop, the label band, Esc, and the host-less
// answers.
#include "scene/orvex_viewport.h"

#include "core/orx_loader.h"
#include "platform/orx_platform_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace vp = orvex_viewport;

TEST(ShotCrop, MatchesTheReferenceTable) {
  // Expected values from an independent reference of the rules (Python, floor division and
  // round half to even).
  struct Case {
    int vw, vh;
    double ra, sa;
    int band, inset;
    vp::Rect want;
  };
  const Case cases[] = {
      {1000, 600, 16.0 / 9, 16.0 / 9, 26, 2, {16, 28, 967, 544}},   // full-height frame moved clear of the band
      {1000, 600, 16.0 / 9, 16.0 / 9, 0, 2, {4, 21, 992, 558}},     // labels off
      {1000, 600, 16.0 / 9, 0.8, 26, 2, {282, 28, 435, 544}},       // portrait shot in a landscape frame
      {1000, 600, 1.0, 1.0, 26, 2, {228, 28, 544, 544}},
      {1000, 600, 2.4, 2.4, 26, 2, {4, 93, 991, 413}},              // letterbox: below the band already
      {1000, 600, 16.0 / 9, 16.0 / 9, 26, 0, {13, 26, 974, 548}},   // no inset
      {10, 10, 1.0, 1.0, 26, 2, {0, 0, 10, 10}},                    // too small to move or inset
      {1001, 601, 1.5, 0.75, 0, 2, {276, 2, 448, 597}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vp::shot_crop(c.vw, c.vh, c.ra, c.sa, c.band, c.inset), c.want) << c.vw << "x" << c.vh << " " << c.ra;
}

TEST(ShotCrop, AspectsThatAreNoPositiveNumberNeverBreakTheRectangle) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double ra : {nan, inf, 0.0, -1.0})
    for (double sa : {nan, inf, 0.0, 1.5}) {
      const vp::Rect r = vp::shot_crop(800, 600, ra, sa, 26);
      EXPECT_GE(r.w, 1);
      EXPECT_GE(r.h, 1);
      EXPECT_LE(r.x + r.w, 800);
      EXPECT_LE(r.y + r.h, 600);
    }
}

TEST(ViewportHostless, AnswersWithoutTouchingAnything) {
  orx::loader::reset_for_tests();
  EXPECT_TRUE(vp::viewport_clean_begin().empty());
  EXPECT_TRUE(vp::viewport_clean_end({}));
  EXPECT_EQ(vp::label_band(), 26);
  vp::CleanState off;
  off.labels_off = true;
  EXPECT_EQ(vp::grab_band(off), 0);
  EXPECT_EQ(vp::camera_render_size(vp::HostValue()), std::nullopt);
  const vp::ViewportState s = vp::_snapshot_viewport_state();
  EXPECT_TRUE(s.camera.is_none() && s.type.is_none() && s.tm.is_none() && s.fov.is_none());
  EXPECT_FALSE(vp::_restore_viewport_state(s));
  EXPECT_FALSE(vp::_restore_viewport_state(std::nullopt));
}

TEST(EscDown, ReadsTheKeyAndIsFalseWhenTheKeyboardCannotBeRead) {
  EXPECT_FALSE(vp::esc_down());  // this system has no async key state
  auto kb = std::make_shared<orx::platform::FakeKeyboard>();
  orx::platform::set_keyboard_for_tests(kb);
  EXPECT_FALSE(vp::esc_down());
  kb->held.insert(orx::platform::VK_ESCAPE_);
  EXPECT_TRUE(vp::esc_down());
  kb->fail = true;
  EXPECT_FALSE(vp::esc_down());
  orx::platform::set_keyboard_for_tests(nullptr);
}

}  // namespace
