// The view logic of image sets: colours, displayed sets, roles, state codes, own images, the
// images-per-view setting, code counts and the short texts.
#include "ai_project/orvex_aiset.h"
#include "aiproject_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace orvex_aiset;
using aiproject_test::J;
using ::testing::ElementsAre;

// Two sets whose ids give the same colour, one set without a key image, a sample key camera.
const Json kData = J(R"({
  "aspects": {"light": {"variants": [{"id": "golden", "name": "Golden", "text": "Warm low sun."}]}},
  "spaces": {"a0000001": {"name": "Kitchen"}, "a0000009": {"name": "Hall"}, "b0000000": {"name": "Bath"},
             "c0000000": {"name": "Refs"}},
  "cameras": {
    "K1": {"name": "k1", "room": "a0000001", "anchor": 2, "versions": [
      {"v": 1, "desc": {"light": "render"}}, {"v": 2, "desc": {"light": "golden"}, "flow": {"own": true}}]},
    "F1": {"name": "f1", "room": "a0000001", "used": 1, "versions": [{"v": 1, "flow": {"own": true}}, {"v": 2}]},
    "F2": {"name": "f2", "room": "a0000001", "versions": [{"v": 1, "flow": {"own": true}}, {"v": 2, "flow": {}}]},
    "K2": {"name": "k2", "room": "a0000009", "anchor": 1, "versions": [{"v": 1, "desc": {"light": "deleted"}}]},
    "G1": {"name": "g1", "room": "a0000009"},
    "B1": {"name": "b1", "room": "b0000000", "versions": [{"v": 1}]},
    "S1": {"name": "", "room": "c0000000", "sample": "ref.jpg", "sample_of": "F1", "anchor": 1,
           "versions": [{"v": 1, "desc": {"light": "render"}}]},
    "R1": {"name": "r1", "room": "c0000000"}}})");

TEST(SetView, ColoursReadTheIdAsHexElseSumItsCodePoints) {
  const struct {
    Json sid;
    const char* want;
  } rows[] = {{"", "#4fc3f7"},         {nullptr, "#4fc3f7"},         {"1a2b3c4d5e6f", "#4dd0e1"},
              {"ffffffff", "#a1887f"}, {"FFFFFFFF", "#a1887f"},      {"set-0001", "#9575cd"},
              {"-1", "#a1887f"},       {"+a", "#9575cd"},            {"-", "#4dd0e1"},
              {"0x10", "#aed581"},     {"1_0", "#4fc3f7"},           {"12345678zz", "#4fc3f7"}};
  for (const auto& r : rows) EXPECT_EQ(set_color(r.sid), r.want) << r.sid.dump();
}

TEST(SetView, SetsListKeyedSetsWithFreeColours) {
  const Json all = sets(kData);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["sid"], "a0000001");
  EXPECT_EQ(all[0]["hero"], "K1");
  EXPECT_EQ(all[0]["v"], 2);
  EXPECT_EQ(all[0]["light"], "golden");
  EXPECT_EQ(all[0]["members"], J(R"(["F1", "F2"])"));
  EXPECT_EQ(all[0]["cams"], J(R"(["K1", "F1", "F2"])"));
  EXPECT_EQ(all[0]["color"], "#aed581");
  EXPECT_EQ(all[0]["space"]["key"], "a0000001");
  // Same colour as the first set by its id: the next free one.
  EXPECT_EQ(all[1]["sid"], "a0000009");
  EXPECT_EQ(all[1]["color"], "#9575cd");
  EXPECT_EQ(all[1]["light"], "");  // its light variant was deleted
  EXPECT_EQ(all[2]["sid"], "c0000000");
  EXPECT_EQ(all[2]["sample"], true);
  EXPECT_EQ(all[2]["render_of"], "F1");
  EXPECT_EQ(all[2]["light"], "sample");
  EXPECT_EQ(all[0]["render_of"], "");
  // Only the scene's cameras count; a sample key camera stays.
  const Json scene = sets(kData, J(R"({"F1": "f1", "R1": "r1", "K2": "k2"})"));
  ASSERT_EQ(scene.size(), 2u);
  EXPECT_EQ(scene[0]["sid"], "a0000009");
  EXPECT_EQ(scene[1]["cams"], J(R"(["S1", "R1"])"));
  EXPECT_EQ(sets(Json::object()), Json::array());
  EXPECT_EQ(sets(nullptr), Json::array());
}

