// Putting AI cameras away beside the project, and the lookups around it.
#include "ai_project/orvex_aimanage.h"
#include "core/orx_text.h"
#include "sets_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace pf = orx::platform;
using namespace orvex_aimanage;
using namespace aiproject_test;
using ::testing::ElementsAre;
using ::testing::Pair;

struct Utc {
  Utc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

constexpr double kMarch = 1710512553;  // 2024-03-15 14:22:33 UTC

TEST(AwayDir, NamesAndNextCandidates) {
  Utc utc;
  orx_test::TempDir parent{"away"};
  const std::string house = parent.path("House");
  const std::string base = house + "_cu_20240315_142233";
  const std::string sixty(60, 'x');
  const struct {
    Json label;
    std::string ending;
  } rows[] = {{"Cam 01", "_Cam 01"},           {sixty, "_" + std::string(40, 'x')},
              {"  Cam\t 01 ", "_Cam 01"},      {"con", ""},
              {"...", ""},                     {"", ""},
              {nullptr, ""},                   {"a/b", "_a_b"}};
  for (const auto& row : rows)
    EXPECT_EQ(away_dir(parent.path("x/../House/"), row.label, kMarch), base + row.ending) << row.label.dump();
  fs::create_directories(base + "_Cam 01");
  EXPECT_EQ(away_dir(house, "Cam 01", kMarch), base + "_2");
  orx_test::write_all(base + "_2", "a file takes the name too");
  EXPECT_EQ(away_dir(house, "Cam 01", kMarch), base + "_3");
  EXPECT_FALSE(fs::exists(base));  // nothing is made
}

TEST(AwayDir, ALabelGivesWayToTheNameLimit) {
  Utc utc;
  const std::string project = "/p/" + std::string(200, 'h');
  std::string label;
  for (int i = 0; i < 40; ++i) label += "ệ";  // 120 bytes
  const std::string leaf = fs::path(away_dir(project, label, kMarch)).filename().string();
  EXPECT_LE(leaf.size(), 255u);
  EXPECT_NE(leaf.find("_cu_20240315_142233_ệ"), std::string::npos) << leaf;
  EXPECT_TRUE(orx::is_valid_utf8(leaf));
}

// Cameras A (folder a, two images), B (folder b, one image, key of set s), C (no folder on
// disk, one image), D (no images).
Json away_project() {
  return stored_project(J(R"({"spaces": {"11111111": {"name": "Set"}}, "cameras": {
    "aaaaaaaaaaaaaaaa": {"name": "A", "folder": "a", "room": "11111111",
                         "versions": [{"v": 1, "file": "a1.png"}, {"v": 2, "file": "a2.png"}]},
    "bbbbbbbbbbbbbbbb": {"name": "B", "folder": "b", "room": "11111111", "anchor": 1,
                         "versions": [{"v": 1, "file": "b1.png"}]},
    "cccccccccccccccc": {"name": "C", "folder": "c", "versions": [{"v": 1, "file": "c1.png"}]},
    "dddddddddddddddd": {"name": "D", "folder": "d"}}})"));
}

