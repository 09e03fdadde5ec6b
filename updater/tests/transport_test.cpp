// The updater's HTTPS transport against the loopback update server.
#include "updater/orvex_updater.h"
#include "updater/tests/support/server_suite.h"

#include "platform/orx_platform.h"
#include "testsupport/test_files.h"
#include "ui_base/orvex_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace U = orvex_updater;
namespace fs = std::filesystem;
using orx::Json;
using upd_test::Reply;

namespace {

class Transport : public upd_test::ServerSuite {
 protected:
  orx_test::TempDir dir{"orx-upd-net"};

  void SetUp() override {
    ServerSuite::SetUp();
    seams.emplace(server->seams());
  }
  void TearDown() override {
    orvex_data::DEBUG_VERBOSE = false;
    ServerSuite::TearDown();
  }
  std::string dest() const { return dir.path("pkg.download"); }
  Json fetch(const std::string& path, std::optional<long long> size, const std::string& sha, long long limit = U::MAX_BYTES,
             const U::ProgressFn& progress = {}) {
    return U::fetch_file(url(path), dest(), size, sha, 5, limit, progress);
  }
};

std::string detail(const Json& r) { return r.value("error", "") + " / " + r.value("detail", ""); }

TEST_F(Transport, SmallGetLimitStatusAndFailures) {
  server->on("/m", {.body = std::string(1000, 'm')});
  EXPECT_EQ(U::_get(url("/m"), 5, 1000).body.size(), 1000u);
  EXPECT_EQ(U::_get(url("/m"), 5, 1000).status, 200);
  try {
    U::_get(url("/m"), 5, 999);
    FAIL() << "no error";
  } catch (const orx::ValueError& e) {
    EXPECT_STREQ(e.what(), "response larger than 999 bytes");
  }

  orvex_data::DEBUG_VERBOSE = false;
  const U::GetResult missing = U::_get(url("/nothing"), 5, 1000);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "");
  server->on("/err", {.status = 500, .body = "oops"});
  EXPECT_EQ(U::_get(url("/err"), 5, 1000).body, "");
  const std::string refused = "https://localhost:1/m";
  EXPECT_EQ(U::_get(refused, 5, 1000).status, 0);
  EXPECT_TRUE(console.lines.empty());  // transport failures are debug lines only
  orvex_data::DEBUG_VERBOSE = true;
  EXPECT_EQ(U::_get(refused, 5, 1000).status, 0);
  EXPECT_TRUE(console.has("Update GET failed: "));
}

TEST_F(Transport, ExactHeaders) {
  server->on("/h", {.body = "x"});
  U::_get(url("/h"), 5, 10);
  U::configure("1.4.2", 27000);
  U::_get(url("/h"), 5, 10);
  const auto reqs = server->requests();
  ASSERT_GE(reqs.size(), 2u);
  const auto& before = reqs[reqs.size() - 2].headers;
  const auto& after = reqs.back().headers;
  EXPECT_EQ(before.find("User-Agent")->second, "VLM-Orvex-Updater/dev (3dsMax ?)");
  EXPECT_EQ(after.find("User-Agent")->second, "VLM-Orvex-Updater/1.4.2 (3dsMax 27000)");
  std::vector<std::string> names;
  for (const auto& [k, v] : after) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"Cache-Control", "Host", "User-Agent"}));
  EXPECT_EQ(after.find("Cache-Control")->second, "no-cache");
}

TEST_F(Transport, TrustRedirectsAndTimeOuts) {
  server->on("/final", {.body = "ok"});
  server->on("/r1", {.status = 302, .location = url("/final")});
  EXPECT_EQ(U::_get(url("/r1"), 5, 10).body, "ok");
  server->on("/to-http", {.status = 302, .location = "http://localhost:" + std::to_string(server->port()) + "/final"});
  EXPECT_EQ(U::_get(url("/to-http"), 5, 10).status, 0);
  for (int i = 0; i < 12; ++i) server->on("/loop" + std::to_string(i), {.status = 301, .location = url("/loop" + std::to_string(i + 1))});
  EXPECT_EQ(U::_get(url("/loop0"), 5, 10).status, 0);  // more than 10 redirects
  EXPECT_EQ(U::_get("http://localhost:" + std::to_string(server->port()) + "/final", 5, 10).status, 0);

  {
    U::testing::Seams other = server->seams();
    other.ca_file = server->other_ca_file();
    U::testing::Override o(other);
    EXPECT_EQ(U::_get(url("/final"), 5, 10).status, 0);  // a certificate of a CA we do not trust
  }

  orvex_data::DEBUG_VERBOSE = true;
  server->on("/stall", {.body = "late", .stall = std::chrono::milliseconds(2500)});
  EXPECT_EQ(U::_get(url("/stall"), 1, 10).status, 0);
  EXPECT_TRUE(console.has("timed out"));
  // The time-out bounds each wait, not the whole transfer: a drip that never pauses for a
  // whole second finishes although it takes longer than one.
  server->on("/drip", {.body = std::string(40, 'd'), .drip = std::chrono::milliseconds(150), .drip_bytes = 4});
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(U::_get(url("/drip"), 1, 100).body, std::string(40, 'd'));
  EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1200));
}

