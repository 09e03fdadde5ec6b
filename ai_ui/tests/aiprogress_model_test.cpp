// The progress model: clocks, state words, waits, bar shares, marks, tips, the whole result
// and the floors that keep a job's bar from moving back. Local times are read in UTC.
#include "ai_ui/orvex_aiprogress.h"
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

namespace pg = orvex_aiprogress;
using orx::Json;

Json J(const std::string& text) { return orx::loads(text); }

// The English table, "{svc}" as the default service.
std::string en(std::string_view key) { return orvex_i18n::lookup(orvex_i18n::TRANSLATIONS(), "en", key); }

// Seconds of a day far from the epoch at hh:mm:ss UTC.
long long at(int h, int m, int s = 0) { return 86400LL * 20000 + h * 3600 + m * 60 + s; }

class AiProgressModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

TEST_F(AiProgressModel, ClockAndLocalTime) {
  const std::pair<std::optional<double>, const char*> clocks[] = {
      {std::nullopt, "0:00"}, {-5, "0:00"}, {59.9, "0:59"}, {125, "2:05"}, {3725, "62:05"}};
  for (const auto& [s, want] : clocks) EXPECT_EQ(pg::clock(s), want);
  EXPECT_THROW(pg::clock(std::nan("")), orx::ValueError);
  for (const Json& none : {Json(0), Json(), Json("soon"), Json(-3)}) EXPECT_EQ(pg::hm(none), "") << none.dump();
  EXPECT_EQ(pg::hm(at(14, 5, 59)), "14:05");
  EXPECT_EQ(pg::hm(std::to_string(at(9, 1))), "09:01");
}

