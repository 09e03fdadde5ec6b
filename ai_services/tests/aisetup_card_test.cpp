// The AI setup card model: rows, head and counts from the facts; the single answer for the
// card's facts; the sign-in state read from a bridge status and from a live stand-in bridge.
#include "ai_services/orvex_aisetup.h"

#include "ai_services/orvex_bridgeclient.h"

#include <gtest/gtest.h>

namespace S = orvex_aisetup;
using orx::Json;

namespace {

// Facts with everything in place; `edit` changes what a case needs.
Json facts(const std::function<void(Json&)>& edit = {}) {
  Json f = orx::loads(R"({"provider": "gemini", "key": true, "consent": true, "tried": true, "test": "",
      "bridge": "1.2.0", "dev": false, "update": null, "checked": "", "webview2": true,
      "webview2_seen": false, "signin": false, "google": "ready", "drawn": false, "last": null})");
  if (edit) edit(f);
  return f;
}

const Json* row_of(const Json& model, const std::string& id) {
  for (const Json& r : model["rows"])
    if (r["id"] == id) return &r;
  return nullptr;
}

std::string brief(const Json& row) {
  if (row.is_null()) return "none";
  std::string s = row["state"].get<std::string>() + " " + row["line"].get<std::string>();
  if (!row["button"].get<std::string>().empty()) s += " [" + row["button"].get<std::string>() + " " + row["act"].get<std::string>() + "]";
  if (!row["small"].get<std::string>().empty()) s += " (" + row["small"].get<std::string>() + ")";
  if (!row["args"].empty()) s += " " + orx::dumps(row["args"]);
  return s;
}

TEST(AiSetupCard, KeyRows) {
  struct Case {
    std::function<void(Json&)> edit;
    std::string want;
  };
  const std::vector<Case> cases{
      {[](Json& f) { f["key"] = false; }, "note setup_key_none_local [setup_key_enter key] {\"svc\": \"Gemini\"}"},
      {[](Json& f) { f["consent"] = false; f["provider"] = "claude"; },
       "note setup_key_consent_local [setup_key_go_consent consent] {\"svc\": \"Claude\"}"},
      {[](Json& f) { f["test"] = "busy"; }, "busy setup_key_testing {\"svc\": \"Gemini\"}"},
      {[](Json& f) { f["test"] = "bad_key"; }, "todo ai_err_bad_key [setup_key_test test] {\"svc\": \"Gemini\"}"},
      {[](Json& f) { f["test"] = "ok"; f["tried"] = false; }, "ok setup_key_ok (setup_key_test) {\"svc\": \"Gemini\"}"},
      {[](Json&) {}, "ok setup_key_ok (setup_key_test) {\"svc\": \"Gemini\"}"},
      {[](Json& f) { f["tried"] = false; }, "todo setup_key_saved [setup_key_test test] {\"svc\": \"Gemini\"}"},
  };
  for (const Case& c : cases) EXPECT_EQ(brief(S::_key_row(facts(c.edit))), c.want);
  const Json no_key = S::card(facts([](Json& f) { f["key"] = false; }));
  EXPECT_EQ(no_key["left"], 0);
  EXPECT_EQ(no_key["hint"], true);
}

