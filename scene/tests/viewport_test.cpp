// Viewport utilities without the host: the crops, the axis plan, Esc and its watch list, and
// the host-less answers.
#include "scene/orvex_viewport.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_log_tokens.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_keys.h"

#include <gtest/gtest.h>

#include <QObject>

#include <cmath>
#include <limits>

namespace {

namespace vp = orvex_viewport;
constexpr double HD = 1920.0 / 1080.0;

TEST(ShotCrop, WorkedTable) {
  struct Case {
    int vw, vh;
    double ra, sa;
    int band, inset;
    vp::CropRect want;
  };
  const Case cases[] = {
      {1600, 900, HD, 1.0, 26, 2, {378, 28, 844, 844}},
      {1600, 900, HD, 2.39, 26, 2, {5, 117, 1589, 665}},
      {1600, 900, HD, HD, 26, 2, {49, 28, 1500, 844}},
      {1600, 900, HD, HD, 26, 0, {46, 26, 1507, 848}},
      {1600, 900, HD, 1.0, 0, 2, {352, 2, 896, 896}},
      {1200, 900, 1.5, 0.8, 26, 2, {281, 52, 637, 796}},
      {1000, 1000, 1.5, 1.5, 0, 0, {0, 166, 1000, 667}},  // round(666.67) overshoots: half(-1) is -1
      {100, 100, 1.0, 1.0, 0, 2, {2, 2, 96, 96}},
      {10, 10, 1.0, 1.0, 0, 2, {0, 0, 10, 10}},           // too small for the inset
      {1000, 600, 16.0 / 9, 16.0 / 9, 26, 2, {16, 28, 967, 544}},
      {1000, 600, 16.0 / 9, 0.8, 26, 2, {282, 28, 435, 544}},
      {1000, 600, 2.4, 2.4, 26, 2, {4, 93, 991, 413}},    // letterbox: below the band already
      {10, 10, 1.0, 1.0, 26, 2, {0, 0, 10, 10}},          // too short to move below the band
      {1001, 601, 1.5, 0.75, 0, 2, {276, 2, 448, 597}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vp::shot_crop(c.vw, c.vh, c.ra, c.sa, c.band, c.inset), c.want)
        << c.vw << "x" << c.vh << " " << c.ra << " " << c.sa << " band " << c.band << " inset " << c.inset;
}

TEST(ShotCrop, AspectsThatAreNoPositiveNumberNeverBreakTheRectangle) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double ra : {nan, inf, 0.0, -1.0})
    for (double sa : {nan, inf, 0.0, 1.5}) {
      const vp::CropRect r = vp::shot_crop(800, 600, ra, sa, 26);
      EXPECT_GE(r.w, 1);
      EXPECT_GE(r.h, 1);
      EXPECT_LE(r.x + r.w, 800);
      EXPECT_LE(r.y + r.h, 600);
    }
}

TEST(PreviewCrop, WorkedTableAndBadInput) {
  struct Case {
    int vw, vh;
    double aspect;
    int band;
    vp::CropRect want;
  };
  const Case cases[] = {
      {1600, 900, 1.5, 26, {164, 26, 1272, 848}},  // trimmed 26 rows top and bottom
      {1600, 900, 1.5, 0, {125, 0, 1350, 900}},
      {1600, 900, 2.0, 26, {0, 50, 1600, 800}},    // below the band already
      {300, 100, 1.0, 30, {100, 0, 100, 100}},     // not more than 4 × band rows: kept
      {1000, 800, 0.0001, 0, {500, 0, 1, 800}},    // width raised to 1
  };
  for (const Case& c : cases) EXPECT_EQ(vp::preview_crop(c.vw, c.vh, c.aspect, c.band), c.want) << c.aspect;
  EXPECT_THROW(vp::preview_crop(100, 0, 1.0, 0), orx::ZeroDivisionError);
  EXPECT_THROW(vp::preview_crop(100, 100, std::numeric_limits<double>::quiet_NaN(), 0), orx::ValueError);
}

TEST(LookAxisPlan, Table) {
  using P = std::array<double, 3>;
  struct Case {
    P cam, target;
    const char* axis;
    const char* want;
  };
  const Case cases[] = {
      {{0, 0.005, 10}, {0, 0, 0}, "x", "same"},     // tol about 0.01
      {{0.005, 0.02, 10}, {0, 0, 0}, "x", "stacked"},
      {{3, 0.02, 10}, {0, 0, 0}, "x", "move"},      // tol about 0.0104
      {{3, 0.02, 10}, {0, 0, 0}, "y", "move"},
      {{0.02, 3, 10}, {0, 0, 0}, "y", "move"},
      {{0.005, 3, 10}, {0, 0, 0}, "y", "same"},
      {{5, 5, 5}, {5, 5, 5}, "x", "same"},           // one point: the tolerance floor
      {{0, 1e-6, 0}, {0, 0, 0}, "x", "same"},       // exactly the tolerance counts as aligned
      {{3, 0.005, 10}, {0, 0, 0}, "X", "same"},     // upper case is the same axis
      {{3, 0.005, 10}, {0, 0, 0}, "Y", "stacked"},
  };
  for (const Case& c : cases) EXPECT_EQ(vp::look_axis_plan(c.cam, c.target, c.axis), c.want) << c.axis;
  for (const char* bad : {"z", "", "xy"}) EXPECT_THROW(vp::look_axis_plan({1, 2, 3}, {0, 0, 0}, bad), orx::ValueError);
}

