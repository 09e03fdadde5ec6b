#include "ai_services/orvex_ai.h"
#include "ai_services/tests/console_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace orvex_ai;
using orx::Json;
using ::testing::HasSubstr;

// Polls as a UI timer would, for at most five seconds.
void wait_done(const PolledJob& job) {
  for (int i = 0; i < 500 && !job.done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(job.done());
}

struct NotAnError {};

TEST(AiJobs, AFailingFunctionEndsAsServer) {
  orx_test::ConsoleCapture console;
  auto job = Job::make([]() -> Json { throw orx::KeyError("prompt_en SECRET"); });
  job->kind = "describe";
  EXPECT_FALSE(job->done());
  EXPECT_TRUE(job->result().empty());
  job->start();
  wait_done(*job);
  EXPECT_EQ(orx::dumps(job->result()), R"({"ok": false, "error": "server", "detail": "KeyError", "attempts": []})");
  auto odd = Job::make([]() -> Json { throw NotAnError{}; });
  odd->start();
  wait_done(*odd);
  EXPECT_EQ(odd->result()["error"], "server");
  const std::string lines = console.take();
  EXPECT_THAT(lines, HasSubstr("ERROR: AI prompt job failed: KeyError"));
  EXPECT_THAT(lines, ::testing::Not(HasSubstr("SECRET")));  // the type only, never the message
  EXPECT_THROW(job->start(), orx::RuntimeError);
}

TEST(AiJobs, DonePublishesTheWholeResult) {
  // Many jobs finishing while the poller reads: whoever sees done sees the final record.
  std::vector<std::shared_ptr<Job>> jobs;
  for (int i = 0; i < 20; ++i) {
    DescribeRequest r;
    r.key = "";
    r.jpeg_b64 = "x";
    jobs.push_back(start_job(r));
  }
  for (const auto& job : jobs) {
    while (!job->done()) std::this_thread::yield();
    EXPECT_EQ(job->result()["error"], "no_key");
  }
  for (int i = 0; i < 500 && live_jobs() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(live_jobs(), 0u);
}

TEST(AiJobs, LocalJobsAndRecords) {
  const auto vi = start_local_job("vi");
  EXPECT_TRUE(vi->done());
  EXPECT_EQ(orx::dumps(vi->result(), {.ensure_ascii = false}),
            R"({"ok": true, "prompt_a": "mọi thứ ảnh này đang có, đúng vị trí, hình dạng và kích thước của từng )"
            R"(thứ; không thêm, không bớt công trình, ô cửa hay vật thể nào", "explain_vi": "", "model": "local", )"
            R"("seconds": 0.0})");
  EXPECT_EQ(start_local_job("fr")->result()["prompt_a"], LOCAL_PART_A.at("en"));
  EXPECT_EQ(local_result("VI")["prompt_a"], LOCAL_PART_A.at("en"));
  EXPECT_TRUE(is_local(Json{{"model", "local"}}));
  EXPECT_FALSE(is_local(Json{{"model", "Local"}}));
  EXPECT_FALSE(is_local(Json{{"text", "x"}}));
  EXPECT_FALSE(is_local(Json()));
}

}  // namespace
