// End to end with an installed bridge: the stand-in bridge program comes as a signed package
// from the loopback update server, is installed, started through `connect` and runs a job;
// while it runs from its folder a forced reinstall is refused and pruning keeps that folder.
// Then the Google sign-in flow and the setup card's status read against the same program.
#include "bridgerun_fixture.h"
#include "test_json.h"

#include "ai_services/orvex_aisetup.h"
#include "ai_services/orvex_bridgepkg.h"
#include "updater/tests/support/update_server.h"

#include <QImage>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
namespace B = orvex_bridgepkg;
namespace R = orvex_bridgerun;
namespace S = orvex_aisetup;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

const std::string kId = "20250314_091502_e2e1e2";

class BridgeInstalled : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    seams_.emplace(server_.seams());
    B::reset_jobs_for_tests();
    state_dir_ = dir_.path("quillon");
    scenario_ = dir_.path("scenario.json");
    ::setenv("VLM_BRIDGE_STATE", state_dir_.c_str(), 1);
    ::setenv("VLM_BRIDGE_SCENARIO", scenario_.c_str(), 1);
    scenario(Json::object());
  }
  void TearDown() override {
    scenario(Json::object());
    client().shutdown_server();
    for (int i = 0; i < 100 && client().is_server_alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::unsetenv("VLM_BRIDGE_STATE");
    ::unsetenv("VLM_BRIDGE_SCENARIO");
    B::reset_jobs_for_tests();
    seams_.reset();
    RunnerTest::TearDown();
  }
  void scenario(const Json& s) { orx_test::write_all(scenario_, orx::dumps(s)); }
  orvex_bridgeclient::QuillonClient client() const {
    return orvex_bridgeclient::QuillonClient(state_dir_ + "/state.json", std::nullopt, std::nullopt, false, 30);
  }

  // The stand-in bridge program as the package of `version`.
  void offer(const std::string& version) {
    const std::vector<upd_test::Entry> entries{
        {"python/bin/python3", std::string("#!/bin/sh\nexec '") + ORX_PYTHON3 + "' \"$@\"\n"},
        {"app/main.py", orx_test::read_all(orx_test::source_path("standin/bridge/main.py"))},
        {"app/VERSION", version},
        {"BRIDGE.json", "{\"version\": \"" + version + "\", \"protocol\": 1}"}};
    const std::string zip = upd_test::make_zip(entries);
    server_.on("/b-" + version + ".zip", {200, zip});
    Json m = obj({{"kind", "bridge-runtime"}, {"product", "camera"}, {"channel", B::channel()}, {"version", version},
                  {"protocol", 1}, {"url", server_.origin() + "/b-" + version + ".zip"},
                  {"sha256", upd_test::sha256_hex(zip)}, {"size", static_cast<long long>(zip.size())},
                  {"unpacked", 1 << 20}});
    server_.on("/camera/bridge/" + B::channel() + "/bridge.json",
               {200, orx::dumps(upd_test::signed_(m, upd_test::keys().one, upd_test::RUNTIME_LABEL))});
  }
  static Json finish(const std::shared_ptr<B::Job>& job) {
    for (int i = 0; i < 1500 && !job->done.load(std::memory_order_acquire); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(job->done.load(std::memory_order_acquire));
    return job->result();
  }

  upd_test::UpdateServer server_;
  std::optional<orvex_updater::testing::Override> seams_;
  std::string state_dir_, scenario_;
};

TEST_F(BridgeInstalled, InstalledBridgeRunsAJobAndIsNeverReplacedUnderIt) {
  offer("1.0.0");
  ASSERT_EQ(orx::dumps(finish(B::start_job())), "{\"ok\": true, \"version\": \"1.0.0\"}");
  const auto installed = orvex_flow::installed_bridge();
  ASSERT_TRUE(installed);
  EXPECT_EQ((*installed)["version"], "1.0.0");

  // A job through the runner starts the installed bridge and ends "done".
  const std::string source = dir_.path("src/room.jpg");
  fs::create_directories(dir_.path("src"));
  QImage img(16, 12, QImage::Format_RGB32);
  img.fill(Qt::gray);
  ASSERT_TRUE(img.save(QString::fromStdString(source), "JPEG"));
  const Json j = obj({{"id", kId}, {"engine", "bridge"}, {"project_key", "/p"}, {"images", Json::array({source})},
                      {"prompt", "một phòng khách"}, {"count", 1}});
  orvex_flow::_write_json(flow("jobs/" + kId + ".json"), j);
  R::Runner runner(R::make_client(30), [](double) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); });
  R::run_job(runner, j);
  EXPECT_EQ(kinds("events/" + kId + ".jsonl").back(), "done");
  ASSERT_TRUE(client().is_server_alive());

  // The bridge runs from the 1.0.0 folder: a forced reinstall is refused, the copy stays.
  EXPECT_EQ(finish(B::start_job(true, true))["error"], "in_use");
  EXPECT_EQ(B::error_key(B::current_job()->result()), "set_bridge_err_in_use");
  // A newer version goes beside it; pruning keeps the running one.
  offer("1.1.0");
  offer("1.2.0");
  ASSERT_EQ(finish(B::start_job())["version"], "1.2.0");
  EXPECT_TRUE(fs::exists(B::root() + "/1.0.0/app/main.py"));
  EXPECT_EQ((*orvex_flow::installed_bridge())["version"], "1.2.0");
  EXPECT_TRUE(client().is_server_alive());

  // Stopping the idle bridge lets the old folder go at the next prune.
  EXPECT_TRUE(S::stop_idle(client(), [](const auto& c) { return R::bridge_busy(c); }));
  EXPECT_EQ(B::prune(1), (std::vector<std::string>{"1.0.0"}));
}

TEST_F(BridgeInstalled, SignInFlowAndStatusReadAgainstTheProgram) {
  offer("1.0.0");
  ASSERT_EQ(finish(B::start_job())["ok"], true);
  scenario(obj({{"ready", false}, {"status", "idle"}, {"has_1psid", true},
                {"signin", Json::array({"starting", "waiting_for_login", "ready"})}}));
  auto c = std::make_shared<orvex_bridgeclient::QuillonClient>(R::make_client(15));
  EXPECT_EQ(S::read_status(*c), "off");

  auto flow = S::SignIn::make(
      c, [](const orvex_bridgeclient::QuillonClient& cl) { return R::connect(cl); },
      [](double) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, {}, false);
  flow->_run();
  EXPECT_EQ(flow->state(), "ready");
  EXPECT_TRUE(flow->forced_at().has_value());
  EXPECT_EQ(S::read_status(*c), "ready");
  R::SIGNED_OUT_().set(1.0);
  EXPECT_EQ(S::read_status(*c), "expired");  // the runner has seen it signed out since
  R::SIGNED_OUT_().set(std::nullopt);

  const Json logs = c->get_logs(10);
  ASSERT_TRUE(logs.is_array());
  EXPECT_NE(orx::dumps(logs).find("force-login silent=False"), std::string::npos) << orx::dumps(logs);
  EXPECT_EQ(c->reset_session("s-1")["session_id"], "s-1");
}

}  // namespace
}  // namespace bridge_test
