// Structured asks over HTTP on loopback: a fake text-AI service in the Gemini generateContent
// and Anthropic Messages shapes, reached through a sender of the test's own (the client's
// HTTPS sender is not on this branch). Checks what travels on the wire both ways.
#include "ai_services/orvex_aibrief.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using orvex_aibrief::Json;

namespace {

class FakeTextAi {
 public:
  explicit FakeTextAi(std::string key) : key_(std::move(key)) {
    server_.Post(R"(/v1beta/models/([^/:]+):generateContent)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string model = req.matches[1];
      record(model, req);
      if (req.get_header_value("x-goog-api-key") != key_) {
        return reply(res, 400, R"({"error": {"message": "API key not valid. Please pass a valid API key."}})");
      }
      if (model == "gemini-3.5-flash-lite") return reply(res, 404, R"({"error": {"message": "model retired"}})");
      reply(res, 200, R"({"candidates": [{"finishReason": "STOP", "content": {"parts": [{"text": "```json\n{\"ok\": \"yes\"}\n```"}]}}]})");
    });
    server_.Post("/v1/messages", [this](const httplib::Request& req, httplib::Response& res) {
      const Json body = orx::loads(req.body);
      record(body["model"].get<std::string>(), req);
      if (req.get_header_value("x-api-key") != key_ || req.get_header_value("anthropic-version") != "2023-06-01")
        return reply(res, 401, R"({"error": {"type": "authentication_error"}})");
      reply(res, 200, R"({"stop_reason": "end_turn", "content": [{"type": "thinking", "thinking": "{"}, {"type": "text", "text": "{\"ok\": \"yes\"}"}]})");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeTextAi() {
    server_.stop();
    thread_.join();
  }

  // A sender in the shape of the client's: HTTP errors raise HttpError, everything else that
  // fails raises TransportError.
  orvex_ai::PostFn post(bool claude) {
    return [this, claude](const std::string& key, const std::string& model, const Json& body, double timeout, double) {
      httplib::Client cli("127.0.0.1", port_);
      cli.set_connection_timeout(static_cast<time_t>(timeout));
      cli.set_read_timeout(static_cast<time_t>(timeout));
      httplib::Headers headers;
      std::string path;
      if (claude) {
        headers = {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}};
        path = "/v1/messages";
      } else {
        headers = {{"x-goog-api-key", key}};
        path = "/v1beta/models/" + model + ":generateContent";
      }
      auto res = cli.Post(path, headers, orx::dumps(body), "application/json");
      if (!res) throw orvex_ai::TransportError(orvex_ai::TransportError::Kind::network, "no answer");
      if (res->status >= 400) throw orvex_ai::HttpError(res->status, res->body);
      return orx::loads(res->body);
    };
  }

  std::vector<std::pair<std::string, Json>> requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  void record(const std::string& model, const httplib::Request& req) {
    std::lock_guard lock(mu_);
    requests_.emplace_back(model, orx::loads(req.body));
  }
  static void reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
  }

  std::string key_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::pair<std::string, Json>> requests_;
};

TEST(BriefLoopback, GeminiKeyTestFallsToTheNextModel) {
  FakeTextAi ai("G-KEY-1");
  Json r = orvex_aibrief::test_key("G-KEY-1", "gemini", ai.post(false));
  EXPECT_EQ(r["ok"], true) << r.dump();
  EXPECT_EQ(r["model"], "gemini-3.1-flash-lite");
  EXPECT_EQ(r["data"], Json::object({{"ok", "yes"}}));
  EXPECT_EQ(orx::dumps(r["attempts"]), "[[\"gemini-3.5-flash-lite\", \"model_gone\"]]");
  auto reqs = ai.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].second["systemInstruction"]["parts"][0]["text"], orvex_aibrief::SYSTEM_KEY_TEST);
  EXPECT_EQ(reqs[1].second["generationConfig"]["responseSchema"]["required"], Json::array({"ok"}));
}

TEST(BriefLoopback, GeminiBadKeyStopsAndIsMasked) {
  FakeTextAi ai("G-KEY-1");
  Json r = orvex_aibrief::test_key("WRONG-KEY", "gemini", ai.post(false));
  EXPECT_EQ(r["error"], "bad_key");
  EXPECT_EQ(r["attempts"].size(), 1u);
  EXPECT_EQ(r.dump().find("WRONG-KEY"), std::string::npos);
}

TEST(BriefLoopback, ClaudeContextAsk) {
  FakeTextAi ai("C-KEY-2");
  auto [system, text, spec] = orvex_aibrief::context_from_anchor_request("Sảnh", "Nhà phố", "vi");
  Json r = orvex_aibrief::ask("C-KEY-2", "claude", system, text, {"/9j/AAAA"}, spec, {}, ai.post(true));
  EXPECT_EQ(r["ok"], true) << r.dump();
  EXPECT_EQ(r["model"], "claude-sonnet-5-5");
  auto reqs = ai.requests();
  ASSERT_EQ(reqs.size(), 1u);
  const Json& body = reqs[0].second;
  EXPECT_EQ(body["messages"][0]["content"][0]["source"]["data"], "/9j/AAAA");
  EXPECT_EQ(body["messages"][0]["content"][1]["text"], text);
  EXPECT_EQ(body["output_config"]["format"]["schema"]["additionalProperties"], false);
  EXPECT_EQ(body["thinking"]["type"], "between_tools");
  EXPECT_EQ(orvex_aibrief::test_key("bad", "claude", ai.post(true))["error"], "bad_key");
}

}  // namespace
