// The per-user registry of projects and preferences.
#include "ai_project/tests/aiproject_test_util.h"

#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_fileops.h"
#include "platform/orx_platform_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::log_count;
namespace pf = orx::platform;
namespace fs = std::filesystem;

const std::string kId = "0123456789abcdef0123456789abcdef";

class Registry : public ::testing::Test {
 protected:
  Registry() {
    pf::set_env_for_tests([this](const std::string& n) -> std::optional<std::string> {
      if (n == "LOCALAPPDATA") return local;
      if (n == "HOME") return home.path();
      return std::nullopt;
    });
  }
  ~Registry() override { pf::set_env_for_tests({}); }
  std::string file() const { return home.path() + "/Velmar/Orvex/ai_projects.json"; }
  void put_raw(const std::string& text) const {
    fs::create_directories(home.path() + "/Velmar/Orvex");
    orx_test::write_all(file(), text);
  }
  Json on_disk() const { return orx::loads(orx_test::read_all(file())); }
  orx_test::TempDir home{"home"};
  std::optional<std::string> local = home.path();
};

TEST_F(Registry, LivesInVelmarOrvexUnderLocalAppDataOrItsFallback) {
  EXPECT_EQ(registry_path(), file());
  local = "";
  EXPECT_EQ(registry_path(), home.path() + "/.local/share/Velmar/Orvex/ai_projects.json");
  pf::set_os_profile_for_tests(pf::OsProfile::windows);
  local = "C:\\Users\\u\\AppData\\Local";
  EXPECT_EQ(registry_path(), "C:\\Users\\u\\AppData\\Local\\Velmar\\Orvex\\ai_projects.json");
  local = std::nullopt;
  EXPECT_EQ(registry_path(), home.path() + "\\Velmar\\Orvex\\ai_projects.json");
  pf::set_os_profile_for_tests(std::nullopt);
  _REGISTRY().path = "/elsewhere/r.json";
  EXPECT_EQ(registry_path(), "/elsewhere/r.json");
  _REGISTRY().path.clear();
}

TEST_F(Registry, PutCleansTheIdAndKeepsWhatItDoesNotUse) {
  for (const std::string bad : {kId.substr(1), kId + "0", std::string("0123456789abcdef0123456789abcdeg")})
    EXPECT_FALSE(registry_put(bad, "/p")) << bad;
  EXPECT_FALSE(registry_put(kId, ""));
  EXPECT_FALSE(fs::exists(file()));

  put_raw(R"({"prefs": {"dir_ai": "/pics"}, "other": [1], "projects": {
    "ffffffffffffffffffffffffffffffff": {"path": ")" + std::string(500, 'x') + R"(", "seen": -4},
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee": {"path": "/e", "seen": "soon"},
    "short": {"path": "/s"}, "dddddddddddddddddddddddddddddddd": {"path": ""}}})");
  EXPECT_EQ(_registry_read()["ffffffffffffffffffffffffffffffff"]["path"].get<std::string>().size(), 400u);
  EXPECT_EQ(_registry_read()["eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"]["seen"], 0);

  ASSERT_TRUE(registry_put("  " + std::string("0123456789ABCDEF0123456789ABCDEF") + " ", "/jobs/../jobs/V_AI"));
  const Json disk = on_disk();
  EXPECT_EQ(disk["prefs"]["dir_ai"], "/pics");
  EXPECT_EQ(disk["other"], J("[1]"));
  EXPECT_EQ(disk["projects"].size(), 3u);  // the short id and the empty path are dropped
  EXPECT_EQ(disk["projects"][kId]["path"], "/jobs/V_AI");
  EXPECT_GT(disk["projects"][kId]["seen"].get<long long>(), 1700000000);
  EXPECT_EQ(disk["projects"]["ffffffffffffffffffffffffffffffff"]["seen"], 0);
  EXPECT_EQ(registry_get(kId), "/jobs/V_AI");
  EXPECT_EQ(registry_get(" 0123456789ABCDEF0123456789ABCDEF"), "/jobs/V_AI");
  EXPECT_EQ(registry_get("cccccccccccccccccccccccccccccccc"), "");
}

