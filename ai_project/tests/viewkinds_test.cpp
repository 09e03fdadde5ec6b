// A camera's view kind and view reading, and the lights tried per view kind, written through
// the fixture project (variants "golden" and "v0000abcd").
#include "sets_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ViewKind, SetAndClear) {
  FixtureStore store;
  int writes = store.writes();
  EXPECT_EQ(set_view_kind(store.folder(), kCamA, "tower").error, "");  // no kind to clear
  EXPECT_EQ(set_view_kind(store.folder(), "ffffffffffffffff", "interior", {kCamB}).error, "");
  EXPECT_EQ(store.writes(), writes);

  ASSERT_EQ(set_view_kind(store.folder(), kCamB, "exterior").error, "");
  writes = store.writes();
  ASSERT_EQ(set_view_kind(store.folder(), kCamA, "interior", {kCamB, kCamC, "ffffffffffffffff"}).error, "");
  EXPECT_EQ(store.writes(), writes + 1);
  Json cams = store.data()["cameras"];
  EXPECT_EQ(cams[kCamA]["kind"], "interior");
  EXPECT_EQ(cams[kCamB]["kind"], "exterior");  // a kind of its own stays
  EXPECT_EQ(cams[kCamC]["kind"], "interior");
  EXPECT_FALSE(cams.contains("ffffffffffffffff"));

  EXPECT_EQ(set_view_kind(store.folder(), kCamA, "interior", {kCamB, kCamC}).error, "");
  EXPECT_EQ(store.writes(), writes + 1);

  ASSERT_EQ(set_view_kind(store.folder(), kCamB, "Exterior").error, "");  // outside the list: cleared
  EXPECT_FALSE(store.data()["cameras"][kCamB].contains("kind"));
  EXPECT_EQ(store.busy([&] { return set_view_kind(store.folder(), kCamB, "aerial").error; }), "busy");
}

TEST(ViewGeo, VerdictDecides) {
  FixtureStore store;
  const Json reading = J(R"({"kind": "interior", "why": "walls", "lean": "", "h": 1500, "pitch": 120, "cover": 3,
                             "walls": 4, "label": "interior", "extra": 1})");
  ASSERT_EQ(set_view_geo(store.folder(), kCamA, reading).error, "");
  EXPECT_EQ(ordered(store.data()["cameras"][kCamA]["geo"]),
            ordered(J(R"({"kind":"interior","why":"walls","lean":"","h":1500,"pitch":0,"cover":3,"walls":4,"label":"interior"})")));

  const int writes = store.writes();
  Json moved = reading;
  moved["h"] = 9000;
  EXPECT_EQ(set_view_geo(store.folder(), kCamA, moved).error, "");
  EXPECT_EQ(store.writes(), writes);
  EXPECT_EQ(store.data()["cameras"][kCamA]["geo"]["h"], 1500);

  moved["lean"] = "exterior";
  ASSERT_EQ(set_view_geo(store.folder(), kCamA, moved).error, "");
  EXPECT_EQ(store.data()["cameras"][kCamA]["geo"]["h"], 9000);

  ASSERT_EQ(set_view_geo(store.folder(), kCamA, "gone").error, "");
  EXPECT_FALSE(store.data()["cameras"][kCamA].contains("geo"));
  const int cleared = store.writes();
  EXPECT_EQ(set_view_geo(store.folder(), kCamA, nullptr).error, "");
  EXPECT_EQ(set_view_geo(store.folder(), "ffffffffffffffff", reading).error, "");
  EXPECT_EQ(store.writes(), cleared);
}

TEST(TryLights, ReadAndWrite) {
  EXPECT_THAT(try_lights(Json(), "interior"), IsEmpty());
  const Json held = J(R"({"aspects": {"light": {"variants": [{"id": "golden"}, {"id": "dawn"}, {"id": "noon"}]}},
      "settings": {"try_lights": {"interior": ["gone", "render", "golden", 7, "dawn", "noon"]}}})");
  EXPECT_THAT(try_lights(held, "interior"), ElementsAre("render", "golden", "dawn", "noon"));
  EXPECT_THAT(try_lights(held, "aerial"), IsEmpty());

  FixtureStore store;
  ASSERT_EQ(set_try_lights(store.folder(), "aerial", Json::array({"render", "render", "golden", 7})).error, "");
  EXPECT_EQ(store.data()["settings"]["try_lights"]["aerial"], Json::array({"render", "golden"}));

  const int writes = store.writes();
  EXPECT_EQ(set_try_lights(store.folder(), "aerial", Json::array({"render", "golden"})).error, "");
  EXPECT_EQ(set_try_lights(store.folder(), "roof", Json::array({"render"})).error, "");
  EXPECT_EQ(set_try_lights(store.folder(), "interior", Json::array()).error, "");
  EXPECT_EQ(store.writes(), writes);

  ASSERT_EQ(set_try_lights(store.folder(), "aerial", nullptr).error, "");
  EXPECT_FALSE(store.data()["settings"].contains("try_lights") &&
               store.data()["settings"]["try_lights"].contains("aerial"));
  EXPECT_EQ(store.short_of_space([&] { return set_try_lights(store.folder(), "exterior", Json::array({"render"})).error; }),
            "space");
}

TEST(TryLights, KeepsFourDistinct) {
  FixtureStore store;
  ASSERT_TRUE(update_project(store.folder(), [](Json& data) {
                data["aspects"]["light"]["variants"] = J(R"([{"id": "a1", "name": "A", "text": "a"},
                    {"id": "b2", "name": "B", "text": "b"}, {"id": "c3", "name": "C", "text": "c"},
                    {"id": "d4", "name": "D", "text": "d"}, {"id": "e5", "name": "E", "text": "e"}])");
                return true;
              }).record);
  ASSERT_EQ(set_try_lights(store.folder(), "interior", Json::array({"a1", "a1", "render", "b2", "c3", "d4", "e5"})).error,
            "");
  EXPECT_THAT(try_lights(store.data(), "interior"), ElementsAre("a1", "render", "b2", "c3"));
}

}  // namespace
