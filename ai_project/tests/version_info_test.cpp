// Timelines, comments and the send time of a version; request texts; the file of a version.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::stored_project;
using aiproject_test::version;

class VersionInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    Json v1 = version(1);
    v1["note"] = "old";
    v1["likes"] = "light";
    v1["sent_at"] = 5;
    store.put(stored_project(Json{{"cameras", {{kCamA, {{"name", "A"}, {"folder", "A"}, {"versions", Json::array({v1})}}}}}}));
  }
  Json v1() const { return (*store.get())["cameras"][kCamA]["versions"][0]; }
  aiproject_test::FileStore store;
};

TEST_F(VersionInfo, FlowNeverClearsAndInfoStoresWhatIsGiven) {
  for (const Json& flow : {Json(), Json("x"), Json::object()}) {
    EXPECT_EQ(set_version_flow(store.folder(), kCamA, 1, flow).error, "");
    EXPECT_EQ(store.writes(), 0);
  }
  EXPECT_EQ(set_version_flow(store.folder(), kCamA, 1, Json{{"engine", "x"}}).error, "");
  EXPECT_EQ(v1()["flow"], (Json{{"engine", "x"}}));  // until the timeline module installs its cleaner

  EXPECT_EQ(set_version_info(store.folder(), kCamA, 1, "").error, "");
  EXPECT_EQ(v1()["note"], "");
  EXPECT_EQ(v1()["likes"], "light");
  EXPECT_EQ(v1()["sent_at"], 5);
  set_version_info(store.folder(), kCamA, 1, std::string(601, 'n'), "no", "a\r\nb\rc  \n ", "42");
  EXPECT_EQ(v1()["note"].get<std::string>().size(), 600u);
  EXPECT_EQ(v1()["likes"], "a\nb\nc");
  EXPECT_EQ(v1()["sent_at"], 42);
  EXPECT_EQ(v1()["client"], true);
  set_version_info(store.folder(), kCamA, 1, nullptr, nullptr, nullptr, -3);
  EXPECT_EQ(v1()["sent_at"], 0);
  const int before = store.writes();
  set_version_info(store.folder(), kCamA, 1);  // written even when nothing differs
  EXPECT_EQ(store.writes(), before + 1);
  EXPECT_EQ(set_version_info(store.folder(), kCamA, 9, "x").error, "");
  EXPECT_EQ(store.writes(), before + 1);
}

TEST(VersionRequests, MergeOutcomes) {
  using R = std::pair<std::string, std::string>;
  EXPECT_EQ(merge_request(" a  b ", "  ", 100), (R{"a b", "empty"}));
  EXPECT_EQ(merge_request("Warm LIGHT here", "light", 100), (R{"Warm LIGHT here", "same"}));
  EXPECT_EQ(merge_request("Done.", "more", 100), (R{"Done. more", "added"}));
  EXPECT_EQ(merge_request("Done", "more", 100), (R{"Done. more", "added"}));
  EXPECT_EQ(merge_request(nullptr, " x  y ", 100), (R{"x y", "added"}));
  EXPECT_EQ(merge_request("ab", "cd", 5), (R{"ab", "full"}));
  EXPECT_EQ(merge_request("ab", "cd", 6), (R{"ab. cd", "added"}));
}

TEST(VersionPaths, MatchedCopyImageOrNothing) {
  orx_test::TempDir project;
  const std::string dir = project.path("cameras/A");
  std::filesystem::create_directories(dir);
  orx_test::write_all(dir + "/img_1.png", "i");
  orx_test::write_all(dir + "/img_1_match.jpg", "m");
  Json v = version(1);
  v["match"] = Json{{"file", "img_1_match.jpg"}};
  Json data{{"cameras", {{kCamA, {{"folder", "A"}, {"versions", Json::array({v, version(2)})}}}}}};
  EXPECT_EQ(version_path(project.path(), data, kCamA, 1), dir + "/img_1_match.jpg");
  EXPECT_EQ(version_path(project.path(), data, kCamA, 1, true), dir + "/img_1.png");
  data["settings"]["match_key"] = false;
  EXPECT_EQ(version_path(project.path(), data, kCamA, 1), dir + "/img_1.png");
  data["settings"]["match_key"] = true;
  std::filesystem::remove(dir + "/img_1_match.jpg");
  EXPECT_EQ(version_path(project.path(), data, kCamA, 1), dir + "/img_1.png");
  EXPECT_EQ(version_path(project.path(), data, kCamA, 2), "");  // its file is gone
  EXPECT_EQ(version_path(project.path(), data, kCamA, 3), "");
  EXPECT_EQ(version_path(project.path(), data, std::string(16, 'e'), 1), "");
  data["cameras"][kCamA]["folder"] = "../../etc";
  EXPECT_EQ(version_path(project.path(), data, kCamA, 1), "");
}

}  // namespace
