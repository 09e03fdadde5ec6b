// The describe request on a scripted sender and a fake clock.
#include "ai_services/orvex_ai.h"
#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace orvex_ai;
using orx::Json;
using ::testing::HasSubstr;

Json gemini_answer(const std::string& prompt, Json extra = Json::object()) {
  Json answer = Json::object();
  answer["prompt_en"] = prompt;
  answer["explain_vi"] = "Giải thích";
  for (const auto& [k, v] : extra.items()) answer[k] = v;
  Json part = Json::object();
  part["text"] = orx::dumps(answer);
  Json cand = Json::object();
  cand["content"] = Json{{"parts", Json::array({part})}};
  return Json{{"candidates", Json::array({cand})}};
}

Json claude_answer(const std::string& prompt) {
  Json block = Json::object();
  block["type"] = "text";
  block["text"] = orx::dumps(Json{{"prompt_en", prompt}});
  return Json{{"content", Json::array({block})}};
}

// One step of the scripted service: what the sender does on its n-th call.
struct Step {
  std::function<Json()> act;
  double takes = 0.5;  // seconds the fake clock moves during the call
};
Step answer(Json reply, double takes = 0.5) {
  return {[reply] { return reply; }, takes};
}
template <class E>
Step fail(E error, double takes = 0.5) {
  return {[error]() -> Json { throw error; }, takes};
}

struct Call {
  std::string key, model;
  Json body;
  double timeout, budget;
};

class Generate : public ::testing::Test {
 protected:
  DescribeRequest request() {
    DescribeRequest r;
    r.key = "  SECRET-KEY  ";
    r.jpeg_b64 = "SU1H";
    r.source = "viewport";
    r.option = "day";
    r.ratio = "16:9";
    r.clock = [this] { return now; };
    r.post = [this](const std::string& key, const std::string& model, const Json& body, double timeout,
                    double budget) -> Json {
      calls.push_back({key, model, body, timeout, budget});
      if (steps.empty()) throw std::logic_error("no step scripted");
      Step s = steps.front();
      steps.pop_front();
      now += s.takes;
      return s.act();
    };
    return r;
  }

  double now = 1000.0;
  std::deque<Step> steps;
  std::vector<Call> calls;
};

TEST_F(Generate, NothingIsSentWithoutKeyOrImage) {
  DescribeRequest r = request();
  r.key = " \t ";
  r.jpeg_b64 = "";
  EXPECT_EQ(orx::dumps(generate(r)), R"({"ok": false, "error": "no_key", "detail": "", "attempts": []})");
  r.key = "k";
  EXPECT_EQ(orx::dumps(generate(r)), R"({"ok": false, "error": "bad_image", "detail": "", "attempts": []})");
  EXPECT_TRUE(calls.empty());
}

