#include "foundation/orvex_log.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "platform/orx_platform.h"
#include "foundation/orvex_log_tokens.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using orvex_log::Normcase;

namespace {

using orx_test::read_all;
using orx_test::write_all;

// Every stamp at the start of a line becomes "S", so whole files compare as text.
std::string unstamped(const std::string& bytes) {
  static const std::regex stamp(R"((^|\n)\d\d-\d\d \d\d:\d\d:\d\d )");
  return std::regex_replace(bytes, stamp, "$1S ");
}

std::string now_local(const char* fmt) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  return std::string(buf, std::strftime(buf, sizeof buf, fmt, &tm));
}

// Each test gets its own folder and log file (tests of this executable run in parallel
// processes that share one sandbox), a fresh load of the log module and a console recorder.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_orx_log = orx::platform::env("ORX_LOG");
    use_log(log);
    orx::platform::set_console_sink([this](std::string_view line) {
      std::lock_guard lk(console_mu);
      console.emplace_back(line);
      if (console_throws) throw std::runtime_error("console closed");
    });
  }
  void TearDown() override {
    orx::platform::set_console_sink({});
    orx::platform::set_script_path_for_tests(std::nullopt);
    orvex_log::DEBUG_VERBOSE = false;
    if (saved_orx_log)
      ::setenv("ORX_LOG", saved_orx_log->c_str(), 1);
    else
      ::unsetenv("ORX_LOG");
    orx::loader::reset_for_tests();
  }
  // Chooses the log file anew, as a fresh run of the host would.
  void use_log(const std::string& value) {
    ::setenv("ORX_LOG", value.c_str(), 1);
    orx::loader::reset_for_tests();
  }
  std::string file() const { return unstamped(read_all(log)); }

  const orx_test::TempDir tmp{"logtest"};
  const std::string dir = tmp.path();
  const std::string log = dir + "/orvex.log";
  std::optional<std::string> saved_orx_log;
  std::mutex console_mu;
  std::vector<std::string> console;
  bool console_throws = false;
};

// ---- Bytes of the file ----------------------------------------------------------------

TEST(LogStamp, StampsPiecesThatHoldTextAndLeavesBlankPiecesAlone) {
  struct Row {
    std::string in, out;
  };
  const Row rows[] = {
      {"hello", "T hello"},
      {"a\n\n  \nb", "T a\n\n  \nT b"},
      {"a\r\nb", "T a\r\nT b"},
      {"ends\n", "T ends\n"},
      {"", ""},
      {"\t\r", "\t\r"},
      {"\xc2\xa0\xe3\x80\x80", "\xc2\xa0\xe3\x80\x80"},  // U+00A0 and U+3000 are blanks too
      {"  x  ", "T   x  "},
      {"ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", "T ti\xe1\xba\xbfng Vi\xe1\xbb\x87t"},
  };
  for (const auto& r : rows) EXPECT_EQ(orvex_log::_stamped(r.in, "T"), r.out) << r.in;
}

TEST_F(LogTest, WritesStampedLinesWithCrLfAndUnstampedBlankLines) {
  struct Row {
    std::string msg, bytes;
  };
  const Row rows[] = {
      {"hello", "S hello\r\n"},
      {"a\n\n  \nb", "S a\r\n\r\n  \r\nS b\r\n"},
      {"a\r\nb", "S a\r\r\nS b\r\n"},
      {"ends\n", "S ends\r\n\r\n"},
      {"", "\r\n"},
  };
  std::size_t at = 0;
  for (const auto& r : rows) {
    orvex_log::_write_log(r.msg);
    std::string bytes = read_all(log);
    EXPECT_EQ(unstamped(bytes.substr(at)), r.bytes) << r.msg;
    at = bytes.size();
  }
  EXPECT_TRUE(console.empty());  // the raw writer is file only
}

TEST_F(LogTest, StampIsTheLocalTimeOfTheCallAndSharedByTheLinesOfOneMessage) {
  std::string before = now_local("%m-%d %H:%M:%S");
  orvex_log::_write_log("first\nsecond");
  std::string after = now_local("%m-%d %H:%M:%S");
  std::string bytes = read_all(log);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(bytes, m, std::regex(R"((\d\d-\d\d \d\d:\d\d:\d\d) first\r\n(.*) second\r\n)")))
      << bytes;
  EXPECT_EQ(m[1], m[2]);
  EXPECT_LE(before, m[1].str());
  EXPECT_GE(after, m[1].str());
}