class PutAway : public ::testing::Test {
 protected:
  PutAway() {
    store.put(away_project());
    for (const char* f : {"a/a1.png", "a/a2.png", "b/b1.png", "d/keep.txt"}) {
      fs::create_directories(fs::path(cam(f)).parent_path());
      orx_test::write_all(cam(f), f);
    }
  }
  ~PutAway() override { set_mover_for_tests(nullptr); }
  std::string cam(const std::string& rel) const { return store.folder() + "/cameras/" + rel; }
  std::string base() const { return store.folder() + "_cu_20240315_142233"; }
  // Away folders made beside the project (removed with the test).
  std::vector<std::string> aways() const {
    std::vector<std::string> out;
    const std::string prefix = fs::path(store.folder()).filename().string() + "_cu_";
    for (const auto& e : fs::directory_iterator(fs::path(store.folder()).parent_path()))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  void TearDown() override {
    for (const std::string& a : aways()) fs::remove_all(a);
  }
  Utc utc;
  FileStore store;
};

TEST_F(PutAway, MovesFoldersKeepsACopyAndResets) {
  const std::string f = store.folder();
  const std::string before = orx_test::read_all(store.file());
  fs::last_write_time(store.file(), fs::file_time_type::clock::now() - std::chrono::hours(5));
  const auto stamp_before = fs::last_write_time(store.file());
  const PutAwayResult r = put_away(f, {kCamC, "ffffffffffffffff", kCamA, kCamB}, "Phòng", false, kMarch);
  ASSERT_EQ(r.error, "");
  const std::string away = base() + "_Phòng";
  EXPECT_EQ(r.info.dir, away);
  EXPECT_EQ(r.info.images, 4);
  EXPECT_THAT(r.info.cams, ElementsAre(kCamC, kCamA, kCamB));
  EXPECT_EQ(orx_test::read_all(away + "/project_truoc.json"), before);
  EXPECT_EQ(fs::last_write_time(away + "/project_truoc.json"), stamp_before);
  EXPECT_EQ(orx_test::read_all(away + "/cameras/a/a2.png"), "a/a2.png");
  EXPECT_TRUE(fs::exists(away + "/cameras/b/b1.png"));
  EXPECT_FALSE(fs::exists(cam("a")));
  EXPECT_TRUE(fs::exists(cam("d/keep.txt")));
  const Json a = (*r.record)["cameras"][kCamA];
  EXPECT_EQ(a["versions"], Json::array());
  EXPECT_EQ(a["room"], "");  // B keyed the set: the set came apart
  EXPECT_FALSE((*r.record)["spaces"].contains("11111111"));
  EXPECT_EQ(*store.get(), *r.record);
}

TEST_F(PutAway, DropNothingToDoAndNoFolder) {
  const std::string f = store.folder();
  // No id in the record: the record read, nothing made.
  PutAwayResult r = put_away(f, {"ffffffffffffffff"}, "", false, kMarch);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.info.dir, "");
  EXPECT_TRUE(r.info.cams.empty());
  EXPECT_EQ((*r.record)["cameras"].size(), 4u);
  EXPECT_TRUE(aways().empty());
  // A camera without an image folder is dropped all the same; the away folder holds the copy only.
  r = put_away(f, {kCamC}, "", true, kMarch);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.info.dir, base());
  EXPECT_FALSE((*r.record)["cameras"].contains(kCamC));
  EXPECT_THAT(r.info.cams, ElementsAre(kCamC));
  EXPECT_FALSE(fs::exists(base() + "/cameras"));
  EXPECT_TRUE(fs::exists(base() + "/project_truoc.json"));
  // The same second again: a folder of its own, with its own copy.
  r = put_away(f, {kCamD}, "", false, kMarch);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.info.dir, base() + "_2");
  EXPECT_TRUE(fs::exists(base() + "_2/cameras/d/keep.txt"));
  EXPECT_NE(orx_test::read_all(base() + "/project_truoc.json"), orx_test::read_all(base() + "_2/project_truoc.json"));
  store.clear();
  EXPECT_EQ(put_away(f, {kCamA}, "", false, kMarch).error, "missing");
}

TEST_F(PutAway, AMoveFailingAtAnyItemLeavesEverythingAsItWas) {
  const std::string f = store.folder();
  const std::string before = orx_test::read_all(store.file());
  for (int k = 1; k <= 3; ++k) {
    pf::FakeFileMover mover;
    mover.fail_at = k;
    set_mover_for_tests(&mover);
    const PutAwayResult r = put_away(f, {kCamA, kCamB, kCamD}, "", false, kMarch);
    set_mover_for_tests(nullptr);
    EXPECT_EQ(r.error, "write") << k;
    EXPECT_FALSE(r.record) << k;
    for (const char* file : {"a/a1.png", "a/a2.png", "b/b1.png", "d/keep.txt"}) EXPECT_TRUE(fs::exists(cam(file))) << k;
    EXPECT_EQ(orx_test::read_all(store.file()), before) << k;
  }
  // A record change that fails (the lock held elsewhere) also moves the folders back.
  pf::FileLock holder;
  ASSERT_EQ(holder.try_lock(f + "/.project.lock"), 0);
  {
    InstantWaits waits;
    EXPECT_EQ(put_away(f, {kCamA, kCamB}, "", false, kMarch).error, "busy");
  }
  holder.release();
  EXPECT_TRUE(fs::exists(cam("a/a1.png")));
  EXPECT_TRUE(fs::exists(cam("b/b1.png")));
  EXPECT_EQ(orx_test::read_all(store.file()), before);
}

TEST_F(PutAway, ALinkToACanaryIsNeverMoved) {
  const std::string f = store.folder();
  orx_test::TempDir canary{"canary"};
  orx_test::write_all(canary.path("precious.txt"), "canary");
  fs::remove_all(cam("a"));
  fs::create_directory_symlink(canary.path(), cam("a"));
  const PutAwayResult r = put_away(f, {kCamA, kCamB}, "", false, kMarch);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(orx_test::read_all(canary.path("precious.txt")), "canary");
  EXPECT_TRUE(fs::is_symlink(cam("a")));
  EXPECT_FALSE(fs::exists(r.info.dir + "/cameras/a"));
  EXPECT_TRUE(fs::exists(r.info.dir + "/cameras/b/b1.png"));
  EXPECT_EQ((*r.record)["cameras"][kCamA]["versions"], Json::array());  // reset all the same
}

