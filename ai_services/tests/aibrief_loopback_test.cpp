// Structured asks end to end: the client's HTTPS senders against the loopback fake text-AI
// service (Gemini generateContent and Anthropic Messages shapes, a CA made at test time).
#include "ai_services/orvex_aibrief.h"
#include "fake_ai_server.h"
#include "test_json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdlib.h>
#include <thread>

using orvex_aibrief::Json;
using orx_test::obj;
using orx_test::reply;

namespace {

class BriefLoopback : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir_ = new orx_test::TempDir("brieftls");
    ca_ = new orx_test::TestCa(dir_->path());
    server_ = new orx_test::FakeAiServer(ca_->cert_file(), ca_->key_file());
    endpoints_ = new orvex_ai::testing::Override({server_->base(), server_->base(), ca_->ca_file()});
    server_->start();
  }
  static void TearDownTestSuite() {
    delete endpoints_;
    delete server_;
    delete ca_;
    delete dir_;
  }

 protected:
  void SetUp() override { server_->reset(); }

  static std::string gemini_answer(const std::string& json) {
    return orx::dumps(obj({{"candidates", Json::array({obj({{"finishReason", "STOP"},
                                                             {"content", obj({{"parts", Json::array({obj({{"text", json}})})}})}})})}}));
  }
  static std::string claude_answer(const std::string& json) {
    return orx::dumps(obj({{"stop_reason", "end_turn"},
                           {"content", Json::array({obj({{"type", "thinking"}, {"thinking", "{"}}),
                                                    obj({{"type", "text"}, {"text", json}})})}}));
  }

  static orx_test::TempDir* dir_;
  static orx_test::TestCa* ca_;
  static orx_test::FakeAiServer* server_;
  static orvex_ai::testing::Override* endpoints_;
};

orx_test::TempDir* BriefLoopback::dir_ = nullptr;
orx_test::TestCa* BriefLoopback::ca_ = nullptr;
orx_test::FakeAiServer* BriefLoopback::server_ = nullptr;
orvex_ai::testing::Override* BriefLoopback::endpoints_ = nullptr;

TEST_F(BriefLoopback, GeminiKeyTestFallsToTheNextModel) {
  server_->set("gemini-3.5-flash-lite", reply(404, "{\"error\": {\"message\": \"model retired\"}}"));
  server_->set("gemini-3.1-flash-lite", reply(200, gemini_answer("```json\n{\"ok\": \"yes\"}\n```")));
  Json r = orvex_aibrief::test_key("G-KEY-1", "gemini");
  EXPECT_EQ(r["ok"], true) << r.dump();
  EXPECT_EQ(r["model"], "gemini-3.1-flash-lite");
  EXPECT_EQ(orx::dumps(r["attempts"]), "[[\"gemini-3.5-flash-lite\", \"model_gone\"]]");
  auto reqs = server_->requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].path, "/v1beta/models/gemini-3.1-flash-lite:generateContent");
  EXPECT_EQ(reqs[1].header("x-goog-api-key"), "G-KEY-1");
  const Json body = orx::loads(reqs[1].body);
  EXPECT_EQ(body["systemInstruction"]["parts"][0]["text"], orvex_aibrief::SYSTEM_KEY_TEST);
  EXPECT_EQ(body["contents"][0]["parts"], Json::array({obj({{"text", "ok?"}})}));
}

TEST_F(BriefLoopback, GeminiBadKeyStopsAndIsMasked) {
  server_->set("", reply(400, "{\"error\": {\"message\": \"API key not valid: WRONG-KEY\"}}"));
  Json r = orvex_aibrief::test_key("WRONG-KEY", "gemini");
  EXPECT_EQ(r["error"], "bad_key");
  EXPECT_EQ(r["attempts"].size(), 1u);
  EXPECT_EQ(r.dump().find("WRONG-KEY"), std::string::npos);
  EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(BriefLoopback, ClaudeContextAskAndKeyTestJob) {
  server_->set("", reply(200, claude_answer("{\"context\": \"short lawn, a row of pines\"}")));
  auto [system, text, spec] = orvex_aibrief::context_from_anchor_request("Sảnh", "Nhà phố", "vi");
  Json r = orvex_aibrief::ask("C-KEY-2", "claude", system, text, {"/9j/AAAA"}, spec);
  ASSERT_EQ(r["ok"], true) << r.dump();
  EXPECT_EQ(r["model"], "claude-sonnet-5-5");
  EXPECT_EQ(orvex_aibrief::apply_context(r["data"]), "short lawn, a row of pines");
  auto reqs = server_->requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].path, "/v1/messages");
  EXPECT_EQ(reqs[0].header("x-api-key"), "C-KEY-2");
  EXPECT_EQ(reqs[0].header("anthropic-version"), "2023-06-01");
  const Json body = orx::loads(reqs[0].body);
  EXPECT_EQ(body["messages"][0]["content"][0]["source"]["data"], "/9j/AAAA");
  EXPECT_EQ(body["messages"][0]["content"][1]["text"], text);
  EXPECT_EQ(body["output_config"]["format"]["schema"]["additionalProperties"], false);

  server_->reset();
  server_->set("", reply(401, "{\"error\": {\"type\": \"authentication_error\"}}"));
  auto job = orvex_aibrief::start_key_test("C-KEY-2", "claude");
  EXPECT_EQ(job->kind, "key_test");
  for (int i = 0; i < 1000 && !job->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(job->done());
  EXPECT_EQ(job->result()["error"], "bad_key");
  EXPECT_EQ(server_->requests().at(0).body.find("claude-haiku-5-5") != std::string::npos, true);  // the cheap chain
}

}  // namespace