TEST_F(LogTest, LoadingChoosesTheFileWithoutCreatingIt) {
  EXPECT_EQ(orvex_log::get_log_file(), log);
  EXPECT_EQ(orvex_log::get_log_folder(), dir);
  EXPECT_FALSE(fs::exists(log));
  ::setenv("ORX_LOG", (dir + "/other.log").c_str(), 1);  // later changes have no effect
  orvex_log::_write_log("x");
  EXPECT_EQ(orvex_log::get_log_file(), log);
  EXPECT_TRUE(fs::exists(log));
  EXPECT_FALSE(fs::exists(dir + "/other.log"));
}

// ---- Rotation -------------------------------------------------------------------------

TEST_F(LogTest, RotatesOnlyAFileLargerThanTheLimitReplacingTheOlderGeneration) {
  struct Row {
    long long size;
    bool rotates;
  };
  for (Row r : {Row{orvex_log::MAX_LOG_BYTES_, false}, Row{orvex_log::MAX_LOG_BYTES_ + 1, true}}) {
    SCOPED_TRACE(r.size);
    const std::string filler(static_cast<std::size_t>(r.size), 'f');
    write_all(log, filler);
    write_all(log + ".1", "old generation");
    orvex_log::_write_log("next");
    if (r.rotates) {
      EXPECT_EQ(file(), "S next\r\n");  // the message is the first line of the new file
      EXPECT_EQ(fs::file_size(log + ".1"), static_cast<std::uintmax_t>(r.size));
      EXPECT_EQ(read_all(log + ".1").substr(0, 3), "fff");
    } else {
      EXPECT_EQ(fs::file_size(log), static_cast<std::uintmax_t>(r.size) + 21);  // stamp, blank, "next", CR LF
      EXPECT_EQ(read_all(log + ".1"), "old generation");
    }
    EXPECT_FALSE(fs::exists(log + ".2"));
  }
  EXPECT_TRUE(console.empty());
}

TEST_F(LogTest, FailedRotationIsReportedAndTheWriteGoesOnIntoTheSameFile) {
  write_all(log, std::string(static_cast<std::size_t>(orvex_log::MAX_LOG_BYTES_ + 1), 'f'));
  fs::create_directories(log + ".1/inside");  // a backup that cannot be deleted
  orvex_log::_write_log("one");
  orvex_log::_write_log("two");
  ASSERT_EQ(console.size(), 2u);  // tried again before every write
  for (const auto& line : console) EXPECT_EQ(line.rfind("[ORX] log rotate failed: [Errno ", 0), 0u) << line;
  std::string bytes = read_all(log);
  EXPECT_EQ(bytes.size(), orvex_log::MAX_LOG_BYTES_ + 1 + 2 * 20);
  EXPECT_EQ(unstamped(bytes.substr(orvex_log::MAX_LOG_BYTES_ + 1)), "S one\r\nS two\r\n");
}

TEST_F(LogTest, WriteFailureIsReportedOnTheConsoleAndNeverReachesTheCaller) {
  const std::string missing = dir + "/no-such-folder/orvex.log";
  use_log(missing);
  orvex_log::_err("boom");
  ASSERT_EQ(console.size(), 2u);
  EXPECT_EQ(console[0], "[ORX] ERROR: boom");
  EXPECT_EQ(console[1], "[ORX] log write failed: [Errno 2] No such file or directory: '" + missing + "'");
  EXPECT_FALSE(fs::exists(dir + "/no-such-folder"));  // its folder is not made

  console_throws = true;  // and a console that fails as well changes nothing for the caller
  orvex_log::_write_log("lost");
  EXPECT_EQ(console.size(), 3u);
}

