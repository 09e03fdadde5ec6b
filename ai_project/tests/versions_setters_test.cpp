// Version setters through the store's read-modify-write, and the version queries.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

#include "platform/orx_platform_clock.h"

#include <stdexcept>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::stored_project;
using aiproject_test::version;

class Setters : public ::testing::Test {
 protected:
  aiproject_test::FileStore store;
  const std::string kFolder = store.folder();
  void SetUp() override {
    Json v2 = version(2);
    v2["edit"] = J(R"({"of": 1, "kind": "region"})");
    v2["match"] = J(R"({"file": "img_2_match.jpg", "cam": "bbbbbbbbbbbbbbbb", "v": 1})");
    store.put(stored_project(Json{{"cameras", Json{{kCamA, Json{{"versions", Json::array({version(1), v2})},
                                                                                 {"used", 1}}}}}}));
  }
  // The stored revision and how many writes happened.
  long long rev() const { return (*store.get())["rev"].get<long long>(); }
  int writes() const { return store.writes(); }
  Json version_stored(int v) const { return (*store.get())["cameras"][kCamA]["versions"][v - 1]; }
};

TEST_F(Setters, UsedVersion) {
  for (auto [cam, v] : {std::pair{kCamA, 7LL}, std::pair{kCamA, 1LL}, std::pair{std::string(16, 'e'), 1LL}}) {
    const ProjectResult r = set_used(kFolder, cam, v);
    ASSERT_TRUE(r.record);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ((*r.record)["rev"], 3);
  }
  EXPECT_EQ(writes(), 0);
  const ProjectResult r = set_used(kFolder, kCamA, 2);
  EXPECT_EQ((*r.record)["cameras"][kCamA]["used"], 2);
  EXPECT_EQ((*r.record)["rev"], 4);
  EXPECT_EQ(rev(), 4);
  EXPECT_EQ(writes(), 1);
}

TEST_F(Setters, EditRecord) {
  for (Json edit : {Json("x"), Json::object(), J(R"({"of": 1, "kind": "region"})")}) {
    EXPECT_EQ(set_version_edit(kFolder, kCamA, 2, edit).error, "");
    EXPECT_EQ(writes(), 0) << edit;
  }
  EXPECT_EQ(version_stored(2)["edit"], J(R"({"of": 1, "kind": "region"})"));  // never removed here
  set_version_edit(kFolder, kCamA, 9, J(R"({"of": 1})"));
  EXPECT_EQ(writes(), 0);
  const ProjectResult r = set_version_edit(kFolder, kCamA, 1, J(R"({"of": 1, "kind": "tone"})"));
  EXPECT_EQ((*r.record)["cameras"][kCamA]["versions"][0]["edit"]["kind"], "tone");
  EXPECT_EQ(writes(), 1);
}

TEST_F(Setters, MatchedCopy) {
  // The same values write nothing; a version without a match loses nothing.
  set_version_match(kFolder, kCamA, 2, "C:\\out\\img_2_match.jpg", "BBBBBBBBBBBBBBBB", 1);
  set_version_match(kFolder, kCamA, 1, "", kCamA, 1);
  set_version_match(kFolder, kCamA, 5, "m.jpg", kCamA, 1);
  EXPECT_EQ(writes(), 0);
  const ProjectResult set = set_version_match(kFolder, kCamA, 1, "/abs/dir/new_match.jpg", kCamA, 2);
  EXPECT_EQ((*set.record)["cameras"][kCamA]["versions"][0]["match"],
            J(R"({"file": "new_match.jpg", "cam": "aaaaaaaaaaaaaaaa", "v": 2})"));
  EXPECT_EQ(writes(), 1);
  set_version_match(kFolder, kCamA, 2, "m.jpg", "not-an-id", 1);  // a rejected key removes the match
  EXPECT_FALSE(version_stored(2).contains("match"));
  set_version_match(kFolder, kCamA, 1, nullptr, nullptr, nullptr);
  EXPECT_FALSE(version_stored(1).contains("match"));
  EXPECT_EQ(writes(), 3);
}

