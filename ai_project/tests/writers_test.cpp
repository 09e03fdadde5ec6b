// Every writer of the description and image-set tests on the fixture project: one revision
// per write, none for "no change", and the stored file untouched while another holder has
// the lock or the disk is short of space.
#include "sets_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;

struct Writer {
  const char* name;
  std::function<std::string(const std::string&)> change;     // a write that changes the record
  std::function<std::string(const std::string&)> no_change;  // a call that changes nothing (may be empty)
};

std::vector<Writer> writers() {
  using V = std::vector<std::string>;
  return {
      {"set_camera_place", [](auto f) { return set_camera_place(f, kCamA, Json("exterior")).error; },
       [](auto f) { return set_camera_place(f, kCamA, Json("nope")).error; }},
      {"set_space_request", [](auto f) { return set_space_request(f, kSet1, Json("Warm")).error; },
       [](auto f) { return set_space_request(f, kSet2, Json("Warm  light")).error; }},
      {"set_space_sky", [](auto f) { return set_space_sky(f, kSet1, Json("Sky"), Json::array({kCamA, 2})).error; },
       [](auto f) { return set_space_sky(f, kSet1, Json("Sky"), Json()).error; }},
      {"place_cameras", [](auto f) { return place_cameras(f, {kCamD}).error; },
       [](auto f) { return place_cameras(f, {kCamA}).error; }},
      {"set_space_name", [](auto f) { return set_space_name(f, kSet1, Json("N")).error; },
       [](auto f) { return set_space_name(f, "00000000", Json("N")).error; }},
      {"move_cameras", [](auto f) { return move_cameras(f, V{kCamB}, kSet2).error; },
       [](auto f) { return move_cameras(f, V{kCamB}, kSet1).error; }},
      {"dissolve_set", [](auto f) { return dissolve_set(f, kSet1).error; },
       [](auto f) { return dissolve_set(f, "00000000").error; }},
      {"reset_cameras", [](auto f) { return reset_cameras(f, V{kCamB}).error; },
       [](auto f) { return reset_cameras(f, V{"gone"}).error; }},
      {"make_set", [](auto f) { return make_set(f, kCamC, Json(1), V{kCamD}).error; },
       [](auto f) { return make_set(f, kCamC, Json(7)).error; }},
      {"add_light_variant", [](auto f) { return add_light_variant(f, Json("N"), Json("T")).error; }, nullptr},
      {"set_camera_desc", [](auto f) { return set_camera_desc(f, kCamA, std::nullopt, Json("oak")).error; },
       [](auto f) { return set_camera_desc(f, kCamA, Json("vgone")).error; }},
      {"set_lights", [](auto f) { return set_lights(f, V{kCamA}, Json("golden")).error; },
       [](auto f) { return set_lights(f, V{kCamA}, Json("render")).error; }},
      {"put_suggestions", [](auto f) { return put_suggestions(f, "o", "light", "k", J(R"([{"text": "t"}])")).error; },
       nullptr},
      {"drop_version", [](auto f) { return drop_version(f, kCamC, Json(1)).error; },
       [](auto f) { return drop_version(f, kCamA, Json(2)).error; }},
      {"put_version_back", [](auto f) { return put_version_back(f, kCamC, Json{{"v", 3}, {"file", "c3.png"}}).error; },
       nullptr},
      {"rekey_views",
       [](auto f) { return rekey_views(f, V{kCamB}, {kCamA, 2}, {kCamC, 1}).error; },
       [](auto f) { return rekey_views(f, V{kCamC}, {kCamA, 2}, {kCamC, 1}).error; }},
  };
}

TEST(Writers, OneRevisionPerWriteAndNoneForNoChange) {
  for (const Writer& w : writers()) {
    FixtureStore store;
    const long long rev = store.rev();
    if (w.no_change) {
      EXPECT_EQ(w.no_change(store.folder()), "") << w.name;
      EXPECT_EQ(store.rev(), rev) << w.name;
    }
    EXPECT_EQ(w.change(store.folder()), "") << w.name;
    EXPECT_EQ(store.rev(), rev + 1) << w.name;
  }
}

TEST(Writers, BusyAndShortOfSpaceLeaveTheFileAsItWas) {
  for (const Writer& w : writers()) {
    FixtureStore store;
    const std::string before = store.bytes();
    EXPECT_EQ(store.busy([&] { return w.change(store.folder()); }), "busy") << w.name;
    EXPECT_EQ(store.short_of_space([&] { return w.change(store.folder()); }), "space") << w.name;
    EXPECT_EQ(store.bytes(), before) << w.name;
  }
}

TEST(Writers, TheThirdMemberIsEmptyWhenNothingRan) {
  FixtureStore store;
  InstantWaits waits;
  const WriteResult<std::vector<std::string>> moved = [&] {
    orx::platform::FileLock holder;
    holder.try_lock(store.folder() + "/.project.lock");
    return move_cameras(store.folder(), {kCamB}, kSet2);
  }();
  EXPECT_EQ(moved.error, "busy");
  EXPECT_FALSE(moved.record);
  EXPECT_TRUE(moved.made.empty());
  EXPECT_TRUE(set_lights(store.folder() + "/none", {kCamA}, Json("golden")).made.empty());
}

}  // namespace