TEST_F(LogTest, ConcurrentWritersLeaveWholeLinesAndRotateOnce) {
  // About 8.8 MB in all: exactly one rotation, so every line is in the file or its backup.
  constexpr int kThreads = 8, kLines = 1100;
  const std::string pad(980, 'p');
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([t, &pad] {
      for (int i = 0; i < kLines; ++i)
        orvex_log::_write_log("w" + std::to_string(t) + " n" + std::to_string(i) + " " + pad);
    });
  for (auto& w : workers) w.join();

  const std::string all = read_all(log + ".1") + read_all(log);
  const std::regex stamp(R"(\d\d-\d\d \d\d:\d\d:\d\d )");
  std::set<std::string> seen;
  std::size_t start = 0, bad = 0;
  while (start < all.size()) {
    std::size_t end = all.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = all.substr(start, end - start);
    start = end + 2;
    // stamp, "w<thread> n<index> ", the padding, nothing else
    std::size_t tail = line.find(' ', 18);  // after "w<k> n<i>"
    bool whole = line.size() > 20 && std::regex_match(line.substr(0, 15), stamp) && line.compare(15, 1, "w") == 0 &&
                 tail != std::string::npos && line.compare(tail + 1, std::string::npos, pad) == 0;
    if (!whole) ++bad;
    seen.insert(line.size() > 15 ? line.substr(15) : line);
  }
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
  EXPECT_GT(fs::file_size(log + ".1"), static_cast<std::uintmax_t>(orvex_log::MAX_LOG_BYTES_));
  EXPECT_TRUE(console.empty());
}

// ---- Level lines ----------------------------------------------------------------------

TEST_F(LogTest, LevelLinesGoToTheConsoleFirstThenToTheFile) {
  std::vector<bool> file_had_line;
  orx::platform::set_console_sink([&](std::string_view line) {
    console.emplace_back(line);
    file_had_line.push_back(fs::exists(log) && read_all(log).find(std::string(line)) != std::string::npos);
  });
  orvex_log::_err("bad thing");
  orvex_log::_info(std::string("notice"));
  orvex_log::_info(QString::fromUtf8("qt \xc3\xa9"));
  orvex_log::_info(orx::Json("from a record"));
  orvex_log::_dbg("hidden");  // verbose off: neither console nor file
  orvex_log::DEBUG_VERBOSE = true;
  orvex_log::_dbg("detail\nsecond line");

  const std::vector<std::string> expected = {"[ORX] ERROR: bad thing", "[ORX] notice", "[ORX] qt \xc3\xa9",
                                             "[ORX] from a record", "[ORX] detail\nsecond line"};
  EXPECT_EQ(console, expected);
  EXPECT_EQ(file_had_line, std::vector<bool>(expected.size(), false));
  EXPECT_EQ(file(),
            "S [ORX] ERROR: bad thing\r\nS [ORX] notice\r\nS [ORX] qt \xc3\xa9\r\nS [ORX] from a record\r\n"
            "S [ORX] detail\r\nS second line\r\n");
}

TEST_F(LogTest, FailingConsoleDoesNotStopTheFileLine) {
  console_throws = true;
  orvex_log::DEBUG_VERBOSE = true;
  orvex_log::_err("e");
  orvex_log::_info("i");
  orvex_log::_dbg("d");
  EXPECT_EQ(console.size(), 3u);
  EXPECT_EQ(file(), "S [ORX] ERROR: e\r\nS [ORX] i\r\nS [ORX] d\r\n");
}

// ---- File choice ----------------------------------------------------------------------

TEST(LogChoice, PickLogFileTable) {
  struct Row {
    std::string orx_log, temp;
    bool tests;
    std::string path;
  };
  const Row rows[] = {
      {"/var/log/x.log", "/tmp", false, "/var/log/x.log"},
      {"  /var/log/x.log \t", "/tmp", true, "/var/log/x.log"},  // blanks removed; wins over a test run
      {"\xc2\xa0rel/x.log\n", "/tmp", false, "rel/x.log"},      // taken verbatim, not made absolute
      {"   ", "/tmp", false, "/tmp/orvex_debug.log"},
      {"", "/tmp", false, "/tmp/orvex_debug.log"},
      {"", "/home/u/tmp", true, "/home/u/tmp/orvex_test_debug.log"},
      {"", "/", false, "/orvex_debug.log"},
  };
  for (const auto& r : rows) EXPECT_EQ(orvex_log::_pick_log_file(r.orx_log, r.temp, r.tests), r.path) << r.orx_log;
}

