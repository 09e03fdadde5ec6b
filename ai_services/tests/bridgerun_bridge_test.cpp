// The runner's bridge steps: installed version, version judgement, busy test, stale restart, start and connect,
// release after a drop and the sign-in window.
#include "bridgerun_fixture.h"
#include "fake_bridge.h"
#include "test_json.h"

#include "platform/orx_platform_folders.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace R = orvex_bridgerun;
namespace C = orvex_bridgeclient;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

// ---- Bridge process ------------------------------------------------------------------------

class BridgeProcess : public RunnerTest {
 protected:
  // host_cmd.json naming a bridge folder with main.py and an interpreter file.
  std::pair<std::string, std::string> configure() {
    const std::string app = put("bridge/app/main.py", "#");
    const std::string py = put("bridge/python/python.exe", "#");
    const std::string dir = fs::path(app).parent_path().string();
    put("host_cmd.json", orx::dumps(obj({{"bridge_dir", dir}, {"bridge_python", py}})));
    return {dir, py};
  }
};

TEST_F(BridgeProcess, OnDiskAndVersionProblem) {
  EXPECT_EQ(R::bridge_on_disk(""), "");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(R::bridge_on_disk(flow("nowhere")), "");
  EXPECT_EQ(R::quiet_count_("bridge_on_disk", "FileNotFoundError"), 0);  // a missing file is expected
  put("b/VERSION", "0.1.1\n");
  EXPECT_EQ(R::bridge_on_disk(flow("b")), "0.1.1");
  put("b/VERSION", "\xff");
  EXPECT_EQ(R::bridge_on_disk(flow("b")), "");

  struct Case {
    Json running;
    std::string on_disk;
    Json protocol;
    std::string expect;
  };
  const std::vector<Case> cases{
      {"0.1.7", "", nullptr, ""},
      {"0.2.0", "", nullptr, "bridge_version"},
      {nullptr, "", nullptr, "bridge_version"},
      {"", "", nullptr, "bridge_version"},
      {"0.9.0", "0.9.0", 1, ""},
      {"0.1.1", "", 2, "bridge_version"},
      {"0.1.1", "", true, "bridge_version"},
      {"0.1.1", "", "1", "bridge_version"},
      {"0.1.1", "0.1.2", 1, "bridge_stale"},
      {"0.1.1", "0.1.2", nullptr, "bridge_stale"},
      {"0.1.1", "", 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(R::version_problem(c.running, c.on_disk, c.protocol), c.expect)
        << orx::dumps(c.running) << " " << c.on_disk << " " << orx::dumps(c.protocol);
}

TEST_F(BridgeProcess, BusyAndStaleRestart) {
  ScriptedBridge b(dir_.path("state/state.json"));
  const auto c = b.client();
  const auto busy = [&](Reply r) {
    b.on("GET /jobs?limit=50", {r});
    return R::bridge_busy(c);
  };
  EXPECT_FALSE(busy(json_reply(obj({{"jobs", Json::array({obj({{"status", "done"}}), 5})}}))));
  EXPECT_TRUE(busy(json_reply(obj({{"jobs", Json::array({obj({{"status", "queued"}})})}}))));
  EXPECT_TRUE(busy(json_reply(Json::object())));
  EXPECT_TRUE(busy({500, ""}));

  FakeTime ft;
  b.on("GET /jobs?limit=50", {json_reply(obj({{"jobs", Json::array({obj({{"status", "running"}})})}}))});
  EXPECT_FALSE(R::restart_stale(c, ft.sleep(), ft.clock()));
  EXPECT_EQ(b.count("POST /shutdown"), 0);
  b.on("GET /jobs?limit=50", {json_reply(obj({{"jobs", Json::array()}}))});
  b.status(obj({{"pid", 9}}));
  EXPECT_FALSE(R::restart_stale(c, ft.sleep(), ft.clock()));  // keeps answering
  EXPECT_EQ(b.count("POST /shutdown"), 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"quiet", "bridge_stale_busy", "bridge_stale_still_up"}));
  b.status(obj({{"pid", ""}}));
  EXPECT_TRUE(R::restart_stale(c, ft.sleep(), ft.clock()));
  EXPECT_EQ(journal().back(), "bridge_stale_restart");
}

