// Downloading and installing the bridge package from the loopback update server: every
// refusal ends with its word and leaves the bridge root as it was; the swap never touches a
// copy a bridge runs from.
#include "flow_fixture.h"

#include "ai_services/orvex_bridgepkg.h"
#include "updater/tests/support/update_server.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
namespace B = orvex_bridgepkg;
using orx::Json;
using upd_test::Entry;

namespace {

std::vector<Entry> bridge_package(const std::string& version, int protocol = 1) {
  return {{"python/bin/python3", "#!/bin/sh\nexec python3 \"$@\"\n"},
          {"app/", ""},
          {"app/main.py", "print('bridge')\n"},
          {"app/VERSION", version},
          {"BRIDGE.json", "{\"version\": \"" + version + "\", \"protocol\": " + std::to_string(protocol) + "}"},
          {"README.txt", "extra members are kept"}};
}

long long unpacked_size(const std::vector<Entry>& entries) {
  long long n = 0;
  for (const Entry& e : entries) n += static_cast<long long>(e.bytes.size());
  return n;
}

class BridgeInstall : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    seams_.emplace(server_.seams());
    base_ = dir_.path("pkgs");
    B::set_root(base_);
  }
  void TearDown() override {
    B::set_mover_for_tests(nullptr);
    B::set_root("");
    seams_.reset();
    FlowTest::TearDown();
  }

  // Serves `entries` as the package of `version` under a signed manifest and has it accepted.
  void offer(const std::string& version, const std::vector<Entry>& entries, std::optional<long long> unpacked = {},
             const std::function<void(Json&)>& edit = {}) {
    const std::string zip = upd_test::make_zip(entries);
    const std::string zip_path = "/camera/bridge/bridge-" + version + ".zip";
    server_.on(zip_path, {200, zip});
    Json m = Json::object();
    m["kind"] = "bridge-runtime";
    m["product"] = "camera";
    m["channel"] = B::channel();
    m["version"] = version;
    m["protocol"] = 1;
    m["url"] = server_.origin() + zip_path;
    m["sha256"] = upd_test::sha256_hex(zip);
    m["size"] = static_cast<long long>(zip.size());
    m["unpacked"] = unpacked.value_or(unpacked_size(entries));
    if (edit) edit(m);
    server_.on("/camera/bridge/" + B::channel() + "/bridge.json",
               {200, orx::dumps(upd_test::signed_(m, upd_test::keys().one, upd_test::RUNTIME_LABEL))});
    ASSERT_EQ(B::check()["ok"], true);
  }
  static std::string word(const Json& r) {
    if (r["ok"] == Json(true)) return "ok " + r["version"].get<std::string>();
    std::string w = r["error"].get<std::string>();
    if (r.contains("detail")) w += ": " + r["detail"].get<std::string>();
    return w;
  }
  std::map<std::string, std::string> root_tree() const {
    return fs::exists(base_) ? upd_test::tree(base_) : std::map<std::string, std::string>{};
  }
  std::string current() const { return orx::text_of(orx::get(B::_read_json(base_ + "/current.json"), "version")); }

  upd_test::UpdateServer server_;
  std::optional<orvex_updater::testing::Override> seams_;
  std::string base_;
};

