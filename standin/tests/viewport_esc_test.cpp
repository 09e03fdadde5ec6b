// The host's Esc interrupt, its safe-frame display and the overlay's shutdown, with the
// stand-in as the host.
#include "viewport_fixture.h"

namespace standin_test {
namespace {

class EscAndSafeFrames : public ViewportTest {
 protected:
  // Replaces a host global with one whose writes (or reads) the host refuses or ignores.
  void redefine(const char* name, std::function<HostValue()> get, std::function<void(HostValue)> set) {
    sim->runtime().define(name, std::move(get), std::move(set));
  }
};

TEST_F(EscAndSafeFrames, EscInterruptAnswersThePreviousValueAndPutsItBack) {
  scene().host.escape_enable = true;
  const auto before = vp::esc_interrupt(false);
  EXPECT_EQ(before, true);
  EXPECT_FALSE(scene().host.escape_enable);
  EXPECT_EQ(vp::esc_interrupt(*before), false);
  EXPECT_TRUE(scene().host.escape_enable);

  sim->runtime().set_missing("escapeEnable");  // a host without the setting
  EXPECT_EQ(vp::esc_interrupt(false), std::nullopt);
  EXPECT_TRUE(lines.empty());
  sim->runtime().set_missing("escapeEnable", false);

  redefine("escapeEnable", [] { return HostValue(true); },
           [](HostValue) { throw orvex_runtime::HostError("-- Runtime error: escapeEnable is locked"); });
  EXPECT_EQ(vp::esc_interrupt(false), std::nullopt);
  EXPECT_EQ(logged("escapeEnable not set: -- Runtime error: escapeEnable is locked"), 1u);
}

TEST_F(EscAndSafeFrames, SafeFrameToggleAnswersWhatTheHostShows) {
  scene().set_safe_frames(false);
  const int redraws = scene().complete_redraws;
  EXPECT_EQ(vp::_get_safe_frame_enabled(), false);
  EXPECT_EQ(vp::toggle_safe_frame(), true);
  EXPECT_TRUE(scene().content().views.safe_frames);
  EXPECT_EQ(vp::toggle_safe_frame(), false);
  EXPECT_EQ(scene().complete_redraws, redraws + 2);
  EXPECT_FALSE(scene().holding());

  // A host that keeps the display off: the answer is what it reads back.
  redefine("displaySafeFrames", [] { return HostValue(false); }, [](HostValue) {});
  EXPECT_EQ(vp::_set_safe_frame_enabled(true), false);

  redefine("displaySafeFrames", []() -> HostValue { throw orvex_runtime::HostError("-- Runtime error: no views"); },
           [](HostValue) { ADD_FAILURE() << "set without a readable state"; });
  EXPECT_EQ(vp::toggle_safe_frame(), std::nullopt);
  EXPECT_EQ(logged("Failed to query safe frame: -- Runtime error: no views"), 1u);

  redefine("displaySafeFrames", [] { return HostValue(false); },
           [](HostValue) { throw orvex_runtime::HostError("-- Runtime error: refused"); });
  EXPECT_EQ(vp::_set_safe_frame_enabled(true), std::nullopt);
  EXPECT_EQ(logged("Failed to set safe frame: -- Runtime error: refused"), 1u);
  EXPECT_FALSE(scene().holding());
}

TEST_F(EscAndSafeFrames, CleanupTakesTheOverlayDownAndTheNextUpdateIsSentInFull) {
  shown_camera();
  vp::update_viewport_overlay("Diagonals", true, "HUD");
  ASSERT_EQ(scene().host.redraw_callbacks.size(), 1u);
  vp::cleanup();
  EXPECT_TRUE(scene().host.redraw_callbacks.empty());
  EXPECT_FALSE(vp::VIEWPORT_STATE_().applied);
  EXPECT_EQ(rt.get("OrvexGridMode"), HostValue("Off"));
  vp::cleanup();  // any number of times

  const int redraws = scene().complete_redraws;
  vp::update_viewport_overlay();  // ("Off", false, "") again, still sent
  EXPECT_EQ(scene().complete_redraws, redraws + 1);
  EXPECT_TRUE(vp::VIEWPORT_STATE_().applied);
}

}  // namespace
}  // namespace standin_test
