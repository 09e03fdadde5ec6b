// Install root, versions, the stuck-update question, the channel, version order and the
// download address policy.
#include "updater/orvex_updater.h"
#include "updater/tests/support/update_server.h"

#include "foundation/orvex_runtime.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_net.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace U = orvex_updater;
namespace P = orx::platform;
namespace fs = std::filesystem;
using orx::Json;
using orvex_runtime::HostValue;

namespace {

// A host whose scripting runtime answers the pending-notice question from one global.
class NoticeHost : public orvex_runtime::HostRuntime {
 public:
  HostValue notice;  // the global; none while unset
  int asked = 0;
  HostValue get(std::string_view name) override {
    if (name != "execute") return {};
    return orvex_runtime::HostFunction([this](const orvex_runtime::HostArgs& a) -> HostValue {
      ++asked;
      if (a.positional.at(0).as_string() != "g_ORX_PENDING_NOTICE == true") throw orvex_runtime::HostError("unknown");
      return notice.is_bool() && notice.as_bool();
    });
  }
  void set(std::string_view, HostValue) override {}
};

class Versions : public ::testing::Test {
 protected:
  orx_test::TempDir dir{"orx-upd-ver"};
  upd_test::InstallRoot install{dir.path("root")};
  std::shared_ptr<P::FakeRegistry> reg = std::make_shared<P::FakeRegistry>();
  std::optional<std::string> env_channel;
  std::optional<U::Core> core = upd_test::keys().core(1);
  std::optional<U::testing::Override> seams;