TEST(AiSetupCard, BridgeRows) {
  const auto loading = S::JobFacts{true, false, nullptr, 100, 40};
  const auto failed = S::JobFacts{true, true, orx::loads("{\"ok\": false, \"error\": \"offline\"}"), 0, 0};
  struct Case {
    std::function<void(Json&)> edit;
    std::optional<S::JobFacts> job;
    std::string want;
  };
  const std::vector<Case> cases{
      {[](Json& f) { f["bridge"] = nullptr; }, std::nullopt, "todo setup_bridge_none [setup_bridge_get get] {\"mb\": 30}"},
      {[](Json&) {}, loading, "busy setup_bridge_loading {\"pct\": 40}"},
      {[](Json&) {}, S::JobFacts{true, false, nullptr, 0, 0}, "busy set_bridge_checking"},
      {[](Json& f) { f["bridge"] = ""; }, failed, "todo set_bridge_err_offline [set_bridge_retry get]"},
      {[](Json&) {}, failed, "note set_bridge_err_offline [set_bridge_retry update]"},
      {[](Json& f) { f["update"] = Json{{"version", "1.3.0"}, {"size", 45500000}}; }, std::nullopt,
       "ok setup_bridge_new [setup_bridge_update update] {\"v\": \"1.2.0\", \"new\": \"1.3.0\", \"mb\": 46}"},
      {[](Json& f) { f["update"] = Json{{"version", "1.3.0"}, {"size", 44500000}}; }, std::nullopt,
       "ok setup_bridge_new [setup_bridge_update update] {\"v\": \"1.2.0\", \"new\": \"1.3.0\", \"mb\": 44}"},
      {[](Json& f) { f["checked"] = "latest"; }, std::nullopt, "ok setup_bridge_latest (setup_bridge_check) {\"v\": \"1.2.0\"}"},
      {[](Json& f) { f["checked"] = "error"; }, std::nullopt, "ok setup_bridge_check_fail (setup_bridge_check) {\"v\": \"1.2.0\"}"},
      {[](Json& f) { f["checked"] = "busy"; }, std::nullopt, "ok setup_bridge_checking {\"v\": \"1.2.0\"}"},
      {[](Json&) {}, std::nullopt, "ok setup_bridge_on (setup_bridge_check) {\"v\": \"1.2.0\"}"},
  };
  for (const Case& c : cases) EXPECT_EQ(brief(S::_bridge_row(facts(c.edit), c.job)), c.want);

  const Json model = S::card(facts(), loading);
  EXPECT_EQ((*row_of(model, "bridge"))["pct"], 40);
  EXPECT_EQ(model["busy"], true);
  const Json dev = S::_bridge_row(facts([](Json& f) { f["dev"] = "1.2.0-dev"; }), std::nullopt);
  EXPECT_EQ(dev["menu"], true);
  EXPECT_EQ(dev["dev"], "1.2.0-dev");
  // No bridge: the Google row waits.
  EXPECT_EQ(brief(S::_google_row(facts([](Json& f) { f["bridge"] = nullptr; f["google"] = "off"; }))), "wait setup_google_after");
}

TEST(AiSetupCard, WebviewAndGoogleRows) {
  EXPECT_EQ(brief(S::_webview_row(facts())), "none");
  EXPECT_EQ(brief(S::_webview_row(facts([](Json& f) { f["webview2_seen"] = true; }))), "ok setup_webview_ok");
  EXPECT_EQ(brief(S::_webview_row(facts([](Json& f) { f["webview2"] = false; }))),
            "todo setup_webview_none [setup_webview_web web]");
  EXPECT_EQ(S::card(facts())["rows"].size(), 3u);

  struct Case {
    std::string google;
    bool signin, drawn;
    std::function<void(Json&)> edit;
    std::string want;
  };
  const std::vector<Case> cases{
      {"", true, false, {}, "busy setup_google_opening"},
      {"waiting", true, false, {}, "busy setup_google_waiting"},
      {"checking", false, false, {}, "busy setup_google_checking"},
      {"ready", false, false, [](Json& f) { f["bridge"] = nullptr; }, "ok setup_google_ok"},
      {"expired", false, false, {}, "todo setup_google_expired [setup_google_relogin login]"},
      {"failed", false, false, {}, "todo setup_google_failed [setup_google_login login]"},
      {"none", false, false, {}, "todo setup_google_none [setup_google_login login]"},
      {"off", false, false, {}, "unknown setup_google_unknown [setup_google_login login]"},
      {"off", false, true, {}, "ok setup_google_drawn"},
      {"none", false, false, [](Json& f) { f["webview2"] = false; }, "wait setup_google_after"},
  };
  for (const Case& c : cases) {
    Json f = facts([&](Json& x) {
      x["google"] = c.google;
      x["signin"] = c.signin;
      x["drawn"] = c.drawn;
      if (c.edit) c.edit(x);
    });
    EXPECT_EQ(brief(S::_google_row(f)), c.want) << c.google;
  }
}

