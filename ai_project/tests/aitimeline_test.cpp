// The version timeline: its cleaner, the step model and the display lines in both languages.
#include "ai_project/orvex_aitimeline.h"

#include "ai_project/orvex_aiproject.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"

#include <gtest/gtest.h>

namespace T = orvex_aitimeline;
using orx::Json;

namespace {

std::string cleaned(const char* raw) { return orx::dumps(T::clean_record(orx::loads(raw))); }

TEST(AiTimeline, CleanRecord) {
  struct Row {
    const char* raw;
    const char* want;
  };
  const std::vector<Row> rows{
      {"null", "{}"},
      {"[1, 2]", "{}"},
      {"\"text\"", "{}"},
      {R"({"k": 3, "n": 2})", R"({"n": 2})"},
      {R"({"k": 2})", "{}"},
      {R"({"k": "2", "n": 4.9})", R"({"k": 2, "n": 4})"},
      {R"({"src_at": -5})", "{}"},
      {R"({"src_at": "12.5"})", "{}"},
      {R"({"src_at": [1]})", "{}"},
      {R"({"src_at": true})", R"({"src_at": 1})"},
      {R"({"src_at": " +42 "})", R"({"src_at": 42})"},
      {R"({"src": "Batch", "engine": "Gemini"})", "{}"},
      {R"({"engine": "bridge", "src": "batch"})", R"({"src": "batch", "engine": "bridge"})"},
      {R"({"anchor": "  C1:3 \n  key\tview  "})", R"({"anchor": "C1:3 key view"})"},
      {R"({"job": "20250304_090533_a1b2c3"})", R"({"job": "20250304_090533_a1b2c3"})"},
      {R"({"job": "20250304_090533_A1B2C3"})", "{}"},
      {R"({"job": "20250304_090533_a1b2c"})", "{}"},
      {R"({"job": "x20250304_090533_a1b2c3"})", "{}"},
      {R"({"job": "20250304_090533_a1b2c3\n"})", "{}"},
      {R"({"own": 1})", "{}"},
      {R"({"own": "true"})", "{}"},
      {R"({"own": true, "failed": true, "extra": 1})", R"({"own": true})"},
      {R"({"src_check": {"median": 0.12345, "state": "glare"}})", R"({"src_check": {"median": 0.123, "state": ""}})"},
      {R"({"src_check": {"median": "0.5"}})", R"({"src_check": {"median": 0.5, "state": ""}})"},
      {R"({"src_check": {"median": 1.5, "state": "dark"}})", "{}"},
      {R"({"src_check": {"median": NaN, "black": 0.25, "state": "dark"}})", R"({"src_check": {"black": 0.25, "state": "dark"}})"},
      {R"({"v": 7, "n": 4, "k": 2, "in_at": 5, "src": "ai"})", R"({"in_at": 5, "k": 2, "n": 4, "v": 7, "src": "ai"})"},
  };
  for (const Row& r : rows) EXPECT_EQ(cleaned(r.raw), r.want) << r.raw;

  const Json long_anchor{{"anchor", std::string(100, 'a')}};
  EXPECT_EQ(T::clean_record(long_anchor)["anchor"].get<std::string>().size(), 80u);
  Json input = orx::loads(R"({"k": 9, "n": 2, "failed": true})");
  const std::string before = orx::dumps(input);
  T::clean_record(input);
  EXPECT_EQ(orx::dumps(input), before);
}

TEST(AiTimeline, Clocks) {
  EXPECT_EQ(T::clock_hm(0), "");
  EXPECT_EQ(T::clock_hm(nullptr), "");
  EXPECT_EQ(T::clock_hm(3600 * 5 + 7 * 60), orx::platform::local_text(3600 * 5 + 7 * 60, "%H:%M"));
  for (const auto& [in, want] : std::vector<std::pair<Json, std::string>>{
           {0, "0:00"}, {65, "1:05"}, {59.9, "0:59"}, {3600, "60:00"}, {-5, "0:00"}, {"x", "0:00"}})
    EXPECT_EQ(T::_clock(in), want) << orx::dumps(in);
}

std::string states(const std::vector<T::TimelineStep>& s) {
  std::string out;
  for (const auto& step : s) out += step.state + std::string(" ");
  return out;
}

TEST(AiTimeline, Steps) {
  EXPECT_EQ(states(T::steps(Json::object())), "now todo todo todo todo ");
  EXPECT_EQ(states(T::steps(Json{{"failed", true}})), "fail todo todo todo todo ");
  EXPECT_EQ(states(T::steps("not a record")), "now todo todo todo todo ");
  const auto only_in = T::steps(Json{{"in_at", 5}});
  EXPECT_EQ(states(only_in), "done done done done done ");
  EXPECT_FALSE(only_in[3].extra.contains("secs"));

  const auto drawing = T::steps(Json{{"sent_at", 1000}}, 1100.0);
  EXPECT_EQ(states(drawing), "done done done now todo ");
  EXPECT_EQ(drawing[3].extra["clock"], "1:40");
  EXPECT_EQ(T::steps(Json{{"sent_at", 1000}}, 1100.0, 5.0)[3].extra["clock"], "0:05");
  EXPECT_EQ(states(T::steps(Json{{"prompt_at", 1000}}, 1100.0)), "done done now todo todo ");
  EXPECT_EQ(T::steps(Json{{"sent_at", 1000}, {"done_at", 1000}})[3].extra["secs"], 1);
  EXPECT_EQ(T::steps(Json{{"sent_at", 1000}, {"failed", true}})[3].state, T::FAIL);
}

TEST(AiTimeline, LinesInEnglish) {
  orvex_i18n::set_lang("en");
  const T::Words words = [](std::string_view key) { return orvex_i18n::t(key); };
  const Json job = orx::loads(R"({"src": "ai", "src_at": 100, "prompt_at": 200, "sent_at": 300, "done_at": 400,
                                  "in_at": 500, "k": 2, "n": 4, "v": 7, "anchor": "C1:3"})");
  const auto all = T::lines(job, words);
  ASSERT_EQ(all.size(), 5u);
  const auto hm = [](long long t) { return T::clock_hm(t); };
  EXPECT_EQ(all[0].text, "Source image: ai " + hm(100));
  EXPECT_EQ(all[1].text, "Prompt written " + hm(200));
  EXPECT_EQ(all[2].text, "Sent to " + orvex_i18n::service_name() + " " + hm(300) + " · with key image C1:3");
  EXPECT_EQ(all[3].text, "Drawn " + hm(400) + " · 100 s");
  EXPECT_EQ(all[4].mark, "\u2713");
  EXPECT_EQ(all[4].state, "done");
  EXPECT_EQ(all[4].text, "Images in " + hm(500) + " · image 2/4 → v07");