  void SetUp() override {
    U::reset_state_for_tests();
    use_module(install.module);
  }
  void TearDown() override {
    U::reset_state_for_tests();
    orvex_runtime::host::uninstall();
  }
  void use_module(const std::string& path) {
    seams.reset();
    U::testing::Seams s;
    s.module_path = path;
    s.registry = reg;
    s.env = [this](const char* name) { return std::string(name) == "ORX_OTA_CHANNEL" ? env_channel : std::nullopt; };
    s.core = [this] { return core; };
    seams.emplace(std::move(s));
  }
  void stage(const std::string& version) {
    fs::create_directories(install.root + "/_pending_update");
    orx_test::write_all(install.root + "/_pending_update/version.txt", version + "\r\n");
  }
};

TEST_F(Versions, InstallRootAndVersions) {
  EXPECT_EQ(U::install_root(), install.root);
  EXPECT_EQ(U::installed_version(), "1.4.2");
  EXPECT_EQ(U::staged_version(), "");
  stage("1.5.0");
  EXPECT_EQ(U::staged_version(), "1.5.0");
  // A relative path with dot parts is made absolute first.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  use_module("./x/../root/modules/liborvex.so");
  EXPECT_EQ(U::install_root(), install.root);
  fs::current_path(cwd);

  U::configure("1.3.0");
  struct Layout {
    const char* why;
    std::function<void()> change;
  };
  const Layout broken[] = {
      {"no version.txt", [&] { fs::remove(install.root + "/version.txt"); }},
      {"no boot script", [&] { fs::remove(install.root + "/orx_boot.ms"); }},
      {"version.txt is a folder", [&] { fs::remove(install.root + "/version.txt"); fs::create_directory(install.root + "/version.txt"); }},
  };
  for (const Layout& l : broken) {
    upd_test::InstallRoot fresh(dir.path(std::string("r") + std::to_string(&l - broken)));
    use_module(fresh.module);
    ASSERT_EQ(U::install_root(), fresh.root);
    install = fresh;
    l.change();
    EXPECT_EQ(U::install_root(), "") << l.why;
    EXPECT_EQ(U::installed_version(), "1.3.0") << l.why;
    EXPECT_EQ(U::staged_version(), "") << l.why;
  }
  use_module("");
  EXPECT_EQ(U::install_root(), "");
  U::configure();
  EXPECT_EQ(U::installed_version(), "0.0.0");
}

TEST_F(Versions, VersionFileTexts) {
  U::configure("9.9.9");
  struct Row {
    std::string bytes, read;
  };
  const Row rows[] = {{"1.4.2\n", "1.4.2"},         {"  \t1.4.2\u3000\r\n", "1.4.2"},
                      {"", ""},                      {" \n ", ""},
                      {"1.4\xff", ""},               {"\xEF\xBB\xBF" "1.4.2", "\xEF\xBB\xBF" "1.4.2"}};
  for (const Row& r : rows) {
    orx_test::write_all(install.root + "/version.txt", r.bytes);
    EXPECT_EQ(U::_read_version(install.root), r.read) << r.bytes;
    EXPECT_EQ(U::installed_version(), r.read.empty() ? "9.9.9" : r.read) << r.bytes;
  }
  EXPECT_EQ(U::_read_version(dir.path("nowhere")), "");
}

TEST_F(Versions, StuckStagedIsAskedOnce) {
  auto host = std::make_shared<NoticeHost>();
  orvex_runtime::host::install(orvex_runtime::interface_of(host));
  stage("1.5.0");
  EXPECT_EQ(U::stuck_staged(), "1.5.0");
  EXPECT_EQ(U::stuck_staged(), "");
  EXPECT_TRUE(U::state().stuck_checked);

  U::reset_state_for_tests();
  host->notice = true;
  EXPECT_TRUE(U::_macro_reported());
  EXPECT_EQ(U::stuck_staged(), "");
  host->notice = {};
  EXPECT_EQ(U::stuck_staged(), "");

  U::reset_state_for_tests();
  stage("1.4.2");  // the same version is no stuck update
  EXPECT_EQ(U::stuck_staged(), "");
  U::reset_state_for_tests();
  fs::remove(install.root + "/_pending_update/version.txt");
  EXPECT_EQ(U::stuck_staged(), "");

  orvex_runtime::host::uninstall();
  EXPECT_FALSE(U::_macro_reported());  // no host runtime
  U::reset_state_for_tests();
  stage("1.5.0");
  EXPECT_EQ(U::stuck_staged(), "1.5.0");
}

TEST_F(Versions, RegistryChannelAndItsNote) {
  using H = P::Hive;
  const std::string key(U::REG_KEY), value(U::REG_CHANNEL_VALUE);
  upd_test::ConsoleLines console;
  reg->set(H::current_user, key, value, {P::RegType::sz, std::string("test")});
  EXPECT_EQ(U::channel(), "test");
  EXPECT_EQ(U::channel(), "test");
  const std::string note =
      "[ORX] OTA test channel active: HKCU\\Software\\Velmar\\Orvex ota_channel = test -> camera/test/version.json";
  EXPECT_EQ(console.lines, std::vector<std::string>{note});
  EXPECT_EQ(U::channel("0.9.1"), "beta");
  EXPECT_EQ(U::channel("1.0.0"), "stable");
  EXPECT_EQ(U::channel(""), "stable");  // the installed 1.4.2
  reg->erase(H::current_user, key, value);
  EXPECT_EQ(U::channel(), "stable");
  EXPECT_EQ(U::state().test_override, false);
  reg->set(H::current_user, key, value, {P::RegType::sz, std::string("test")});
  EXPECT_EQ(U::channel(), "test");
  EXPECT_EQ(console.lines.size(), 2u);

  const P::RegValue not_test[] = {{P::RegType::sz, std::string("Test")},
                                  {P::RegType::sz, std::string("test ")},
                                  {P::RegType::expand_sz, std::string("test")},
                                  {P::RegType::multi_sz, std::vector<std::string>{"test"}},
                                  {P::RegType::dword, std::uint32_t{1}}};
  for (const P::RegValue& v : not_test) {
    reg->set(H::current_user, key, value, v);
    EXPECT_EQ(U::_registry_channel(), v.type == P::RegType::sz ? std::get<std::string>(v.data) : "");
    EXPECT_EQ(U::channel(), "stable");
  }
  reg->set(H::current_user, key, value, {P::RegType::sz, std::string("test")});
  reg->deny(H::current_user, key);
  EXPECT_EQ(U::_registry_channel(), "");
  U::testing::Seams none;
  none.registry = std::make_shared<P::NoRegistry>();
  U::testing::Override o(none);
  EXPECT_EQ(U::_registry_channel(), "");
}

TEST_F(Versions, EnvironmentChannelNeedsADevelopmentHelper) {
  upd_test::ConsoleLines console;
  env_channel = "test";
  EXPECT_EQ(U::channel(), "stable");  // RELEASE 1
  core->RELEASE.reset();              // no RELEASE: counts as 1
  EXPECT_EQ(U::channel(), "stable");
  core.reset();                       // no helper
  EXPECT_EQ(U::channel(), "stable");
  core = upd_test::keys().core(0);
  EXPECT_EQ(U::channel(), "test");
  EXPECT_EQ(U::channel("1.0.0"), "stable");
  env_channel = "TEST";
  EXPECT_EQ(U::channel(), "stable");
  EXPECT_TRUE(console.lines.empty());
  // Without the test seam the environment is the process's own, and the shipped helper
  // reports RELEASE 1: the variable alone never selects the test channel.
  seams.reset();
  ::setenv("ORX_OTA_CHANNEL", "test", 1);
  EXPECT_FALSE(U::_test_channel());
  ::unsetenv("ORX_OTA_CHANNEL");
}

TEST_F(Versions, ManifestAddress) {
  EXPECT_EQ(U::manifest_url(), std::string(U::BASE) + "/camera/stable/version.json");
  EXPECT_EQ(U::manifest_url("beta"), std::string(U::BASE) + "/camera/beta/version.json");
  EXPECT_EQ(U::manifest_url(""), std::string(U::BASE) + "/camera//version.json");
  orx_test::write_all(install.root + "/version.txt", "0.9.0");
  EXPECT_TRUE(U::manifest_url().ends_with("/camera/beta/version.json"));
}

TEST(VersionOrder, PartsAndNewer) {
  using V = std::vector<long long>;
  const std::pair<const char*, V> parts[] = {
      {"", {0, 0, 0}},         {"1.2", {1, 2, 0}},    {"1.2.3.4", {1, 2, 3, 4}}, {"2.0.1-beta.3", {2, 0, 1}},
      {"1..2", {1, 0, 2}},     {"a.b1.c", {0, 0, 0}}, {" 1 .+2.3", {1, 2, 3}},  {"1.2.3rc1", {1, 2, 0}},
      {"-1.2", {0, 0, 0}},
  };
  for (const auto& [v, want] : parts) EXPECT_EQ(U::_vparts(v), want) << v;

  const std::tuple<const char*, const char*, bool> order[] = {
      {"1.10.0", "1.9.9", true},   {"1.2", "1.2.0.0", false},     {"1.2.3-beta", "1.2.3", false},
      {"1.2.3rc1", "1.2.3", false}, {"1.2.3", "1.2.3rc1", true},  {"2", "1.9", true},
      {"", "0.0.0", false},        {"1.2.3.1", "1.2.3", true},     {"1.4.2", "1.4.2", false},
  };
  for (const auto& [a, b, want] : order) EXPECT_EQ(U::newer(a, b), want) << a << " vs " << b;
}

TEST(AddressPolicy, AllowedAddresses) {
  const std::string h(U::HOSTS[0]);
  const std::pair<std::string, bool> rows[] = {
      {"https://" + h + "/camera/p.zip?x=1#f", true},
      {"https://" + h + ":443/p.zip", true},
      {"HTTPS://" + std::string("UPDATE.velmar.COM") + "/p.zip", h == "update.velmar.com"},
      {"http://" + h + "/p.zip", false},
      {"https://" + h + ":8443/p.zip", false},
      {"https://" + h + ":99999/p.zip", false},
      {"https://cdn." + h + "/p.zip", false},
      {"https://" + h + ".evil.com/p.zip", false},
      {"https://user@" + h + "/p.zip", false},
      {"https://:pw@" + h + "/p.zip", false},
      {"https://" + h + "\\@evil.com/p.zip", false},
      {"https://evil.com\\@" + h + "/p.zip", false},
      {"", false},
      {"not a url", false},
      {"//" + h + "/p.zip", false},
  };
  for (const auto& [url, want] : rows) EXPECT_EQ(U::allowed(url), want) << url;

  // Whatever an address holds, what `allowed` accepts is what a request would reach.
  for (const std::string& url : {"https://a\\@" + h + "/", "https://" + h + "%2f@b/", "https://" + h + "#@evil.com/"}) {
    if (!U::allowed(url)) continue;
    const auto parts = P::split_url(url);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->host, h) << url;
  }

  U::testing::Seams s;
  s.hosts = std::vector<std::string>{"localhost"};
  s.port = 44321;
  U::testing::Override o(s);
  EXPECT_TRUE(U::allowed("https://localhost:44321/p.zip"));
  EXPECT_TRUE(U::allowed("https://localhost/p.zip"));
  EXPECT_FALSE(U::allowed("https://localhost:443/p.zip"));
  EXPECT_FALSE(U::allowed("https://" + h + "/p.zip"));
}

}  // namespace