TEST(AiSetupCard, LastDrawing) {
  EXPECT_EQ(S::last_time("2025-03-04 09:05:33", "2025-03-04"), "09:05");
  EXPECT_EQ(S::last_time("2025-03-04 09:05:33", "2025-03-05"), "04/03 09:05");
  EXPECT_EQ(S::last_time("2025-03-04T09:05", "2025-03-05"), "04/03 09:05");
  EXPECT_EQ(S::last_time("2025-03-04", "2025-03-04"), "");
  EXPECT_EQ(S::last_time(nullptr), "");
  const auto with_last = [](const char* last) {
    return facts([&](Json& f) { f["last"] = orx::loads(last); f["today"] = "2025-03-04"; });
  };
  EXPECT_EQ(brief(S::_last_row(with_last(R"({"t": "2025-03-04", "end": "done"})"))), "none");
  EXPECT_EQ(brief(S::_last_row(with_last(R"({"t": "2025-03-04 09:05:33", "end": "done", "n": 0})"))),
            "ok setup_last_done_plain {\"time\": \"09:05\"}");
  EXPECT_EQ(brief(S::_last_row(with_last(R"({"t": "2025-03-04 09:05:33", "end": "done", "n": 3})"))),
            "ok setup_last_done {\"time\": \"09:05\", \"n\": 3, \"secs\": 0}");
  const Json stopped = with_last(R"({"t": "2025-03-04 09:05:33", "end": "stopped", "reason": "Stopped"})");
  EXPECT_EQ(brief(S::_last_row(stopped)), "note setup_last_error {\"time\": \"09:05\", \"reason\": \"Stopped\"}");
  EXPECT_EQ(S::card(stopped)["hint"], true);
}

TEST(AiSetupCard, HeadCountsAndSingleAnswer) {
  const Json all_ok = S::card(facts([](Json& f) { f["webview2_seen"] = true; }));
  EXPECT_EQ(orx::dumps(all_ok["head"]), "{\"state\": \"ok\", \"line\": \"setup_ready\", \"args\": {}}");
  EXPECT_EQ(all_ok["left"], 0);
  EXPECT_EQ(all_ok["busy"], false);
  const Json two_left = S::card(facts([](Json& f) { f["tried"] = false; f["webview2"] = false; }));
  EXPECT_EQ(orx::dumps(two_left["head"]), "{\"state\": \"todo\", \"line\": \"setup_left\", \"args\": {\"n\": 2}}");

  EXPECT_EQ(S::card_answer(facts([](Json& f) { f["key"] = false; f["bridge"] = nullptr; }))["code"], "bridge");
  EXPECT_EQ(S::card_answer(facts([](Json& f) { f["tried"] = false; }))["code"], "test");
  EXPECT_EQ(S::card_answer(facts([](Json& f) { f["tried"] = false; f["test"] = "ok"; }))["code"], "ready");
  EXPECT_EQ(S::card_answer(facts([](Json& f) { f["tried"] = false; f["provider"] = "claude"; }))["args"]["svc"], "Claude");
}

TEST(AiSetupCard, GoogleStateOfAStatus) {
  EXPECT_EQ(S::google_state(nullptr), "none");
  EXPECT_EQ(S::google_state(orx::loads(R"({"ready": true, "status": "waiting_for_login"})")), "ready");
  EXPECT_EQ(S::google_state(orx::loads(R"({"status": "waiting_for_login"})")), "waiting");
  EXPECT_EQ(S::google_state(orx::loads(R"({"status": "starting"})")), "checking");
  EXPECT_EQ(S::google_state(orx::loads(R"({"status": "silent_recovery"})")), "checking");
  EXPECT_EQ(S::google_state(orx::loads(R"({"has_1psid": true})")), "expired");
  EXPECT_EQ(S::google_state(orx::loads(R"({"has_1psid": 1})")), "none");
}

}  // namespace
