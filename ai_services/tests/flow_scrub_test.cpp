// The scrubber and the support log bundle (read back with libzip).
#include "flow_fixture.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <gmock/gmock.h>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>

namespace fs = std::filesystem;
using orvex_flow::Json;
using orx_test::read_all;

namespace flow_test {
namespace {

TEST(FlowScrub, PlainTextTable) {
  struct Case {
    std::string in, out;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"see C:\\Users\\tester\\AppData\\Local\\app.log now", "see <path>", {}},
      {"File \"C:\\Program Files\\Orvex\\tools.ms\", line 4", "File \"<path>\\tools.ms\", line 4", {}},
      {"\\\\SERVER\\share\\x.MCR", "<path>\\x.MCR", {}},
      {"go to https://example.com/a?b=1 and more", "go to <url> and more", {}},
      {"file:///C:/Users/tester/x.txt", "<url>", {}},
      {"C: alone", "C: alone", {}},
      {"D:\\", "<path>", {}},
      {"Tester logged on to pc-7", "<name1> logged on to <name2>", {"tester", "PC-7"}},
      {"testers and tester_2", "testers and tester_2", {"tester"}},
      {"testeré", "<name1>é", {"tester"}},
      {"x tester", "x <name2>", {"", "tester"}},
      {"a b tester", "a b <name1>", {" tester ", "b"}},
      {"C:\\Users\\tester\\x", "<path>", {"tester"}},
      // POSIX paths leak the home folder too
      {"open /home/tester/.local/share/Velmar/flow/a.json failed", "open <path> failed", {}},
      {"in ~/work/tools.py: bad", "in <path>/tools.py: bad", {}},
      {"path=\"/srv/x\"", "path=\"<path>\"", {}},
      {"ratio 16/9 and and/or", "ratio 16/9 and and/or", {}},
      {"</b> tag", "</b> tag", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(orvex_flow::scrub(c.in, c.names), c.out);
  }
  EXPECT_EQ(orvex_flow::_no_path("C:\\a\\b.pyd  "), "<path>\\b.pyd");
  EXPECT_EQ(orvex_flow::_no_path("C:\\a\\"), "<path>");
}

TEST(FlowScrub, EventFiles) {
  const std::string in =
      "{\"detail\": \"C:\\\\Temp\\\\a b.txt\", \"tester\": [1, 2.5, true, null], \"t\": \"x\", \"kind\": \"error\"}\r\n"
      "   \n"
      "not json C:\\x\\y\n"
      "{\"d\": \"Lỗi\"}";
  EXPECT_EQ(orvex_flow::scrub_events(in, {"tester"}),
            "{\"detail\": \"<path>\", \"tester\": [1, 2.5, true, null], \"t\": \"x\", \"kind\": \"error\"}\n"
            "not json <path>\n"
            "{\"d\": \"Lỗi\"}\n");
  EXPECT_EQ(orvex_flow::scrub_events(" \n\n"), "");
}

TEST(FlowScrub, TwoMegabytesInUnderASecond) {
  std::string text;
  const std::string line =
      orvex_flow::event_line(Json::object({{"detail", "C:\\Users\\tester\\AppData\\Local\\Velmar\\x.png failed at "
                                                      "https://example.com/upload for /home/tester/a.png"},
                                           {"n", 3}}),
                             "error", 0);
  while (text.size() < 2 * 1024 * 1024) text += line;
  text += std::string(300000, 'a') + " /home/tester/" + std::string(200000, 'b') + "\n";  // one long raw line
  const auto start = std::chrono::steady_clock::now();
  const std::string out = orvex_flow::scrub_events(text, {"tester", "box-7"});
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(secs, 1.0);
  EXPECT_EQ(out.find("tester"), std::string::npos);
}

// ---- Bundle -------------------------------------------------------------------------------

struct Entry {
  std::string name;
  std::string text;
  zip_uint16_t method;
};

std::vector<Entry> read_zip(const std::string& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  EXPECT_TRUE(z) << "cannot open " << path;
  std::vector<Entry> out;
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string text(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (st.size) zip_fread(f, text.data(), st.size);
    zip_fclose(f);
    out.push_back({st.name, text, st.comp_method});
  }
  zip_close(z);
  return out;
}

class FlowBundle : public FlowTest {
 protected:
  void set_mtime(const std::string& path, std::time_t t) {
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_F(FlowBundle, NoEventsFolder) {
  const double now = *orx::platform::local_epoch(2025, 3, 14, 9, 15, 2);
  const std::string path = orvex_flow::collect_logs(dir_.path("out"), dir_.path("none.log"), {}, {}, now);
  EXPECT_EQ(path, dir_.path("out/Orvex_nhatky_20250314_091502.zip"));
  auto entries = read_zip(path);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "info.txt");
  EXPECT_EQ(entries[0].text, "Orvex: Render AI logs\r\nmade: 2025-03-14 09:15:02\r\ndraws: 0\r\n");
  EXPECT_EQ(entries[1].name, "bridge_run.jsonl");
  EXPECT_EQ(entries[1].text, "");
  EXPECT_EQ(entries[2].name, "none.log");
  EXPECT_EQ(entries[2].text, "\r\n");
  for (const auto& e : entries) EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
  // Without a debug log path there is no debug entry; a path ending in a separator: debug.log.
  EXPECT_EQ(read_zip(orvex_flow::collect_logs(dir_.path("o2"), "", {}, {}, now)).size(), 2u);
  EXPECT_EQ(read_zip(orvex_flow::collect_logs(dir_.path("o3"), dir_.path("logs/"), {}, {}, now)).back().name,
            "debug.log");
}

TEST_F(FlowBundle, NewestTwentyJobsScrubbedAndInOrder) {
  const std::string home = dir_.path("home/tester");
  const std::time_t base = 1700000000;
  for (int i = 0; i < 25; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "20250314_0900%02d_abcdef", i);
    const std::string p = put(std::string("events/") + id + ".jsonl",
                              orvex_flow::event_line(Json::object({{"path", home + "/x.png"}}), "sent", 0));
    set_mtime(p, base + (i < 2 ? 100 : i));  // jobs 0 and 1 tie as the newest
  }
  put("events/bridge_run.jsonl", "{\"kind\": \"job\", \"who\": \"TESTER on box-7\"}\n");
  set_mtime(flow("events/bridge_run.jsonl"), base + 500);
  put("events/notes.JSONL", "x");
  put("events/../evil.jsonl", "x");
  put("events/bad.name.jsonl", "{}\n");
  set_mtime(flow("events/bad.name.jsonl"), base + 900);

