// Set draw plans, time estimates, key swaps and their undo, lost sets and join candidates.
#include "ai_project/orvex_aiset.h"
#include "aiproject_test_util.h"
#include "core/orx_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace orvex_aiset;
using aiproject_test::J;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Key camera K (image 3); followers with every kind of code, F5 without one.
const Json kSet = J(R"({"sid": "s1", "name": "", "hero": "K", "v": 3, "sample": false,
  "members": ["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"],
  "cams": ["K", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"]})");
const Json kCodes = J(R"({"K": "key", "F1": "ok", "F2": "stale", "F3": "wait", "F4": "none",
  "F6": "drawing", "F7": "own", "F8": "redo", "G1": "ok"})");

TEST(DrawPlan, ListsPlanAndCount) {
  EXPECT_THAT(draw_list(kSet, kCodes), ElementsAre("F2", "F4", "F8"));
  const Json quiet = J(R"({"sid": "s2", "hero": "G", "v": 1, "members": ["G1"], "cams": ["G", "G1"]})");
  const DrawPlan plan = draw_plan(Json::array({quiet, kSet}), kCodes);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].first["sid"], "s1");
  EXPECT_EQ(plan_count(plan), 3);
  EXPECT_EQ(plan_count({}), 0);
  EXPECT_THAT(draw_plan(Json::array({quiet}), kCodes), IsEmpty());
}

TEST(DrawPlan, MinutesRoundHalvesToEven) {
  const struct {
    Json images, drafts;
    long long want;
  } rows[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 2}, {5, 0, 2},   {7, 0, 4},   {9, 0, 4},
              {0, 1, 2}, {4, 4, 8}, {3.9, 0, 2}, {true, 0, 1}, {-8, 0, 1}, {0, 2.5, 3}};
  for (const auto& r : rows) EXPECT_EQ(minutes(r.images, r.drafts), r.want) << r.images.dump() << " " << r.drafts.dump();
  EXPECT_EQ(minutes(std::numeric_limits<long long>::max()), std::numeric_limits<long long>::max() / 2 + 1);  // x.5, odd: up
  // Values that cannot be read as a count are refused, never cast.
  const double inf = std::numeric_limits<double>::infinity();
  for (const Json& bad : {Json(std::nan("")), Json(inf), Json(-inf), Json(1e300), Json(9.3e18),
                          Json(std::numeric_limits<unsigned long long>::max())})
    EXPECT_THROW(minutes(bad), orx::ValueError) << bad.dump();
  EXPECT_THROW(minutes(0, Json(inf)), orx::ValueError);
  EXPECT_THROW(minutes("3"), orx::TypeError);
  EXPECT_THROW(minutes(nullptr), orx::TypeError);
  EXPECT_THROW(minutes(std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max()), orx::ValueError);
}

TEST(KeySwap, SortsTheSetsCameras) {
  struct Row {
    const char* what;
    std::string hero;
    Json v;
    bool rematch, sample, same;
    std::vector<std::string> stale, kept, drawing, own, none, rematched;
  };
  const std::vector<std::string> kept{"F2", "F8"}, none{"F4", "F5"};
  const Row rows[] = {
      {"own key image", "K", 3, false, false, true, {"F1"}, kept, {"F6"}, {"F7"}, none, {}},
      {"same image as a real number", "K", 3.0, false, false, true, {"F1"}, kept, {"F6"}, {"F7"}, none, {}},
      {"another image of the key camera", "K", 2, false, false, false, {"F1"}, kept, {"F6"}, {"F7"}, none, {}},
      {"a follower's image", "F1", 1, false, false, false, {"K"}, kept, {"F6"}, {"F7"}, none, {}},
      {"a follower's image, rematched", "F1", 1, true, false, false, {}, kept, {"F6"}, {"F7"}, none, {"K"}},
      {"a sample key", "F4", 1, false, true, false, {"F1"}, kept, {"F6"}, {"F7"}, {"F5"}, {}},
  };
  for (const Row& r : rows) {
    Json set = kSet;
    set["sample"] = r.sample;
    const SwapEffect e = swap_effect(set, kCodes, r.hero, r.v, r.rematch);
    EXPECT_EQ(e.same, r.same) << r.what;
    EXPECT_EQ(e.stale, r.stale) << r.what;
    EXPECT_EQ(e.kept, r.kept) << r.what;
    EXPECT_EQ(e.drawing, r.drawing) << r.what;
    EXPECT_EQ(e.own, r.own) << r.what;
    EXPECT_EQ(e.none, r.none) << r.what;
    EXPECT_EQ(e.rematch, r.rematched) << r.what;
  }
  EXPECT_THROW(swap_effect(J(R"({"hero": "K", "v": 1})"), kCodes, "F1", 1), std::exception);
}

