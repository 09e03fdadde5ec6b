// The flow store's patterns, the hub's progress figures and duration record, and the
// housekeeping of old result and pad files.
#include "flow_fixture.h"
#include "test_json.h"

#include "core/orx_text.h"
#include "platform/orx_platform.h"

#include <filesystem>
#include <sys/stat.h>
#include <fcntl.h>

namespace fs = std::filesystem;
using orvex_flow::Json;
using orx_test::obj;

namespace flow_test {
namespace {

const std::string kId = "20250314_091502_ab12cd";
constexpr double T = 1700000000.0;  // a whole second

TEST(FlowPatterns, Table) {
  EXPECT_TRUE(orvex_flow::_part_name("07.png"));
  for (const char* n : {"7.png", "007.png", "07.PNG", "07_orxframe.png", "07.png.part"})
    EXPECT_FALSE(orvex_flow::_part_name(n)) << n;
  EXPECT_TRUE(orvex_flow::_cut_name("07_orxframe.png"));
  EXPECT_FALSE(orvex_flow::_cut_name("07.png"));
  EXPECT_TRUE(orvex_flow::job_name_ok("20250314_091502_ab12cd"));
  for (const char* n : {"a-b", "a.b", "a b", ""}) EXPECT_FALSE(orvex_flow::job_name_ok(n)) << n;
  for (const char* v : {"1.2.3", "10.0.12"}) EXPECT_TRUE(orvex_flow::bridge_version_text(v)) << v;
  for (const char* v : {"1.2", "1.2.3.4", "1.2.3-beta", ""}) EXPECT_FALSE(orvex_flow::bridge_version_text(v)) << v;
  for (const char* n : {"x.ms", "Y.MSE", "macro.mcr", "mod.pyd", "a-b.c.py"}) EXPECT_TRUE(orvex_flow::code_file_name(n)) << n;
  for (const char* n : {"x.msx", "x.ms.txt", "a b.ms", "scene.max"}) EXPECT_FALSE(orvex_flow::code_file_name(n)) << n;
  EXPECT_STREQ(orvex_flow::GEMINI_RATIOS.front().name, "1:1");
  EXPECT_STREQ(orvex_flow::GEMINI_RATIOS.back().name, "21:9");
  EXPECT_EQ(orvex_flow::TYPICAL_S, 75);
  EXPECT_EQ(orvex_flow::DURATIONS_KEEP, 20u);
  EXPECT_EQ(orvex_flow::STALE_DAYS, 7);
  EXPECT_EQ(orvex_flow::UNTAKEN_DAYS, 30);
}

class FlowFigures : public FlowTest {
 protected:
  // Writes the job's event file from (kind, fields, time) rows.
  void events(const std::vector<std::tuple<std::string, Json, double>>& rows) {
    std::string text;
    for (const auto& [kind, f, t] : rows) text += orvex_flow::event_line(f, kind, t);
    put("events/" + kId + ".jsonl", text);
  }
  orvex_flow::JobProgress progress(const std::vector<std::tuple<std::string, Json>>& rows) {
    std::vector<std::tuple<std::string, Json, double>> timed;
    for (const auto& [k, f] : rows) timed.emplace_back(k, f, T);
    events(timed);
    return orvex_flow::job_progress(kId);
  }
};

std::string show(const orvex_flow::JobProgress& p) {
  return p.stage + "/" + (p.percent ? std::to_string(*p.percent) : "none") + "/" + p.code + "/" + p.before;
}

TEST_F(FlowFigures, JobProgressTable) {
  const Json empty = Json::object();
  const auto making = [](Json pc) { return obj({{"stage", "making"}, {"percent", pc}}); };
  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, Json>> rows;
    std::string expect;
  };
  const std::vector<Case> cases{
      {"no events", {}, "queued/none//queued"},
      {"making 55.9",
       {{"accepted", empty}, {"attached", empty}, {"sent", empty}, {"progress", making(40)}, {"progress", making(55.9)}},
       "making/55//making"},
      {"130 and -5", {{"progress", making(130)}}, "making/100//making"},
      {"-5", {{"progress", making(-5)}}, "making/0//making"},
      {"true, text, NaN, huge",
       {{"progress", making(40)}, {"progress", making(true)}, {"progress", making("50")},
        {"progress", making(std::nan(""))}, {"progress", making(1e300)}},
       "making/100//making"},
      {"download after done, done again",
       {{"sent", empty}, {"done", empty}, {"progress", obj({{"stage", "download"}})}, {"done", empty}},
       "done/none//download"},
      {"error with code", {{"sent", empty}, {"progress", making(10)}, {"error", obj({{"code", "no_result"}})}},
       "error/10/no_result/making"},
      {"error without code, then done", {{"sent", empty}, {"error", empty}, {"done", empty}}, "done/none//making"},
      {"sent during download", {{"progress", obj({{"stage", "download"}})}, {"sent", empty}}, "download/none//download"},
      {"accepted after sent", {{"sent", empty}, {"accepted", empty}}, "making/none//making"},
      {"ended before any stage", {{"error", obj({{"code", "upload_failed"}})}}, "error/none/upload_failed/queued"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(progress(c.rows)), c.expect) << c.name;
}

TEST_F(FlowFigures, ImageWaitTable) {
  const auto sent = [](Json n) { return obj({{"n", n}}); };
  const auto got = [](Json n) { return obj({{"stage", "download"}, {"n", n}}); };
  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, Json, double>> rows;
    double now;
    std::optional<double> expect;
  };
  const std::vector<Case> cases{
      {"n 2 sent, n 1 arrived", {{"sent", sent(2), T}, {"progress", got(1), T + 5}}, T + 30, 30.0},
      {"n 2 arrived", {{"sent", sent(2), T}, {"progress", got(2), T + 5}}, T + 30, std::nullopt},
      {"n 3 arrived", {{"sent", sent("2"), T}, {"progress", got(3), T + 5}}, T + 30, std::nullopt},
      {"done", {{"sent", sent(1), T}, {"done", Json::object(), T + 5}}, T + 30, std::nullopt},
      {"now before T", {{"sent", sent(1), T}}, T - 10, 0.0},
      {"no n means image 1", {{"sent", Json::object(), T}, {"progress", got(1), T + 1}}, T + 30, std::nullopt},
  };
  for (const auto& c : cases) {
    events(c.rows);
    EXPECT_EQ(orvex_flow::image_wait(kId, c.now), c.expect) << c.name;
  }
  // A "sent" whose stamp cannot be read.
  put("events/" + kId + ".jsonl", "{\"n\": 1, \"t\": \"yesterday\", \"kind\": \"sent\"}\n");
  EXPECT_EQ(orvex_flow::image_wait(kId, T), std::nullopt);
  EXPECT_EQ(orvex_flow::image_wait("no_events", T), std::nullopt);
}

TEST_F(FlowFigures, DurationsRecordTrimAndMedian) {
  put("durations.json", "{\"jobs\": {\"a\": 30, \"b\": 5, \"c\": true, \"d\": \"40\", \"e\": 901, \"f\": 900, \"g\": NaN}}");
  const auto d = orvex_flow::durations();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], (std::pair<std::string, double>{"a", 30.0}));
  EXPECT_EQ(d[1], (std::pair<std::string, double>{"f", 900.0}));

  fs::remove(flow("durations.json"));
  EXPECT_EQ(orvex_flow::typical_duration(), 75.0);
  EXPECT_EQ(orvex_flow::typical_duration(12), 12.0);
  for (const Json& bad : {Json(9.99), Json(900.01), Json(nullptr), Json(std::nan("")), Json(INFINITY), Json("abc")})
    EXPECT_FALSE(orvex_flow::record_duration("x", bad, T)) << orx::dumps(bad);
  EXPECT_TRUE(orvex_flow::record_duration("j10", 10, T));
  EXPECT_FALSE(orvex_flow::record_duration("j10", 20, T));  // once per job
  EXPECT_TRUE(orvex_flow::record_duration("j900", 900, T));
  EXPECT_TRUE(orvex_flow::record_duration("r1", 42.25, T));
  EXPECT_TRUE(orvex_flow::record_duration("r2", 42.26, T));
  const Json rec = orx::loads(orx_test::read_all(flow("durations.json")));
  EXPECT_EQ(orx::dumps(rec["jobs"]), "{\"j10\": 10.0, \"j900\": 900.0, \"r1\": 42.2, \"r2\": 42.3}");
  EXPECT_EQ(orvex_flow::typical_duration(), (42.2 + 42.3) / 2);

  fs::remove(flow("durations.json"));
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(orvex_flow::record_duration("k" + std::to_string(i), 30 + i, T));
  const Json trimmed = orx::loads(orx_test::read_all(flow("durations.json")));
  EXPECT_EQ(trimmed["order"].size(), 20u);
  EXPECT_EQ(trimmed["order"][0], "k1");
  EXPECT_FALSE(trimmed["jobs"].contains("k0"));
  fs::remove(flow("durations.json"));
  for (double v : {30.0, 60.0, 90.0}) orvex_flow::record_duration("m" + std::to_string(v), v, T);
  EXPECT_EQ(orvex_flow::typical_duration(), 60.0);
}

