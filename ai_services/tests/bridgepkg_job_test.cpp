// The bridge package job against the loopback update server: check-only and download jobs,
// the update offer, the once-per-run and after-error checks, the auto-update switch.
#include "flow_fixture.h"

#include "ai_services/orvex_bridgepkg.h"
#include "core/orx_text.h"
#include "updater/tests/support/update_server.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
namespace B = orvex_bridgepkg;
using orx::Json;
using upd_test::Entry;

namespace {

std::vector<Entry> bridge_package(const std::string& version) {
  return {{"python/bin/python3", "#!/bin/sh\n"},
          {"app/main.py", "print('bridge')\n"},
          {"app/VERSION", version},
          {"BRIDGE.json", "{\"version\": \"" + version + "\", \"protocol\": 1}"}};
}

class BridgeJob : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    seams_.emplace(server_.seams());
    B::set_root(dir_.path("pkgs"));
    B::reset_jobs_for_tests();
  }
  void TearDown() override {
    if (auto job = B::current_job()) finish(job);
    B::reset_jobs_for_tests();
    B::set_root("");
    seams_.reset();
    FlowTest::TearDown();
  }

  std::string manifest_path() const { return "/camera/bridge/" + B::channel() + "/bridge.json"; }
  // Offers `version` as the channel's package; returns its zip size.
  long long offer(const std::string& version, std::chrono::milliseconds stall = {}) {
    const std::string zip = upd_test::make_zip(bridge_package(version));
    server_.on("/b-" + version + ".zip", {200, zip});
    Json m = Json::object();
    m["kind"] = "bridge-runtime";
    m["product"] = "camera";
    m["channel"] = B::channel();
    m["version"] = version;
    m["protocol"] = 1;
    m["url"] = server_.origin() + "/b-" + version + ".zip";
    m["sha256"] = upd_test::sha256_hex(zip);
    m["size"] = static_cast<long long>(zip.size());
    m["unpacked"] = 4096;
    upd_test::Reply reply{200, orx::dumps(upd_test::signed_(m, upd_test::keys().one, upd_test::RUNTIME_LABEL))};
    reply.stall = stall;
    server_.on(manifest_path(), reply);
    return static_cast<long long>(zip.size());
  }
  static const Json& finish(const std::shared_ptr<B::Job>& job) {
    for (int i = 0; i < 1000 && !job->done.load(std::memory_order_acquire); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(job->done.load(std::memory_order_acquire));
    return job->result();
  }
  void install(const std::string& version) {
    offer(version);
    ASSERT_EQ(finish(B::start_job())["ok"], true);
  }

  upd_test::UpdateServer server_;
  std::optional<orvex_updater::testing::Override> seams_;
};

TEST_F(BridgeJob, CheckOnlyOffersOrDownloadsByTheSwitch) {
  install("1.0.0");
  const long long size = offer("1.1.0");

  ASSERT_TRUE(B::set_auto_update(false));
  auto job = B::start_job(false, true);
  EXPECT_FALSE(job->force);
  const Json& r = finish(job);
  EXPECT_EQ(r["state"], "available");
  EXPECT_FALSE(job->download.load());
  EXPECT_EQ(orx::dumps(B::update_offer()), "{\"version\": \"1.1.0\", \"size\": " + std::to_string(size) + "}");

  ASSERT_TRUE(B::set_auto_update(true));
  job = B::start_job(false);
  EXPECT_EQ(orx::dumps(finish(job)), "{\"ok\": true, \"version\": \"1.1.0\"}");
  EXPECT_TRUE(job->download.load());
  EXPECT_EQ(job->total_bytes.load(), size);
  EXPECT_EQ(job->done_bytes.load(), size);
  EXPECT_TRUE(B::update_offer().is_null());

  // A failing check withdraws an earlier offer.
  offer("1.2.0");
  B::set_auto_update(false);
  finish(B::start_job(false));
  ASSERT_FALSE(B::update_offer().is_null());
  server_.on(manifest_path(), {500, "down"});
  EXPECT_EQ(finish(B::start_job(false))["ok"], false);
  EXPECT_TRUE(B::update_offer().is_null());
}

