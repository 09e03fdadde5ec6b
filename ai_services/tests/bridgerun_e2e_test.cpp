// End to end against the stand-in bridge program (standin/bridge/main.py), started through
// `connect` like the real one: a good job, a bridge that dies mid-job and the late result a
// sweep takes afterwards, and a table of hostile bridge behaviour.
#include "bridgerun_fixture.h"
#include "test_json.h"

#include "platform/orx_platform_clock.h"

#include <httplib.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
namespace R = orvex_bridgerun;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

const std::string kId = "20250314_091502_e2e0e2";

class BridgeProgram : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    state_ = dir_.path("quillon/state.json");
    scenario_ = dir_.path("scenario.json");
    ::setenv("VLM_BRIDGE_STATE", dir_.path("quillon").c_str(), 1);
    ::setenv("VLM_BRIDGE_SCENARIO", scenario_.c_str(), 1);
    scenario(Json::object());
    put("host_cmd.json", orx::dumps(obj({{"bridge_dir", orx_test::source_path("standin/bridge")},
                                         {"bridge_python", ORX_PYTHON3}})));
    source_ = dir_.path("src/room.jpg");
    fs::create_directories(dir_.path("src"));
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(Qt::gray);
    ASSERT_TRUE(img.save(QString::fromStdString(source_), "JPEG"));
  }
  void TearDown() override {
    scenario(Json::object());
    client().shutdown_server();
    ::unsetenv("VLM_BRIDGE_STATE");
    ::unsetenv("VLM_BRIDGE_SCENARIO");
    RunnerTest::TearDown();
  }
  void scenario(const Json& s) { orx_test::write_all(scenario_, orx::dumps(s)); }
  orvex_bridgeclient::QuillonClient client() const {
    return orvex_bridgeclient::QuillonClient(state_, std::nullopt, std::nullopt, false, 30);
  }
  Json job(long long count = 2) {
    Json j = obj({{"id", kId}, {"engine", "bridge"}, {"project_key", "/p"}, {"images", Json::array({source_})},
                  {"prompt", "một phòng khách"}, {"count", count}});
    orvex_flow::_write_json(flow("jobs/" + kId + ".json"), j);
    return j;
  }
  // Runs the job with short real pauses; the wall time it took.
  double run(const Json& j) {
    R::Runner r(client(), [](double) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); });
    const auto t0 = std::chrono::steady_clock::now();
    R::run_job(r, j);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  std::vector<std::string> events(const char* field = nullptr) const { return kinds("events/" + kId + ".jsonl", field); }
  std::string out(const std::string& name) const { return flow("out/" + kId + "/" + name); }

  std::string state_, scenario_, source_;
};