TEST_F(Transport, FetchFileOutcomes) {
  const std::string body(1000, 'p');
  const std::string sha = upd_test::sha256_hex(body);
  server->on("/p", {.body = body});
  server->on("/p1001", {.body = body + "x"});
  server->on("/p999", {.body = body.substr(1)});
  server->on("/p206", {.status = 206, .body = body});
  server->on("/p204", {.status = 204});
  server->on("/cut", {.body = body, .cut_after = 300});
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));

  struct Row {
    const char* why;
    std::string path;
    std::optional<long long> size;
    std::string sha;
    long long limit;
    std::string want;  // "ok" or "error / detail"
  };
  const Row rows[] = {
      {"verified", "/p", 1000, sha, U::MAX_BYTES, "ok"},
      {"no size: the digest decides", "/p", std::nullopt, sha, U::MAX_BYTES, "ok"},
      {"size 0", "/p", 0, sha, U::MAX_BYTES, "ok"},
      {"one byte over the size", "/p1001", 1000, sha, U::MAX_BYTES, "sha256 / response larger than 1000 bytes"},
      {"one byte short", "/p999", 1000, sha, U::MAX_BYTES, "sha256 / size 999"},
      {"wrong digest", "/p", 1000, std::string(64, '0'), U::MAX_BYTES, "sha256 / size 1000"},
      {"upper-case digest", "/p", 1000, upper, U::MAX_BYTES, "sha256 / size 1000"},
      {"empty digest", "/p", 1000, "", U::MAX_BYTES, "sha256 / size 1000"},
      {"size above the limit cannot lift it", "/p", 5000, sha, 999, "sha256 / response larger than 999 bytes"},
      {"no size, over the limit", "/p", std::nullopt, sha, 10, "sha256 / response larger than 10 bytes"},
      {"206", "/p206", 1000, sha, U::MAX_BYTES, "download / HTTP 206"},
      {"204", "/p204", 0, sha, U::MAX_BYTES, "download / HTTP 204"},
      {"404", "/none", 1000, sha, U::MAX_BYTES, "download / HTTP 404"},
      {"cut off", "/cut", 1000, sha, U::MAX_BYTES, "offline / HTTP 0"},
  };
  for (const Row& r : rows) {
    const Json got = fetch(r.path, r.size, r.sha, r.limit);
    if (r.want == "ok") {
      EXPECT_TRUE(got.value("ok", false)) << r.why << ": " << got.dump();
      EXPECT_EQ(orx_test::read_all(dest()), body) << r.why;
    } else {
      EXPECT_FALSE(got.value("ok", true)) << r.why;
      EXPECT_EQ(detail(got), r.want) << r.why;
      EXPECT_FALSE(fs::exists(dest())) << r.why;
    }
    fs::remove(dest());
  }
  EXPECT_EQ(detail(U::fetch_file("https://localhost:1/p", dest(), 1000, sha, 5)), "offline / HTTP 0");

  // dest in a missing folder: a write failure with the system's text; nothing is left.
  const Json no_dir = U::fetch_file(url("/p"), dir.path("missing/pkg"), 1000, sha, 5);
  EXPECT_EQ(no_dir.value("error", ""), "write");
  EXPECT_NE(no_dir.value("detail", "").find("No such file or directory"), std::string::npos);
  // A full disk.
  EXPECT_EQ(U::fetch_file(url("/p"), "/dev/full", 1000, sha, 5).value("error", ""), "write");
  // dest placed as a link is never followed.
  orx_test::write_all(dir.path("victim"), "keep");
  fs::create_symlink(dir.path("victim"), dest());
  EXPECT_EQ(fetch("/p", 1000, sha).value("error", ""), "write");
  EXPECT_EQ(orx_test::read_all(dir.path("victim")), "keep");
}

TEST_F(Transport, ProgressSink) {
  const std::string body(3 * U::CHUNK + 17, 'q');
  server->on("/big", {.body = body});
  long long last = 0;
  std::optional<long long> seen_total = -1;
  int calls = 0;
  const Json ok = fetch("/big", std::nullopt, upd_test::sha256_hex(body), U::MAX_BYTES,
                        [&](long long done, std::optional<long long> total) {
                          ++calls;
                          last = done;
                          seen_total = total;
                          throw std::runtime_error("callback fails every time");
                        });
  EXPECT_TRUE(ok.value("ok", false));
  EXPECT_EQ(last, static_cast<long long>(body.size()));
  EXPECT_GE(calls, 4);
  EXPECT_FALSE(seen_total);  // no size given: total stays empty

  U::Progress_ p([](std::string_view) { throw std::runtime_error("disk full"); }, {}, 10);
  EXPECT_THROW(p.write("x"), std::runtime_error);
}

TEST_F(Transport, StopEndsADownload) {
  const std::string body(200, 's');
  server->on("/slow", {.body = body, .drip = std::chrono::milliseconds(100), .drip_bytes = 5});
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    U::shutdown_jobs(std::chrono::milliseconds(0));
  });
  const auto t0 = std::chrono::steady_clock::now();
  const Json r = fetch("/slow", 200, upd_test::sha256_hex(body));
  stopper.join();
  U::testing::clear_stop();
  EXPECT_EQ(detail(r), "offline / HTTP 0");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
}

TEST_F(Transport, QuietRemoval) {
  orvex_data::DEBUG_VERBOSE = true;
  U::_drop(dir.path("missing"));
  fs::create_directory(dir.path("folder"));
  U::_drop(dir.path("folder"));
  EXPECT_TRUE(fs::is_directory(dir.path("folder")));
  orx_test::write_all(dir.path("f"), "x");
  U::_drop(dir.path("f"));
  EXPECT_FALSE(fs::exists(dir.path("f")));
  EXPECT_TRUE(console.lines.empty());
}

}  // namespace
