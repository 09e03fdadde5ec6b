// The setup answers: the checklist's order, the bridge route, the status row and the job
// states, as tables; every key they return exists in both languages.
#include "ai_services/orvex_aisetup.h"

#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

namespace S = orvex_aisetup;
using orx::Json;

namespace {

S::JobFacts download_job(bool done, long long total, long long so_far, Json result = nullptr) {
  return {true, done, std::move(result), total, so_far};
}

std::string brief(const Json& a) {
  return a["code"].get<std::string>() + " " + a["line"].get<std::string>() + " " + a["act"].get<std::string>() + " " +
         (a["blocks"].get<bool>() ? "blocks" : "-") + " " + orx::dumps(a["args"]);
}

TEST(AiSetupAnswers, ChecklistTakesTheFirstMissingStep) {
  const auto with = [](auto edit) {
    S::Facts f;
    edit(f);
    return brief(S::answer(f));
  };
  const std::string plain = "{\"mb\": 30, \"svc\": \"Gemini\"}";
  EXPECT_EQ(brief(S::answer()), "ready setup_ready  - " + plain);
  EXPECT_EQ(with([](S::Facts& f) { f.bridge = false; }), "bridge set_bridge_need get blocks " + plain);
  EXPECT_EQ(with([](S::Facts& f) { f.key = f.consent = false; }), "key ai_gate_key key - " + plain);
  EXPECT_EQ(with([](S::Facts& f) { f.consent = false; f.svc = "Claude"; }),
            "consent ai_gate_consent consent - {\"mb\": 30, \"svc\": \"Claude\"}");
  EXPECT_EQ(with([](S::Facts& f) { f.tried = f.bridge = false; }), "test setup_key_saved test - " + plain);
  // Steps past the key do not pass the service name on.
  EXPECT_EQ(with([](S::Facts& f) { f.webview2 = false; f.svc = "Claude"; }),
            "webview2 set_bridge_webview web blocks " + plain);
  EXPECT_EQ(with([](S::Facts& f) { f.google = "failed"; }), "ready setup_ready  - " + plain);
  EXPECT_EQ(with([](S::Facts& f) { f.google = "expired"; }), "google setup_google_line login - " + plain);
  // The bridge step reads the download job.
  EXPECT_EQ(with([](S::Facts& f) { f.bridge = false; f.job = download_job(false, 200, 50); }),
            "loading set_bridge_loading  blocks {\"mb\": 30, \"svc\": \"Gemini\", \"pct\": 25}");
  EXPECT_EQ(with([](S::Facts& f) { f.bridge = false; f.job = download_job(false, 0, 0); }),
            "loading set_bridge_checking  blocks " + plain);
  EXPECT_EQ(with([](S::Facts& f) { f.bridge = false; f.job = download_job(true, 9, 9, orx::loads("{\"ok\": false, \"error\": \"in_use\"}")); }),
            "failed set_bridge_err_in_use retry blocks " + plain);
}

TEST(AiSetupAnswers, JobStates) {
  struct Row {
    std::optional<S::JobFacts> job;
    std::string want;
  };
  const std::vector<Row> rows{
      {std::nullopt, " 0"},
      {download_job(false, 0, 0), "checking 0"},
      {download_job(false, 200, 50), "loading 25"},
      {download_job(false, 200, 200), "loading 99"},
      {download_job(false, 150LL << 20, (150LL << 20) - 1), "loading 99"},
      {download_job(true, 200, 200, Json::object()), "failed 0"},
      {download_job(true, 200, 200, nullptr), "failed 0"},
      {download_job(true, 200, 200, orx::loads("{\"ok\": true}")), " 0"},
      {S::JobFacts{false, true, orx::loads("{\"ok\": false}"), 0, 0}, " 0"},  // a check-only job
  };
  for (const Row& r : rows) {
    const auto [state, pct] = S::job_state(r.job);
    EXPECT_EQ(state + " " + std::to_string(pct), r.want);
  }
}

TEST(AiSetupAnswers, RouteAnswerAsksOnlyWhatItNeeds) {
  int wv_calls = 0, br_calls = 0;
  const auto wv = [&](bool v) { return S::LazyFact(std::function<bool()>([&, v] { ++wv_calls; return v; })); };
  const auto br = [&](bool v) { return S::LazyFact(std::function<bool()>([&, v] { ++br_calls; return v; })); };

  EXPECT_EQ(S::route_answer(true, wv(false), br(false))["code"], "ready");
  EXPECT_EQ(wv_calls + br_calls, 0);
  EXPECT_EQ(S::route_answer(false, wv(true), br(true))["code"], "bridge");
  EXPECT_EQ(br_calls, 0);
  EXPECT_EQ(S::route_answer(false, wv(false), br(true))["code"], "webview2");
  br_calls = 0;
  EXPECT_EQ(S::route_answer(false, false, br(false))["code"], "bridge");
  EXPECT_EQ(br_calls, 1);
}

TEST(AiSetupAnswers, StatusRow) {
  const Json ready = S::answer(), webview = S::route_answer(false, false, true), need = S::route_answer(false, true, false);
  EXPECT_EQ(orx::dumps(S::tab_row(ready)),
            "{\"show\": false, \"line\": \"\", \"args\": {\"mb\": 30, \"svc\": \"Gemini\"}, \"warn\": false, "
            "\"button\": \"\", \"web\": false, \"busy\": false, \"setup\": false}");
  const Json w = S::tab_row(webview);
  EXPECT_EQ(orx::dumps(w), "{\"show\": true, \"line\": \"set_bridge_webview\", \"args\": {\"mb\": 30, \"svc\": \"Gemini\"}, "
                           "\"warn\": true, \"button\": \"set_bridge_recheck\", \"web\": true, \"busy\": false, \"setup\": true}");
  EXPECT_EQ(S::tab_row(need)["button"], "set_bridge_get");

  const Json loading_ready = S::tab_row(ready, download_job(false, 200, 100));
  EXPECT_EQ(loading_ready["line"], "set_bridge_loading");
  EXPECT_EQ(loading_ready["args"]["pct"], 50);
  EXPECT_EQ(loading_ready["setup"], false);
  EXPECT_EQ(S::tab_row(need, download_job(false, 200, 100))["setup"], true);

  // The update offer shows only when the route has nothing to say; megabytes round halves to even.
  for (const auto& [size, mb] : std::vector<std::pair<long long, int>>{{0, 30}, {2500000, 2}, {3500000, 4}}) {
    const Json row = S::tab_row(ready, std::nullopt, Json{{"version", "1.2.0"}, {"size", size}});
    EXPECT_EQ(row["line"], "set_bridge_new");
    EXPECT_EQ(row["button"], "set_bridge_update");
    EXPECT_EQ(row["args"]["mb"], mb) << size;
    EXPECT_EQ(row["args"]["v"], "1.2.0");
  }
  EXPECT_EQ(S::tab_row(need, std::nullopt, Json{{"version", "1.2.0"}, {"size", 1}})["line"], "set_bridge_need");
}

TEST(AiSetupAnswers, DrawnNeedsATimeAfterTheEpoch) {
  S::reset_drawn_for_tests();
  S::note_drawn([] { return 0.0; });
  EXPECT_FALSE(S::drawn());
  S::note_drawn([] { return 1.7e9; });
  EXPECT_TRUE(S::drawn());
  S::reset_drawn_for_tests();
}

TEST(AiSetupAnswers, EveryKeyIsTranslated) {
  for (const char* key : {"ai_gate_key", "ai_gate_consent", "setup_key_saved", "set_bridge_loading", "set_bridge_checking",
                          "set_bridge_need", "set_bridge_webview", "setup_google_line", "setup_ready", "set_bridge_get",
                          "set_bridge_retry", "set_bridge_recheck", "set_bridge_new", "set_bridge_update",
                          "set_bridge_err_offline", "set_bridge_err_none", "set_bridge_err_protocol",
                          "set_bridge_err_write", "set_bridge_err_in_use", "set_bridge_err_check"}) {
    const orvex_i18n::Row* row = orvex_i18n::TRANSLATIONS().find(key);
    ASSERT_NE(row, nullptr) << key;
    for (const char* lang : {"vi", "en"}) EXPECT_NE(row->text(lang), nullptr) << key << " " << lang;
  }
}

}  // namespace