  Json not_in = job;
  not_in.erase("in_at");
  const auto waiting = T::lines(not_in, words);
  EXPECT_EQ(waiting[4].mark, "\u25CF");
  EXPECT_EQ(waiting[4].text, "Images in");
  EXPECT_EQ(waiting[4].state, "now");

  EXPECT_EQ(T::lines(Json{{"src_at", 100}, {"src", "test_render"}}, words)[0].text, "Source image: Test render " + hm(100));
  EXPECT_EQ(T::lines(Json{{"src_at", 100}}, words)[0].text, "Source image " + hm(100));
  EXPECT_EQ(T::lines(Json{{"prompt_at", 100}}, words)[0].text, "Source image");
  EXPECT_EQ(T::lines(Json{{"sent_at", 1000}}, words, 1100.0)[3].text, "Drawing · 1:40");
  // A value is never read for placeholders.
  EXPECT_EQ(T::lines(Json{{"sent_at", 300}, {"anchor", "{time}"}}, words, 301.0)[2].text,
            "Sent to " + orvex_i18n::service_name() + " " + hm(300) + " · with key image {time}");
  orvex_i18n::set_lang("vi");
  EXPECT_EQ(T::lines(Json{{"prompt_at", 200}}, words)[1].text, "Viết prompt " + hm(200));
}

TEST(AiTimeline, InstalledAsTheProjectsCleaner) {
  T::load();
  EXPECT_EQ(orx::dumps(orvex_aiproject::clean_timeline(orx::loads(R"({"k": 3, "n": 2, "failed": true})"))), R"({"n": 2})");
  orvex_aiproject::set_timeline_cleaner(nullptr);
}

}  // namespace
