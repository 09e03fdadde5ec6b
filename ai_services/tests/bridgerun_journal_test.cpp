// The runner's tables, failures and records; the event journal (one ending per job, quiet
// counts, last job); the stop, drop and sign-out flags and the request rules.
#include "bridgerun_fixture.h"
#include "test_json.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
namespace R = orvex_bridgerun;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

const std::string kId = "20250314_091502_ab12cd";

TEST(RunnerTables, PinCodesAndErrors) {
  EXPECT_EQ(R::BRIDGE_VERSION, "0.1.1");
  EXPECT_EQ(R::second_word_("  a \t 2.0.0  x"), "2.0.0");
  EXPECT_EQ(R::ACCEPTED.size(), 14u);
  EXPECT_STREQ(R::ACCEPTED[9], "21:9");
  EXPECT_STREQ(R::ACCEPTED[10], "4:1");
  EXPECT_STREQ(R::ACCEPTED[13], "1:8");
  EXPECT_EQ(R::code_of("timeout"), "no_result");
  EXPECT_EQ(R::code_of("no_image"), "no_result");
  EXPECT_EQ(R::code_of("provider_error"), "flow_error");
  EXPECT_EQ(R::code_of("token"), "host_error");
  EXPECT_EQ(R::code_of("Timeout"), std::nullopt);
  EXPECT_EQ(R::code_of("2:1"), std::nullopt);
  R::JobError e("no_result", "timeout");
  EXPECT_EQ(e.code(), "no_result");
  EXPECT_EQ(e.detail(), "timeout");
  EXPECT_STREQ(e.what(), "no_result");
  EXPECT_EQ(R::JobError("host_error").detail(), "");
  EXPECT_EQ(orx::type_name_of(R::JobError("x")), "JobError");
  EXPECT_EQ(orx::type_name_of(R::Stopped()), "Stopped");
  EXPECT_EQ(R::MAX_COUNT, orvex_flow::VARIANTS_MAX);
  EXPECT_STREQ(R::ENGINE, orvex_flow::BRIDGE_ENGINE);
}

class Journal : public RunnerTest {};

TEST_F(Journal, FirstEventMakesTheFolderAndCallerTStaysInPlace) {
  EXPECT_TRUE(R::job_event(kId, "sent", obj({{"count", 2}, {"t", "mine"}, {"n", 1}})));
  const auto ls = lines("events/" + kId + ".jsonl");
  ASSERT_EQ(ls.size(), 1u);
  std::vector<std::string> keys;
  for (auto it = ls[0].begin(); it != ls[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"count", "t", "n", "kind"}));
  EXPECT_NE(ls[0]["t"], "mine");
  EXPECT_EQ(orx_test::read_all(flow("events/" + kId + ".jsonl")).front(), '{');
  EXPECT_THROW(R::job_event("../x", "sent"), orx::ValueError);
  EXPECT_FALSE(fs::exists(flow("x.jsonl")));
}

TEST_F(Journal, OneEndingPerJobWithTheRecoveredException) {
  put("events/" + kId + ".jsonl", "{\"kind\": \"sent\"");  // a line cut by a crash
  EXPECT_TRUE(R::job_event(kId, "error", obj({{"code", "host_error"}})));
  EXPECT_FALSE(R::job_event(kId, "error", obj({{"code", std::string(40, 'c')}})));
  EXPECT_FALSE(R::job_event(kId, "done", obj({{"recovered", 1}})));
  EXPECT_FALSE(R::job_event(kId, "done", obj({{"recovered", "true"}})));
  EXPECT_TRUE(R::job_event(kId, "progress", obj({{"stage", "making"}})));  // progress after an end is written
  EXPECT_TRUE(R::job_event(kId, "done", obj({{"recovered", true}})));
  EXPECT_FALSE(R::job_event(kId, "done", obj({{"recovered", true}})));
  EXPECT_EQ(kinds("events/" + kId + ".jsonl"), (std::vector<std::string>{"error", "progress", "done"}));
  const auto j = lines("events/bridge_run.jsonl");
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(orx::dumps(j[0]["code"]), "\"" + std::string(32, 'c') + "\"");
  EXPECT_EQ(j[0]["job"], kId);
  EXPECT_EQ(j[0]["end"], "error");
  EXPECT_TRUE(R::job_finished(kId));
  EXPECT_FALSE(R::_ended(kId + "x"));

  // The ending thread's logical name goes into the line.
  std::thread t([] {
    orx::platform::set_thread_name("orx-bridge");
    R::job_event(kId, "done");
  });
  t.join();
  EXPECT_EQ(lines("events/bridge_run.jsonl").back()["thread"], "orx-bridge");
}

