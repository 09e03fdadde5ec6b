// Job files, host options, event lines and their readers, job marks.
#include "flow_fixture.h"
#include "test_json.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using orvex_flow::Json;
using orx_test::read_all;

namespace flow_test {
namespace {

const std::string kId = "20250314_091502_ab12cd";

using orx_test::obj;

// ---- Job files ------------------------------------------------------------------------

class FlowJob : public FlowTest {};

TEST_F(FlowJob, WritesTheRecordAndReadsItBack) {
  Json cam = obj({{"id", "cam7"}, {"name", "Phòng 1"}});
  auto rec = orvex_flow::write_job(kId, "/p/key", cam, "a prompt", Json::array({nullptr, "", "a.png"}),
                                   {.ratio = "16:9", .now = 100.0});
  ASSERT_TRUE(rec);
  EXPECT_EQ(orx::dumps(*rec),
            "{\"id\": \"" + kId + "\", \"created\": 100.0, \"engine\": \"bridge\", \"project_key\": \"/p/key\", "
            "\"camera\": {\"id\": \"cam7\", \"name\": \"Ph\\u00f2ng 1\"}, \"prompt\": \"a prompt\", \"images\": [\"" +
                fs::current_path().string() + "/a.png\"], \"ratio\": \"16:9\", \"count\": 2}");
  auto back = orvex_flow::read_job(kId);
  ASSERT_TRUE(back);
  EXPECT_EQ(orx::dumps(*back), orx::dumps(*rec));
  EXPECT_NE(read_all(flow("jobs/" + kId + ".json")).find("Phòng 1"), std::string::npos);
}

TEST_F(FlowJob, VariantsCountsLightsFollowOwnEdit) {
  struct Case {
    const char* name;
    orvex_flow::JobArgs args;
    std::string expect;  // the record after "ratio", as one line
  };
  Json seven = Json::array({"", "   ", "a", " b ", "c", "d", "e"});
  const Case cases[] = {
      {"seven variants", {.count = 2, .variants = seven},
       "\"count\": 4, \"variants\": [\"a\", \" b \", \"c\", \"d\"]"},
      {"count 0", {.count = 0}, "\"count\": 2"},
      {"count 7 unbounded", {.count = 7}, "\"count\": 7"},
      {"three lights two variants", {.variants = Json::array({"a", "b"}), .lights = Json::array({"L1", "L2", "L3"})},
       "\"count\": 2, \"variants\": [\"a\", \"b\"], \"lights\": [\"L1\", \"L2\"]"},
      {"lights without variants", {.lights = Json::array({"L1"})}, "\"count\": 2"},
      {"follow text", {.follow = Json::array({"cam7", "3"})}, "\"count\": 2, \"follow\": {\"cam\": \"cam7\", \"v\": 3}"},
      {"follow id alone", {.follow = Json::array({"cam7"})}, "\"count\": 2"},
      {"follow bad", {.follow = Json::array({"cam7", "x"})}, "\"count\": 2"},
      {"own", {.own = true}, "\"count\": 2, \"own\": true"},
      {"empty edit", {.edit = Json::object()}, "\"count\": 2"},
      {"edit", {.edit = obj({{"kind", "region"}})}, "\"count\": 2, \"edit\": {\"kind\": \"region\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rec = orvex_flow::write_job(kId, "k", nullptr, "x", nullptr, c.args);
    ASSERT_TRUE(rec);
    const std::string line = orx::dumps(*rec);
    EXPECT_EQ(line.substr(line.find("\"ratio\": \"\", ") + 13), "" + c.expect + "}");
    EXPECT_EQ((*rec)["camera"], obj({{"id", ""}, {"name", ""}}));
    if (std::string(c.name) == "seven variants") {
      EXPECT_EQ((*rec)["prompt"], "a");
    }
  }
}

TEST_F(FlowJob, Frames) {
  auto padded = *orvex_flow::frame_for(1000, 700);
  auto rec = orvex_flow::write_job(kId, "k", nullptr, "x", nullptr, {.frame = padded});
  ASSERT_TRUE(rec);
  EXPECT_EQ((*rec)["frame"]["fill"], "grey");

  auto whole = *orvex_flow::frame_for(1920, 1080);
  EXPECT_FALSE(orvex_flow::write_job(kId, "k", nullptr, "x", nullptr, {.frame = whole})->contains("frame"));

  Json ints = obj({{"ratio", "1:1"}, {"box", Json::array({0, 0, 1, 2})}, {"pad", Json::array({10.7, 10})}, {"fill", ""}});
  rec = orvex_flow::write_job(kId, "k", nullptr, "x", nullptr, {.frame = ints});
  EXPECT_EQ(orx::dumps((*rec)["frame"]), "{\"ratio\": \"1:1\", \"box\": [0.0, 0.0, 1.0, 2.0], \"pad\": [10, 10]}");

  Json broken = obj({{"box", Json::array({0, 0, 1, 2})}});
  EXPECT_THROW(orvex_flow::write_job(kId, "k", nullptr, "x", nullptr, {.frame = broken}), orx::KeyError);
  EXPECT_THROW(orvex_flow::write_job(kId, "k", nullptr, "x", nullptr, {.count = "many"}), orx::ValueError);
}

TEST_F(FlowJob, ReadJobNeedsTheSameId) {
  put("jobs/a.json", "{\"id\": \"b\"}");
  EXPECT_FALSE(orvex_flow::read_job("a"));
  EXPECT_FALSE(orvex_flow::read_job("b"));
  put("jobs/c.json", "[\"c\"]");
  EXPECT_FALSE(orvex_flow::read_job("c"));
  EXPECT_FALSE(orvex_flow::read_job("missing"));
  EXPECT_TRUE(reported("flow._read_json", true));
}

TEST_F(FlowJob, AFailedWriteGivesNothingAndIsReported) {
  put("jobs", "a file where the folder should be");
  EXPECT_FALSE(orvex_flow::write_job(kId, "k", nullptr, "x", nullptr));
  EXPECT_TRUE(reported("flow.write_job", false));
}

// ---- Host options -------------------------------------------------------------------------

TEST_F(FlowJob, HostOptions) {
  EXPECT_EQ(orvex_flow::host_option("per_view", 1), 1);
  EXPECT_TRUE(orvex_flow::set_host_option("per_view", 3));
  EXPECT_TRUE(orvex_flow::set_host_option("bridge_auto", nullptr));
  EXPECT_TRUE(orvex_flow::set_host_option("per_view", 2));
  EXPECT_EQ(read_all(flow("host_options.json")), "{\n \"per_view\": 2,\n \"bridge_auto\": null\n}");
  EXPECT_EQ(orvex_flow::host_option("bridge_auto", true), nullptr);  // a stored null stays null
  EXPECT_EQ(orvex_flow::host_option("remove_logo", false), false);
}

TEST_F(FlowJob, ADamagedHostOptionFileIsMovedAsideNotLost) {
  put("host_options.json", "{\"bridge_auto\": false,");  // cut short
  EXPECT_EQ(orvex_flow::host_option("bridge_auto", true), true);
  EXPECT_TRUE(orvex_flow::set_host_option("per_view", 2));
  EXPECT_EQ(orvex_flow::host_option("per_view"), 2);
  std::vector<std::string> aside;
  for (const auto& e : fs::directory_iterator(root_)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("host_options.json.bad-", 0) == 0) aside.push_back(n);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_all(flow(aside[0])), "{\"bridge_auto\": false,");

  put("host_options.json", "[1]");  // not an object: also kept aside
  EXPECT_TRUE(orvex_flow::set_host_option("x", 1));
  EXPECT_EQ(read_all(flow("host_options.json")), "{\n \"x\": 1\n}");
}

// ---- Event lines ---------------------------------------------------------------------------

class FlowEvents : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    base_ = *orx::platform::local_epoch(2025, 3, 14, 9, 0, 0);
  }
  // Appends an event at base + `at` seconds.
  void ev(const std::string& kind, Json fields = Json::object(), double at = 0, const std::string& id = kId) {
    ASSERT_TRUE(orvex_flow::append_job_event(id, fields, kind, base_ + at));
  }
  double base_ = 0;
};