TEST_F(AiProgressModel, StateWords) {
  struct Case {
    const char* live;
    bool drafting, writing;
    const char* done;
    const char* want;
  };
  const Case cases[] = {
      {"null", true, true, "null", "drafting"},
      {"null", false, true, "null", "writing"},
      {R"({"kind":"busy","stage":"queued","ahead":0})", false, false, "null", "sending"},
      {R"({"kind":"busy","stage":"queued","ahead":2})", false, false, "null", "queued"},
      {R"({"kind":"busy","stage":"attach"})", false, false, "null", "sending"},
      {R"({"kind":"busy"})", false, false, "null", "accepted"},
      {R"({"kind":"busy","stage":"making","percent":100})", false, false, "null", "downloading"},
      {R"({"kind":"busy","stage":"making","percent":40.5})", false, false, "null", "drawing"},
      {R"({"kind":"busy","stage":"making","percent":true})", false, false, "null", "accepted"},
      {R"({"kind":"busy","stage":"done"})", false, false, "null", "downloading"},
      {R"({"kind":"error","stage":"making"})", false, false, "null", "error"},
      {R"({"kind":"idle"})", false, false, R"({"n":2})", "done"},
      {R"("not a record")", false, false, "null", ""},
      {"null", false, false, "null", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pg::state_of(J(c.live), c.drafting, c.writing, J(c.done)), c.want) << c.live;
  // A live record that holds no number where one must be is an error, not a guess.
  EXPECT_THROW(pg::state_of(J(R"({"kind":"busy","stage":"queued","ahead":"many"})")), orx::ValueError);
  EXPECT_THROW(pg::state_of(J(R"({"kind":"busy","stage":"making","percent":NaN})")), orx::ValueError);
  EXPECT_THROW(pg::state_of(J(R"({"kind":"busy","stage":"queued","ahead":Infinity})")), orx::ValueError);
}

TEST_F(AiProgressModel, WaitWords) {
  struct Case {
    const char* state;
    const char* live;
    double elapsed;
    const char* want;
  };
  const Case cases[] = {
      {"downloading", R"({"login":true})", 0, ""},
      {"drawing", R"({"login":true})", 0, "login"},
      {"downloading", R"({"resend":true})", 0, "resend"},
      {"accepted", "{}", 200, "slow"},
      {"accepted", R"({"image_s":null})", 5000, ""},
      {"drawing", R"({"image_s":180})", 0, "slow"},
      {"drawing", R"({"image_s":179.9})", 0, ""},
      {"sending", "{}", 90, "send_slow"},
      {"sending", "{}", 89.9, ""},
      {"queued", R"({"login":true,"resend":true})", 1000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pg::wait_of(c.state, J(c.live), c.elapsed), c.want) << c.state << " " << c.live;
}

TEST_F(AiProgressModel, BarShares) {
  struct Case {
    const char* state;
    const char* live;
    double elapsed;
    std::optional<double> typical;
    double floor;
    double want;
  };
  const Case cases[] = {
      {"drawing", R"({"percent":50})", 0, 75, 0, 0.575},   {"accepted", R"({"sent_s":20})", 0, 80, 0, 0.29},
      {"accepted", R"({"sent_s":20})", 0, 0, 0, 0.25 + 0.08 * 20 / 37.5},
      {"accepted", "{}", 500, 75, 0, 0.33},                  {"sending", "{}", 10, 75, 0, 0.2},
      {"writing", "{}", 40, 75, 0, 0.15},                    {"drafting", "{}", 45, 75, 0, 0.05},
      {"queued", "{}", 0, 75, 0, 0.15},                      {"error", "{}", 0, 75, 0.42, 0.42},
      {"", "{}", 0, 75, 0, 0.0},                             {"", "{}", 0, 75, 0.3, 0.3},
      {"drawing", R"({"percent":0})", 0, 75, 0.5, 0.5},      {"done", "{}", 0, 75, 0, 1.0},
      {"downloading", "{}", 0, 75, 0, 0.9},                  {"drawing", R"({"percent":250})", 0, 75, 0, 0.9},
      {"done", "{}", 0, 75, 1.5, 1.5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(pg::bar_share(c.state, J(c.live), c.elapsed, c.typical, c.floor), c.want, 1e-12) << c.state << " " << c.live;
  EXPECT_THROW(pg::bar_share("drawing", J(R"({"percent":"lots"})")), orx::ValueError);
  EXPECT_THROW(pg::bar_share("sending", Json(), std::numeric_limits<double>::infinity()), orx::ValueError);
}

TEST_F(AiProgressModel, StepMarks) {
  using Marks = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(pg::step_marks("error", "back"), (Marks{{"src", "done"}, {"prompt", "done"}, {"send", "done"}, {"draw", "done"}, {"back", "fail"}}));
  EXPECT_EQ(pg::step_marks("error", ""), (Marks{{"src", "done"}, {"prompt", "done"}, {"send", "done"}, {"draw", "fail"}, {"back", "todo"}}));
  EXPECT_EQ(pg::step_marks("queued"), (Marks{{"src", "done"}, {"prompt", "done"}, {"send", "now"}, {"draw", "todo"}, {"back", "todo"}}));
  EXPECT_EQ(pg::step_marks("done"), (Marks{{"src", "done"}, {"prompt", "done"}, {"send", "done"}, {"draw", "done"}, {"back", "done"}}));
  EXPECT_EQ(pg::step_marks(""), (Marks{{"src", "todo"}, {"prompt", "todo"}, {"send", "todo"}, {"draw", "todo"}, {"back", "todo"}}));
}

TEST_F(AiProgressModel, Tips) {
  const std::string sent = std::to_string(at(14, 3, 20)), done = std::to_string(at(14, 5));
  struct Case {
    const char* key;
    std::string record;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"src", R"({"src":"test_render","src_at":)" + std::to_string(at(14, 2)) + "}", "Test render 14:02"},
      {"src", R"({"src":"scan","src_at":)" + std::to_string(at(14, 2)) + "}", "scan 14:02"},
      {"src", R"({"src_at":)" + std::to_string(at(14, 2)) + "}", "14:02"},
      {"src", R"({"src":"file"})", "chosen image"},
      {"draw", R"({"sent_at":)" + sent + R"(,"done_at":)" + done + "}", "14:05 · 100 s"},
      {"draw", R"({"sent_at":)" + std::to_string(at(14, 6)) + R"(,"done_at":)" + done + "}", "14:05"},
      {"draw", R"({"sent_at":"garbled","done_at":)" + done + "}", "14:05"},
      {"send", R"({"sent_at":)" + sent + R"(,"anchor":"key.png"})", "14:03 · with key image key.png"},
      {"back", R"({"in_at":)" + std::to_string(at(14, 6)) + R"(,"v":3})", "14:06 → v03"},
      {"back", R"({"in_at":)" + std::to_string(at(14, 6)) + "}", "14:06"},
      {"prompt", "{}", ""},
      {"other", R"({"src":"file"})", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pg::step_tip(c.key, J(c.record), en), c.want) << c.key << " " << c.record;
  EXPECT_THROW(pg::step_tip("back", J(R"({"in_at":)" + std::to_string(at(1, 0)) + R"(,"v":"three"})"), en), orx::ValueError);
}

TEST_F(AiProgressModel, ComputeLinesAndShares) {
  // Floor 0.7: ignored while drafting (the share stays within the source band), kept while drawing.
  pg::ComputeArgs drafting{.drafting = true, .elapsed = 45, .floor = 0.7};
  const pg::ProgressResult d = pg::compute(en, drafting);
  EXPECT_EQ(d.state, "drafting");
  EXPECT_NEAR(d.share, 0.05, 1e-12);
  EXPECT_TRUE(d.line_warn);
  EXPECT_EQ(d.line, "Draft rendering… 0:45 · 3ds Max is busy, click again when it is done");

  const pg::ProgressResult drawing = pg::compute(en, {.live = J(R"({"kind":"busy","stage":"making","percent":10,"elapsed":65})"), .floor = 0.7});
  EXPECT_EQ(drawing.share, 0.7);
  EXPECT_EQ(drawing.pct, 10);
  EXPECT_EQ(drawing.line, "Gemini is drawing 10 % · 1:05 (usually ~1:15)");
  EXPECT_FALSE(drawing.line_warn);

  // A wait word replaces the line and warns in states whose own line is no warning.
  for (const char* live : {R"({"kind":"busy","stage":"queued","ahead":0,"elapsed":95})",
                           R"({"kind":"busy","stage":"making","image_s":200})",
                           R"({"kind":"busy","stage":"making","percent":5,"login":true})",
                           R"({"kind":"busy","stage":"download","resend":true})"}) {
    const pg::ProgressResult r = pg::compute(en, {.live = J(live)});
    EXPECT_TRUE(r.line_warn) << live;
    EXPECT_TRUE(r.line.find("Stop") != std::string::npos || r.line.find("Sign in") != std::string::npos) << r.line;
  }

  const pg::ProgressResult empty = pg::compute(en, {.floor = 0.3});
  EXPECT_EQ(empty.line, "");
  EXPECT_EQ(empty.share, 0.3);
  for (const auto& s : empty.steps) EXPECT_EQ(s.mark, "todo");
  EXPECT_EQ(empty.steps.size(), 5u);

  const pg::ProgressResult err = pg::compute(en, {.live = J(R"({"kind":"error","stage":"download"})")});
  EXPECT_EQ(err.line, "No images from Gemini: reason unknown");
  EXPECT_TRUE(err.error);
  EXPECT_EQ(err.steps[4].mark, "fail");

  EXPECT_EQ(pg::compute(en, {.live = J(R"({"kind":"busy","stage":"queued","ahead":3})")}).line,
            "Waiting for its turn · 3 job(s) ahead");
  EXPECT_THROW(pg::compute(en, {.live = J(R"({"kind":"busy","elapsed":"long"})")}), orx::ValueError);
  // A text with a field nobody fills is an error of the caller's table.
  EXPECT_THROW(pg::compute([](std::string_view) { return std::string("{nobody}"); }, {.writing = true}), orx::KeyError);
}

TEST_F(AiProgressModel, DoneLines) {
  EXPECT_EQ(pg::compute(en, {.done = Json{{"n", 2}, {"v", 3}, {"at", at(14, 5)}}}).line, "Images in 14:05 → v03 · 2");
  EXPECT_EQ(pg::compute(en, {.done = Json{{"n", 2}, {"v", 0}}}).line, "Images in · 2");
  const pg::ProgressResult r = pg::compute(en, {.done = Json{{"n", 1}}, .record = Json{{"in_at", at(14, 6)}, {"v", 3}}});
  EXPECT_EQ(r.steps[4].tip, "14:06 → v03");
  EXPECT_EQ(r.share, 1.0);
}

TEST_F(AiProgressModel, SourceWarnings) {
  const Json rec = {{"src", "viewport"}, {"src_at", at(14, 2)}};
  const pg::ProgressResult done_src = pg::compute(en, {.live = J(R"({"kind":"busy"})"), .record = rec, .src_warn = "blank"});
  EXPECT_EQ(done_src.steps[0].tip, "viewport 14:02\nBlank source image (one colour) — the render may not have finished");
  EXPECT_TRUE(done_src.src_warn);
  const pg::ProgressResult now_src = pg::compute(en, {.drafting = true, .record = rec, .src_warn = "blank"});
  EXPECT_EQ(now_src.steps[0].tip, "Blank source image (one colour) — the render may not have finished");
  const pg::ProgressResult other = pg::compute(en, {.live = J(R"({"kind":"busy"})"), .record = rec, .src_warn = "weird"});
  EXPECT_EQ(other.steps[0].tip, "viewport 14:02");
  EXPECT_FALSE(other.src_warn);
  EXPECT_EQ(other.steps[2].tip, "");  // a step that is not done has no tip
}

TEST_F(AiProgressModel, Floors) {
  pg::Floors f;
  EXPECT_EQ(f.keep("job", 0.3), 0.3);
  EXPECT_EQ(f.keep("job", 0.2), 0.2);
  EXPECT_EQ(f.get("job"), 0.3);
  EXPECT_EQ(f.keep("", 0.9), 0.9);
  EXPECT_EQ(f.get(""), 0.0);
  EXPECT_EQ(f.get("never"), 0.0);
  for (int i = 0; i < 64; ++i) f.keep("k" + std::to_string(i), 0.1);
  EXPECT_EQ(f._seen.size(), 65u);
  f.keep("job", 0.05);
  EXPECT_EQ(f._seen.size(), 1u);
  EXPECT_EQ(f.get("job"), 0.05);
  EXPECT_THROW(f.keep("job", std::nan("")), orx::ValueError);
}

}  // namespace
