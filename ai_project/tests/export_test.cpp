// Export of the chosen versions into dated folders, on the fixture project with image files.
#include "sets_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;

constexpr double kNow = 1700000000;

std::string day_of(double now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The fixture with set names, C's newest image a .JPG, and the image files of A:2, B:1 and C:4.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = store.data();
    data["spaces"][kSet1]["name"] = "Bếp";
    data["spaces"][kSet1]["by"] = "user";
    data["spaces"][kSet2]["name"] = "Tầng 1";
    data["cameras"][kCamC]["versions"][2]["file"] = "c4.JPG";
    image("a", "a2.png", "AAAA");
    image("b", "b1.png", "BB");
    image("c", "c4.JPG", "CCC");
  }
  void image(const std::string& cam_folder, const std::string& file, const std::string& bytes) const {
    fs::create_directories(store.folder() + "/cameras/" + cam_folder);
    orx_test::write_all(store.folder() + "/cameras/" + cam_folder + "/" + file, bytes);
  }
  std::string exports() const { return store.folder() + "/export"; }

  FixtureStore store;
  Json data;
  const Json names = Json{{kCamA, "Cam 1"}, {kCamB, "Cam 1"}, {kCamC, ""}};
};

TEST_F(ExportTest, InUsePicks) {
  const auto [picks, missing] = in_use_picks(data, {kCamA, kCamA, kCamB, kCamC, kCamD, kSample, "ffffffffffffffff"});
  EXPECT_THAT(picks, ElementsAre(Pick{kCamA, 2}, Pick{kCamB, 1}, Pick{kCamC, 4}));
  EXPECT_THAT(missing, ElementsAre(kCamD));
  EXPECT_TRUE(in_use_picks(Json(), {kCamA}).first.empty());
}

TEST_F(ExportTest, CopiesUnderSetAndViewNames) {
  const std::vector<Pick> picks = {{kCamB, 1}, {kCamA, 2}, {kCamA, 1}, {kCamC, 4}, {kSample, 1}, {"ffffffffffffffff", 1}};
  const ExportResult r = export_images(store.folder(), data, picks, names, kNow);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.folder, exports() + "/" + day_of(kNow));
  EXPECT_EQ(r.count, 3);
  EXPECT_THAT(listing(r.folder), ElementsAre("Bếp - Cam 1.png", "Bếp - Cam 1_2.png", "Tầng 1 - Kitchen.jpg"));
  EXPECT_EQ(orx_test::read_all(r.folder + "/Bếp - Cam 1.png"), "BB");  // its pick came first
  EXPECT_EQ(orx_test::read_all(r.folder + "/Bếp - Cam 1_2.png"), "AAAA");
  EXPECT_EQ(orx_test::read_all(store.folder() + "/cameras/c/c4.JPG"), "CCC");

  EXPECT_EQ(export_images(store.folder(), data, {{kCamC, 4}}, names, kNow).folder, r.folder + "_2");
  EXPECT_EQ(export_images(store.folder(), data, {{kCamC, 4}}, names, kNow).folder, r.folder + "_3");
}

TEST_F(ExportTest, FileNamesAreSafeAndFolded) {
  struct Case {
    std::string view;
    std::optional<bool> ascii;
    std::string file;
  };
  const Case cases[] = {
      {"Phòng ngủ 2", true, "Tang 1 - Phong ngu 2.jpg"},
      {"Phòng ngủ 2", false, "Tầng 1 - Phòng ngủ 2.jpg"},
      {"A:B/C", false, "Tầng 1 - A_B_C.jpg"},
      {std::string(100, 'x'), false, "Tầng 1 - " + std::string(71, 'x') + ".jpg"},
  };
  for (const Case& c : cases) {
    const ExportResult r = export_images(store.folder(), data, {{kCamC, 4}}, Json{{kCamC, c.view}}, kNow, c.ascii);
    ASSERT_EQ(r.error, "") << c.view;
    EXPECT_THAT(listing(r.folder), ElementsAre(c.file));
  }
  Json ascii = data;
  ascii["settings"]["export_ascii"] = true;
  const ExportResult r = export_images(store.folder(), ascii, {{kCamA, 2}}, names, kNow);
  EXPECT_THAT(listing(r.folder), ElementsAre("Bep - Cam 1.png"));
}

TEST_F(ExportTest, NothingToCopyOrNoRoom) {
  const ExportResult empty = export_images(store.folder(), data, {{kSample, 1}, {"ffffffffffffffff", 1}, {kCamA, 1}});
  EXPECT_EQ(empty.error, "empty");
  EXPECT_EQ(empty.folder, "");
  const std::string space = store.short_of_space([&] { return export_images(store.folder(), data, {{kCamA, 2}}).error; });
  EXPECT_EQ(space, "space");
  EXPECT_FALSE(fs::exists(exports()));
}

TEST_F(ExportTest, FailedCopyReportsWrite) {
  const int before = log_count("Export failed");
  orx::platform::set_file_faults_for_tests([](orx::platform::FileOp op, const std::string& path) {
    return op == orx::platform::FileOp::write && path.ends_with(".jpg") ? EIO : 0;
  });
  const ExportResult r = export_images(store.folder(), data, {{kCamA, 2}, {kCamC, 4}}, names, kNow);
  orx::platform::set_file_faults_for_tests({});
  EXPECT_EQ(r.error, "write");
  EXPECT_EQ(r.count, 0);
  EXPECT_THAT(listing(r.folder), ElementsAre("Bếp - Cam 1.png"));  // copied before the failure, kept
  EXPECT_EQ(log_count("Export failed"), before + 1);
}

TEST(ExportNames, FoldingAndJoining) {
  const std::pair<Json, std::string> ascii[] = {
      {"Phòng khách", "Phong khach"}, {"Đường", "Duong"}, {"ỨNG", "UNG"}, {"ß", "ß"},
      {"客厅", "客厅"},               {"🙂 ø", "🙂 ø"},   {nullptr, ""}};
  for (const auto& [in, want] : ascii) EXPECT_EQ(ascii_name(in), want) << in;

  const std::tuple<Json, Json, bool, std::string> names[] = {
      {"Phòng khách", "Camera 01", false, "Phòng khách - Camera 01"},
      {"Bếp", "bep 02", false, "bep 02"},
      {"Bếp", "Bep 01", false, "Bep 01"},
      {"A", "Camera", false, "Camera"},
      {"", "Cam 3", false, "Cam 3"},
      {" Hall ", "", false, "Hall - "},
      {"Tầng 1", "Phòng ngủ 2", true, "Tang 1 - Phong ngu 2"},
  };
  for (const auto& [room, view, ascii_only, want] : names) EXPECT_EQ(export_name(room, view, ascii_only), want) << view;
}

TEST(ExportAscii, StoredOnlyWhenItChanges) {
  FixtureStore store;
  ASSERT_EQ(set_export_ascii(store.folder()).error, "");
  EXPECT_EQ(store.data()["settings"]["export_ascii"], true);
  const int writes = store.writes();
  const ProjectResult again = set_export_ascii(store.folder(), true);
  EXPECT_EQ(again.error, "");
  ASSERT_TRUE(again.record);
  EXPECT_EQ(store.writes(), writes);
  ASSERT_EQ(set_export_ascii(store.folder(), false).error, "");
  EXPECT_EQ(store.data()["settings"]["export_ascii"], false);
}

}  // namespace