TEST_F(FlowEvents, LineFormAndLeadingLineFeedRepair) {
  const std::string line = orvex_flow::event_line(obj({{"n", 1}, {"detail", "lỗi"}}), "error", base_);
  EXPECT_EQ(line, "{\"n\": 1, \"detail\": \"lỗi\", \"t\": \"2025-03-14 09:00:00\", \"kind\": \"error\"}\n");
  put("events/" + kId + ".jsonl", "{\"kind\": \"accepted\", \"t\": \"2025-03-14 09:00:00\"}\n{\"kind\": \"se");
  ev("done", obj({{"images", Json::array()}}), 5);
  const std::string text = read_all(flow("events/" + kId + ".jsonl"));
  EXPECT_NE(text.find("\"se\n{\"images\""), std::string::npos);
  auto events = orvex_flow::job_events(kId);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(orvex_flow::job_status(kId).first, "done");
}

TEST_F(FlowEvents, ALineCutInsideACharacterCostsOnlyThatLine) {
  std::string cut = orvex_flow::event_line(obj({{"detail", "Lỗi mạng"}}), "progress", base_);
  cut = cut.substr(0, cut.find("ỗ") + 1);  // ends inside the three bytes of ỗ
  put("events/" + kId + ".jsonl", orvex_flow::event_line(Json::object(), "accepted", base_) + cut);
  ev("done", obj({{"images", Json::array({"x"})}}), 9);
  auto [state, data] = orvex_flow::job_status(kId);
  EXPECT_EQ(state, "done");
  EXPECT_EQ(data["images"], Json::array({"x"}));
  EXPECT_EQ(orvex_flow::job_events(kId).size(), 2u);
}