TEST_F(FlowFigures, JobLength) {
  events({{"accepted", Json::object(), T - 100}, {"done", Json::object(), T}, {"done", Json::object(), T + 50}});
  EXPECT_EQ(orvex_flow::job_length(kId, T - 80), 80.0);
  for (const Json& w : {Json(nullptr), Json(0), Json("soon"), Json(T), Json(T + 1), Json(std::nan(""))})
    EXPECT_EQ(orvex_flow::job_length(kId, w), std::nullopt) << orx::dumps(w);
  events({{"error", Json::object(), T}});
  EXPECT_EQ(orvex_flow::job_length(kId, T - 80), std::nullopt);
}

TEST_F(FlowFigures, KeptLinesAlwaysMatchAFreshRead) {
  const std::string path = put("events/" + kId + ".jsonl", "{\"kind\": \"accepted\"}\n{\"kind\": \"sent\"}\n");
  const auto kinds = [&] {
    std::string out;
    for (const auto& e : orvex_flow::job_events(kId)) out += e["kind"].get<std::string>() + " ";
    return out;
  };
  EXPECT_EQ(kinds(), "accepted sent ");
  orx::platform::append_bytes(path, "{\"kind\": \"do");  // a line being written
  EXPECT_EQ(kinds(), "accepted sent ");
  orx::platform::append_bytes(path, "ne\"}");  // whole, but no line feed yet
  EXPECT_EQ(kinds(), "accepted sent done ");
  orx::platform::append_bytes(path, "\n{\"kind\": \"x\"}\n");
  EXPECT_EQ(kinds(), "accepted sent done x ");
  // The same size, other bytes, within one tick of the file clock: read afresh.
  const std::string now = orx_test::read_all(path);
  std::string other = now;
  other.replace(other.find("accepted"), 8, "attached");
  orx_test::write_all(path, other);
  EXPECT_EQ(kinds(), "attached sent done x ");
  orx_test::write_all(path, "{\"kind\": \"error\"}\n");  // shorter
  EXPECT_EQ(kinds(), "error ");
  std::filesystem::remove(path);
  EXPECT_EQ(kinds(), "");
}

