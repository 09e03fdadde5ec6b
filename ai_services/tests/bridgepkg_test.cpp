// The bridge package installer's own folder: root, channel and manifest address, the
// installed version in use, the WebView2 probe and the pruning of old versions.
#include "flow_fixture.h"

#include "ai_services/orvex_bridgepkg.h"
#include "platform/orx_platform_folders.h"
#include "updater/orvex_updater.h"

#include <filesystem>

namespace fs = std::filesystem;
namespace B = orvex_bridgepkg;
using orx::platform::Hive;
using orx::platform::RegType;

namespace {

class BridgePkg : public flow_test::FlowTest {
 protected:
  void TearDown() override {
    B::set_root("");
    B::set_registry_for_tests(nullptr);
    B::set_mover_for_tests(nullptr);
    orx::platform::set_os_profile_for_tests(std::nullopt);
    FlowTest::TearDown();
  }
  std::string make_bridge(const std::string& root, const std::string& version) {
    const std::string dir = root + "/" + version;
    for (const auto& rel : orvex_flow::BRIDGE_REQUIRED()) {
      fs::create_directories(fs::path(dir + "/" + rel).parent_path());
      orx_test::write_all(dir + "/" + rel, "x");
    }
    orx_test::write_all(dir + "/BRIDGE.json", "{\"version\": \"" + version + "\", \"protocol\": 1}");
    orx_test::write_all(dir + "/app/VERSION", version + "\n");
    return dir;
  }
};

TEST_F(BridgePkg, RootChannelAndAddress) {
  EXPECT_EQ(B::root(), orvex_flow::bridge_root());
  B::set_root(dir_.path("elsewhere"));
  EXPECT_EQ(B::root(), dir_.path("elsewhere"));
  B::set_root("");
  EXPECT_EQ(B::root(), orvex_flow::bridge_root());
  const std::string base = orvex_updater::base();
  EXPECT_EQ(B::manifest_url("beta"), base + "/camera/bridge/beta/bridge.json");
  EXPECT_EQ(B::manifest_url(), base + "/camera/bridge/" + B::channel() + "/bridge.json");
  EXPECT_TRUE(B::channel() == "stable" || B::channel() == "test");
}

TEST_F(BridgePkg, InstalledVersionInUse) {
  const std::string root = dir_.path("pkgs");
  B::set_root(root);
  fs::create_directories(root);
  make_bridge(root, "1.2.3");
  fs::create_directories(root + "/1.2.4");  // incomplete
  struct Case {
    std::string pointer;
    std::string want;  // "" for none
  };
  const std::vector<Case> cases{
      {"{\"version\": \"1.2.3\"}", "1.2.3"}, {"{\"version\": \"1.2.4\"}", ""}, {"{\"version\": \"1.2.9\"}", ""},
      {"{\"version\": \"1.2\"}", ""},        {"{\"version\": \" 1.2.3\"}", ""}, {"[\"1.2.3\"]", ""},
      {"not json", ""},                      {"", ""},
  };
  for (const auto& cs : cases) {
    fs::remove(root + "/current.json");
    if (!cs.pointer.empty()) orx_test::write_all(root + "/current.json", cs.pointer);
    const auto got = B::installed();
    EXPECT_EQ(got ? (*got)["version"].get<std::string>() : "", cs.want) << cs.pointer;
  }
}

TEST_F(BridgePkg, WebView2PlacesInOrder) {
  EXPECT_EQ(B::webview2_version(), "");  // no registry here
  EXPECT_TRUE(B::sign_in_ok());
  orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
  auto reg = std::make_shared<orx::platform::FakeRegistry>();
  B::set_registry_for_tests(reg);
  const std::string key = B::WEBVIEW2_KEY;
  const std::string wow = "SOFTWARE\\WOW6432Node\\" + key, machine = "SOFTWARE\\" + key, user = "Software\\" + key;
  auto sz = [](const std::string& s) { return orx::platform::RegValue{RegType::sz, s}; };
  EXPECT_EQ(B::webview2_version(), "");
  EXPECT_FALSE(B::sign_in_ok());
  reg->set(Hive::current_user, user, "pv", sz(" 120.0.1 "));
  EXPECT_EQ(B::webview2_version(), "120.0.1");
  reg->set(Hive::local_machine, machine, "pv", sz("121.0.0"));
  EXPECT_EQ(B::webview2_version(), "121.0.0");
  reg->set(Hive::local_machine, wow, "pv", sz("0.0.0.0"));  // absent: the next place answers
  EXPECT_EQ(B::webview2_version(), "121.0.0");
  reg->set(Hive::local_machine, wow, "pv", orx::platform::RegValue{RegType::expand_sz, std::string("122.0.0")});
  EXPECT_EQ(B::webview2_version(), "121.0.0");  // another type is skipped
  reg->deny(Hive::local_machine, machine);
  EXPECT_EQ(B::webview2_version(), "120.0.1");  // a refused read moves on
  reg->set(Hive::local_machine, wow, "pv", sz("123.0.0"));
  EXPECT_EQ(B::webview2_version(), "123.0.0");
  EXPECT_TRUE(B::sign_in_ok());
}

}  // namespace

namespace {

TEST_F(BridgePkg, PruneKeepsCurrentNewestAndBusyVersions) {
  const std::string root = dir_.path("pkgs");
  B::set_root(root);
  orx::platform::FakeFileMover mover;
  B::set_mover_for_tests(&mover);
  auto setup = [&](const std::vector<std::string>& folders, const std::string& current) {
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& f : folders) fs::create_directories(root + "/" + f + "/app");
    if (!current.empty()) orx_test::write_all(root + "/current.json", "{\"version\": \"" + current + "\"}");
  };
  auto left = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root))
      if (e.path().filename() != "current.json") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::string>;

  setup({"1.0.0", "1.2.0", "1.10.0", "2.0.0", "1.0.0.old", "1.0", "1.0.0-beta"}, "1.2.0");
  orx_test::write_all(root + "/3.0.0", "a file");
  EXPECT_EQ(B::prune(), (V{"1.10.0", "1.0.0"}));  // by numbers, not by text
  EXPECT_EQ(left(), (V{"1.0", "1.0.0-beta", "1.2.0", "2.0.0", "3.0.0"}));

  setup({"1.0.0", "1.1.0", "1.2.0"}, "9.9.9");  // the current one has no folder: two newest stay
  EXPECT_EQ(B::prune(), (V{"1.0.0"}));

  // A running bridge's folder is kept, and so is one that cannot be moved aside.
  setup({"1.0.0", "1.1.0", "1.2.0", "1.3.0"}, "1.3.0");
  mover.busy = {root + "/1.1.0/app"};
  mover.fail_at = static_cast<int>(mover.moves.size()) + 1;  // the first move of this round
  EXPECT_EQ(B::prune(), (V{}));
  EXPECT_EQ(left(), (V{"1.0.0", "1.1.0", "1.2.0", "1.3.0"}));

  fs::create_directories(root + "/link-target/app");
  fs::create_directory_symlink(root + "/link-target", root + "/0.9.0");  // a link is no version folder
  mover.busy.clear();
  EXPECT_EQ(B::prune(), (V{"1.1.0", "1.0.0"}));
  EXPECT_TRUE(fs::exists(root + "/link-target/app"));
}

}  // namespace