TEST_F(FlowEvents, NoFileReadsAsQueued) {
  EXPECT_TRUE(orvex_flow::job_events(kId).empty());
  EXPECT_EQ(orvex_flow::job_status(kId), std::make_pair(std::string("queued"), Json(Json::object())));
  EXPECT_FALSE(orvex_flow::sent_at(kId));
  EXPECT_FALSE(orvex_flow::accepted_at(kId));
  EXPECT_FALSE(orvex_flow::job_login(kId));
  EXPECT_FALSE(orvex_flow::job_resend(kId));
  EXPECT_TRUE(reported("flow.job_events", true));
}

TEST_F(FlowEvents, LinesThatAreNoEventsAreSkipped) {
  put("events/" + kId + ".jsonl",
      "[1, 2]\n{\"kind\": 5}\n{\"kind\": \"\"}\n\n   \nnot json\n{\"kind\": \"accepted\", \"host\": \"bridge\"}\r\n");
  auto events = orvex_flow::job_events(kId);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "accepted");
}

TEST_F(FlowEvents, StatusTimesAndFlags) {
  ev("accepted", obj({{"host", "bridge"}}), 1);
  ev("sent", obj({{"count", 1}, {"n", 1}, {"host", "bridge"}}), 3);
  ev("progress", obj({{"stage", "making"}, {"n", 1}, {"seconds", 3}}), 6);
  auto [state, data] = orvex_flow::job_status(kId);
  EXPECT_EQ(state, "progress");
  EXPECT_EQ(orx::dumps(data), "{\"stage\": \"making\", \"n\": 1, \"seconds\": 3, \"t\": \"2025-03-14 09:00:06\"}");
  EXPECT_EQ(orvex_flow::accepted_at(kId), base_ + 1);
  EXPECT_EQ(orvex_flow::sent_at(kId), base_ + 3);

  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Json>> events;
    bool login, resend;
  };
  const Case cases[] = {
      {"login window then making", {{"login", obj({{"state", "window"}})}, {"progress", obj({{"stage", "making"}})}}, true, false},
      {"login then download", {{"login", obj({{"state", "window"}})}, {"progress", obj({{"stage", "download"}})}}, false, false},
      {"login over", {{"login", obj({{"state", "window"}})}, {"login", obj({{"state", "over"}})}}, false, false},
      {"resend then making", {{"resend", obj({{"n", 1}})}, {"progress", obj({{"stage", "making"}})}}, false, true},
      {"resend then sent", {{"resend", obj({{"n", 1}})}, {"sent", obj({{"n", 2}})}}, false, false},
      {"resend then error", {{"resend", obj({{"n", 1}})}, {"error", obj({{"code", "quota"}})}}, false, false},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "job" + std::to_string(k++);
    for (const auto& [kind, f] : c.events) ev(kind, f, 0, id);
    EXPECT_EQ(orvex_flow::job_login(id), c.login);
    EXPECT_EQ(orvex_flow::job_resend(id), c.resend);
  }
}

TEST_F(FlowEvents, ARecoveringDoneEndsAFailedJob) {
  ev("error", obj({{"code", "no_result"}, {"detail", "timeout"}}), 10);
  ev("done", obj({{"images", Json::array()}, {"recovered", true}, {"host", "bridge"}}), 20);
  EXPECT_EQ(orvex_flow::job_status(kId).first, "done");
}

TEST_F(FlowEvents, EventTimeTable) {
  EXPECT_EQ(orvex_flow::event_time(obj({{"t", "2025-03-14 09:00:07"}})), base_ + 7);
  EXPECT_EQ(orvex_flow::event_time(obj({{"t", "2025-3-14 9:00:07"}})), base_ + 7);  // strptime's lenient fields
  for (const Json& bad : {obj({{"t", "2025-13-14 09:00:07"}}), obj({{"t", "2025-03-14T09:00:07"}}),
                          obj({{"t", "2025-02-30 09:00:07"}}), obj({{"t", 5}}), Json::object(), Json("x"), Json()})
    EXPECT_EQ(orvex_flow::event_time(bad), 0.0) << bad.dump();
}