TEST_F(Generate, ModelChainOutcomes) {
  const std::string good = "A villa with a pool.";
  const struct {
    const char* name;
    std::vector<Step> script;
    std::string error;   // "" for success
    std::string detail;  // expected detail, or model on success
    std::vector<std::string> attempts;  // dumps of each attempt without "s"
  } cases[] = {
      {"404 then an answer", {fail(HttpError(404, "gone")), answer(gemini_answer(good))}, "",
       "gemini-3.1-flash-lite",
       {R"({"model": "gemini-3.5-flash-lite", "http": 404})", R"({"model": "gemini-3.1-flash-lite", "http": 200})"}},
      {"a key error ends the chain", {fail(HttpError(400, "API key not valid"))}, "bad_key", "API key not valid",
       {R"({"model": "gemini-3.5-flash-lite", "http": 400})"}},
      {"429 everywhere", {fail(HttpError(429, "first")), fail(HttpError(429, "second"))}, "quota", "second",
       {R"({"model": "gemini-3.5-flash-lite", "http": 429})", R"({"model": "gemini-3.1-flash-lite", "http": 429})"}},
      {"connection refused", {fail(TransportError(TransportError::Kind::network, "Connection refused"))}, "network",
       "Connection refused", {R"({"model": "gemini-3.5-flash-lite", "error": "URLError"})"}},
      {"a time-out by its words", {fail(orx::OSError(110, "The read operation timed out"))}, "timeout",
       "The read operation timed out", {R"({"model": "gemini-3.5-flash-lite", "error": "OSError"})"}},
      {"a time-out by its kind", {fail(TransportError(TransportError::Kind::timeout, "too slow"))}, "timeout",
       "too slow", {R"({"model": "gemini-3.5-flash-lite", "error": "TimeoutError"})"}},
      {"the budget runs out before the second model", {fail(HttpError(503, "busy"), 89.5)}, "timeout", "",
       {R"({"model": "gemini-3.5-flash-lite", "http": 503})"}},
      {"an unreadable answer, then a good one", {answer(Json{{"candidates", Json::array()}}), answer(gemini_answer(good))},
       "", "gemini-3.1-flash-lite",
       {R"({"model": "gemini-3.5-flash-lite", "http": 200})", R"({"model": "gemini-3.1-flash-lite", "http": 200})"}},
      {"unreadable everywhere", {answer(Json::object()), answer(Json::object())}, "bad_reply", "",
       {R"({"model": "gemini-3.5-flash-lite", "http": 200})", R"({"model": "gemini-3.1-flash-lite", "http": 200})"}},
      {"a blocked answer ends the chain",
       {answer(Json{{"candidates", Json::array()}, {"promptFeedback", Json{{"blockReason", "SAFETY"}}}})}, "blocked",
       "", {R"({"model": "gemini-3.5-flash-lite", "http": 200})"}},
      {"the key is masked in the detail", {fail(HttpError(403, "key SECRET-KEY refused"))}, "denied",
       "key *** refused", {R"({"model": "gemini-3.5-flash-lite", "http": 403})"}},
  };
  for (const auto& c : cases) {
    now = 1000;
    calls.clear();
    steps.assign(c.script.begin(), c.script.end());
    DescribeRequest r = request();
    r.provider = "mistral";  // any other name is Gemini
    const Json res = generate(r);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(res["ok"], c.error.empty());
    if (c.error.empty()) {
      EXPECT_EQ(res["model"], c.detail);
      EXPECT_EQ(res["prompt_a"], good);
    } else {
      EXPECT_EQ(res["error"], c.error);
      EXPECT_EQ(res["detail"], c.detail);
    }
    ASSERT_EQ(res["attempts"].size(), c.attempts.size());
    for (std::size_t i = 0; i < c.attempts.size(); ++i) {
      Json a = res["attempts"][i];
      EXPECT_TRUE(a["s"].is_number());
      a.erase("s");
      EXPECT_EQ(orx::dumps(a), c.attempts[i]);
    }
    EXPECT_TRUE(steps.empty()) << "a model was not asked";
    for (const auto& call : calls) EXPECT_EQ(call.key, "SECRET-KEY");
  }
}

TEST_F(Generate, TimeOutsFollowTheBudget) {
  steps = {fail(HttpError(500, "x"), 50.0), answer(gemini_answer("ok"))};
  generate(request());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_DOUBLE_EQ(calls[0].timeout, 60.0);
  EXPECT_DOUBLE_EQ(calls[0].budget, 90.0);
  EXPECT_DOUBLE_EQ(calls[1].timeout, 40.0);
  EXPECT_DOUBLE_EQ(calls[1].budget, 40.0);
}