TEST_F(BridgeProcess, CleanEnvAndStartArguments) {
  const R::Environment env{{"PATH", "/bin"}, {"PythonHome", "x"}, {"pythonpath", "y"}, {"PYTHONPATHX", "z"}};
  EXPECT_EQ(R::clean_env(env), (R::Environment{{"PATH", "/bin"}, {"PYTHONPATHX", "z"}}));

  orx::platform::RecordingStarter fake;
  ::setenv("PYTHONPATH", "/leak", 1);
  R::start_bridge("/b/app", "/b/python/python3", &fake);
  ::unsetenv("PYTHONPATH");
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].argv, (std::vector<std::string>{"/b/python/python3", "/b/app/main.py"}));
  EXPECT_EQ(fake.calls[0].cwd, "/b/app");
  EXPECT_EQ(fake.calls[0].win_flags, 0u);
  for (const auto& [k, v] : fake.calls[0].env) EXPECT_NE(k, "PYTHONPATH");

  // Under the windows profile: flags 520, and pythonw.exe beside the interpreter when present.
  orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
  R::start_bridge("C:\\b\\app", "C:\\b\\python\\python.exe", &fake);
  put("pyw\\pythonw.exe", "#");  // the windows path of it, as a Linux name
  R::start_bridge("C:\\b\\app", flow("pyw") + "\\python.exe", &fake);
  orx::platform::set_os_profile_for_tests(std::nullopt);
  EXPECT_EQ(fake.calls[1].argv, (std::vector<std::string>{"C:\\b\\python\\python.exe", "C:\\b\\app\\main.py"}));
  EXPECT_EQ(fake.calls[1].win_flags, 520u);
  EXPECT_EQ(fake.calls[2].argv[0], flow("pyw") + "\\pythonw.exe");
}

TEST_F(BridgeProcess, ConnectTable) {
  const std::string state = dir_.path("state/state.json");
  ScriptedBridge b(state);
  b.status(obj({{"pid", 5}, {"status", "ready"}, {"ready", true}, {"version", "0.1.1"}}));
  const auto c = b.client();
  orx::platform::RecordingStarter fake;
  FakeTime ft;
  EXPECT_FALSE(R::answered());
  EXPECT_EQ(R::connect(c, &fake, ft.sleep(), ft.clock())["version"], "0.1.1");  // answering: nothing started
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_FALSE(fs::exists(flow("events/bridge_run.jsonl")));
  EXPECT_TRUE(R::answered());

  fs::remove(state);
  const auto code = [&] {
    try {
      R::connect(c, &fake, ft.sleep(), ft.clock());
    } catch (const R::JobError& e) {
      return e.code() + "/" + e.detail();
    }
    return std::string("ok");
  };
  EXPECT_EQ(code(), "host_error/offline");  // no bridge configured: nothing started
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_FALSE(R::answered());

  configure();
  const double t0 = ft.now;
  EXPECT_EQ(code(), "host_error/offline");  // started, never came up
  EXPECT_EQ(fake.calls.size(), 1u);
  EXPECT_GE(ft.now - t0, R::START_WAIT_S);
  EXPECT_LT(ft.now - t0, R::START_WAIT_S + 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"bridge_started"}));

  fake.fail_errno = ENOENT;
  EXPECT_EQ(code(), "host_error/start_failed");
  EXPECT_EQ(journal("error").back(), "bridge_start_failed:FileNotFoundError");

  fake.fail_errno = 0;
  fake.action = [&](const orx::platform::SpawnCall&) { b.write_state(b.port()); };
  EXPECT_EQ(code(), "ok");
  EXPECT_TRUE(R::answered());

  b.status(Json::object());  // answers, but never a record with a pid
  EXPECT_EQ(code(), "host_error/offline");
  b.on("GET /status", {json_reply(obj({{"pid", 5}})), {401, "{\"code\": \"token\"}"}});
  EXPECT_EQ(code(), "host_error/offline");  // alive at the probe, then refused: ensure_ready's last record is empty
}

