// The AI camera card: its kind, reasons and notes on the small fixture project, the overlay of
// a live job record and the phase word of a running image job.
#include "sets_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;
using Words = std::vector<std::string>;

// The fixture with set 1 keyed at A:2 (B's image made from it) and a look change at time 100.
Json card_project() {
  Json data = *clean_project(fixture_project());
  data["brief"]["look_at"] = 100;
  data["aspects"]["at"] = Json{{"light", 100}};
  return data;
}

Json set_view(const Json& data, const std::string& cam) {
  for (const Json& view : spaces(data))
    for (const Json& id : view["cams"])
      if (id == cam) return view;
  return nullptr;
}

const Json kKeyed = Json{{"anchor", Json::array({kCamA, 2})}, {"lead", kCamA}, {"cams", Json::array({kCamA, kCamB})},
                         {"look_changed", false}};

TEST(CardState, KindsReasonsAndNotes) {
  const Json data = card_project();
  // No images: "none", the overlay still computed.
  const CardState none = card_state(data, kCamD, nullptr, true, J(R"({"state": "error", "reason": "x"})"));
  EXPECT_EQ(none.kind, "none");
  EXPECT_TRUE(none.reasons.empty() && none.notes.empty());
  EXPECT_EQ(none.temp["kind"], "error");
  EXPECT_EQ(card_state(Json(), kCamA).kind, "none");

  // A set without a key image: every camera with images picks one; only the lead's status says so.
  const Json unkeyed = set_view(data, kCamC);
  ASSERT_TRUE(unkeyed.is_object());
  for (const std::string& cam : {kCamC, kSample}) {
    const CardState s = card_state(data, cam);
    EXPECT_EQ(s.kind, "pick_anchor") << cam;
    EXPECT_THAT(s.reasons, ElementsAre("no_anchor"));
  }
  EXPECT_EQ(camera_status(data, kCamC, unkeyed), "pick_anchor");
  EXPECT_EQ(camera_status(data, kSample, unkeyed), "ok");

  // The key camera: aspects of its key image only while the set's look changed; never no_ref.
  EXPECT_EQ(card_state(data, kCamA, kKeyed).kind, "done");
  Json looked = kKeyed;
  looked["look_changed"] = true;
  const CardState key = card_state(data, kCamA, looked);
  EXPECT_EQ(key.kind, "redo");
  EXPECT_THAT(key.reasons, ElementsAre("light"));

  // A stale image, a moved view and a changed light, listed in the fixed order.
  Json stale = data;
  stale["cameras"][kCamA]["anchor"] = 1;
  stale["cameras"][kCamB]["versions"][0]["at"] = 10;
  const CardState redo =
      card_state(stale, kCamB, kKeyed, true, nullptr, J(R"({"desc": " ABCDEF12", "now": "00000000"})"));
  EXPECT_EQ(redo.kind, "redo");
  EXPECT_THAT(redo.reasons, ElementsAre("anchor_changed", "light", "view"));

  // A camera whose image was not made from the key image.
  Json other = data;
  other["cameras"][kCamB]["versions"][0]["refs"] = Json::array();
  EXPECT_THAT(card_state(other, kCamB, kKeyed).reasons, ElementsAre("no_ref"));

  // Done, with the key image's brief changed and a doubtful newest image.
  Json doubt = data;
  doubt["cameras"][kCamB]["versions"][0]["doubt"] = true;
  const CardState done = card_state(doubt, kCamB, kKeyed);
  EXPECT_EQ(done.kind, "done");
  EXPECT_THAT(done.notes, ElementsAre("differs", "doubt"));
}

TEST(CardState, ViewSignatures) {
  Json data = card_project();
  data["brief"].erase("look_at");
  const std::pair<Json, std::string> views[] = {
      {J(R"({"desc": "abcdef12"})"), "done"},
      {J(R"({"now": "abcdef12"})"), "done"},
      {J(R"({"desc": "ABCDEF12", "now": "abcdef12"})"), "done"},
      {J(R"({"desc": "abcdefgh", "now": "abcdef12"})"), "done"},
      {J(R"({"desc": "abcdef1", "now": "abcdef12"})"), "done"},
      {J(R"({"desc": 12345678, "now": "abcdef12"})"), "redo"},
      {J(R"({"desc": "abcdef13", "now": "abcdef12"})"), "redo"},
  };
  for (const auto& [view, kind] : views) EXPECT_EQ(card_state(data, kCamB, kKeyed, true, nullptr, view).kind, kind) << view;
  EXPECT_EQ(clean_view_sig("  ABCDEF12\n"), "abcdef12");
  EXPECT_EQ(clean_view_sig(std::string(65, 'a')), "");
  EXPECT_EQ(clean_view_sig(nullptr), "");
}