TEST_F(BridgeJob, DownloadRequests) {
  // Nothing offered: "none", with force too.
  server_.on(manifest_path(), {404, ""});
  EXPECT_EQ(orx::dumps(finish(B::start_job(true, true))), "{\"ok\": false, \"error\": \"none\"}");
  EXPECT_EQ(B::error_key(B::current_job()->result()), "set_bridge_err_none");

  install("1.0.0");
  const std::size_t asked = server_.requests().size();
  EXPECT_EQ(orx::dumps(finish(B::start_job())), "{\"ok\": true, \"version\": \"1.0.0\"}");
  EXPECT_EQ(server_.requests().size(), asked + 1);  // the manifest only
  EXPECT_EQ(orx::dumps(finish(B::start_job(true, true))), "{\"ok\": true, \"version\": \"1.0.0\"}");
  EXPECT_EQ(server_.requests().size(), asked + 3);  // the manifest and the package again

  // A check that raises ends the job with "check" and a short detail.
  server_.on(manifest_path(), {200, std::string(B::MANIFEST_MAX + 10, ' ')});
  const Json& r = finish(B::start_job());
  EXPECT_EQ(r["error"], "check");
  EXPECT_LE(orx::cp_len(r["detail"].get<std::string>()), 200u);
}

TEST_F(BridgeJob, ARunningJobIsSharedAndItsRequestNotApplied) {
  install("1.0.0");
  offer("1.1.0", std::chrono::milliseconds(400));
  auto check = B::start_job(false);
  auto again = B::start_job(true, true);
  EXPECT_EQ(again, check);
  finish(check);
  EXPECT_NE(B::start_job(), check);
}

TEST_F(BridgeJob, OncePerRunAndAfterErrorChecks) {
  EXPECT_EQ(B::check_update_once(), nullptr);  // nothing installed: try again later
  EXPECT_EQ(B::check_update_again([] { return 1000.0; }), nullptr);
  install("1.0.0");
  auto once = B::check_update_once();
  ASSERT_NE(once, nullptr);
  finish(once);
  EXPECT_EQ(B::check_update_once(), nullptr);

  // 599 seconds apart one check starts, 600 apart a second one.
  auto first = B::check_update_again([] { return 5000.0; });
  ASSERT_NE(first, nullptr);
  finish(first);
  EXPECT_EQ(B::check_update_again([] { return 5599.0; }), nullptr);
  auto second = B::check_update_again([] { return 5600.0; });
  ASSERT_NE(second, nullptr);
  finish(second);
}

TEST_F(BridgeJob, SwitchAndErrorKeys) {
  struct Row {
    std::optional<Json> stored;
    bool want;
  };
  for (const Row& row : {Row{std::nullopt, true}, Row{Json(true), true}, Row{Json(0), true}, Row{Json(false), false}}) {
    if (row.stored) ASSERT_TRUE(orvex_flow::set_host_option(B::AUTO_OPTION, *row.stored));
    EXPECT_EQ(B::auto_update(), row.want) << (row.stored ? orx::dumps(*row.stored) : "missing");
  }
  EXPECT_EQ(B::error_key(nullptr), "set_bridge_err_check");
  EXPECT_EQ(B::error_key(Json::object()), "set_bridge_err_check");
  EXPECT_EQ(B::error_key(orx::loads("{\"error\": \"signature\"}")), "set_bridge_err_check");
  EXPECT_EQ(B::error_key(orx::loads("{\"error\": \"in_use\"}")), "set_bridge_err_in_use");
  EXPECT_EQ(B::error_key(orx::loads("{\"error\": \"offline\"}")), "set_bridge_err_offline");
}

}  // namespace