TEST_F(Registry, PrefsReadLenientlyAndPrefPutKeepsProjectsUncleaned) {
  EXPECT_EQ(pref_get("draft_source", true), true);
  EXPECT_TRUE(pref_get("x").is_null());
  put_raw(R"({"prefs": ["a"], "projects": {"short": {"path": "/s"}}})");
  EXPECT_EQ(pref_get("dir_ai", "none"), "none");
  ASSERT_TRUE(pref_put("dir_ai", "/pics"));
  EXPECT_EQ(pref_get("dir_ai"), "/pics");
  EXPECT_EQ(on_disk()["projects"], J(R"({"short": {"path": "/s"}})"));
  put_raw(R"({"projects": ["not", "a", "record"]})");
  EXPECT_TRUE(_registry_read().empty());
  ASSERT_TRUE(registry_put(kId, "/p"));
  EXPECT_EQ(on_disk()["projects"].size(), 1u);
}

TEST_F(Registry, AnUnreadableFileIsMovedAsideNeverOverwritten) {
  struct Case {
    const char* what;
    std::string text;
  };
  for (const Case& c : {Case{"corrupt", "{\"projects\": {\"" + kId + "\": "}, Case{"not an object", "[1]"},
                        Case{"oversize", "{}" + std::string(static_cast<std::size_t>(JSON_MAX_BYTES), ' ')}}) {
    fs::remove_all(home.path() + "/Velmar");
    put_raw(c.text);
    EXPECT_TRUE(_registry_read_raw().empty()) << c.what;  // reads stay lenient
    const int logged = log_count("AI project registry unreadable");
    ASSERT_TRUE(pref_put("k", 1)) << c.what;
    EXPECT_EQ(log_count("AI project registry unreadable") - logged, 1) << c.what;
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(home.path() + "/Velmar/Orvex"))
      if (e.path().filename().string().starts_with("ai_projects.json.bad-")) aside.push_back(e.path().string());
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(orx_test::read_all(aside[0]), c.text) << c.what;
    EXPECT_EQ(on_disk(), J(R"({"prefs": {"k": 1}})")) << c.what;
    ASSERT_TRUE(pref_put("k", 2));  // a sound file is not moved again
    EXPECT_EQ(log_count("AI project registry unreadable") - logged, 1) << c.what;
  }
}

TEST_F(Registry, FoldersArePrivateWritersHoldTheLockAndTheFormatIsPythons) {
  ASSERT_TRUE(pref_put("k", 1));
  struct stat st{};
  for (const std::string p : {home.path() + "/Velmar", home.path() + "/Velmar/Orvex"}) {
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  {
    pf::FileLock other;
    ASSERT_EQ(other.try_lock(file() + ".lock"), 0);
    double now = 0;
    pf::set_monotonic_clock_for_tests([&] { return now; });
    pf::set_sleep_for_tests([&](double s) { now += s; });
    const int logged = log_count("AI project registry not saved");
    EXPECT_FALSE(registry_put(kId, "/p"));
    EXPECT_FALSE(pref_put("k", 3));
    EXPECT_EQ(log_count("AI project registry not saved") - logged, 2);
    EXPECT_NEAR(now, 6.0, 0.2);
    pf::set_sleep_for_tests({});
    pf::set_monotonic_clock_for_tests({});
  }
  EXPECT_EQ(pref_get("k"), 1);

  const std::string golden = orx_test::read_all(orx_test::source_path("ai_project/tests/data/golden_registry.json"));
  put_raw(golden);
  ASSERT_TRUE(pref_put("draft_source", false));  // the same value: the same bytes as Python writes
  EXPECT_EQ(orx_test::read_all(file()), golden);
}

}  // namespace
