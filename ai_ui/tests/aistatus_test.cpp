// Other-job status words: phase texts, the other-job line, clocks, the repaint interval and
// the reading of another camera's job through the hub.
#include "ai_ui/orvex_aistatus_ui.h"
#include "ai_ui/tests/fake_progress.h"
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace st = orvex_aistatus_ui;
using progress_test::FakeProgressHub;
using orx::Json;

class AiStatusWords : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_ = orvex_i18n::current_lang();
    orvex_i18n::set_lang("en");
  }
  void TearDown() override { orvex_i18n::set_lang(lang_); }
  std::string lang_;
};

TEST_F(AiStatusWords, PhaseTexts) {
  EXPECT_EQ(st::flow_phase_words("drawing", 42.9), "Drawing 42 %");
  EXPECT_EQ(st::flow_phase_words("drawing"), "Drawing");
  EXPECT_EQ(st::flow_phase_words("sending", 30), "Sending");
  EXPECT_EQ(st::flow_phase_words("queued", 10), "Drawing 10 %");
  EXPECT_EQ(st::flow_phase_words("", 10), "Drawing 10 %");
  EXPECT_EQ(st::flow_phase_words("accepted", std::nullopt, "flow"), "Flow took it");
  EXPECT_THROW(st::flow_phase_words("drawing", std::numeric_limits<double>::quiet_NaN()), orx::ValueError);
}

TEST_F(AiStatusWords, OtherJobLine) {
  EXPECT_EQ(st::flow_other_text("Kitchen", "drawing", 42, "1:05"), "Drawing 42 % · Kitchen · 1:05");
  EXPECT_EQ(st::flow_other_text("Kitchen", "drawing", 42, "1:05", 0, 2), "Drawing 42 % · Kitchen · 1:05 and 2 more camera(s)");
  EXPECT_EQ(st::flow_other_text("Kitchen", "drawing", 42, "1:05", 1), "Waiting for Gemini: Kitchen · 0 job(s) ahead");
  EXPECT_EQ(st::flow_other_text("Kitchen", "sending", std::nullopt, "", 3), "Waiting for Gemini: Kitchen · 2 job(s) ahead");
  // Camera names are the user's text and pass as they are.
  EXPECT_EQ(st::flow_other_text("<b>{cam}</b>", "sending", std::nullopt, "0:01"), "Sending · <b>{cam}</b> · 0:01");
}

TEST_F(AiStatusWords, ClocksAndTicks) {
  const std::pair<std::optional<double>, const char*> clocks[] = {
      {std::nullopt, "0:00"}, {0, "0:00"}, {59.9, "0:59"}, {60, "1:00"}, {3725, "62:05"}, {-5, "0:00"}};
  for (const auto& [s, want] : clocks) EXPECT_EQ(st::_clock(s), want);
  const std::pair<double, int> ticks[] = {{0, 1030}, {12.25, 780}, {12.999, 30}, {12.5, 530}, {-3, 1030},
                                          {std::numeric_limits<double>::infinity(), 1030},
                                          {std::numeric_limits<double>::quiet_NaN(), 1030}};
  for (const auto& [e, want] : ticks) EXPECT_EQ(st::flow_tick_ms(e), want) << e;
}

TEST_F(AiStatusWords, HubReads) {
  FakeProgressHub none;  // offers none of the optional operations
  EXPECT_EQ(st::_flow_clock(&none, "c", 75.5), (std::pair<long long, int>{75, 1000}));
  EXPECT_EQ(st::_flow_queue(&none, "c"), 0);
  FakeProgressHub hub;
  hub.elapsed = Json(12.25);
  EXPECT_EQ(st::_flow_clock(&hub, "c", 75.5), (std::pair<long long, int>{12, 780}));
  hub.elapsed = Json();
  EXPECT_EQ(st::_flow_clock(&hub, "c", 75.5), (std::pair<long long, int>{75, 1000}));
  hub.elapsed = Json(std::numeric_limits<double>::quiet_NaN());
  EXPECT_THROW(st::_flow_clock(&hub, "c", 1), orx::ValueError);
  hub.queue = Json(2.0);
  EXPECT_EQ(st::_flow_queue(&hub, "c"), 2);
  hub.raise.insert("flow_queue");
  EXPECT_EQ(st::_flow_queue(&hub, "c"), 0);
}

TEST_F(AiStatusWords, OtherPhase) {
  FakeProgressHub hub;
  EXPECT_EQ(st::_other_phase(&hub, "o", 3), (st::OtherPhase{"queued", std::nullopt, 3}));
  EXPECT_FALSE(hub.called("flow_live"));
  struct Case {
    const char* live;
    st::OtherPhase want;
  };
  const Case cases[] = {
      {R"({"kind":"error"})", {"drawing", std::nullopt, 0}},
      {R"({"kind":"busy","stage":"queued","ahead":2})", {"queued", std::nullopt, 3}},
      {R"({"kind":"busy","stage":"queued","ahead":0})", {"sending", std::nullopt, 0}},
      {R"({"kind":"busy","stage":"queued","ahead":150})", {"sending", std::nullopt, 0}},
      {R"({"kind":"busy","stage":"making","percent":40.7})", {"drawing", 40, 0}},
      {R"({"kind":"busy","stage":"making"})", {"accepted", std::nullopt, 0}},
      {R"({"kind":"busy","percent":100})", {"downloading", std::nullopt, 0}},
      {R"({"kind":"busy","stage":"making","percent":true})", {"accepted", std::nullopt, 0}},
  };
  for (const Case& c : cases) {
    hub.live["o"] = orx::loads(c.live);
    EXPECT_EQ(st::_other_phase(&hub, "o"), c.want) << c.live;
  }
  hub.live["o"] = orx::loads(R"({"kind":"busy","stage":"making","percent":NaN})");
  // A percent that is no finite number reads as none: the bridge took the job, no progress yet.
  EXPECT_EQ(st::_other_phase(&hub, "o"), (st::OtherPhase{"accepted", std::nullopt, 0}));
  hub.raise.insert("flow_live");
  EXPECT_EQ(st::_other_phase(&hub, "o"), (st::OtherPhase{"drawing", std::nullopt, 0}));
}

}  // namespace