TEST(CardTemp, Overlays) {
  struct Case {
    std::string flow;
    bool has_host;
    std::string want;  // the overlay in its key order, "null" for none
  };
  const Case cases[] = {
      {R"({"describing": true, "state": "error"})", true,
       R"({"kind":"busy","step":1,"percent":null,"n":0,"reason":"","primary":"","phase":"describing"})"},
      {R"({"state": "error", "reason": "quota"})", true,
       R"({"kind":"error","step":0,"percent":null,"n":0,"reason":"quota","primary":"retry"})"},
      {R"({"state": "ready", "n": 3})", true,
       R"({"kind":"waiting_import","step":0,"percent":null,"n":3,"reason":"","primary":"import"})"},
      {R"({"state": "ready", "n": 300})", true,
       R"({"kind":"waiting_import","step":0,"percent":null,"n":0,"reason":"","primary":"import"})"},
      {R"({"state": "busy", "stage": "queued", "ahead": 2})", true,
       R"({"kind":"queued","step":0,"percent":null,"n":3,"reason":"","primary":"","phase":"queued"})"},
      {R"({"state": "busy", "stage": "queued", "ahead": 0})", true,
       R"({"kind":"busy","step":2,"percent":null,"n":0,"reason":"","primary":"","phase":"sending"})"},
      {R"({"state": "busy", "stage": "queued", "ahead": 150})", true,
       R"({"kind":"busy","step":2,"percent":null,"n":0,"reason":"","primary":"","phase":"sending"})"},
      {R"({"state": "busy", "stage": "making", "percent": 42.7})", true,
       R"({"kind":"busy","step":2,"percent":42,"n":0,"reason":"","primary":"","phase":"drawing"})"},
      {R"({"state": "busy", "stage": "making", "percent": 100})", true,
       R"({"kind":"busy","step":3,"percent":null,"n":0,"reason":"","primary":"","phase":"downloading"})"},
      {R"({"state": "busy", "stage": "making", "percent": true})", true,
       R"({"kind":"busy","step":2,"percent":null,"n":0,"reason":"","primary":"","phase":"accepted"})"},
      {R"({"plugin_q": 0, "copied": true})", false,
       R"({"kind":"copied","step":0,"percent":null,"n":0,"reason":"","primary":"import"})"},
      {R"({"plugin_q": 250, "plugin_q_paused": "bridge closed"})", true,
       R"({"kind":"queued","step":0,"percent":null,"n":1,"reason":"","primary":"unqueue","phase":"queued","paused":"bridge closed"})"},
      {R"({"plugin_q": 2, "plugin_q_paused": ""})", true,
       R"({"kind":"queued","step":0,"percent":null,"n":2,"reason":"","primary":"unqueue","phase":"queued"})"},
      {R"({"copied": true})", true, "null"},
      {R"({"state": "idle"})", true, "null"},
      {"null", true, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(ordered(card_temp(J(c.flow), c.has_host)), ordered(J(c.want))) << c.flow;
}

TEST(FlowPhase, Rules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json stage, percent;
    bool describing;
    Json ahead;
    std::string phase;
    std::optional<long long> pct;
  };
  const Case cases[] = {
      {"making", 50, true, 0, "describing", std::nullopt},   {"queued", nullptr, false, 3, "queued", std::nullopt},
      {"queued", nullptr, false, 0, "sending", std::nullopt}, {"attach", 20, false, 0, "sending", std::nullopt},
      {"download", 5, false, 0, "downloading", std::nullopt}, {"done", nullptr, false, 0, "downloading", std::nullopt},
      {"making", 100.0, false, 0, "downloading", std::nullopt}, {"making", nullptr, false, 0, "accepted", std::nullopt},
      {"making", "50", false, 0, "accepted", std::nullopt},   {"", nullptr, false, 0, "drawing", std::nullopt},
      {"making", 99.9, false, 0, "drawing", 99},              {"", -5, false, 0, "drawing", 0},
      {"making", nan, false, 0, "accepted", std::nullopt},    {"making", inf, false, 0, "accepted", std::nullopt},
      {"making", -inf, false, 0, "accepted", std::nullopt},   {"", nan, false, 0, "drawing", std::nullopt},
      {"making", -1e300, false, 0, "drawing", 0},
  };
  for (const Case& c : cases) {
    const auto [phase, pct] = flow_phase(c.stage, c.percent, c.describing, c.ahead);
    EXPECT_EQ(phase, c.phase) << c.stage << " " << c.percent;
    EXPECT_EQ(pct, c.pct) << c.stage << " " << c.percent;
  }
}

}  // namespace