TEST(SetView, ColoursRepeatOnlyOnceThePaletteIsUsedUp) {
  Json data = J(R"({"spaces": {}, "cameras": {}})");
  for (int i = 0; i < 9; ++i) {
    const std::string sid = "0000000" + std::to_string(i % 2);  // every id gives one of two colours
    const std::string key = sid + std::to_string(i);
    data["spaces"][key] = J(R"({"name": ""})");
    data["cameras"]["c" + std::to_string(i)] = Json{{"room", key}, {"anchor", 1}};
  }
  std::vector<std::string> colours;
  for (const Json& entry : sets(data)) colours.push_back(entry["color"]);
  ASSERT_EQ(colours.size(), 9u);
  EXPECT_EQ(std::set<std::string>(colours.begin(), colours.begin() + 8).size(), 8u);
  EXPECT_EQ(colours[8], set_color(data["cameras"]["c8"]["room"]));
}

TEST(SetView, KeyLight) {
  EXPECT_EQ(key_light(kData, "K1", 2), "golden");
  EXPECT_EQ(key_light(kData, "K1", 2.0), "golden");
  EXPECT_EQ(key_light(kData, "K1", 1), "render");
  EXPECT_EQ(key_light(kData, "K1", 7), "");
  EXPECT_EQ(key_light(kData, "K2", 1), "");  // deleted light variant
  EXPECT_EQ(key_light(kData, "S1", 9), "sample");
  EXPECT_EQ(key_light(kData, "nobody", 1), "");
}

TEST(SetView, RoleOfAView) {
  const Json all = sets(kData);
  const struct {
    const char* cam;
    const char* word;
    const char* sid;
  } rows[] = {{"K1", "key", "a0000001"}, {"F2", "follower", "a0000001"}, {"G1", "follower", "a0000009"},
              {"B1", "out", nullptr},    {"nobody", "out", nullptr}};
  for (const auto& r : rows) {
    const auto [word, entry] = role(kData, r.cam, nullptr, all);
    EXPECT_EQ(word, r.word) << r.cam;
    EXPECT_EQ(entry.is_null() ? Json() : entry["sid"], r.sid ? Json(r.sid) : Json()) << r.cam;
    EXPECT_EQ(role(kData, r.cam).first, r.word) << r.cam;
  }
  // A given empty list is used as it is.
  EXPECT_EQ(role(kData, "K1", nullptr, Json::array()), (std::pair<std::string, Json>{"out", nullptr}));
  // The first matching entry decides.
  const Json twice = J(R"([{"hero": "A", "members": ["B"]}, {"hero": "B", "members": ["A"]}])");
  EXPECT_EQ(role(kData, "B", nullptr, twice).first, "follower");
  EXPECT_EQ(role(kData, "A", nullptr, twice).first, "key");
}

TEST(SetView, OwnImageIsTheCurrentVersions) {
  EXPECT_TRUE(is_own(kData, "K1"));    // anchor version 2 was drawn alone
  EXPECT_TRUE(is_own(kData, "F1"));    // used version 1
  EXPECT_FALSE(is_own(kData, "F2"));   // last version, drawn with the set
  EXPECT_FALSE(is_own(kData, "G1"));   // no versions
  EXPECT_FALSE(is_own(kData, "nobody"));
  EXPECT_ANY_THROW(is_own(J(R"({"cameras": {"x": {"versions": [{"file": "a.png"}]}}})"), "x"));
}