TEST_F(Setters, MatchWanted) {
  set_match_wanted(kFolder);  // absent counts as wanted
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ((*set_match_wanted(kFolder, false).record)["settings"]["match_key"], false);
  EXPECT_EQ((*set_match_wanted(kFolder, 1).record)["settings"]["match_key"], true);
  EXPECT_EQ(writes(), 2);
  for (std::string s : {R"({})", R"({"settings": {}})", R"({"settings": {"match_key": null}})",
                        R"({"settings": {"match_key": 0}})", R"({"settings": {"match_key": "no"}})"})
    EXPECT_TRUE(match_wanted(J(s))) << s;
  EXPECT_TRUE(match_wanted(nullptr));
  EXPECT_FALSE(match_wanted(J(R"({"settings": {"match_key": false}})")));
}

TEST_F(Setters, StoreFailuresPassThrough) {
  {
    orx::platform::set_free_bytes_for_tests([](const std::string&) { return 1024LL; });
    EXPECT_EQ(set_used(kFolder, kCamA, 2).error, "space");
    orx::platform::set_free_bytes_for_tests([](const std::string&) { return 1LL << 40; });
  }
  {
    orx::platform::FileLock held;
    ASSERT_EQ(held.try_lock(kFolder + "/.project.lock"), 0);
    double now = 0;
    orx::platform::set_monotonic_clock_for_tests([&] { return now; });
    orx::platform::set_sleep_for_tests([&](double s) { now += s; });
    EXPECT_EQ(set_used(kFolder, kCamA, 2).error, "busy");
    orx::platform::set_sleep_for_tests({});
    orx::platform::set_monotonic_clock_for_tests({});
  }
  orx_test::TempDir other;
  EXPECT_EQ(set_used(other.path(), kCamA, 2).error, "missing");
  orx_test::write_all(other.path("project.json"), R"({"schema": 0})");
  EXPECT_EQ(set_used(other.path(), kCamA, 2).error, "corrupt");
  EXPECT_THROW(update_project(kFolder, [](Json&) -> bool { throw std::runtime_error("boom"); }), std::runtime_error);
  EXPECT_EQ(set_used(kFolder, kCamA, 2).error, "");  // the lock went with the error
  EXPECT_EQ(writes(), 1);
}

TEST(AiProjectVersionQueries, NamesDoubtAndCurrent) {
  EXPECT_EQ(match_name(J(R"({"file": "render.final.png"})")), "render.final_match.jpg");
  EXPECT_EQ(match_name(J(R"({"file": "shot03.JPEG"})")), "shot03_match.jpg");
  EXPECT_EQ(match_name(J(R"({"file": ".hidden"})")), ".hidden_match.jpg");
  const auto data = [](const std::string& cam) { return J(R"({"cameras": {"aaaaaaaaaaaaaaaa": )" + cam + "}}"); };
  EXPECT_TRUE(version_doubt(data(R"({"anchor": 1, "versions": [{"v": 1}, {"v": 2, "doubt": true}]})"), kCamA));
  EXPECT_FALSE(version_doubt(data(R"({"anchor": 2, "versions": [{"v": 1}, {"v": 2, "doubt": true}]})"), kCamA));
  EXPECT_FALSE(version_doubt(data(R"({"anchor": 0, "versions": [{"v": 1, "doubt": true}, {"v": 2}]})"), kCamA));
  EXPECT_FALSE(version_doubt(data(R"({"versions": [{"v": 1, "doubt": 1}]})"), kCamA));
  EXPECT_FALSE(version_doubt(data(R"({"versions": []})"), kCamA));
  EXPECT_FALSE(version_doubt(nullptr, kCamA));
  struct Case {
    std::string cam;
    long long v;
  } cases[] = {
      {R"({"anchor": 2, "used": 3, "versions": [{"v": 1}, {"v": 2}, {"v": 3}]})", 2},
      {R"({"anchor": 0, "used": 3, "versions": [{"v": 1}, {"v": 2}, {"v": 3}]})", 3},
      {R"({"anchor": 9, "used": 1, "versions": [{"v": 1}, {"v": 2}, {"v": 3}]})", 1},
      {R"({"anchor": 9, "used": 8, "versions": [{"v": 1}, {"v": 2}, {"v": 3}]})", 3},
      {R"({"versions": []})", 0},
      {R"(null)", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(current_v(J(c.cam)), c.v) << c.cam;
}

}  // namespace
