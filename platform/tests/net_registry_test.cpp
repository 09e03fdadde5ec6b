// The HTTP transport's policy rules (over plain HTTP on loopback; TLS is exercised by the
// updater's tests), address splitting, the registry stand-ins and the module path.
#include "platform/orx_platform_net.h"
#include "platform/orx_registry.h"

#include "core/orx_error.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace P = orx::platform;

namespace {

class LoopbackHttp : public ::testing::Test {
 protected:
  httplib::Server server;
  std::thread thread;
  int port = 0;
  httplib::Headers last_headers;
  std::mutex mu;

  void SetUp() override {
    server.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu);
      last_headers = req.headers;
      res.set_content("hello", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server.Get("/to-https", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "https://127.0.0.1:1/ok");
    });
    server.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(4, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return sink.write("late", 4);
      });
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  P::HttpPolicy plain(double timeout = 5) const {
    P::HttpPolicy p = P::updater_policy(timeout, {{"X-One", "1"}, {"User-Agent", "orx-test"}});
    p.protocols = "http";
    return p;
  }
};

TEST_F(LoopbackHttp, StatusBodyAndExactHeaders) {
  std::string body;
  EXPECT_EQ(P::http_get(url("/ok"), plain(), [&](std::string_view s) { body += s; }), 200);
  EXPECT_EQ(body, "hello");
  std::vector<std::string> names;
  for (const auto& [k, v] : last_headers)
    if (k.find("_ADDR") == std::string::npos && k.find("_PORT") == std::string::npos) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent", "X-One"}));

  bool called = false;
  EXPECT_EQ(P::http_get(url("/missing"), plain(), [&](std::string_view) { called = true; }), 404);
  EXPECT_FALSE(called);  // the body of an error answer is not handed on

  EXPECT_THROW(P::http_get(url("/ok"), plain(), [](std::string_view) { throw orx::KeyError("sink"); }), orx::KeyError);
}

TEST_F(LoopbackHttp, TransportFailures) {
  const auto kind_of = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const P::TransportError& e) {
      switch (e.kind()) {
        case P::TransportError::Kind::network: return "network";
        case P::TransportError::Kind::timeout: return std::string("timeout: ") + e.what();
        case P::TransportError::Kind::stopped: return "stopped";
      }
    }
    return "no error";
  };
  const auto sink = [](std::string_view) {};
  EXPECT_EQ(kind_of([&] { P::http_get(url("/to-https"), plain(), sink); }), "network");  // protocol not allowed
  EXPECT_EQ(kind_of([&] { P::http_get("http://127.0.0.1:1/", plain(), sink); }), "network");
  EXPECT_EQ(kind_of([&] { P::http_get(url("/ok"), P::updater_policy(5, {}), sink); }), "network");  // https only
  EXPECT_NE(kind_of([&] { P::http_get(url("/stall"), plain(1), sink); }).find("timed out"), std::string::npos);
  std::atomic<bool> stop{true};
  P::HttpPolicy stopped = plain();
  stopped.stop = &stop;
  EXPECT_EQ(kind_of([&] { P::http_get(url("/stall"), stopped, sink); }), "stopped");
}

TEST(UrlSplit, Parts) {
  const auto p = P::split_url("HTTPS://us:pw@Example.COM:8443/a?b#c");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->scheme, "https");  // the parser lower-cases the scheme
  EXPECT_EQ(p->user, "us");
  EXPECT_EQ(p->password, "pw");
  EXPECT_EQ(p->host, "Example.COM");
  EXPECT_EQ(p->port, 8443);
  EXPECT_FALSE(P::split_url("https://h/")->port);
  EXPECT_FALSE(P::split_url("https://h:99999/"));
  EXPECT_FALSE(P::split_url("no scheme"));
  EXPECT_FALSE(P::split_url(""));
}

TEST(Registry, StandInsAndModulePath) {
  EXPECT_FALSE(P::system_registry()->present());
  EXPECT_FALSE(P::system_registry()->read(P::Hive::current_user, "Software\\Velmar\\Orvex", "ota_channel"));

  P::FakeRegistry reg;
  reg.set(P::Hive::current_user, "Software\\A", "v", {P::RegType::dword, std::uint32_t{7}});
  const auto v = reg.read(P::Hive::current_user, "Software\\A", "v");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, P::RegType::dword);
  EXPECT_EQ(std::get<std::uint32_t>(v->data), 7u);
  EXPECT_FALSE(reg.read(P::Hive::local_machine, "Software\\A", "v"));
  reg.deny(P::Hive::current_user, "Software\\A");
  EXPECT_THROW(reg.read(P::Hive::current_user, "Software\\A", "v"), orx::OSError);
  reg.deny(P::Hive::current_user, "Software\\A", false);
  reg.erase(P::Hive::current_user, "Software\\A", "v");
  EXPECT_FALSE(reg.read(P::Hive::current_user, "Software\\A", "v"));

  EXPECT_TRUE(P::ModuleInfo::module_path().ends_with("tests_platform"));
}

}  // namespace