TEST_F(BridgeProcess, ReleaseAfterADrop) {
  ScriptedBridge b(dir_.path("state/state.json"));
  FakeTime ft;
  R::Runner runner(b.client(), ft.sleep(), ft.clock());
  EXPECT_EQ(R::release_bridge(runner, ft.sleep(), ft.clock()), "idle");  // nothing submitted
  R::Runner none(std::nullopt, ft.sleep(), ft.clock());
  none.client.reset();
  none.out_job = "q1";
  EXPECT_EQ(R::release_bridge(none), "idle");
  EXPECT_TRUE(b.requests().empty());

  const Json running = obj({{"status", "running"}});
  struct Case {
    Reply job;
    Reply list;
    Reply status;
    std::string expect;
  };
  const std::vector<Case> cases{
      {json_reply(obj({{"status", "done"}})), {}, {}, "idle"},
      {json_reply(running), json_reply(obj({{"jobs", Json::array({running})}})), json_reply(obj({{"pid", ""}})),
       "stopped"},
      {json_reply(running), json_reply(obj({{"jobs", Json::array({running, obj({{"status", "queued"}})})}})), {}, "busy"},
      {json_reply(running), json_reply(Json::object()), {}, "busy"},
      {{500, ""}, {}, {}, "failed"},
      {json_reply(running), json_reply(obj({{"jobs", Json::array({running})}})), json_reply(obj({{"pid", 3}})),
       "failed"},
  };
  for (const auto& c : cases) {
    b.on("GET /jobs/q1", {c.job});
    b.on("GET /jobs?limit=50", {c.list});
    b.on("GET /status", {c.status});
    R::SEEN_().store(true);
    runner.out_job = "q1";
    EXPECT_EQ(R::release_bridge(runner, ft.sleep(), ft.clock()), c.expect) << c.expect;
    EXPECT_EQ(runner.out_job, "");
    EXPECT_EQ(R::answered(), c.expect != "stopped");
  }
  EXPECT_EQ(b.count("POST /shutdown"), 2);
  EXPECT_EQ(journal("error"), (std::vector<std::string>{"dropped_release_failed:QuillonError"}));
  // The stop ends the wait at its first pass.
  R::STOP_().set();
  runner.out_job = "q1";
  const double t0 = ft.now;
  EXPECT_EQ(R::release_bridge(runner, ft.sleep(), ft.clock()), "failed");
  EXPECT_EQ(ft.now, t0);
}

TEST_F(BridgeProcess, LoginFront) {
  ScriptedBridge b(dir_.path("state/state.json"));
  const auto c = b.client();
  b.on("POST /force-login", {json_reply(obj({{"success", true}}))});
  b.status(obj({{"status", "ready"}}));
  EXPECT_EQ(R::login_front(c), "ready");
  EXPECT_EQ(b.count("POST /force-login"), 0);
  b.status(obj({{"status", "waiting_for_login"}, {"ready", false}}));
  EXPECT_EQ(R::login_front(c), "asked");
  EXPECT_EQ(b.bodies().back(), "{\"silent\": false, \"clear_cookies\": false}");
  b.status(obj({{"status", "ready"}}));
  R::SIGNED_OUT_().set(5.0);
  EXPECT_EQ(R::login_front(c), "asked");
  EXPECT_FALSE(R::signed_out_seen());
  R::SIGNED_OUT_().set(5.0);
  b.write_state(1);
  EXPECT_EQ(R::login_front(c), "failed");
  EXPECT_TRUE(R::signed_out_seen());
  EXPECT_EQ(journal("error"), (std::vector<std::string>{"login_front_failed:QuillonError"}));
}

}  // namespace
}  // namespace bridge_test