TEST(KeySwap, UndoWindow) {
  const Json rec = undo_record(kSet, 1000.0);
  EXPECT_EQ(rec, J(R"({"sid": "s1", "hero": "K", "v": 3, "at": 1000.0})"));
  const struct {
    Json record;
    double now;
    bool ok;
  } rows[] = {{nullptr, 1000, false}, {Json::object(), 1000, false}, {rec, 1600, true},
              {rec, 1600.5, false},   {rec, 900, true},              {J(R"({"sid": "s1"})"), 1000, false},
              {J(R"({"sid": "s1", "at": null})"), 500, true}};
  for (const auto& r : rows) EXPECT_EQ(undo_ok(r.record, r.now), r.ok) << r.record.dump() << " at " << r.now;
  // Without a time: the wall clock.
  EXPECT_TRUE(undo_ok(undo_record(kSet)));
  EXPECT_FALSE(undo_ok(rec));
}

const Json kScene = J(R"({"spaces": {
    "s1": {"name": ""}, "s2": {"name": "Gone"}, "s3": {"name": "Sampled"}, "s4": {"name": "Kept"}},
  "cameras": {
    "h1": {"name": "Old key", "room": "s1", "anchor": 4},
    "b1": {"name": "", "room": "s1"}, "a1": {"name": "", "room": "s1"}, "c1": {"name": "", "room": "s1"},
    "h2": {"name": "K2", "room": "s2", "anchor": 1}, "m2": {"room": "s2"},
    "smp": {"name": "", "room": "s3", "anchor": 1, "sample": "x.jpg"}, "m3": {"room": "s3"},
    "h4": {"room": "s4", "anchor": 2}, "k4": {"room": "s4", "anchor": 1}, "m4": {"room": "s4"}}})");

TEST(LostSets, OnlySetsWhoseKeyCameraLeftTheScene) {
  const Json names = J(R"({"b1": "bravo", "a1": "Alpha", "c1": "ALPHA", "m3": "x", "k4": "k", "m4": "m"})");
  const std::vector<LostSet> lost = lost_sets(kScene, names);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].sid, "s1");
  EXPECT_EQ(lost[0].name, "Old key");  // the set has no name of its own
  EXPECT_EQ(lost[0].hero, "h1");
  EXPECT_EQ(lost[0].hero_name, "Old key");
  EXPECT_EQ(lost[0].v, 4);
  EXPECT_THAT(lost[0].cams, ElementsAre("a1", "c1", "b1"));  // Alpha and ALPHA fold equal: stored order
  EXPECT_THAT(lost_sets(kScene, nullptr), IsEmpty());
  EXPECT_THAT(lost_sets(nullptr, names), IsEmpty());
  // An empty scene: s3's sample record is still there and holds the key.
  EXPECT_THAT(lost_sets(kScene, Json::object()), IsEmpty());
}

TEST(JoinCandidates, SameGroupOutsideEverySet) {
  const Json data = J(R"({"spaces": {"s1": {"name": "Set"}}, "cameras": {
    "me": {"name": "Me"}, "K": {"room": "s1", "anchor": 1, "versions": [{"v": 1, "file": "k.png"}]},
    "M": {"room": "s1"}, "X": {}, "Z": {}, "A": {}, "Y": {}, "N": {}}})");
  const Json groups = J(R"({"X": "g", "K": "g", "M": "g", "W": "g", "Z": "g", "Y": "h", "me": "g", "A": "g", "N": "g"})");
  const Json names = J(R"({"me": "Me", "X": "beta", "Z": "Beta", "A": "alpha", "K": "Key", "M": "Member", "N": ""})");
  EXPECT_THAT(join_candidates(data, "me", groups, names), ElementsAre("A", "X", "Z", "N"));
  EXPECT_THAT(join_candidates(data, "lonely", groups, names), IsEmpty());
  EXPECT_THAT(join_candidates(data, "me", nullptr, names), IsEmpty());
  EXPECT_THROW(join_candidates(data, "me", groups, J(R"({"X": 5})")), orx::TypeError);
}

}  // namespace