TEST_F(BridgeProgram, TwoImageJobStartedThroughConnect) {
  EXPECT_FALSE(client().is_server_alive());
  run(job());
  EXPECT_EQ(events("n"), (std::vector<std::string>{"accepted", "attached:1", "sent:1", "progress:1", "progress:1",
                                                   "sent:2", "progress:2", "progress:2", "done"}));
  EXPECT_EQ(orx_test::read_all(out("01.png")), orx_test::read_all(out("_bridge/orx_01_1.png")));
  EXPECT_EQ(orx_test::read_all(out("02.png")), orx_test::read_all(out("_bridge/orx_02_1.png")));
  EXPECT_NE(orx_test::read_all(out("01.png")), orx_test::read_all(out("02.png")));
  EXPECT_EQ(journal(), (std::vector<std::string>{"bridge_started", "job"}));
  struct stat st {};
  ASSERT_EQ(::stat(state_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(R::answered());
}

TEST_F(BridgeProgram, BridgeDiesMidJobAndTheSweepTakesTheWholeImageLate) {
  scenario(obj({{"die", "after_image"}}));
  run(job());
  EXPECT_EQ(events("code").back(), "error:host_error");
  EXPECT_FALSE(fs::exists(out("01.png")));
  ASSERT_TRUE(fs::exists(out("_bridge/orx_01_2.png")));  // the torn one, newer than the whole one
  // 180 s later: the job has ended, so the sweep looks for late results.
  const double now = orx::platform::wall_now() + 180;
  EXPECT_EQ(R::sweep("", now), (std::vector<std::pair<std::string, std::string>>{{kId, "late"}}));
  EXPECT_EQ(orx_test::read_all(out("01.png")), orx_test::read_all(out("_bridge/orx_01_1.png")));
  const auto last = lines("events/" + kId + ".jsonl").back();
  EXPECT_EQ(last["kind"], "done");
  EXPECT_EQ(last["images"], Json::array({out("01.png")}));
  EXPECT_EQ((*R::last_job())["end"], "done");
}

TEST_F(BridgeProgram, HostileBridgeTable) {
  // A proxy that would record anything sent its way.
  httplib::Server proxy;
  std::atomic<int> proxied{0};
  proxy.Get(R"(.*)", [&](const httplib::Request&, httplib::Response& res) { ++proxied, res.status = 502; });
  proxy.Post(R"(.*)", [&](const httplib::Request&, httplib::Response& res) { ++proxied, res.status = 502; });
  const int pport = proxy.bind_to_any_port("127.0.0.1");
  std::thread pt([&] { proxy.listen_after_bind(); });
  const std::string purl = "http://127.0.0.1:" + std::to_string(pport);
  ::setenv("http_proxy", purl.c_str(), 1);
  ::setenv("HTTP_PROXY", purl.c_str(), 1);

  const std::string canary = dir_.path("canary.png");
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  ASSERT_TRUE(img.save(QString::fromStdString(canary), "PNG"));
  fs::copy_file(canary, flow("canary.png"));
  struct Case {
    Json scenario;
    std::string expect;  // code:detail of the one ending
  };
  const std::vector<Case> cases{
      {obj({{"files", "canary:" + canary}}), "no_result:no image"},
      {obj({{"files", "link:" + canary}}), "no_result:no image"},
      {obj({{"files", "dotdot"}}), "no_result:no image"},
      {obj({{"files", "torn"}}), "no_result:no image"},
      // The id goes out as "/jobs/../shutdown", so the bridge answers for that job and stays up.
      {obj({{"job_id", "../shutdown"}}), "done"},
      {obj({{"job_reply", "not_json"}}), "host_error:JSONDecodeError"},
      {obj({{"job_reply", "big"}}), "host_error:QuillonError"},
      {obj({{"submit_http", Json::array({500, orx::dumps(obj({{"code", "quota"}, {"error", std::string(1100000, 'e')}}))})}}),
       "flow_error:provider_error"},
      {obj({{"submit_http", Json::array({429, "slow down"})}}), "flow_error:provider_error"},  // plain text: no word
      {obj({{"fail", obj({{"error_code", "provider_error"}, {"error", "Cookies have expired"}})}}),
       "login_required:signed_out"},
      {obj({{"fail", obj({{"error_code", "blocked"}, {"error", std::string(300, 'b')}})}}), "blocked:blocked"},
      {obj({{"version", "0.2.0"}, {"protocol", nullptr}}), "host_error:bridge_version"},
  };
  for (const auto& c : cases) {
    fs::remove_all(flow("events/" + kId + ".jsonl"));
    fs::remove_all(flow("out"));
    scenario(c.scenario);
    const double took = run(job(1));
    const auto ev = lines("events/" + kId + ".jsonl");
    int endings = 0;
    std::string got;
    for (const auto& e : ev)
      if (e["kind"] == "error" || e["kind"] == "done") {
        ++endings;
        got = e["kind"] == "done" ? "done" : e["code"].get<std::string>() + ":" + e["detail"].get<std::string>();
        if (e.contains("detail")) {
          EXPECT_LE(orx::cp_len(e["detail"].get<std::string>()), 80u);
        }
      }
    EXPECT_EQ(endings, 1) << orx::dumps(c.scenario).substr(0, 80);
    EXPECT_EQ(got, c.expect) << orx::dumps(c.scenario).substr(0, 80);
    EXPECT_LT(took, 10.0);
    EXPECT_EQ(fs::exists(out("01.png")), c.expect == "done") << orx::dumps(c.scenario).substr(0, 80);
    EXPECT_TRUE(client().is_server_alive()) << "the bridge was shut down by " << orx::dumps(c.scenario).substr(0, 80);
  }
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  proxy.stop();
  pt.join();
  EXPECT_EQ(proxied.load(), 0);
  // The canary was never copied anywhere under the flow root but where the test put it.
  const std::string canary_bytes = orx_test::read_all(canary);
  for (const auto& e : fs::recursive_directory_iterator(root_)) {
    if (!e.is_regular_file() || e.is_symlink() || e.path() == flow("canary.png")) continue;
    EXPECT_NE(orx_test::read_all(e.path().string()), canary_bytes) << e.path();
  }
}

}  // namespace
}  // namespace bridge_test
