// Stopping an idle bridge, background calls and the sign-in flow against a scripted bridge on
// loopback, with a fake clock whose pauses take no time.
#include "ai_services/orvex_aisetup.h"

#include "ai_services/orvex_bridgerun.h"
#include "console_capture.h"
#include "fake_bridge.h"

#include <gtest/gtest.h>

namespace S = orvex_aisetup;
using bridge_test::json_reply;
using bridge_test::Reply;
using orx::Json;

namespace {

Reply status_of(const char* rec) { return json_reply(orx::loads(rec)); }
const Reply kGone{503, "{}"};
const char* kWaiting = R"({"pid": 7, "ready": false, "status": "waiting_for_login"})";
const char* kNone = R"({"pid": 7, "ready": false, "status": "idle"})";
const char* kChecking = R"({"pid": 7, "ready": false, "status": "starting"})";
const char* kReady = R"({"pid": 7, "ready": true, "status": "ready"})";

class AiSetupCalls : public ::testing::Test {
 protected:
  void TearDown() override { orvex_bridgerun::SIGNED_OUT_().set(std::nullopt); }

  orx_test::TempDir dir_{"aisetup"};
  bridge_test::ScriptedBridge bridge_{dir_.path("bridge/state.json")};
  double now_ = 1000;
  S::SleepFn sleep_ = [this](double s) { now_ += s; };
  S::ClockFn clock_ = [this] { return now_; };
};

TEST_F(AiSetupCalls, StopIdle) {
  int busy_asks = 0;
  const S::BusyFn busy = [&](const auto&) { ++busy_asks; return false; };
  const auto client = bridge_.client();

  bridge_.on("GET /status", {kGone});
  EXPECT_TRUE(S::stop_idle(client, busy, sleep_, clock_));
  EXPECT_EQ(busy_asks, 0);
  EXPECT_EQ(bridge_.count("POST /shutdown"), 0);

  bridge_.on("GET /status", {status_of(kNone)});
  EXPECT_FALSE(S::stop_idle(client, [](const auto&) { return true; }, sleep_, clock_));
  EXPECT_EQ(bridge_.count("POST /shutdown"), 0);

  // Still answering 20 seconds after the request.
  const double start = now_;
  EXPECT_FALSE(S::stop_idle(client, busy, sleep_, clock_));
  EXPECT_EQ(bridge_.count("POST /shutdown"), 1);
  EXPECT_GE(now_ - start, 20.0);

  bridge_.on("GET /status", {status_of(kNone), status_of(kNone), kGone});
  EXPECT_TRUE(S::stop_idle(client, busy, sleep_, clock_));
}

TEST_F(AiSetupCalls, CallKeepsItsResultOrLogsOnlyTheType) {
  orx_test::ConsoleCapture console;
  auto good = S::Call::start([] { return Json{{"ok", true}}; });
  auto bad = S::Call::start([]() -> Json { throw orx::OSError(13, "secret /home/user/path"); });
  for (int i = 0; i < 500 && !(good->done.load() && bad->done.load()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(good->done.load() && bad->done.load());
  EXPECT_EQ(orx::dumps(good->result()), "{\"ok\": true}");
  EXPECT_TRUE(bad->result().is_null());
  const std::string lines = console.take();
  EXPECT_NE(lines.find("AI setup call failed: OSError"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("secret"), std::string::npos);
}

TEST_F(AiSetupCalls, SignInFlows) {
  struct Case {
    std::string name;
    std::optional<std::string> first;
    std::vector<Reply> polls;
    bool stale = false;
    Reply force{200, "{}"};
    std::string want;
    int force_requests;
    int max_polls;  // -1: any
  };
  const std::vector<Case> cases{
      {"ready at once", kReady, {status_of(kNone)}, false, {200, "{}"}, "ready", 0, 0},
      {"bridge does not start", std::nullopt, {status_of(kNone)}, false, {200, "{}"}, "failed", 0, 0},
      {"window open, then closed", kWaiting, {status_of(kWaiting), status_of(kNone)}, false, {200, "{}"}, "none", 0, 2},
      {"checking, then signed out, then signed in", kChecking,
       {status_of(kChecking), status_of(kNone), status_of(kWaiting), status_of(kReady)}, false, {200, "{}"}, "ready", 1, 4},
      {"the window never shows", kNone, {status_of(kNone)}, false, {200, "{}"}, "none", 1, 11},
      {"a failed window request still starts the wait", kNone, {status_of(kNone)}, false, {500, "{}"}, "none", 1, 11},
      {"stale ready: only the status word counts", kReady,
       {status_of(R"({"pid": 7, "ready": true, "status": "waiting_for_login"})"), status_of(kReady)}, true, {200, "{}"},
       "ready", 1, 2},
      {"checking for ever", kChecking, {status_of(kChecking)}, false, {200, "{}"}, "none", 0, -1},
  };
  for (const Case& c : cases) {
    bridge_test::ScriptedBridge bridge(dir_.path("bridge-" + std::to_string(&c - cases.data()) + "/state.json"));
    bridge.on("GET /status", c.polls);
    bridge.on("POST /force-login", {c.force});
    orvex_bridgerun::SIGNED_OUT_().set(c.stale ? std::optional<double>(5.0) : std::nullopt);
    auto client = std::make_shared<orvex_bridgeclient::QuillonClient>(bridge.client());
    const double start = now_;
    auto flow = S::SignIn::make(
        client,
        [&c](const orvex_bridgeclient::QuillonClient&) -> Json {
          if (!c.first) throw orx::RuntimeError("the bridge did not start");
          return orx::loads(*c.first);
        },
        sleep_, clock_, false);
    flow->_run();
    EXPECT_TRUE(flow->done.load()) << c.name;
    EXPECT_EQ(flow->state(), c.want) << c.name;
    EXPECT_EQ(bridge.count("POST /force-login"), c.force_requests) << c.name;
    if (c.max_polls >= 0) EXPECT_EQ(bridge.count("GET /status"), c.max_polls) << c.name;
    if (c.force_requests) {
      EXPECT_TRUE(flow->forced_at().has_value()) << c.name;
      EXPECT_FALSE(orvex_bridgerun::signed_out_seen()) << c.name;
    }
    if (c.name == "checking for ever") EXPECT_GE(now_ - start, S::LOGIN_WAIT_S);
  }
}

TEST_F(AiSetupCalls, HostShutdownEndsARunningFlow) {
  bridge_.on("GET /status", {status_of(kChecking)});
  auto client = std::make_shared<orvex_bridgeclient::QuillonClient>(bridge_.client());
  auto flow = S::SignIn::make(client, [](const auto&) { return orx::loads(kChecking); });
  for (int i = 0; i < 200 && flow->state() != "starting"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(S::shutdown_calls(std::chrono::milliseconds(1000)));
  EXPECT_TRUE(flow->done.load());
  EXPECT_EQ(S::live_calls(), 0u);
  S::clear_stop_for_tests();
}

}  // namespace