TEST(PutAwayName, AnAwayFolderThatCannotBeMadePutsNothingAway) {
  Utc utc;
  // The project's own name leaves no room for the away mark and the stamp.
  orx_test::TempDir parent{"away"};
  const std::string f = parent.path(std::string(240, 'p'));
  fs::create_directories(f + "/cameras/a");
  orx_test::write_all(f + "/project.json", orx::dumps(away_project()));
  const std::string before = orx_test::read_all(f + "/project.json");
  const int logged = log_count("AI images: nothing put away (");
  const PutAwayResult r = put_away(f, {kCamA}, "", false, kMarch);
  EXPECT_EQ(r.error, "write");
  EXPECT_EQ(log_count("AI images: nothing put away ("), logged + 1);
  EXPECT_TRUE(fs::is_directory(f + "/cameras/a"));
  EXPECT_EQ(orx_test::read_all(f + "/project.json"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(parent.path()), fs::directory_iterator()), 1);
}

TEST(OldRecords, NewestFirstThenFolderNumberThenId) {
  const Json data = J(R"({"spaces": {"s1": {"name": "Phòng"}}, "cameras": {
    "r1": {"name": "Cam", "folder": "Cam", "versions": [{"v": 1, "at": 100}]},
    "r0": {"name": "cam ", "folder": "Cam_2", "versions": [{"v": 1, "at": 100}]},
    "r2": {"name": "Cam", "folder": "Old_2", "versions": [{"v": 1, "at": 100}]},
    "r3": {"name": "CAM", "folder": "Cam_3", "versions": [{"v": 1, "at": 50}, {"v": 2, "at": 100}]},
    "r4": {"name": "Cam", "folder": "Cam_9", "room": "s1", "anchor": 1, "versions": [{"v": 1, "at": 300}]},
    "r5": {"name": "Cam", "folder": "Cam_5", "versions": [{"v": 1}]},
    "own": {"name": "Cam", "versions": [{"v": 1, "at": 900}]},
    "scene": {"name": "Cam", "versions": [{"v": 1, "at": 900}]},
    "empty": {"name": "Cam", "versions": []},
    "smp": {"name": "Cam", "sample": "x.jpg", "versions": [{"v": 1, "at": 900}]},
    "other": {"name": "Camera", "versions": [{"v": 1, "at": 900}]}}})");
  const std::vector<OldRecordRow> rows = old_records(data, " CAM", "own", {"scene"});
  std::vector<std::string> ids;
  for (const OldRecordRow& r : rows) ids.push_back(r.id);
  EXPECT_THAT(ids, ElementsAre("r4", "r3", "r0", "r2", "r1", "r5"));
  EXPECT_EQ(rows[0], (OldRecordRow{"r4", 1, 300, "Phòng", "Cam_9"}));
  EXPECT_EQ(rows[1].images, 2);
  EXPECT_EQ(rows[5].at, 0);
  EXPECT_EQ(rows[5].set, "");
  EXPECT_TRUE(old_records(data, "").empty());
}

TEST(NameLookups, ClashesCountsAndKeys) {
  const Json data = J(R"({"cameras": {
    "a": {"name": "cam 01", "versions": [{"v": 1}, {"v": 2}]},
    "b": {"name": "Zeta", "versions": [{"v": 1}]},
    "c": {"name": "CAM 01", "versions": []},
    "d": {"name": "ab", "versions": [{"v": 1}, {"v": 2}]},
    "e": {"name": "Nobody", "versions": [{"v": 1}]}}})");
  EXPECT_THAT(name_clashes(data, {"b", "a", "c", "d", "e", "zz"}, {Json("  Cam   01 "), Json("zeta"), Json("AB"), Json("")}),
              ElementsAre(Pair("ab", 2), Pair("cam 01", 2), Pair("Zeta", 1)));
  EXPECT_TRUE(name_clashes(data, {"a"}, {}).empty());
  EXPECT_EQ(count_images(data, {"a", "a", "b", "zz"}), 5);
  EXPECT_EQ(count_images(data, {}), 0);
  EXPECT_EQ(count_images(nullptr, {"a"}), 0);
  EXPECT_EQ(_name_key(" Straße \t Nord"), _name_key("STRASSE nord"));
  EXPECT_EQ(_name_key(nullptr), "");
}

}  // namespace