  std::string debug;
  for (int i = 0; i < 3000; ++i) debug += "line " + std::to_string(i) + " " + home + "/orvex.log\n";
  debug += "bad \xFF byte\n";
  const std::string dlog = put("orvex_debug.log", debug);

  const std::string path = orvex_flow::collect_logs(
      dir_.path("desk"), dlog, {{"Orvex", "1.2.3"}, {"Log", home + "/orvex.log"}}, {"tester", "box-7"}, 1e9);
  auto entries = read_zip(path);
  ASSERT_EQ(entries.size(), 23u);
  EXPECT_EQ(entries[0].name, "info.txt");
  EXPECT_THAT(entries[0].text, ::testing::HasSubstr("\r\nOrvex: 1.2.3\r\nLog: <path>\r\ndraws: 20\r\n"));
  EXPECT_EQ(entries[1].name, "bridge_run.jsonl");
  EXPECT_EQ(entries[1].text, "{\"kind\": \"job\", \"who\": \"<name1> on <name2>\"}\n");
  EXPECT_EQ(entries[2].name, "events/20250314_090001_abcdef.jsonl");  // tie: the larger id first
  EXPECT_EQ(entries[3].name, "events/20250314_090000_abcdef.jsonl");
  EXPECT_EQ(entries[4].name, "events/20250314_090024_abcdef.jsonl");
  EXPECT_EQ(entries[21].name, "events/20250314_090007_abcdef.jsonl");
  EXPECT_EQ(entries[22].name, "orvex_debug.log");
  const std::string& dbg = entries[22].text;
  EXPECT_EQ(std::count(dbg.begin(), dbg.end(), '\n'), 2000);
  EXPECT_TRUE(dbg.rfind("line 1001 <path>\r\n", 0) == 0) << dbg.substr(0, 40);
  EXPECT_THAT(dbg, ::testing::EndsWith("bad \xEF\xBF\xBD byte\r\n"));
  for (const auto& e : entries) {
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
    EXPECT_EQ(e.text.find(home), std::string::npos) << e.name;
    EXPECT_EQ(orx::py_lower(e.text).find("tester"), std::string::npos) << e.name;
  }
}

TEST_F(FlowBundle, TailKeepsWholeLinesWithinTheLimit) {
  const std::string p = put("t.txt", "first\nsecond\nthird\n");
  EXPECT_EQ(orvex_flow::_tail(p, 100), "first\nsecond\nthird\n");
  EXPECT_EQ(orvex_flow::_tail(p, 10), "third\n");  // "d\nthird\n" minus the partial line
  const std::string q = put("u.txt", "abcdefghij");
  EXPECT_EQ(orvex_flow::_tail(q, 4), "ghij");  // no line feed: kept whole
  EXPECT_EQ(orvex_flow::_tail(flow("missing"), 4), "");
  EXPECT_TRUE(reported("flow._tail", true));
  EXPECT_TRUE(orvex_flow::recent_event_files(0).empty());
}

}  // namespace
}  // namespace flow_test