TEST(ViewportHostless, AnswersWithoutTouchingAnything) {
  orx::loader::reset_for_tests();
  const vp::CleanViewportState begun = vp::viewport_clean_begin();
  EXPECT_TRUE(begun.overlay.empty() && begun.hidden.empty());
  EXPECT_FALSE(begun.shadows || begun.selected || begun.grid || begun.labels || begun.labels_off);
  EXPECT_TRUE(vp::viewport_clean_end(begun));
  EXPECT_TRUE(vp::viewport_clean_end(std::nullopt));
  EXPECT_EQ(vp::grab_band(begun), 26);
  EXPECT_EQ(vp::grab_band(std::nullopt), 26);
  vp::CleanViewportState off;
  off.labels_off = true;
  EXPECT_EQ(vp::grab_band(off), 0);

  const vp::ViewportSnapshot s = vp::_snapshot_viewport_state();
  EXPECT_TRUE(s.camera.is_none() && s.type.is_none() && s.tm.is_none() && s.fov.is_none());
  EXPECT_FALSE(vp::_restore_viewport_state(s));
  EXPECT_FALSE(vp::_restore_viewport_state(std::nullopt));
  EXPECT_EQ(vp::camera_render_size(vp::HostValue()), std::nullopt);
  EXPECT_EQ(vp::calculate_safe_frame_crop(1200, 800), std::nullopt);

  vp::update_viewport_overlay("Rule of Thirds", true, "hud");
  EXPECT_FALSE(vp::MS_GRID_INITIALIZED_());
  EXPECT_EQ(vp::VIEWPORT_STATE_().grid_mode, "Off");  // nothing stored either
  vp::VIEWPORT_STATE_().applied = std::make_tuple(std::string("Off"), false, std::string());
  vp::cleanup();
  EXPECT_TRUE(vp::VIEWPORT_STATE_().applied.has_value());

  for (auto op : {vp::two_point_state, vp::auto_level_camera}) EXPECT_EQ(op(5), "");
  EXPECT_EQ(vp::look_along_axis(5, "x"), "");
  EXPECT_FALSE(vp::watch_undo([] {}));
  EXPECT_EQ(vp::esc_interrupt(false), std::nullopt);
  EXPECT_EQ(vp::_get_safe_frame_enabled(), std::nullopt);
  EXPECT_EQ(vp::_set_safe_frame_enabled(true), std::nullopt);
  EXPECT_EQ(vp::toggle_safe_frame(), std::nullopt);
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

// A window that wants to hear of render runs, and one that does not offer it.
struct Watched : QObject, vp::EscWatch {
  std::vector<std::string>* heard = nullptr;
  std::string name;
  void _esc_render_set(bool on) override { heard->push_back(name + (on ? " on" : " off")); }
};

class EscWatchList : public ::testing::Test {
 protected:
  void SetUp() override {
    orx::loader::reset_for_tests();
    orvex_log::DEBUG_VERBOSE = true;
    previous_ = orx::platform::set_console_sink([this](std::string_view line) { lines += std::string(line) + "\n"; });
  }
  void TearDown() override {
    orx::platform::set_console_sink(std::move(previous_));
    orvex_log::DEBUG_VERBOSE = false;
  }
  Watched* window(const std::string& name) {
    auto w = std::make_unique<Watched>();
    w->heard = &heard;
    w->name = name;
    windows.push_back(std::move(w));
    return windows.back().get();
  }
  std::vector<std::unique_ptr<Watched>> windows;
  std::vector<std::string> heard;
  std::string lines;

 private:
  orx::platform::ConsoleSink previous_;
};

TEST_F(EscWatchList, OneEntryPerWindowInRegistrationOrderAndClosedWindowsDropOut) {
  Watched *a = window("A"), *b = window("B"), *c = window("C");
  vp::esc_watch(a);
  vp::esc_watch(b);
  vp::esc_watch(a);  // moves to the end
  vp::esc_watch(c);
  vp::esc_watch(c, false);
  vp::esc_watch(c, false);  // not on the list: only prunes
  vp::esc_render_run(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"B on", "A on"}));

  windows[1].reset();  // B closes
  heard.clear();
  vp::esc_render_run(false);
  EXPECT_EQ(heard, std::vector<std::string>{"A off"});
  EXPECT_EQ(vp::ESC_WATCH_().size(), 2u);  // its entry stays until the next registration
  vp::esc_watch(c);
  EXPECT_EQ(vp::ESC_WATCH_().size(), 2u);
  EXPECT_THROW(vp::esc_watch(nullptr), orx::TypeError);
}

TEST_F(EscWatchList, AWindowWithoutTheOperationIsLoggedAndTheOthersAreStillTold) {
  QObject plain;
  Watched* a = window("A");
  vp::esc_watch(&plain);
  vp::esc_watch(a);
  vp::esc_render_run(true);
  vp::esc_render_run(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"A on", "A off"}));
  EXPECT_NE(lines.find("esc_render_run(True): 'QObject' object has no attribute '_esc_render_set'"), std::string::npos);
  EXPECT_NE(lines.find("esc_render_run(False): "), std::string::npos);
}

}  // namespace
