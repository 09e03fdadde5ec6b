// Detached starts (the exec failure comes back as an error; the child gets its folder,
// environment and null streams and no inherited descriptor), logical thread names, and the
// bridge policy of the HTTP transport (POST bodies, error bodies, body cap, path as given,
// no proxy).
#include "platform/orx_platform_net.h"
#include "platform/orx_platform_process.h"

#include "core/orx_error.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace P = orx::platform;

namespace {

bool wait_for_file(const std::string& path, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ProcessStarter, ChildGetsFolderEnvironmentNullStreamsAndNoDescriptors) {
  orx_test::TempDir dir("spawn");
  const std::string out = dir.path("out.txt");
  // A descriptor of the parent without close-on-exec must not reach the child.
  const int leak = ::open(dir.path("held").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(leak, 3);
  P::SpawnCall call;
  call.argv = {"/bin/sh", "-c",
               "{ pwd; echo \"$ORX_ONLY\"; ls /proc/self/fd | wc -l; readlink /proc/self/fd/0; } > out.tmp && mv out.tmp out.txt"};
  call.cwd = dir.path();
  call.env = {{"ORX_ONLY", "yes"}, {"PATH", "/usr/bin:/bin"}};
  P::system_process_starter().spawn_detached(call);
  ::close(leak);
  ASSERT_TRUE(wait_for_file(out, 10));
  const std::string text = orx_test::read_all(out);
  EXPECT_NE(text.find(dir.path() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("yes\n"), std::string::npos);
  EXPECT_NE(text.find("/dev/null"), std::string::npos);
  // 0, 1, 2, and the one `ls` opens for the listing.
  EXPECT_NE(text.find("\n4\n"), std::string::npos) << text;
}

TEST(ProcessStarter, FailuresComeBackWithTheirErrno) {
  orx_test::TempDir dir("spawn");
  struct Case {
    std::vector<std::string> argv;
    std::string cwd;
    int err;
  };
  const std::vector<Case> cases{
      {{dir.path("missing-program")}, dir.path(), ENOENT},
      {{"/bin/true"}, dir.path("missing-folder"), ENOENT},
      {{dir.path()}, dir.path(), EACCES},  // a folder is no program
      {{}, dir.path(), EINVAL},
  };
  for (const auto& c : cases) {
    try {
      P::system_process_starter().spawn_detached({c.argv, c.cwd, {}, 0});
      ADD_FAILURE() << "no error for " << (c.argv.empty() ? "" : c.argv[0]);
    } catch (const orx::OSError& e) {
      EXPECT_EQ(e.error_number(), c.err) << e.what();
    }
  }
}

TEST(ProcessStarter, RecordingFakeRecordsAndFails) {
  P::RecordingStarter fake;
  int ran = 0;
  fake.action = [&](const P::SpawnCall&) { ++ran; };
  fake.spawn_detached({{"py", "main.py"}, "/b", {{"A", "1"}}, 520});
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].win_flags, 520u);
  EXPECT_EQ(ran, 1);
  fake.fail_errno = EACCES;
  EXPECT_THROW(fake.spawn_detached({{"py"}, "", {}, 0}), orx::OSError);
  EXPECT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(ran, 1);
}

TEST(ThreadName, LogicalNameIsKeptWhole) {
  std::string seen, os_name;
  std::thread t([&] {
    P::set_thread_name("orx-bridge-with-a-long-name");
    seen = P::thread_name();
    char buf[64] = {0};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    os_name = buf;
  });
  t.join();
  EXPECT_EQ(seen, "orx-bridge-with-a-long-name");
  EXPECT_EQ(os_name, "orx-bridge-with");  // the system keeps 15 bytes
}

class BridgePolicy : public ::testing::Test {
 protected:
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mu;
  std::vector<std::string> seen;  // method path body content-type

  void SetUp() override {
    auto record = [this](const httplib::Request& req) {
      std::lock_guard lock(mu);
      seen.push_back(req.method + " " + req.target + " " + req.body + " " + req.get_header_value("Content-Type"));
    };
    server.Post("/echo", [record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content("{\"ok\": true}", "application/json");
    });
    server.Get("/refuse", [record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.status = 429;
      res.set_content("{\"code\": \"quota\"}", "application/json");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    server.Get(R"(/.*)", [record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content("{}", "application/json");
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
};

TEST_F(BridgePolicy, BodiesErrorsCapsAndPaths) {
  const auto policy = P::bridge_policy(5, {{"Accept", "application/json"}, {"Content-Type", "application/json"}});
  std::string body;
  const auto sink = [&](std::string_view s) { body += s; };
  EXPECT_EQ(P::http_send({"POST", url("/echo"), std::string("{\"a\": \"ồ\"}")}, policy, sink), 200);
  EXPECT_EQ(body, "{\"ok\": true}");
  body.clear();
  EXPECT_EQ(P::http_send({"GET", url("/refuse"), std::nullopt}, policy, sink), 429);
  EXPECT_EQ(body, "{\"code\": \"quota\"}");  // the bridge's reason is read

  auto capped = policy;
  capped.max_body = 1000;
  body.clear();
  try {
    P::http_send({"GET", url("/big"), std::nullopt}, capped, sink);
    ADD_FAILURE() << "no cap";
  } catch (const P::BodyTooLarge& e) {
    EXPECT_EQ(e.status(), 200);
    EXPECT_EQ(body.size(), 1000u);
  }

  // A hostile id stays under /jobs/: the path is not folded.
  EXPECT_EQ(P::http_get(url("/jobs/../shutdown"), policy, sink), 200);
  std::lock_guard lock(mu);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "POST /echo {\"a\": \"ồ\"} application/json");
  EXPECT_EQ(seen[2].rfind("GET /jobs/../shutdown", 0), 0u) << seen[2];
}

TEST_F(BridgePolicy, NeverThroughAProxy) {
  httplib::Server proxy;
  std::atomic<int> proxied{0};
  proxy.Get(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
    ++proxied;
    res.status = 502;
  });
  const int proxy_port = proxy.bind_to_any_port("127.0.0.1");
  std::thread pt([&] { proxy.listen_after_bind(); });
  while (!proxy.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy_port);
  ::setenv("http_proxy", proxy_url.c_str(), 1);
  ::setenv("HTTP_PROXY", proxy_url.c_str(), 1);
  ::setenv("NO_PROXY", "", 1);
  const long status = P::http_get(url("/status"), P::bridge_policy(5, {}), [](std::string_view) {});
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  ::unsetenv("NO_PROXY");
  proxy.stop();
  pt.join();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(proxied.load(), 0);
}

}  // namespace
