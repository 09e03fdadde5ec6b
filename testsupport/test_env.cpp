#include "testsupport/test_env.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

void orx_prepare_test_environment() {
  const char* box = std::getenv("ORX_TEST_SANDBOX");
  // ctest runs every test case as its own process, many at once: each process gets its own
  // folder, so settings and log files written by one test never meet another's.
  std::string root = std::string(box && *box ? box : "/tmp/orvex-test-sandbox") + "/p" + std::to_string(::getpid());
  std::error_code ec;
  for (const char* sub : {"/config", "/data", "/tmp"}) std::filesystem::create_directories(root + sub, ec);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("ORX_LOG", (root + "/orvex.log").c_str(), 0);
  // The user's own folders are never the tests': a desktop session often sets these, and tests
  // write, clear and delete settings, keys and working files there.
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
#ifdef ORX_SOURCE_DIR
  ::setenv("ORX_SOURCE_DIR", ORX_SOURCE_DIR, 0);
#endif
}

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    // The plug-in's one settings store (platform/orx_settings.cpp).
    QSettings store(QStringLiteral("Velmar"), QStringLiteral("Orvex"));
    store.clear();
    store.sync();
  }
};

std::vector<std::function<void()>>& done_hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
}  // namespace

void orx_fresh_settings_per_test() { ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings); }

void orx_on_tests_done(std::function<void()> fn) { done_hooks().push_back(std::move(fn)); }

void orx_run_tests_done() {
  // Last registered, first run, as destructors would.
  std::vector<std::function<void()>> hooks;
  hooks.swap(done_hooks());
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

#if defined(__SANITIZE_THREAD__)
// Thread-checked builds (ORVEX_SANITIZE=thread). Qt is not built for the race checker: its
// locks are invisible to it, so the memory that Qt hands between its own pooled threads
// (image conversion and scaling split into bands) looks raced. Only the calls that Qt itself
// makes into the checker's hooks are left out; every access from our own code, on any thread,
// is still checked.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n";
}
#endif