TEST(SetView, StateCodes) {
  using orvex_aiproject::CardState;
  const CardState stale{"redo", {"anchor_changed"}, nullptr, {}};
  const CardState redo{"redo", {"request"}, nullptr, {}};
  const CardState queued{"none", {}, Json{{"kind", "queued"}}, {}};
  const CardState busy{"done", {}, Json{{"kind", "busy"}}, {}};
  const CardState pick{"pick_anchor", {"no_anchor"}, nullptr, {}};
  const CardState fine{"done", {}, nullptr, {}};
  const CardState none{"none", {}, nullptr, {}};
  const struct {
    const char* role;
    const CardState* card;
    bool busy, own, wait;
    const char* want;
  } rows[] = {
      {"out", &stale, true, true, true, "out"},   {"key", nullptr, true, false, false, "key"},
      {"follower", nullptr, false, false, false, "none"},
      {"follower", &fine, true, false, true, "drawing"},  {"follower", &busy, false, false, false, "drawing"},
      {"follower", &fine, false, true, true, "wait"},     {"follower", &queued, false, false, false, "wait"},
      {"follower", &none, false, true, false, "none"},    {"follower", &stale, false, false, false, "stale"},
      {"follower", &stale, false, true, false, "own"},    {"follower", &redo, false, false, false, "redo"},
      {"follower", &pick, false, false, false, "none"},   {"follower", &fine, false, false, false, "ok"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(code_of(r.role, r.card, r.busy, r.own, r.wait), r.want) << r.role << " " << (r.card ? r.card->kind : "-");
  for (const std::string_view code : CODES) EXPECT_EQ(state_icon(code).empty(), code == "out") << code;
  EXPECT_EQ(state_icon("stale"), "state_redo");
  EXPECT_EQ(state_icon("bogus"), "");
}

TEST(SetView, PerViewAndCounts) {
  const struct {
    Json n;
    long long want;
  } rows[] = {{true, 1}, {false, 1}, {"3", 3}, {" 4 ", 4}, {2.7, 2}, {0, 1},        {5, 1},
              {-2, 1},   {"2.5", 1}, {nullptr, 1}, {4, 4}, {std::nan(""), 1}, {1e300, 1}, {"x", 1}};
  for (const auto& r : rows) {
    set_per_view(3);  // a refused value goes back to 1, not to the last choice
    EXPECT_EQ(set_per_view(r.n), r.want) << r.n.dump();
    EXPECT_EQ(PER_VIEW(), r.want);
  }
  set_per_view(1);

  const Json c = counts(J(R"(["ok", "ok", "stale", "bogus", 3, null])"));
  std::vector<std::string> keys;
  for (const auto& [k, v] : c.items()) {
    keys.push_back(k);
    EXPECT_EQ(v, k == "ok" ? 2 : k == "stale" ? 1 : 0) << k;
  }
  EXPECT_EQ(keys, std::vector<std::string>(CODES.begin(), CODES.end()));
  EXPECT_EQ(counts(nullptr)["none"], 0);
}

TEST(SetTexts, WhyShort) {
  const struct {
    Json in;
    const char* want;
  } rows[] = {{"  Anchor changed \n", "anchor changed"},
              {"Ánh sáng Mới", "ánh sáng Mới"},
              {"1 View", "1 View"},
              {"ok", "ok"},
              {"   ", ""},
              {nullptr, ""}};
  for (const auto& r : rows) EXPECT_EQ(why_short(r.in), r.want) << r.in.dump();
}

TEST(SetTexts, KindNameIsTheSetNameWhenItNamesARoom) {
  const Json data = J(R"({"spaces": {"s1": {"name": "  Phòng   ngủ \t master "}, "s2": {"name": "Set 2"},
                                     "s3": {"name": null}},
    "cameras": {"a": {"room": "s1"}, "b": {"room": "s2"}, "c": {}, "d": {"room": "gone"}, "e": {"room": "s3"}}})");
  EXPECT_EQ(kind_name(data, "a"), "Phòng ngủ master");
  for (const char* cam : {"b", "c", "d", "e", "nobody"}) EXPECT_EQ(kind_name(data, cam), "") << cam;
  EXPECT_EQ(kind_name(nullptr, "a"), "");
}

}  // namespace