TEST_F(Journal, EndedReadsTheLastNonBlankLine) {
  const auto ended = [&](const std::string& text) {
    put("events/" + kId + ".jsonl", text);
    return R::_ended(kId);
  };
  EXPECT_TRUE(ended("{\"kind\": \"done\"}\n\n  \n"));
  EXPECT_FALSE(ended("{\"kind\": \"done\"}\n{\"kind\": \"progress\"}\n"));
  EXPECT_FALSE(ended("{\"kind\": \"done\"}\n{\"kind\": \"pro"));
  EXPECT_FALSE(ended("{\"kind\": \"done\"}\n[1]\n"));
  EXPECT_TRUE(ended("{\"kind\": \"error\"}\r\n"));
  EXPECT_TRUE(ended(std::string(5000, 'x') + "\n{\"kind\": \"error\", \"detail\": \"l\xe1\xbb\"}\n{\"kind\": \"done\"}"));
  fs::remove(flow("events/" + kId + ".jsonl"));
  EXPECT_FALSE(R::_ended(kId));
}

TEST_F(Journal, QuietCountsAtOneTenHundredThousand) {
  for (int i = 0; i < 12; ++i) R::quiet("here", orx::ValueError("x"));
  R::quiet("there", orx::ValueError("x"));
  R::quiet("gone", orx::OSError(2, "missing"), true);
  R::quiet("gone", orx::OSError(2, "missing"), false);
  EXPECT_EQ(journal("n"), (std::vector<std::string>{"quiet:1", "quiet:10", "quiet:1", "quiet:1"}));
  EXPECT_EQ(lines("events/bridge_run.jsonl")[3]["error"], "FileNotFoundError");
  for (int i = 12; i < 1005; ++i) R::quiet("here", orx::ValueError("x"));
  EXPECT_EQ(R::quiet_count_("here", "ValueError"), 1005);
  EXPECT_EQ(journal("n"), (std::vector<std::string>{"quiet:1", "quiet:10", "quiet:1", "quiet:1", "quiet:100", "quiet:1000"}));
  // The store's swallowed errors arrive with "flow." places.
  orvex_flow::_quiet("read_job", orx::ValueError("bad"));
  EXPECT_EQ(lines("events/bridge_run.jsonl").back()["where"], "flow.read_job");
}

TEST_F(Journal, LastJobOnTheTailOfALargeJournal) {
  EXPECT_EQ(R::last_job(), std::nullopt);
  EXPECT_FALSE(fs::exists(flow("events/bridge_run.jsonl")));
  auto line = [](const Json& f) { return orvex_flow::event_line(f, "job"); };
  std::string text = line(obj({{"job", "old"}, {"end", "done"}, {"images", Json::array({1, 2, 3})}, {"total", 9}}));
  while (text.size() < 1000000) text += orvex_flow::event_line(obj({{"where", "pad"}}), "quiet");
  put("events/bridge_run.jsonl", text);
  EXPECT_EQ(R::last_job(), std::nullopt);  // the only job line lies before the last 64 KiB
  struct Case {
    std::vector<Json> jobs;  // oldest first
    std::string expect;
  };
  const std::vector<Case> cases{
      {{obj({{"job", "a"}, {"end", "quota"}}), obj({{"job", "b"}, {"end", "stopped"}})}, "quota/0/0"},
      {{obj({{"job", "b"}, {"end", "stopped"}})}, "none"},
      {{obj({{"job", "a"}, {"end", "done"}, {"images", Json::array({12, 30})}, {"total", 95}})}, "done/2/95"},
      {{obj({{"job", "a"}, {"end", "x"}, {"total", "abc"}})}, "x/0/0"},
      {{obj({{"job", "a"}, {"end", "x"}, {"total", -3}})}, "x/0/0"},
      {{obj({{"job", "a"}, {"end", "x"}, {"total", std::nan("")}})}, "x/0/0"},
      {{obj({{"job", "a"}, {"end", "x"}, {"total", 1e300}})}, "x/0/0"},
      {{obj({{"job", "a"}, {"end", "no_result"}, {"total", 50}}), obj({{"job", "a"}, {"kind", "late"}})}, "done/0/0"},
      {{obj({{"job", "a"}, {"kind", "late"}}), obj({{"job", "a"}, {"end", "no_result"}, {"total", 50}})}, "no_result/0/50"},
  };
  for (const auto& c : cases) {
    std::string t = text;
    for (const auto& j : c.jobs) {
      Json f = j;
      const std::string kind = f.value("kind", "job");
      f.erase("kind");
      t += orvex_flow::event_line(f, kind);
    }
    put("events/bridge_run.jsonl", t);
    const auto got = R::last_job();
    const std::string shown = got ? (*got)["end"].get<std::string>() + "/" + orx::dumps((*got)["n"]) + "/" +
                                        orx::dumps((*got)["secs"])
                                  : "none";
    EXPECT_EQ(shown, c.expect) << orx::dumps(Json(c.jobs));
  }
}

