// The HTTPS exchange against loopback TLS servers: outcomes per server behaviour, per provider.
#include "ai_services/orvex_ai.h"
#include "ai_services/tests/fake_ai_server.h"
#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace orvex_ai;
using orx::Json;
using orx_test::Scenario;
using ::testing::HasSubstr;

class Transport : public ::testing::TestWithParam<std::string> {
 public:
  static void SetUpTestSuite() {
    dir = new orx_test::TempDir("aitls");
    ca = new orx_test::TestCa(dir->path());
    server = new orx_test::FakeAiServer(ca->cert_file(), ca->key_file());
    // A certificate from a CA that no client trusts.
    std::filesystem::create_directories(dir->path("other"));
    other_ca = new orx_test::TestCa(dir->path("other"));
    untrusted = new orx_test::FakeAiServer(other_ca->cert_file(), other_ca->key_file());
    endpoints = new orvex_ai::testing::Override({server->base(), server->base() + "/", ca->ca_file()});
    server->start();
    untrusted->start();
  }
  static void TearDownTestSuite() {
    delete endpoints;
    delete untrusted;
    delete server;
    delete other_ca;
    delete ca;
    delete dir;
  }

 protected:
  void SetUp() override {
    server->reset();
    configure();
  }
  bool claude() const { return GetParam() == "claude"; }
  std::string model() const { return claude() ? "claude-sonnet-5-5" : "gemini-3.5-flash-lite"; }
  Json post(double timeout = 5, double budget = 10) {
    const Json body = Json{{"model", model()}, {"text", "Phòng khách"}};
    return claude() ? _post_claude("KEY-1", model(), body, timeout, budget) : _post("KEY-1", model(), body, timeout, budget);
  }
  // The outcome as a word: "json", "http <code> <text length>", "network: ...", "timeout: ...".
  std::string outcome(double timeout = 5, double budget = 10) {
    try {
      const Json v = post(timeout, budget);
      return "json " + orx::dumps(v);
    } catch (const HttpError& e) {
      return "http " + std::to_string(e.code) + " " + std::to_string(orx::cp_len(e.text));
    } catch (const TransportError& e) {
      return std::string(e.kind == TransportError::Kind::timeout ? "timeout: " : "network: ") + e.what();
    }
  }

  static orx_test::TempDir* dir;
  static orx_test::TestCa *ca, *other_ca;
  static orx_test::FakeAiServer *server, *untrusted;
  static orvex_ai::testing::Override* endpoints;
};
orvex_ai::testing::Override* Transport::endpoints = nullptr;
orx_test::TempDir* Transport::dir = nullptr;
orx_test::TestCa* Transport::ca = nullptr;
orx_test::TestCa* Transport::other_ca = nullptr;
orx_test::FakeAiServer* Transport::server = nullptr;
orx_test::FakeAiServer* Transport::untrusted = nullptr;

TEST_P(Transport, OutcomePerServerBehaviour) {
  Scenario html;
  html.body = "<html>Service</html>";
  html.content_type = "text/html";
  Scenario latin1;
  latin1.body = "{\"a\": \"\xe9\"}";
  Scenario long_error;
  long_error.status = 500;
  long_error.body = std::string(5000, 'e');
  Scenario bad_bytes;
  bad_bytes.status = 400;
  bad_bytes.body = "bad \xff\xfe key";
  Scenario moved;
  moved.status = 302;
  moved.location = server->base() + "/elsewhere";
  moved.body = "";
  Scenario big;
  big.oversize = 17u << 20;
  Scenario closed;
  closed.close = true;
  const struct {
    const char* name;
    Scenario s;
    std::string want;  // prefix of the outcome
  } cases[] = {
      {"200 JSON", orx_test::reply(200, R"({"ok": 1})"), "json {\"ok\": 1}"},
      {"200 HTML", html, "network: "},
      {"200 not UTF-8", latin1, "network: "},
      {"5000-character error", long_error, "http 500 2000"},
      {"error body with bad bytes", bad_bytes, "http 400 10"},
      {"3xx is not followed", moved, "http 302 0"},
      {"17 MiB reply refused", big, "network: reply larger than 16777216 bytes"},
      {"connection closed mid-body", closed, "network: "},
  };
  for (const auto& c : cases) {
    server->set("", c.s);
    EXPECT_THAT(outcome(), ::testing::StartsWith(c.want)) << c.name;
  }
  // The redirect target was never asked for: the key stays on its host.
  for (const auto& r : server->requests()) EXPECT_NE(r.path, "/elsewhere");
}