TEST_F(Generate, ShorterRequestAndTrim) {
  const std::string sentence = "A long villa facade with many tall windows and a flat roof. ";
  std::string long600;
  while (orx::cp_len(long600) < 600) long600 += sentence;
  long600 = orx::cp_left(long600, 600);
  const struct {
    const char* name;
    std::string first;
    std::vector<Step> after;
    double takes;  // how long the first call takes
    bool retried, trimmed;
    std::size_t want_len;  // characters of prompt_a; 0: at most A_MAX_CHARS
    std::string last_attempt;
  } cases[] = {
      {"512 characters: accepted", std::string(512, 'a'), {}, 0.5, false, false, 512,
       R"({"model": "gemini-3.5-flash-lite", "http": 200})"},
      {"513 characters: a shorter answer replaces it", std::string(513, 'a'), {answer(gemini_answer(std::string(300, 'b')))},
       0.5, true, false, 300, R"({"model": "gemini-3.5-flash-lite", "http": 200, "retry": "shorter"})"},
      {"the shorter answer is not shorter: trimmed", long600, {answer(gemini_answer(long600 + " more"))}, 0.5, true, true,
       0, R"({"model": "gemini-3.5-flash-lite", "http": 200, "retry": "shorter"})"},
      {"the shorter request fails", long600, {fail(HttpError(503, "busy"))}, 0.5, true, true, 0,
       R"({"model": "gemini-3.5-flash-lite", "retry": "shorter", "error": "HttpError"})"},
      {"too little time left for it", long600, {}, 87.5, true, true, 0,
       R"({"model": "gemini-3.5-flash-lite", "http": 200})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    now = 1000;
    calls.clear();
    steps = {answer(gemini_answer(c.first), c.takes)};
    steps.insert(steps.end(), c.after.begin(), c.after.end());
    const Json res = generate(request());
    ASSERT_EQ(res["ok"], true) << res;
    EXPECT_EQ(res["retried"], c.retried);
    EXPECT_EQ(res["trimmed"], c.trimmed);
    const auto len = orx::cp_len(res["prompt_a"].get<std::string>());
    if (c.want_len) EXPECT_EQ(len, c.want_len);
    else EXPECT_LE(len, A_MAX_CHARS);
    Json last = res["attempts"].back();
    last.erase("s");
    EXPECT_EQ(orx::dumps(last), c.last_attempt);
    EXPECT_TRUE(steps.empty());
  }
  // The shorter request names the first length and asks for 400.
  now = 1000;
  calls.clear();
  steps = {answer(gemini_answer(std::string(513, 'a'))), answer(gemini_answer("short"))};
  generate(request());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].model, calls[0].model);
  EXPECT_THAT(calls[1].body.dump(), HasSubstr("Your previous description had 513 characters. Write prompt_en again "
                                              "in at most 400 characters"));
}

TEST_F(Generate, FramingFactsAndCleanUp) {
  const struct {
    const char* name;
    Json extra;
    std::string light, project;
    std::string prompt, want_prompt;
    std::string want_keys;
  } cases[] = {
      {"in_frame none brings empty along", Json{{"in_frame", "none"}, {"empty", "flat sky"}}, "", "",
       "A garden path, flat sky.", "A garden path.", "in_frame=none empty=flat sky"},
      {"no valid in_frame: neither", Json{{"in_frame", "most"}, {"empty", "flat sky"}, {"place", "Exterior"}}, "", "",
       "A garden path, flat sky.", "A garden path.", "place=exterior"},
      {"a lighting line removes the light clauses", Json::object(), "Warm dusk light", "",
       "Oak floor, white walls, soft morning light.", "Oak floor, white walls.", ""},
      {"neither light nor project: the light stays", Json::object(), "", "",
       "Oak floor, white walls, soft morning light.", "Oak floor, white walls, soft morning light.", ""},
      {"a project that speaks of the sun", Json::object(), "", "Villa in the morning sun",
       "Oak floor, long shadows, soft morning light.", "Oak floor, long shadows.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    steps = {answer(gemini_answer(c.prompt, c.extra))};
    DescribeRequest r = request();
    r.light = c.light;
    r.project = c.project;
    const Json res = generate(r);
    EXPECT_EQ(res["prompt_a"], c.want_prompt);
    std::string keys;
    for (const char* k : {"in_frame", "empty", "place"})
      if (res.contains(k)) keys += (keys.empty() ? "" : " ") + std::string(k) + "=" + res[k].get<std::string>();
    EXPECT_EQ(keys, c.want_keys);
  }
  std::vector<std::string> order;
  steps = {answer(gemini_answer("x", Json{{"in_frame", "part"}, {"empty", ""}, {"place", "interior"}}))};
  const Json full = generate(request());
  for (const auto& [k, v] : full.items()) order.push_back(k);
  EXPECT_THAT(order, ::testing::ElementsAre("ok", "prompt_a", "explain_vi", "model", "retried", "trimmed", "seconds",
                                            "attempts", "in_frame", "empty", "place"));
}

TEST_F(Generate, ClaudeUsesItsChainBodyAndReader) {
  steps = {fail(HttpError(529, "overloaded")), answer(claude_answer("From haiku"))};
  DescribeRequest r = request();
  r.provider = "claude";
  const Json res = generate(r);
  EXPECT_EQ(res["ok"], true);
  EXPECT_EQ(res["model"], "claude-haiku-5-5");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].body["model"], "claude-sonnet-5-5");
  EXPECT_EQ(calls[1].body["model"], "claude-haiku-5-5");
  EXPECT_EQ(res["seconds"], 1.0);
}

}  // namespace
