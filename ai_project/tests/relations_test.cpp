// Camera relations: scores, levels, related cameras, borrowed anchors, stale references.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::kCamB;
using aiproject_test::kCamC;
const std::string kCamD = "dddddddddddddddd";
const std::string kCamE = "eeeeeeeeeeeeeeee";

Json cam(const std::string& room, long long anchor = 0) {
  Json c = Json{{"room", room}, {"anchor", anchor}, {"versions", Json::array()}};
  if (anchor) c["versions"].push_back(aiproject_test::version(static_cast<int>(anchor)));
  return c;
}

// A (set s1, anchored), B (s1), C (s2), D (s2, anchored), E (no set).
Json project(const Json& pairs = Json::object()) {
  Json data = Json{{"settings", {{"relate", {{"same", 0.35}, {"near", 0.1}}}}},
                   {"relations", {{"at", 0}, {"pairs", pairs}}},
                   {"spaces", {{"s1", {{"name", "Living"}}}, {"s2", {{"name", "Kitchen"}}}}},
                   {"cameras", Json::object()}};
  data["cameras"][kCamA] = cam("s1", 2);
  data["cameras"][kCamB] = cam("s1");
  data["cameras"][kCamC] = cam("s2");
  data["cameras"][kCamD] = cam("s2", 1);
  data["cameras"][kCamE] = cam("");
  return data;
}

TEST(Relations, KeysScoresAndLevels) {
  EXPECT_EQ(pair_key("b", "a"), "a|b");
  EXPECT_EQ(pair_key("a", "b"), "a|b");
  const Json data = project(Json{{pair_key(kCamA, kCamC), 0.35}});
  EXPECT_EQ(relation(data, kCamC, kCamA), 0.35);
  EXPECT_EQ(relation(data, kCamB, kCamC), 0.0);
  EXPECT_EQ(relation_level(data, 0.35), "same");
  EXPECT_EQ(relation_level(data, 0.1), "near");
  EXPECT_EQ(relation_level(data, 0.0999), "");
  EXPECT_EQ(relation_level(data, 0.0, true), "same");
}

TEST(Relations, RelatedListsTheSetFirstThenNearByScore) {
  const Json plain = project();
  EXPECT_EQ(related(plain, kCamA), (std::vector<RelatedCamera>{{kCamB, "same", 0.0}}));
  EXPECT_TRUE(related(plain, kCamE).empty());
  const Json scored = project(Json{{pair_key(kCamA, kCamC), 0.2}, {pair_key(kCamA, kCamD), 0.9},
                                   {pair_key(kCamA, kCamE), 0.05}});
  EXPECT_EQ(related(scored, kCamA),
            (std::vector<RelatedCamera>{{kCamB, "same", 0.0}, {kCamD, "near", 0.9}, {kCamC, "near", 0.2}}));
}

TEST(Relations, AnchorsToBorrow) {
  Json data = project(Json{{pair_key(kCamE, kCamC), 0.2}, {pair_key(kCamE, kCamD), 0.15},
                           {pair_key(kCamE, kCamA), 0.12}});
  EXPECT_TRUE(anchors_for(data, kCamA).empty());                        // its own set's key image is its own
  EXPECT_EQ(anchors_for(data, kCamB), (std::vector<Json>{J(R"(["aaaaaaaaaaaaaaaa", 2])")}));  // whatever the limit
  EXPECT_EQ(anchors_for(data, kCamB, 5).size(), 1u);
  // E is in no set: the closest near camera's set gives its anchor; C and D share one set
  EXPECT_EQ(anchors_for(data, kCamE), (std::vector<Json>{J(R"(["dddddddddddddddd", 1])")}));
  EXPECT_EQ(anchors_for(data, kCamE, 3),
            (std::vector<Json>{J(R"(["dddddddddddddddd", 1])"), J(R"(["aaaaaaaaaaaaaaaa", 2])")}));
  data["relations"]["pairs"] = Json::object();
  EXPECT_TRUE(anchors_for(data, kCamE).empty());
}

TEST(Relations, StaleReferences) {
  Json data = project();
  EXPECT_TRUE(out_of_sync(data, kCamE).empty());
  EXPECT_TRUE(out_of_sync(data, "nobody").empty());
  Json v = aiproject_test::version(1);
  v["refs"] = J(R"([{"cam": "aaaaaaaaaaaaaaaa", "v": 2}, {"cam": "dddddddddddddddd", "v": 3},
                    {"cam": "ffffffffffffffff", "v": 1}])");
  data["cameras"][kCamC]["versions"] = Json::array({v});
  EXPECT_EQ(out_of_sync(data, kCamC),
            (std::vector<StaleRef>{{kCamD, 3, 1}, {"ffffffffffffffff", 1, 0}}));
}

}  // namespace