TEST_P(Transport, EveryClassifierStatusArrivesAsHttpError) {
  for (const int code : {400, 401, 402, 403, 404, 429, 500, 502, 503, 504, 529}) {
    server->set("", orx_test::reply(code, "{\"error\": {\"message\": \"API key not valid\"}}"));
    try {
      post();
      ADD_FAILURE() << code << " did not fail";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.code, code);
      EXPECT_EQ(e.text, "{\"error\": {\"message\": \"API key not valid\"}}");
    }
  }
}

TEST_P(Transport, RefusedPortAndUntrustedCertificateAreNetworkFailures) {
  // A port that was just free: bound, then closed.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  const std::string refused = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/v1/messages";
  EXPECT_THROW(
      {
        try {
          _send(refused, {}, Json::object(), 3, 5);
        } catch (const TransportError& e) {
          EXPECT_EQ(e.kind, TransportError::Kind::network);
          throw;
        }
      },
      TransportError);
  try {
    _send(untrusted->base() + "/v1/messages", {}, Json::object(), 3, 5);
    ADD_FAILURE() << "an untrusted certificate was accepted";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.kind, TransportError::Kind::network);
    EXPECT_EQ(std::string(e.type_name()), "URLError");
  }
}

TEST_P(Transport, StallAndTrickleEndWithinTheBudget) {
  Scenario stall;
  stall.delay_s = 30;
  Scenario trickle;
  trickle.trickle_s = 0.2;  // fast enough for any per-read time-out, never finishing
  for (const auto& s : {stall, trickle}) {
    server->set("", s);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string got = outcome(1.5, 2.0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_THAT(got, ::testing::StartsWith("timeout: timed out")) << got;
    EXPECT_LT(took, 2.0 + 2.0);
  }
}

TEST_P(Transport, HeadersAndRawBody) {
  server->set("", orx_test::reply(200, "{}"));
  configure("1.4.2 beta/x");
  post();
  const auto reqs = server->requests();
  ASSERT_EQ(reqs.size(), 1u);
  const auto& r = reqs[0];
  EXPECT_EQ(r.header("User-Agent"), "VLM-Orvex/1.4.2betax");
  if (claude()) {
    EXPECT_EQ(r.path, "/v1/messages");
    EXPECT_EQ(r.header("x-api-key"), "KEY-1");
    EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.header("x-goog-api-key"), "<none>");
  } else {
    EXPECT_EQ(r.path, "/v1beta/models/gemini-3.5-flash-lite:generateContent");
    EXPECT_EQ(r.header("x-goog-api-key"), "KEY-1");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("x-api-key"), "<none>");
  }
  if (!claude()) {  // a model id can never leave the model's place in the path
    server->reset();
    server->set("", orx_test::reply(200, "{}"));
    _post("KEY-1", "x/../../v1/messages?y=1", Json::object(), 5, 10);
    EXPECT_EQ(server->requests().at(0).path, "/v1beta/models/x/../../v1/messages?y=1:generateContent");
  }
  // Non-ASCII goes as \u escapes, in the body's own key order.
  EXPECT_EQ(r.body, orx::dumps(Json{{"model", model()}, {"text", "Phòng khách"}}));
  EXPECT_THAT(r.body, HasSubstr("Ph\\u00f2ng kh\\u00e1ch"));
}

TEST_P(Transport, DescribeBodyPutsTheImageBeforeTheText) {
  server->set("", orx_test::reply(200, "{}"));
  BodyInputs in;
  in.jpeg_b64 = "SU1BR0VEQVRB";
  in.source = "viewport";
  in.option = "day";
  const Json body = claude() ? build_claude_body(model(), in) : build_body(in);
  claude() ? _post_claude("k", model(), body, 5, 10) : _post("k", model(), body, 5, 10);
  const std::string raw = server->requests().at(0).body;
  const auto image = raw.find("SU1BR0VEQVRB");
  const auto text = raw.find("Source kind: ");
  ASSERT_NE(image, std::string::npos);
  ASSERT_NE(text, std::string::npos);
  EXPECT_LT(image, text);
}