TEST_F(BridgeInstall, InstallsTheAcceptedPackageAndMakesItCurrent) {
  offer("1.4.0", bridge_package("1.4.0"));
  std::vector<std::pair<long long, std::optional<long long>>> calls;
  const Json r = B::download([&](long long done, std::optional<long long> total) {
    calls.emplace_back(done, total);
    throw std::runtime_error("a failing progress callback is ignored");
  });
  ASSERT_EQ(word(r), "ok 1.4.0");
  EXPECT_EQ(current(), "1.4.0");
  ASSERT_TRUE(B::installed());
  EXPECT_EQ((*B::installed())["version"], "1.4.0");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().first, calls.back().second.value_or(-1));

  // Only the interpreter is executable; nothing of the download or the unpacking is left.
  struct stat st {};
  ASSERT_EQ(::stat((base_ + "/1.4.0/python/bin/python3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat((base_ + "/1.4.0/app/main.py").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(orx_test::read_all(base_ + "/1.4.0/README.txt"), "extra members are kept");
  for (const auto& [rel, bytes] : root_tree())
    EXPECT_TRUE(rel.rfind("1.4.0/", 0) == 0 || rel == "current.json") << rel;
}

TEST_F(BridgeInstall, RefusedPackagesLeaveTheRootAsItWas) {
  struct Case {
    std::string name;
    std::function<void(std::vector<Entry>&)> edit;
    std::string want;
    std::optional<long long> unpacked = {};
    std::function<void(Json&)> manifest = {};
  };
  const auto add = [](std::string name) {
    return [name](std::vector<Entry>& e) { e.push_back({name, "x"}); };
  };
  const auto drop = [](std::string name) {
    return [name](std::vector<Entry>& e) { std::erase_if(e, [&](const Entry& x) { return x.name == name; }); };
  };
  const long long exact = unpacked_size(bridge_package("1.5.0"));
  const std::vector<Case> cases{
      {"absolute", add("/app/x"), "package: unsafe path in package: '/app/x'"},
      {"drive", add("C:x"), "package: unsafe path in package: 'C:x'"},
      {"parent", add("../x"), "package: unsafe path in package: '../x'"},
      {"inner parent", add("app/../x"), "package: unsafe path in package: 'app/../x'"},
      {"empty part", add("app//x"), "package: unsafe path in package: 'app//x'"},
      {"dot part", add("./app/x"), "package: unsafe path in package: './app/x'"},
      {"backslashes", add("app\\..\\x"), "package: unsafe path in package: 'app\\\\..\\\\x'"},
      {"link entry", [](std::vector<Entry>& e) { e.push_back({"app/evil", "/etc/passwd", true}); },
       "package: unsafe member in package: 'app/evil'"},
      {"same name twice", add("app/main.py"), "package: not a package archive: File already exists"},
      {"same name after slashes", add("app\\main.py"), "package: duplicate member in package: 'app\\\\main.py'"},
      {"no BRIDGE.json", drop("BRIDGE.json"), "package: package lacks ['BRIDGE.json']"},
      {"two missing",
       [](std::vector<Entry>& e) {
         std::erase_if(e, [](const Entry& x) { return x.name == "BRIDGE.json" || x.name == "app/main.py"; });
       },
       "package: package lacks ['app/main.py', 'BRIDGE.json']"},
      {"recorded sizes one byte over", [](std::vector<Entry>&) {}, "package: package larger than its manifest says",
       exact - 1},
      {"BRIDGE.json of another version",
       [](std::vector<Entry>& e) { e[4].bytes = "{\"version\": \"1.4.0\", \"protocol\": 1}"; },
       "package: package is not the bridge 1.5.0 of protocol 1"},
      {"app/VERSION of another version", [](std::vector<Entry>& e) { e[3].bytes = "1.4.0"; },
       "package: package is not the bridge 1.5.0 of protocol 1"},
      {"protocol as text", [](std::vector<Entry>& e) { e[4].bytes = "{\"version\": \"1.5.0\", \"protocol\": \"1\"}"; },
       "package: package is not the bridge 1.5.0 of protocol 1"},
  };
  offer("1.4.0", bridge_package("1.4.0"));
  ASSERT_EQ(word(B::download()), "ok 1.4.0");
  const auto before = root_tree();
  for (const Case& c : cases) {
    std::vector<Entry> entries = bridge_package("1.5.0");
    c.edit(entries);
    offer("1.5.0", entries, c.unpacked ? c.unpacked : std::optional<long long>(unpacked_size(entries) + 10));
    upd_test::ConsoleLines console;
    EXPECT_EQ(word(B::download()), c.want) << c.name;
    EXPECT_TRUE(console.has("Bridge install failed: ")) << c.name;
    EXPECT_EQ(root_tree(), before) << c.name;
  }
  // Recorded sizes adding up to exactly the manifest's unpacked size pass.
  offer("1.5.0", bridge_package("1.5.0"), exact);
  EXPECT_EQ(word(B::download()), "ok 1.5.0");
}

TEST_F(BridgeInstall, DownloadFailures) {
  // No accepted manifest (a refused one drops what an earlier check kept): nothing is asked
  // of the network.
  offer("1.4.0", bridge_package("1.4.0"));
  Json other = Json::object();
  other["kind"] = "plugin";
  server_.on("/camera/bridge/" + B::channel() + "/bridge.json",
             {200, orx::dumps(upd_test::signed_(other, upd_test::keys().one, upd_test::RUNTIME_LABEL))});
  ASSERT_EQ(B::check()["ok"], false);
  const std::size_t asked = server_.requests().size();
  EXPECT_EQ(word(B::download()), "none");
  EXPECT_EQ(server_.requests().size(), asked);

  offer("1.4.0", bridge_package("1.4.0"), {}, [](Json& m) { m["sha256"] = std::string(64, 'a'); });
  upd_test::ConsoleLines console;
  EXPECT_EQ(B::download()["error"], "sha256");
  EXPECT_TRUE(console.has("Bridge download failed: sha256"));
  EXPECT_TRUE(root_tree().empty());
}

TEST_F(BridgeInstall, SwapKeepsARunningCopy) {
  orx::platform::FakeFileMover mover;
  B::set_mover_for_tests(&mover);
  offer("1.4.0", bridge_package("1.4.0"));
  ASSERT_EQ(word(B::download()), "ok 1.4.0");
  orx_test::write_all(base_ + "/1.4.0/app/log.txt", "the running bridge's own file");

  // Without force a complete copy stays as it is; the pointer still names it.
  orx_test::write_all(base_ + "/current.json", "{\"version\": \"0.9.0\"}");
  EXPECT_EQ(word(B::download()), "ok 1.4.0");
  EXPECT_EQ(current(), "1.4.0");
  EXPECT_TRUE(fs::exists(base_ + "/1.4.0/app/log.txt"));

  // A forced reinstall of the copy a bridge runs from answers "in_use" and changes nothing.
  mover.busy.insert(base_ + "/1.4.0");
  const auto before = root_tree();
  EXPECT_EQ(word(B::download({}, true)), "in_use");
  EXPECT_EQ(root_tree(), before);

  // A newer version installs beside it; pruning keeps the running one.
  offer("1.5.0", bridge_package("1.5.0"));
  EXPECT_EQ(word(B::download()), "ok 1.5.0");
  EXPECT_EQ(current(), "1.5.0");
  EXPECT_TRUE(fs::exists(base_ + "/1.4.0/app/log.txt"));

  // Once it is no longer in use a forced reinstall replaces the copy.
  mover.busy.clear();
  EXPECT_EQ(word(B::download({}, true)), "ok 1.5.0");
  EXPECT_FALSE(fs::exists(base_ + "/1.5.0.old"));
}

TEST_F(BridgeInstall, IncompleteCopiesAndLeftoversAreReplaced) {
  offer("1.4.0", bridge_package("1.4.0"));
  fs::create_directories(base_ + "/1.4.0/app");
  orx_test::write_all(base_ + "/1.4.0/app/main.py", "half an install");
  fs::create_directories(base_ + "/1.4.0.tmp");
  orx_test::write_all(base_ + "/1.4.0.tmp/stale", "x");
  ASSERT_EQ(word(B::download()), "ok 1.4.0");
  EXPECT_EQ(orx_test::read_all(base_ + "/1.4.0/app/main.py"), "print('bridge')\n");
  EXPECT_FALSE(fs::exists(base_ + "/1.4.0.tmp"));
}

}  // namespace