TEST_F(FlowEvents, JobHost) {
  orvex_flow::write_job(kId, "k", nullptr, "x", nullptr);
  EXPECT_EQ(orvex_flow::job_host(kId), "bridge");
  put("jobs/g.json", "{\"id\": \"g\", \"engine\": \"gemini\"}");
  EXPECT_EQ(orvex_flow::job_host("g"), "gemini");
  put("jobs/h.json", "{\"id\": \"h\", \"engine\": \"other\"}");
  ev("accepted", obj({{"host", "flow"}}), 0, "h");
  EXPECT_EQ(orvex_flow::job_host("h"), "flow");
  ev("accepted", obj({{"host", "zzz"}}), 0, "z");
  EXPECT_EQ(orvex_flow::job_host("z"), "bridge");
}

TEST_F(FlowEvents, HostileIdsReadNothingAndWriteNothing) {
  for (const char* bad : {"../x", "a/b", "..", ""}) {
    EXPECT_TRUE(orvex_flow::job_events(bad).empty()) << bad;
    EXPECT_FALSE(orvex_flow::append_job_event(bad, Json::object(), "accepted")) << bad;
    EXPECT_FALSE(orvex_flow::write_job(bad, "k", nullptr, "x", nullptr)) << bad;
    EXPECT_FALSE(orvex_flow::read_job(bad)) << bad;
  }
  EXPECT_FALSE(fs::exists(dir_.path("Orvex/x.jsonl")));
  EXPECT_FALSE(fs::exists(dir_.path("Orvex/x.json")));
  EXPECT_EQ(count_reports("flow.append_job_event"), 4);
  EXPECT_EQ(count_reports("flow.write_job"), 4);
}

// ---- Job marks -----------------------------------------------------------------------------------

TEST_F(FlowEvents, JobMarksWorkedExample) {
  orvex_flow::write_job(kId, "k", nullptr, "x", nullptr, {.now = base_ + 100.4});
  ev("accepted", Json::object(), 103);
  ev("sent", obj({{"n", 1}}), 105);
  ev("progress", obj({{"stage", "download"}, {"n", 1}}), 150);
  ev("sent", obj({{"n", 2}}), 151);
  ev("progress", obj({{"stage", "download"}, {"n", 2}}), 190);
  ev("progress", obj({{"stage", "download"}, {"n", 3}}), 190);  // never sent: no entry
  ev("done", obj({{"images", Json::array()}}), 191);
  EXPECT_EQ(orx::dumps(orvex_flow::job_marks(kId)),
            "{\"wait\": 3, \"send\": 2, \"images\": [45, 39], \"total\": 88, \"end\": \"done\"}");
}

TEST_F(FlowEvents, JobMarksEdges) {
  struct Case {
    const char* name;
    std::optional<double> created;
    std::vector<std::tuple<std::string, Json, double>> events;
    std::string expect;
  };
  const std::string code40(40, 'q');
  const Case cases[] = {
      {"half to even 2.5", 0.5, {{"accepted", Json::object(), 3}}, "{\"wait\": 2}"},
      {"half to even 3.5", 0.5, {{"accepted", Json::object(), 4}}, "{\"wait\": 4}"},
      {"no job file", std::nullopt, {{"accepted", Json::object(), 3}, {"done", Json::object(), 10}},
       "{\"total\": 7, \"end\": \"done\"}"},
      {"only done", std::nullopt, {{"done", Json::object(), 10}}, "{\"end\": \"done\"}"},
      {"error then recovered", std::nullopt,
       {{"accepted", Json::object(), 1}, {"error", obj({{"code", "quota"}}), 5}, {"done", obj({{"recovered", true}}), 9}},
       "{\"total\": 8, \"end\": \"done\"}"},
      {"error without code", std::nullopt, {{"error", Json::object(), 5}}, "{\"end\": \"error\"}"},
      {"long code", std::nullopt, {{"error", obj({{"code", code40}}), 5}}, "{\"end\": \"" + code40.substr(0, 32) + "\"}"},
      {"nothing", std::nullopt, {}, "{}"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "m" + std::to_string(k++);
    if (c.created) orvex_flow::write_job(id, "k", nullptr, "x", nullptr, {.now = base_ + *c.created});
    for (const auto& [kind, f, at] : c.events) ev(kind, f, at, id);
    EXPECT_EQ(orx::dumps(orvex_flow::job_marks(id)), c.expect);
  }
  // An unreadable time adds to no duration but still counts for the end.
  put("events/u.jsonl", "{\"t\": \"bad\", \"kind\": \"accepted\"}\n{\"t\": \"bad\", \"kind\": \"done\"}\n");
  EXPECT_EQ(orx::dumps(orvex_flow::job_marks("u")), "{\"end\": \"done\"}");
}

}  // namespace
}  // namespace flow_test
