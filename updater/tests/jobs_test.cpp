// Update jobs: one thread each, a result published before `done`, every failure a record.
#include "updater/orvex_updater.h"
#include "updater/tests/support/update_server.h"

#include "platform/orx_platform.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <thread>

namespace U = orvex_updater;
using orx::Json;

namespace {

void wait_done(const U::Job& job) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!job.done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class Jobs : public ::testing::Test {
 protected:
  upd_test::UpdateServer server;
  orx_test::TempDir dir{"orx-upd-job"};
  upd_test::InstallRoot install{dir.path("root")};
  std::optional<U::testing::Override> seams;
  upd_test::ConsoleLines console;
  void SetUp() override {
    U::reset_state_for_tests();
    auto s = server.seams();
    s.module_path = install.module;
    seams.emplace(std::move(s));
  }
  void TearDown() override {
    U::testing::clear_stop();
  }
};

TEST_F(Jobs, CheckAndDownloadRunOnTheirOwnThreads) {
  auto check = U::start_job("check");
  EXPECT_EQ(check->name, "check");
  wait_done(*check);
  ASSERT_TRUE(check->done.load(std::memory_order_acquire));
  EXPECT_EQ(check->result.dump(), R"({"ok":true,"state":"latest","latest":"1.4.2"})");  // nothing published

  auto download = U::start_job("download");
  wait_done(*download);
  EXPECT_EQ(download->result.dump(), R"({"ok":false,"error":"none"})");

  const std::size_t live = U::live_jobs();
  EXPECT_THROW(U::start_job("install"), orx::KeyError);
  EXPECT_EQ(U::live_jobs(), live);
}

TEST_F(Jobs, AFailureBecomesARecord) {
  for (const char* name : {"check", "download"}) {
    console.lines.clear();
    auto job = std::make_shared<U::Job>(name, []() -> Json { throw orx::RuntimeError(std::string(300, 'e')); });
    job->start(job);
    wait_done(*job);
    EXPECT_EQ(job->result["ok"], false);
    EXPECT_EQ(job->result["error"], "check");
    EXPECT_EQ(job->result["detail"], std::string(200, 'e'));
    ASSERT_EQ(console.errors().size(), 1u);
    EXPECT_TRUE(console.errors()[0].starts_with("Update " + std::string(name) + " failed: eee"));
  }
}

// A reader that sees `done` sees the whole record (run under ThreadSanitizer too).
TEST_F(Jobs, DoneIsPublishedAfterTheWholeResult) {
  for (int round = 0; round < 50; ++round) {
    auto job = std::make_shared<U::Job>("check", [] {
      Json r = Json::object();
      r["ok"] = true;
      for (int i = 0; i < 200; ++i) r["k" + std::to_string(i)] = i;
      return r;
    });
    std::thread reader([job] {
      while (!job->done.load(std::memory_order_acquire)) std::this_thread::yield();
      EXPECT_EQ(job->result.size(), 201u);
      EXPECT_EQ(job->result["k199"], 199);
    });
    job->start(job);
    reader.join();
  }
}

TEST_F(Jobs, UnloadStopsRunningTransfers) {
  const std::string body(400, 'z');
  server.on("/slow.zip", {.body = body, .drip = std::chrono::milliseconds(100), .drip_bytes = 4});
  U::set_manifest(U::UpdateTarget{"1.5.0", server.origin() + "/slow.zip", upd_test::sha256_hex(body), 400});
  auto job = U::start_job("download");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(job->done.load(std::memory_order_acquire));
  EXPECT_TRUE(U::shutdown_jobs(std::chrono::seconds(5)));
  ASSERT_TRUE(job->done.load(std::memory_order_acquire));
  EXPECT_EQ(job->result.dump(), R"({"ok":false,"error":"offline","detail":"HTTP 0"})");
  EXPECT_EQ(U::live_jobs(), 0u);
  EXPECT_FALSE(std::filesystem::exists(install.root + "/_pending_update.download"));
}

}  // namespace