TEST_F(Journal, JournalRotatesAndLastJobLooksBehindIt) {
  put("events/bridge_run.jsonl",
      orvex_flow::event_line(obj({{"job", "a"}, {"end", "quota"}}), "job") + std::string(R::JOURNAL_ROTATE_BYTES_, '\n'));
  R::log("bridge_started");
  EXPECT_TRUE(fs::exists(flow("events/bridge_run.jsonl.1")));
  EXPECT_EQ(journal(), (std::vector<std::string>{"bridge_started"}));
  // The tail of ".1" is all blank lines; its job line lies far before: nothing found.
  EXPECT_EQ(R::last_job(), std::nullopt);
  put("events/bridge_run.jsonl.1", orvex_flow::event_line(obj({{"job", "a"}, {"end", "quota"}}), "job"));
  ASSERT_TRUE(R::last_job());
  EXPECT_EQ((*R::last_job())["end"], "quota");
}

TEST_F(Journal, JobCountTable) {
  struct Case {
    Json job;
    long long expect;
  };
  const std::vector<Case> cases{
      {obj({{"variants", Json::array({"a", " ", 3, "b"})}}), 2},
      {obj({{"variants", Json::array({"a", "b", "c", "d", "e"})}}), 4},
      {obj({{"count", "3"}}), 3},
      {obj({{"count", " 3 "}}), 3},
      {obj({{"count", 0}}), 1},
      {Json::object(), 1},
      {obj({{"count", 9}}), 4},
      {obj({{"count", -2}}), 1},
      {obj({{"count", "x"}}), 1},
      {obj({{"count", 2.7}}), 2},
      {obj({{"count", std::nan("")}}), 1},
      {obj({{"count", 1e300}}), 1},
      {obj({{"variants", "abc"}, {"count", 3}}), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(R::job_count(c.job), c.expect) << orx::dumps(c.job);
}

class Flags : public RunnerTest {};

TEST_F(Flags, SignedOutWordsRatioPromptLogoAndConfig) {
  EXPECT_TRUE(R::signed_out_words("COOKIES HAVE EXPIRED"));
  EXPECT_TRUE(R::signed_out_words("Cookies have expired, sign in"));
  EXPECT_TRUE(R::signed_out_words("the user is not authenticated now"));
  EXPECT_FALSE(R::signed_out_words(nullptr));
  EXPECT_FALSE(R::signed_out_words(""));
  EXPECT_FALSE(R::signed_out_words("unauthorized"));

  const std::string sentence = ". Preserve the complete canvas framing of the first image.";
  EXPECT_EQ(R::ratio_prompt("a room\n  ", "16:9"), "a room\n\nOutput image ratio: 16:9" + sentence);
  EXPECT_EQ(R::ratio_prompt("a", "8:1"), "a\n\nOutput image ratio: 8:1" + sentence);
  EXPECT_EQ(R::ratio_prompt("a \n", "2:1"), "a \n");
  EXPECT_EQ(R::ratio_prompt("a \n", "16:9 "), "a \n");
  EXPECT_EQ(R::ratio_prompt("a \n", nullptr), "a \n");

  EXPECT_FALSE(R::remove_logo_on());
  for (const auto& [v, on] : std::vector<std::pair<Json, bool>>{{true, true}, {1, false}, {"true", false}, {false, false}}) {
    put("host_options.json", orx::dumps(obj({{"remove_logo", v}})));
    EXPECT_EQ(R::remove_logo_on(), on) << orx::dumps(v);
  }
  EXPECT_EQ(R::config(), (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(Flags, DropSignedOutAfterErrorAndNap) {
  EXPECT_FALSE(R::dropped(""));
  {
    std::lock_guard lock(R::DROP_LOCK_());
    R::DROPPED_().insert(kId);
  }
  EXPECT_TRUE(R::dropped(kId));
  EXPECT_THROW(R::_job_on(kId), R::Dropped);
  EXPECT_NO_THROW(R::_job_on("other"));

  EXPECT_FALSE(R::signed_out_seen());
  R::SIGNED_OUT_().set(12.0);
  EXPECT_TRUE(R::signed_out_seen());

  int calls = 0;
  R::_after_error("no_result");  // no hook: nothing
  R::set_after_error([&] { ++calls; });
  R::_after_error("quota");
  R::_after_error("no_result");
  EXPECT_EQ(calls, 1);
  R::set_after_error([] { throw orx::KeyError("hook"); });
  EXPECT_NO_THROW(R::_after_error("host_error"));
  EXPECT_EQ(journal("error"), (std::vector<std::string>{"after_error:KeyError"}));

  // A nap ends at once when the stop is set, and at once for one set while it waits.
  const auto t0 = std::chrono::steady_clock::now();
  std::thread setter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    R::STOP_().set();
  });
  R::_nap(30);
  setter.join();
  R::_nap(30);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_THROW(R::_go_on(), R::Stopped);
}

}  // namespace
}  // namespace bridge_test