// ---- Housekeeping ------------------------------------------------------------------------

class FlowHousekeeping : public FlowTest {
 protected:
  std::string job(const std::string& id, const std::vector<std::string>& files) {
    for (const auto& f : files) put("out/" + id + "/" + f, "data" + f);
    return flow("out/" + id);
  }
  void imported(const std::string& id, const std::string& marker) { put("out/" + id + "/imported.json", marker); }
  void ended(const std::string& id, double t, const char* kind = "done") {
    put("events/" + id + ".jsonl", orvex_flow::event_line(Json::object(), "sent", t - 50) +
                                       orvex_flow::event_line(Json::object(), kind, t));
  }
  static std::vector<std::string> names(const std::vector<orvex_flow::ListedFile>& files, const std::string& root) {
    std::vector<std::string> out;
    for (const auto& [p, s] : files) out.push_back(p.substr(root.size() + 1));
    return out;
  }
};

TEST_F(FlowHousekeeping, StaleAndUntakenOnAFixtureFolder) {
  const double now = T;
  const double day = 86400;
  // Stale: imported exactly 7 days ago; another one second short of it.
  job("A", {"01.png", "01_orxframe.png", "1.png", "001.png", "01.PNG", "01_x.png", "region2.json", "_bridge/orx_01_a.png"});
  imported("A", "{\"id\": \"A\", \"at\": " + orx::float_repr(now - 7 * day) + "}");
  job("B", {"01.png"});
  imported("B", "{\"id\": \"B\", \"at\": " + orx::float_repr(now - 7 * day + 1) + "}");
  // Marker without a usable `at`: the file time dates it.
  job("C", {"02.png"});
  imported("C", "{\"id\": \"C\", \"at\": \"x\"}");
  const timespec old[2] = {{static_cast<time_t>(now - 8 * day), 0}, {static_cast<time_t>(now - 8 * day), 0}};
  ::utimensat(AT_FDCWD, flow("out/C/imported.json").c_str(), old, 0);
  // Held, bad name: never listed.
  job("H", {"01.png"});
  imported("H", "{\"at\": 1}");
  put("out/H/region.json", "{}");
  job("bad-name", {"01.png"});
  imported("bad-name", "{\"at\": 1}");
  // Pads.
  for (const char* p : {"A.png", "A_2.png", "AB.png", "A_2.jpg", "U.png"}) put(std::string("pads/") + p, "pad");
  // Untaken: ended 30 days ago, never imported; one without an end; one whose last end is recent.
  job("U", {"01.png", "02_orxframe.png", "_bridge/orx_01_x.png", "_bridge/anything.txt"});
  ended("U", now - 30 * day);
  job("V", {"01.png"});
  put("events/V.jsonl", orvex_flow::event_line(Json::object(), "sent", now - 90 * day));
  job("W", {"01.png"});
  put("events/W.jsonl", orvex_flow::event_line(Json::object(), "error", now - 40 * day) +
                            orvex_flow::event_line(Json::object(), "done", now - day));
  // Links and folders among candidates are neither listed nor removed.
  orx_test::TempDir elsewhere("photos");
  orx_test::write_all(elsewhere.path("01.png"), "precious");
  fs::create_symlink(elsewhere.path("01.png"), flow("out/U/02.png"));
  fs::create_directories(flow("out/U/03.png"));
  // A job folder that is a link to a photo folder is never walked.
  fs::create_symlink(elsewhere.path(), flow("out/L"));
  put("events/L.jsonl", orvex_flow::event_line(Json::object(), "done", now - 60 * day));

  const std::string r = root_;
  EXPECT_EQ(names(orvex_flow::stale_files(now), r),
            (std::vector<std::string>{"out/A/01.png", "out/A/01_orxframe.png", "pads/A.png", "pads/A_2.png",
                                      "out/C/02.png"}));
  const auto untaken = orvex_flow::untaken_files(now);
  EXPECT_EQ(names(untaken, r), (std::vector<std::string>{"out/U/01.png", "out/U/02_orxframe.png",
                                                         "out/U/_bridge/anything.txt", "out/U/_bridge/orx_01_x.png",
                                                         "pads/U.png"}));
  EXPECT_EQ(orvex_flow::drawn_images(untaken), 1);
  EXPECT_EQ(orvex_flow::stale_files(Json("not a number")).size(), 0u);

  const auto [removed, freed] = orvex_flow::clean_untaken(now);
  EXPECT_EQ(removed, 5);
  EXPECT_EQ(freed, static_cast<long long>(std::string("data01.png").size() + std::string("data02_orxframe.png").size() +
                                          std::string("data_bridge/anything.txt").size() +
                                          std::string("data_bridge/orx_01_x.png").size() + 3));
  EXPECT_EQ(orx_test::read_all(elsewhere.path("01.png")), "precious");
  EXPECT_TRUE(fs::is_symlink(flow("out/U/02.png")));
  EXPECT_TRUE(fs::exists(flow("out/U/03.png")));
  EXPECT_TRUE(fs::exists(flow("out/U")));  // folders and markers stay
  EXPECT_EQ(orvex_flow::clean_stale(now), (std::pair<long long, long long>{5, 10 + 19 + 3 + 3 + 10}));
}

TEST_F(FlowHousekeeping, MissingFoldersAndDrawnImages) {
  EXPECT_TRUE(orvex_flow::stale_files().empty());
  EXPECT_EQ(orvex_flow::clean_untaken(), (std::pair<long long, long long>{0, 0}));
  EXPECT_TRUE(reported("flow.untaken_files", true));
  const std::vector<orvex_flow::ListedFile> files{
      {"/f/out/A/01.png", 1}, {"/f/out/A/01_orxframe.png", 1}, {"/f/out/A/_bridge/01.png", 1}, {"/f/pads/A.png", 1}};
  EXPECT_EQ(orvex_flow::drawn_images(files), 1);
}

}  // namespace
}  // namespace flow_test
