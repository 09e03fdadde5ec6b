#include "platform/orx_platform.h"

#include "core/orx_error.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using orx_test::read_all;

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets or unsets environment variables for one test and puts them back afterwards.
class EnvGuard {
 public:
  void set(const char* name, const char* value) {
    remember(name);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  void remember(const char* name) {
    const char* v = std::getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class PlatformFiles : public ::testing::Test {
 protected:
  const orx_test::TempDir tmp{"platformtest"};
  const std::string dir = tmp.path();
};

// ---- Files ----------------------------------------------------------------------------

TEST_F(PlatformFiles, AtomicWriteCreatesAndReplacesLeavingNoTemporaryFile) {
  const std::string path = dir + "/state.json";
  orx::platform::atomic_write(path, "first version, rather long");
  EXPECT_EQ(read_all(path), "first version, rather long");
  orx::platform::atomic_write(path, "second");
  EXPECT_EQ(read_all(path), "second");
  orx::platform::atomic_write(path, "");
  EXPECT_EQ(read_all(path), "");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"state.json"});
}

TEST_F(PlatformFiles, AtomicWriteKeepsThePermissionsOfTheFileItReplaces) {
  const std::string path = dir + "/key.bin";
  orx::platform::atomic_write(path, "secret 1");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  orx::platform::atomic_write(path, "secret 2");
  struct stat sb {};
  ASSERT_EQ(::stat(path.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  EXPECT_EQ(read_all(path), "secret 2");
}

TEST_F(PlatformFiles, AtomicWritesFromSeveralThreadsEachLandWhole) {
  const std::string path = dir + "/shared.json";
  constexpr int kThreads = 6, kWrites = 40;
  std::vector<std::thread> workers;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      const std::string content(100000, static_cast<char>('a' + t));
      for (int i = 0; i < kWrites; ++i) {
        try {
          orx::platform::atomic_write(path, content);
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures.load(), 0);
  std::string final_content = read_all(path);
  ASSERT_EQ(final_content.size(), 100000u);
  EXPECT_EQ(final_content, std::string(100000, final_content[0]));  // one writer's content, not a mix
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"shared.json"});
}

TEST_F(PlatformFiles, AppendBytesCreatesThenAppends) {
  const std::string path = dir + "/log.txt";
  orx::platform::append_bytes(path, "a\r\n");
  orx::platform::append_bytes(path, "b\r\n");
  EXPECT_EQ(read_all(path), "a\r\nb\r\n");
}

TEST_F(PlatformFiles, FailuresRaiseOSErrorThatTellsAMissingFolderApart) {
  fs::create_directories(dir + "/a_folder/inside");
  struct Row {
    const char* what;
    std::function<void()> call;
    std::string path;
    bool not_found;
    const char* type;
  };
  const std::string missing = dir + "/missing/x.json";
  const Row rows[] = {
      {"atomic_write, missing folder", [&] { orx::platform::atomic_write(missing, "x"); }, missing, true,
       "FileNotFoundError"},
      {"append_bytes, missing folder", [&] { orx::platform::append_bytes(missing, "x"); }, missing, true,
       "FileNotFoundError"},
      {"atomic_write over a folder", [&] { orx::platform::atomic_write(dir + "/a_folder", "x"); },
       dir + "/a_folder", false, "OSError"},
      {"append_bytes to a folder", [&] { orx::platform::append_bytes(dir + "/a_folder", "x"); },
       dir + "/a_folder", false, "OSError"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    try {
      r.call();
      ADD_FAILURE() << "no error";
    } catch (const orx::OSError& e) {
      EXPECT_EQ(e.is_not_found(), r.not_found);
      EXPECT_EQ(orx::is_not_found_error(e), r.not_found);
      EXPECT_EQ(orx::type_name_of(e), r.type);
      EXPECT_EQ(std::string(e.what()).rfind("[Errno ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(r.path), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"a_folder"});  // no temporary file left behind
  EXPECT_EQ(names_in(dir + "/a_folder"), std::vector<std::string>{"inside"});
}

// ---- Environment, folders, script path, console ------------------------------------------

TEST(Platform, EnvTellsUnsetFromEmpty) {
  EnvGuard env;
  env.set("ORX_PLATFORM_TEST_VALUE", nullptr);
  EXPECT_EQ(orx::platform::env("ORX_PLATFORM_TEST_VALUE"), std::nullopt);
  env.set("ORX_PLATFORM_TEST_VALUE", "");
  EXPECT_EQ(orx::platform::env("ORX_PLATFORM_TEST_VALUE"), std::optional<std::string>(""));
  env.set("ORX_PLATFORM_TEST_VALUE", " v ");
  EXPECT_EQ(orx::platform::env("ORX_PLATFORM_TEST_VALUE"), std::optional<std::string>(" v "));
}

TEST(Platform, TempDirTable) {
  struct Row {
    const char *tmpdir, *temp, *tmp, *result;
  };
  const Row rows[] = {
      {"/sandbox/tmp", "/other", nullptr, "/sandbox/tmp"},
      {"/sandbox/tmp//", nullptr, nullptr, "/sandbox/tmp"},
      {"", "/from/temp", "/from/tmp", "/from/temp"},
      {nullptr, nullptr, "/from/tmp", "/from/tmp"},
      {"/", nullptr, nullptr, "/"},
  };
  for (const auto& r : rows) {
    EnvGuard env;
    env.set("TMPDIR", r.tmpdir);
    env.set("TEMP", r.temp);
    env.set("TMP", r.tmp);
    EXPECT_EQ(orx::platform::temp_dir(), r.result) << (r.tmpdir ? r.tmpdir : "(unset)");
  }

  // Nothing set: not the shared /tmp itself, where another user could hold the log's name,
  // but a folder of this user's own inside it.
  EnvGuard env;
  env.set("TMPDIR", nullptr);
  env.set("TEMP", nullptr);
  env.set("TMP", nullptr);
  const std::string own = orx::platform::temp_dir();
  EXPECT_EQ(own, "/tmp/orvex-" + std::to_string(::geteuid()));
  struct stat sb {};
  ASSERT_EQ(::lstat(own.c_str(), &sb), 0);
  EXPECT_TRUE(S_ISDIR(sb.st_mode));
  EXPECT_EQ(sb.st_uid, ::geteuid());
  EXPECT_EQ(sb.st_mode & 0777, 0700u);
}

TEST_F(PlatformFiles, PrivateFolderIsOnlyEverAFolderOfThisUsersOwn) {
  const std::string name = "/orvex-" + std::to_string(::geteuid());
  auto mode_of = [](const std::string& p) {
    struct stat sb {};
    return ::lstat(p.c_str(), &sb) == 0 ? (sb.st_mode & 0777) : 07777u;
  };

  // Missing: made, for this user only.
  const std::string fresh = dir + "/fresh";
  fs::create_directory(fresh);
  EXPECT_EQ(orx::platform::private_folder_in(fresh + "/"), fresh + name);
  EXPECT_EQ(mode_of(fresh + name), 0700u);

  // This user's own, readable by others: narrowed and used.
  const std::string loose = dir + "/loose";
  fs::create_directories(loose + name);
  ::chmod((loose + name).c_str(), 0777);
  EXPECT_EQ(orx::platform::private_folder_in(loose), loose + name);
  EXPECT_EQ(mode_of(loose + name), 0700u);

  // A planted link (to a folder elsewhere) or a file under the name: refused, nothing changed.
  const std::string linked = dir + "/linked", target = dir + "/target";
  fs::create_directories(linked);
  fs::create_directories(target);
  ::chmod(target.c_str(), 0755);
  fs::create_directory_symlink(target, linked + name);
  EXPECT_EQ(orx::platform::private_folder_in(linked), std::nullopt);
  EXPECT_EQ(mode_of(target), 0755u);
  const std::string filed = dir + "/filed";
  fs::create_directories(filed);
  orx_test::write_all(filed + name, "x");
  EXPECT_EQ(orx::platform::private_folder_in(filed), std::nullopt);

  // No parent folder: nothing is made.
  EXPECT_EQ(orx::platform::private_folder_in(dir + "/missing"), std::nullopt);
  EXPECT_FALSE(fs::exists(dir + "/missing"));

  // Another user's folder under the name (only root can set that up here).
  if (::geteuid() == 0) {
    const std::string theirs = dir + "/theirs";
    fs::create_directories(theirs + name);
    ASSERT_EQ(::chown((theirs + name).c_str(), 65534, 65534), 0);
    ::chmod((theirs + name).c_str(), 0700);
    EXPECT_EQ(orx::platform::private_folder_in(theirs), std::nullopt);
  }
}

TEST(Platform, ScriptPathIsThisProgramUnlessATestSetsIt) {
  EXPECT_EQ(fs::path(orx::platform::script_path()).filename(), "tests_platform");
  orx::platform::set_script_path_for_tests("/work/test_harness/run.py");
  EXPECT_EQ(orx::platform::script_path(), "/work/test_harness/run.py");
  orx::platform::set_script_path_for_tests(std::string());
  EXPECT_EQ(orx::platform::script_path(), "");
  orx::platform::set_script_path_for_tests(std::nullopt);
  EXPECT_EQ(fs::path(orx::platform::script_path()).filename(), "tests_platform");
}

TEST(Platform, ConsoleSinkReceivesLinesAndCanBeRestored) {
  std::vector<std::string> first, second;
  auto before = orx::platform::set_console_sink([&](std::string_view l) { first.emplace_back(l); });
  EXPECT_FALSE(before);  // the default console
  orx::platform::console_line("[ORX] one");
  auto previous = orx::platform::set_console_sink([&](std::string_view l) {
    second.emplace_back(l);
    throw std::runtime_error("closed");
  });
  EXPECT_THROW(orx::platform::console_line("two"), std::runtime_error);  // a sink's failure is the caller's
  previous("direct");
  EXPECT_EQ(first, (std::vector<std::string>{"[ORX] one", "direct"}));
  EXPECT_EQ(second, std::vector<std::string>{"two"});
  orx::platform::set_console_sink({});
  testing::internal::CaptureStdout();
  orx::platform::console_line("to stdout");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\n");
}

}  // namespace