// The whole request on the real sender: a trickling server ends as "timeout" by the budget.
TEST_P(Transport, DescribeEndsByTheDeadline) {
  Scenario trickle;
  trickle.trickle_s = 0.2;
  server->set("", trickle);
  const auto real = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  int reads = 0;
  DescribeRequest r;
  r.key = "KEY-1";
  r.jpeg_b64 = "SU1H";
  r.provider = GetParam();
  // 87.5 s of the budget are gone once the request starts: 2.5 s are left.
  r.clock = [&] { return real() + (reads++ > 0 ? DEADLINE_S - 2.5 : 0.0); };
  const auto t0 = std::chrono::steady_clock::now();
  const Json res = generate(r);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(res["error"], "timeout") << res;
  EXPECT_THAT(res["detail"].get<std::string>(), HasSubstr("timed out"));
  EXPECT_EQ(res["attempts"].size(), 1u);
  EXPECT_LT(took, 2.5 + 2.0);
}

TEST_P(Transport, JobsRunTheRealRequest) {
  server->set("", orx_test::reply(500, "down"));
  const struct {
    const char* lang;
    const char* project;
    bool vietnamese, project_line;
  } cases[] = {{"vi", "", true, false}, {"de", "", false, false}, {"en", "Stone villa", false, true}};
  for (const auto& c : cases) {
    server->reset();
    server->set("", orx_test::reply(500, "down"));
    DescribeRequest r;
    r.key = "KEY-1";
    r.jpeg_b64 = "SU1H";
    r.provider = GetParam();
    r.models = {model()};
    r.lang = c.lang;
    r.project = c.project;
    r.post = [](const std::string&, const std::string&, const Json&, double, double) -> Json {
      throw std::logic_error("a job never takes a caller's sender");
    };
    const auto job = start_job(r);
    for (int i = 0; i < 1000 && !job->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(job->done());
    EXPECT_EQ(job->result()["error"], "busy") << job->result();
    const std::string body = server->requests().at(0).body;
    EXPECT_EQ(body.find("Vietnamese words only") != std::string::npos, c.vietnamese) << c.lang;
    EXPECT_EQ(body.find("Project description (from the architect)") != std::string::npos, c.project_line);
  }
}

TEST_P(Transport, ShutdownStopsRunningJobs) {
  Scenario trickle;
  trickle.trickle_s = 0.1;
  server->set("", trickle);
  DescribeRequest r;
  r.key = "KEY-1";
  r.jpeg_b64 = "SU1H";
  r.provider = GetParam();
  const auto job = start_job(r);
  while (server->requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(live_jobs(), 1u);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(stop_jobs(std::chrono::milliseconds(1000)));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
  clear_stop_for_tests();
  ASSERT_TRUE(job->done());
  EXPECT_EQ(job->result()["error"], "network");
  EXPECT_EQ(live_jobs(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Providers, Transport, ::testing::Values("gemini", "claude"));

TEST(AiEndpoints, OnlyLoopbackBasesReplaceTheServices) {
  const struct {
    const char* base;
    std::string want;
  } cases[] = {
      {"https://127.0.0.1:9443", "https://127.0.0.1:9443/v1/messages"},
      {"https://localhost:9443/", "https://localhost:9443/v1/messages"},
      {"http://127.0.0.1:9443", "https://api.anthropic.com/v1/messages"},
      {"https://evil.example.com", "https://api.anthropic.com/v1/messages"},
      {"https://127.0.0.1.evil.example.com", "https://api.anthropic.com/v1/messages"},
      {"https://user@evil.example.com:1/?x=127.0.0.1", "https://api.anthropic.com/v1/messages"},
  };
  for (const auto& c : cases) {
    const orvex_ai::testing::Override o({"", c.base, ""});
    EXPECT_EQ(CLAUDE_ENDPOINT(), c.want) << c.base;
  }
  EXPECT_EQ(CLAUDE_ENDPOINT(), "https://api.anthropic.com/v1/messages");
  EXPECT_EQ(ENDPOINT(), "https://generativelanguage.googleapis.com/v1beta/models/%s:generateContent");
  // The environment no longer reaches the addresses.
  ::setenv("ORX_AI_CLAUDE_BASE", "https://127.0.0.1:9443", 1);
  EXPECT_EQ(CLAUDE_ENDPOINT(), "https://api.anthropic.com/v1/messages");
  ::unsetenv("ORX_AI_CLAUDE_BASE");
}

}  // namespace
