// Stopping a run in progress with the stand-in as the host: the renderer's stop commands, the
// synthetic Esc key on the host's own window, and the Esc watch told of runs.
#include "fixture.h"
#include "gui_fixture.h"

#include "foundation/orvex_log.h"
#include "foundation/orvex_log_tokens.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_desktop.h"
#include "platform/orx_registry.h"
#include "scene/orvex_batch.h"
#include "scene/orvex_viewport.h"
#include "standin/script_render.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace standin_test;
namespace b = orvex_batch;

class BatchStop : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    orvex_log::DEBUG_VERBOSE = true;
    previous_ = orx::platform::set_console_sink([this](std::string_view line) {
      std::lock_guard lk(mu_);
      lines_ += std::string(line) + "\n";
    });
    desk = std::make_shared<orx::platform::FakeDesktop>();
    orx::platform::set_desktop_for_tests(desk);
    orx::platform::ModuleInfo::set_exe_name_for_tests("3dsmax.exe");
    b::BATCH_STATE_().running = true;
  }
  void TearDown() override {
    // Let a pending hold timer finish before the fake goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(b::TEST_STOP_().esc_down ? 600 : 0));
    b::reset_batch_state();
    b::TEST_STOP_().asked = false;
    b::TEST_STOP_().esc_sent = false;
    orx::platform::ModuleInfo::set_exe_name_for_tests(std::nullopt);
    orx::platform::set_desktop_for_tests(nullptr);
    orx::platform::set_console_sink(std::move(previous_));
    orvex_log::DEBUG_VERBOSE = false;
    StandinTest::TearDown();
  }
  std::string log() {
    std::lock_guard lk(mu_);
    return std::exchange(lines_, {});
  }
  std::shared_ptr<orx::platform::FakeDesktop> desk;

 private:
  std::mutex mu_;
  std::string lines_;
  orx::platform::ConsoleSink previous_;
};

TEST_F(BatchStop, CoronaTriesItsCommandsInOrderAndNeedsNoKey) {
  scene().set_renderer("CoronaRenderer");
  auto& answers = standin::render_scripts(*sim);
  answers.corona_fp_stop.raise = true;
  EXPECT_EQ(b::test_render_stop(), "corona");
  const std::string lines = log();
  EXPECT_NE(lines.find("test_render_stop: CoronaRenderer.CoronaFp.stopRender() failed: "), std::string::npos) << lines;
  EXPECT_NE(lines.find("test_render_stop: CoronaRenderer.stopRender() accepted"), std::string::npos) << lines;
  EXPECT_TRUE(desk->events().empty());
  EXPECT_TRUE(b::BATCH_STATE_().cancel);
  EXPECT_TRUE(b::TEST_STOP_().asked);
  EXPECT_FALSE(b::TEST_STOP_().esc_sent);
}

TEST_F(BatchStop, StopAnswersThatAreRefusedFallToTheEscKey) {
  scene().set_renderer("CoronaRenderer");
  auto& answers = standin::render_scripts(*sim);
  struct Case {
    orvex_runtime::HostValue v;
    bool accepted;
    std::string printed;
  };
  const Case cases[] = {{{}, true, ""}, {true, true, ""}, {0, true, ""}, {false, false, "False"}, {1, false, "1"},
                        {"stop", false, "stop"}};
  for (const Case& c : cases) {
    answers.corona_fp_stop.value = c.v;
    answers.corona_stop.value = c.v;
    b::TEST_STOP_().esc_sent = false;
    const std::string got = b::test_render_stop();
    EXPECT_EQ(got, c.accepted ? "corona" : "esc") << c.v.text();
    if (!c.accepted) {
      EXPECT_NE(log().find("CoronaRenderer.stopRender() refused (" + c.printed + ")"), std::string::npos);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
  }
}

TEST_F(BatchStop, VRayPressesEscOnceAndReleasesItOnceAfterTheHold) {
  scene().set_renderer("V_Ray_6");
  make_gui_app();  // the Qt timer races the hold thread
  EXPECT_EQ(b::test_render_stop(), "esc");
  EXPECT_EQ(b::test_render_stop(), "again");
  ASSERT_EQ(desk->events().size(), 1u);
  EXPECT_FALSE(desk->events()[0].up);
  EXPECT_EQ(desk->events()[0].vk, 27);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 800) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto ev = desk->events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_TRUE(ev[1].up);
  EXPECT_FALSE(b::TEST_STOP_().esc_down);
}

TEST_F(BatchStop, NoKeyWhenAnotherProgramIsInFrontOrTheProgramIsNotTheHost) {
  scene().set_renderer("V_Ray_6");
  desk->front_pid = orx::platform::current_pid() + 1;
  EXPECT_EQ(b::test_render_stop(), "flag");
  EXPECT_NE(log().find("test_render_stop: another program is in front, Esc not sent"), std::string::npos);
  EXPECT_FALSE(b::TEST_STOP_().esc_sent);
  desk->front_pid = orx::platform::current_pid();  // in front again: a later call presses
  EXPECT_EQ(b::test_render_stop(), "esc");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));

  b::TEST_STOP_().esc_sent = false;
  log();
  orx::platform::ModuleInfo::set_exe_name_for_tests("blender.exe");
  EXPECT_EQ(b::test_render_stop(), "flag");
  EXPECT_EQ(log().find("test_render_stop:"), std::string::npos);  // no line for another program

  orx::platform::ModuleInfo::set_exe_name_for_tests("3dsmax.exe");
  desk->fail_foreground = true;
  EXPECT_EQ(b::test_render_stop(), "flag");
  EXPECT_NE(log().find("test_render_stop: foreground window unreadable: "), std::string::npos);
}

TEST_F(BatchStop, ThisSystemHasNoDesktopSoOnlyTheFlagsAreSet) {
  orx::platform::set_desktop_for_tests(nullptr);
  EXPECT_EQ(b::test_render_stop(), "flag");
  EXPECT_NE(log().find("test_render_stop: foreground window unreadable: "), std::string::npos);
  EXPECT_TRUE(b::BATCH_STATE_().cancel);
}

struct Watch : QObject, orvex_viewport::EscWatch {
  std::vector<std::string>* order;
  void _esc_render_set(bool on) override { order->push_back(on ? "on" : "off"); }
};
struct Raising : QObject, orvex_viewport::EscWatch {
  void _esc_render_set(bool) override { throw std::runtime_error("gone"); }
};

TEST_F(BatchStop, RunEndReleasesTheKeyBeforeTellingTheWatches) {
  std::vector<std::string> order;
  Raising raising;
  Watch w;
  w.order = &order;
  auto& list = orvex_viewport::ESC_WATCH_();
  list.clear();
  orvex_viewport::esc_watch(&raising);
  orvex_viewport::esc_watch(&w);
  {
    Watch dead;
    orvex_viewport::esc_watch(&dead);
  }
  b::_esc_run(true);
  ASSERT_TRUE(b::_esc_key(true));
  b::TEST_STOP_().esc_down = true;
  b::_esc_run(false);
  EXPECT_EQ(order, (std::vector<std::string>{"on", "off"}));
  ASSERT_EQ(desk->events().size(), 2u);
  EXPECT_TRUE(desk->events()[1].up);
  EXPECT_NE(log().find("esc_render_run(True): gone"), std::string::npos);
  list.clear();
}

}  // namespace