TEST(LogChoice, RunningTestsTable) {
  struct Row {
    std::string argv0, cwd;
    Normcase nc;
    bool tests;
  };
  const Row rows[] = {
      {"/w/probe_ui.py", "/", Normcase::posix, true},
      {"/w/check_x.py", "/", Normcase::posix, true},
      {"/w/audit_x.py", "/", Normcase::posix, true},
      {"/w/test_ui.py", "/", Normcase::posix, true},
      {"/w/myprobe_ui.py", "/", Normcase::posix, false},  // the prefix must start the name
      {"/w/test_ui.pyw", "/", Normcase::posix, false},    // must end with ".py"
      {"/w/test_harness/run.py", "/", Normcase::posix, true},
      {"/w/test_harness/run.txt", "/", Normcase::posix, false},
      {"/w/Test_Harness/run.py", "/", Normcase::posix, false},  // letter case counts here
      {"/w/my_test_harness/run.py", "/", Normcase::posix, false},
      {"/w/test_harness/../run.py", "/", Normcase::posix, false},  // made absolute and normal first
      {"test_ui.py", "/work/scripts", Normcase::posix, true},        // relative to the current folder
      {"sub/run.py", "/w/test_harness", Normcase::posix, true},
      {"", "/w/test_harness", Normcase::posix, false},  // no argument
      {"/usr/bin/orvex_app", "/", Normcase::posix, false},
      {"C:\\Work\\Test_Harness\\run.py", "C:\\", Normcase::windows, true},
      {"C:/Work/PROBE_UI.PY", "C:\\", Normcase::windows, true},
      {"C:\\Work\\myprobe_ui.py", "C:\\", Normcase::windows, false},
      {"scripts\\check_a.py", "D:\\Proj", Normcase::windows, true},
      {"\\\\server\\share\\test_harness\\a.py", "C:\\", Normcase::windows, true},
      {"", "C:\\test_harness", Normcase::windows, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(orvex_log::_running_tests(r.argv0, r.cwd, r.nc), r.tests) << r.argv0 << " in " << r.cwd;
}

TEST_F(LogTest, FileChoiceFromEnvironmentScriptAndTemporaryFolder) {
  const std::string temp = orx::platform::temp_dir();
  struct Row {
    std::string orx_log;
    std::optional<std::string> script;
    std::string file, folder;
  };
  const Row rows[] = {
      {"  " + dir + "/a.log  ", std::nullopt, dir + "/a.log", dir},
      {"", std::nullopt, temp + "/orvex_debug.log", temp},  // this test program is no test script
      {" \t ", std::string("/work/test_harness/run.py"), temp + "/orvex_test_debug.log", temp},
      {"", std::string("/work/scripts/probe_ui.py"), temp + "/orvex_test_debug.log", temp},
      {"bare.log", std::nullopt, "bare.log", ""},
      {"/root.log", std::nullopt, "/root.log", "/"},
      {"/a//b/x.log", std::nullopt, "/a//b/x.log", "/a//b"},
  };
  for (const auto& r : rows) {
    orx::platform::set_script_path_for_tests(r.script);
    use_log(r.orx_log);
    EXPECT_EQ(orvex_log::get_log_file(), r.file) << r.orx_log;
    EXPECT_EQ(orvex_log::get_log_folder(), r.folder) << r.orx_log;
  }
}

// ---- Diagnostic lines -----------------------------------------------------------------

TEST_F(LogTest, QuietWritesTheTypeNameAtTheReportingCountsOnly) {
  const orx::ValueError value_error("secret message text");
  const orx::KeyError key_error("other");
  for (int i = 1; i <= 1001; ++i) orvex_log::_quiet("hub.poll", value_error);
  for (int i = 1; i <= 12; ++i) orvex_log::_quiet("hub.poll", key_error);
  EXPECT_EQ(file(),
            "S [ORX] quiet hub.poll: ValueError\r\n"
            "S [ORX] quiet hub.poll: ValueError (x10)\r\n"
            "S [ORX] quiet hub.poll: ValueError (x100)\r\n"
            "S [ORX] quiet hub.poll: ValueError (x1000)\r\n"
            "S [ORX] quiet hub.poll: KeyError\r\n"
            "S [ORX] quiet hub.poll: KeyError (x10)\r\n");
  EXPECT_TRUE(console.empty());
}

TEST_F(LogTest, QuietWithGoneOkSkipsMissingFileErrorsWithoutCountingThem) {
  const orx::OSError gone(ENOENT, "[Errno 2] No such file or directory: 'x'");
  const fs::filesystem_error fs_gone("stat", "x", std::make_error_code(std::errc::no_such_file_or_directory));
  const orx::OSError denied(EACCES, "[Errno 13] Permission denied: 'x'");
  for (int i = 0; i < 9; ++i) orvex_log::_quiet("mtime", gone, true);
  orvex_log::_quiet("mtime", fs_gone, true);
  EXPECT_FALSE(fs::exists(log));
  orvex_log::_quiet("mtime", gone);  // without gone_ok: counted from 1
  orvex_log::_quiet("mtime", denied, true);  // any other error counts as usual
  EXPECT_EQ(file(), "S [ORX] quiet mtime: FileNotFoundError\r\nS [ORX] quiet mtime: OSError\r\n");
}

TEST_F(LogTest, RenderTestLineTable) {
  const std::string image = dir + "/render.png";
  write_all(image, std::string(123, 'x'));
  struct Row {
    std::string camera, renderer;
    double seconds;
    std::string path;
    bool blank;
    std::string why, text;
  };
  const Row rows[] = {
      {"Cam", "", 0, "", false, "", "render_test cam=Cam renderer=? secs=0.0 bytes=0 blank=0"},
      {"Cam", "Corona", 12.36, image, true, "dark", "render_test cam=Cam renderer=Corona secs=12.4 bytes=123 blank=1 why=dark"},
      {"Cam 2", "V-Ray", 3, dir + "/missing.png", false, "", "render_test cam=Cam 2 renderer=V-Ray secs=3.0 bytes=0 blank=0"},
      {"Cam", "Scanline", 0.04, dir, false, "", "render_test cam=Cam renderer=Scanline secs=0.0 bytes=0 blank=0"},
  };
  std::string expected_file;
  for (const auto& r : rows) {
    console.clear();
    orvex_log::log_render_test(r.camera, r.renderer, r.seconds, r.path, r.blank, r.why);
    EXPECT_EQ(console, std::vector<std::string>{"[ORX] " + r.text});
    expected_file += "S [ORX] " + r.text + "\r\n";
  }
  EXPECT_EQ(file(), expected_file);
}

TEST_F(LogTest, RenderBlankLineTable) {
  struct Row {
    orx::Json stats;
    std::string kept, text;
  };
  const Row rows[] = {
      {{{"clip", 0.5}, {"median", 0.25}}, "", "render_blank cam=Cam median=0.2500 clip=0.5000 kept=-"},
      {orx::Json(7), "/renders/blank/kept_copy.png", "render_blank cam=Cam measures=- kept=kept_copy.png"},
      {orx::Json::object(), "/renders/folder/", "render_blank cam=Cam measures=- kept=-"},
      {{{"black", 1}, {"same", 0.123456}, {"spread", 0.01}, {"std", 2.5}, {"median", 0}, {"clip", 0.0}, {"x", 9}},
       "k.png",
       "render_blank cam=Cam median=0.0000 std=2.5000 spread=0.0100 same=0.1235 black=1.0000 clip=0.0000 kept=k.png"},
  };
  std::string expected_file;
  for (const auto& r : rows) {
    console.clear();
    orvex_log::log_render_blank("Cam", r.stats, r.kept);
    EXPECT_EQ(console, std::vector<std::string>{"[ORX] " + r.text});
    expected_file += "S [ORX] " + r.text + "\r\n";
  }
  EXPECT_EQ(file(), expected_file);
}

TEST_F(LogTest, SessionBannerWritesFourFileLines) {
  orvex_log::log_session_banner("Orvex launch");
  EXPECT_TRUE(console.empty());
  const std::string rule(70, '=');
  std::regex shape("\r\nS " + rule + "\r\nS \\[ORX\\] === Orvex launch @ \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ===\r\n" +
                   "S \\[ORX\\] log file: " + std::regex_replace(log, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                   "\r\n");
  std::string bytes = file();
  EXPECT_TRUE(std::regex_match(bytes, shape)) << bytes;
  EXPECT_NE(bytes.find(now_local("%Y-%m-%d")), std::string::npos);
}

}  // namespace
