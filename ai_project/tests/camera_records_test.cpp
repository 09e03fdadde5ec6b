// Camera records kept in line with the scene's cameras, free records, folders and file names.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::kCamB;
using aiproject_test::kCamC;
using aiproject_test::version;

Json entry(const std::string& id, const std::string& name, const std::string& sig = "", const std::string& group = "") {
  return Json{{"ai_id", id}, {"name", name}, {"group", group}, {"sig", sig}};
}

TEST(CameraRecords, SyncMakesNumberedFoldersAndFollowsNamesButNeverMovesFolders) {
  Json data = *clean_project(aiproject_test::stored_project(Json{{"cameras", {{kCamA, {{"name", "Hall"}, {"folder", "Hall"}}}}}}));
  const std::string d = std::string(16, 'd'), e = std::string(16, 'e'), f = std::string(16, 'f');
  const std::string sig = "0123456789abcdef0123";
  ASSERT_TRUE(sync_cameras(data, Json::array({entry(kCamB, "Hall", sig), entry(kCamC, "hall"), entry(d, "CON"),
                                              entry(e, "   "), entry(std::string(15, 'f'), "x")})));
  EXPECT_EQ(data["cameras"][kCamB]["folder"], "Hall_2");
  EXPECT_EQ(data["cameras"][kCamB]["link_sig"], sig);
  EXPECT_EQ(data["cameras"][kCamC]["folder"], "hall_3");
  EXPECT_FALSE(data["cameras"][kCamC].contains("link_sig"));
  EXPECT_EQ(data["cameras"][d]["folder"], "camera");
  EXPECT_EQ(data["cameras"][e]["folder"], "camera_2");
  EXPECT_EQ(data["cameras"].size(), 5u);
  EXPECT_EQ(data["cameras"][kCamB]["desc"], empty_desc());

  // A rename follows the name, never the folder; an empty signature keeps the stored one.
  const Json again = Json::array({entry(" " + std::string(16, 'B'), "Lobby", "")});
  EXPECT_TRUE(sync_cameras(data, again));
  EXPECT_EQ(data["cameras"][kCamB]["name"], "Lobby");
  EXPECT_EQ(data["cameras"][kCamB]["folder"], "Hall_2");
  EXPECT_EQ(data["cameras"][kCamB]["link_sig"], sig);
  EXPECT_FALSE(sync_cameras(data, again));
  (void)f;
}

TEST(CameraRecords, OrphansAndFreeRecordsNamedAlike) {
  const Json data{{"cameras",
                   {{kCamA, {{"name", "Hall"}, {"versions", Json::array({version(1), version(2), version(3)})}}},
                    {kCamB, {{"name", "hall"}, {"versions", Json::array({version(1), version(2), version(3), version(4), version(5)})}}},
                    {kCamC, {{"name", "HALL"}, {"versions", Json::array()}}},
                    {std::string(16, 'd'), {{"name", "Hall"}, {"sample", "s.png"}, {"versions", Json::array({version(1)})}}},
                    {std::string(16, 'e'), {{"name", "Hall"}, {"versions", Json::array({version(1), version(2), version(3)})}}}}}};
  EXPECT_EQ(orphan_records(data, {kCamA}), (std::vector<std::string>{kCamB, kCamC, std::string(16, 'e')}));
  EXPECT_TRUE(orphan_records(nullptr).empty());
  using Pairs = std::vector<std::pair<std::string, long long>>;
  EXPECT_EQ(free_named_records(data, "Hall"), (Pairs{{kCamB, 5}, {kCamA, 3}, {std::string(16, 'e'), 3}}));
  EXPECT_EQ(free_named_records(data, "hall", kCamB, {kCamA}), (Pairs{{std::string(16, 'e'), 3}}));
  EXPECT_TRUE(free_named_records(data, "").empty());
  EXPECT_TRUE(free_named_records(nullptr, "Hall").empty());
}

TEST(CameraRecords, FoldersVersionNumbersAndFreeNames) {
  const Json data{{"cameras", {{kCamA, {{"folder", "Hall_2"}}}, {kCamB, Json::object()}}}};
  EXPECT_EQ(camera_dir("/p", data, kCamA), "/p/cameras/Hall_2");
  EXPECT_EQ(camera_dir("/p", data, kCamB), "");
  EXPECT_EQ(camera_dir("/p", data, kCamC), "");
  EXPECT_EQ(next_version(Json{{"versions", Json::array({version(1), version(2), version(5)})}}), 6);
  EXPECT_EQ(next_version(Json{{"versions", Json::array()}}), 1);

  orx_test::TempDir dir;
  const std::string p = dir.path("v01_x.png");
  EXPECT_EQ(_unique(p), p);
  std::filesystem::create_directory(p);
  EXPECT_EQ(_unique(p), dir.path("v01_x_2.png"));
  orx_test::write_all(dir.path("v01_x_2.png"), "");
  EXPECT_EQ(_unique(p), dir.path("v01_x_3.png"));
  orx_test::write_all(dir.path(".hidden"), "");
  EXPECT_EQ(_unique(dir.path(".hidden")), dir.path(".hidden_2"));
}

TEST(CameraRecords, WritingIdsWithoutTheHostDoesNothing) {
  if (HAS_MAX()) GTEST_SKIP() << "a host is present";
  EXPECT_TRUE(write_camera_ids({{1, kCamA}}).empty());
}

}  // namespace
