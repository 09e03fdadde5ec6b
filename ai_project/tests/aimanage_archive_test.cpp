// Removed image versions: files into the trash and back, all or nothing, never through a link.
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

struct Utc {
  Utc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

constexpr double kMarch = 1710512553;  // 2024-03-15 14:22:33 UTC

// Camera A keys its set with version 1; version 7 names five files, one of them twice.
Json archive_project(const std::string& folder_name = "Cam_2") {
  Json cam = J(R"({"name": "Cam", "anchor": 1, "used": 7, "versions": [
      {"v": 1, "file": "k1.png"},
      {"v": 7, "file": "sub/i7.png", "match": {"file": "m7.png", "cam": "aaaaaaaaaaaaaaaa", "v": 1},
       "big": {"2K": "b7.png", "4K": "i7.png"}, "edit": {"of": 1, "kind": "region", "mask": "mask7.png"}},
      {"v": 123, "file": "i123.png"}]})");
  cam["folder"] = folder_name;
  return stored_project(Json{{"cameras", Json{{kCamA, cam}}}});
}

class Archive : public ::testing::Test {
 protected:
  Archive() {
    store.put(archive_project());
    fs::create_directories(cam_dir());
    for (const char* f : {"k1.png", "i7.png", "m7.png", "b7.png", "mask7.png", "i123.png"})
      orx_test::write_all(cam_dir() + "/" + f, f);
  }
  ~Archive() override { set_mover_for_tests(nullptr); }
  std::string cam_dir() const { return store.folder() + "/cameras/Cam_2"; }
  std::string in_cam(const std::string& f) const { return cam_dir() + "/" + f; }
  std::vector<std::string> cam_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(cam_dir())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  Utc utc;
  FileStore store;
};

const std::vector<std::string> kAllFiles{"b7.png", "i123.png", "i7.png", "k1.png", "m7.png", "mask7.png"};

TEST_F(Archive, RemovesIntoAStampedSubfolderAndRestores) {
  const std::string f = store.folder();
  const std::string sub = f + "/_da_xoa/20240315_142233_Cam_2_v07";
  const auto [token, error] = remove_version(f, kCamA, 7, kMarch);
  ASSERT_EQ(error, "");
  EXPECT_EQ(token["dir"], sub);
  EXPECT_EQ(token["at"], static_cast<long long>(kMarch));
  EXPECT_EQ(token["used"], 7);
  EXPECT_EQ(token["version"]["file"], "i7.png");
  // file, matched copy, enlarged copies (i7.png only once), mask.
  std::vector<std::string> moved;
  for (const Json& p : token["moved"]) moved.push_back(fs::path(p[1].get<std::string>()).filename().string());
  EXPECT_THAT(moved, ElementsAre("i7.png", "m7.png", "b7.png", "mask7.png"));
  EXPECT_EQ(token["moved"][0][0], in_cam("i7.png"));
  EXPECT_EQ(orx_test::read_all(sub + "/m7.png"), "m7.png");
  EXPECT_THAT(cam_files(), ElementsAre("i123.png", "k1.png"));
  const Json after = *store.get();
  EXPECT_EQ(after["cameras"][kCamA]["versions"].size(), 2u);

  const auto back = restore_version(f, token);
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(cam_files(), kAllFiles);
  EXPECT_EQ((*back.record)["cameras"][kCamA]["versions"][1]["v"], 7);
  EXPECT_EQ((*back.record)["cameras"][kCamA]["used"], 7);
  EXPECT_TRUE(fs::is_directory(sub));  // left behind, empty
  EXPECT_EQ(restore_version(f, token).error, "missing");
}

TEST_F(Archive, RefusalsMoveNothing) {
  const std::string f = store.folder();
  const std::string before = orx_test::read_all(store.file());
  EXPECT_EQ(remove_version(f, kCamA, 1, kMarch).second, "key");
  EXPECT_EQ(remove_version(f, kCamA, 8, kMarch).second, "missing");
  EXPECT_EQ(remove_version(f, "ffffffffffffffff", 7, kMarch).second, "missing");
  for (const Json& bad : {Json(nullptr), Json("x"), Json::object(), Json{{"version", Json::object()}}})
    EXPECT_EQ(restore_version(f, bad).error, "missing") << bad.dump();
  EXPECT_EQ(orx_test::read_all(store.file()), before);
  EXPECT_EQ(cam_files(), kAllFiles);
  EXPECT_FALSE(fs::exists(trash_dir(f)));
  store.clear();
  EXPECT_EQ(remove_version(f, kCamA, 7, kMarch).second, "missing");
}

TEST_F(Archive, SubfolderNames) {
  const std::string f = store.folder();
  EXPECT_EQ(fs::path(remove_version(f, kCamA, 123, kMarch).first["dir"].get<std::string>()).filename(),
            "20240315_142233_Cam_2_v123");
  // The cleaner names a camera without a folder after the camera; no file on disk: nothing
  // moved, no folder made, and the record still loses the version and gets it back.
  Json p = archive_project("");
  store.put(p);
  const auto [token, error] = remove_version(f, kCamA, 7, kMarch);
  ASSERT_EQ(error, "");
  EXPECT_EQ(fs::path(token["dir"].get<std::string>()).filename(), "20240315_142233_Cam_v07");
  EXPECT_EQ(token["moved"], Json::array());
  EXPECT_FALSE(fs::exists(token["dir"].get<std::string>()));
  EXPECT_EQ(restore_version(f, token).error, "");
  EXPECT_EQ((*store.get())["cameras"][kCamA]["versions"].size(), 3u);
}

TEST_F(Archive, ALongCameraFolderIsCutToFitTheName) {
  std::string name;
  for (int i = 0; i < 80; ++i) name += "ệ";  // 240 bytes, the most a camera folder holds
  store.put(archive_project(name));
  const std::string dir = store.folder() + "/cameras/" + name;
  fs::create_directories(dir);
  orx_test::write_all(dir + "/i7.png", "x");
  const auto [token, error] = remove_version(store.folder(), kCamA, 7, kMarch);
  ASSERT_EQ(error, "");
  const std::string leaf = fs::path(token["dir"].get<std::string>()).filename().string();
  EXPECT_LE(leaf.size(), 255u);
  EXPECT_TRUE(leaf.ends_with("ệ_v07"));
  EXPECT_TRUE(orx::is_valid_utf8(leaf));
  EXPECT_TRUE(fs::exists(token["dir"].get<std::string>() + "/i7.png"));
}

TEST_F(Archive, AMoveFailingAtAnyItemLeavesEverythingAsItWas) {
  const std::string f = store.folder();
  const std::string before = orx_test::read_all(store.file());
  for (int k = 1; k <= 4; ++k) {
    pf::FakeFileMover mover;
    mover.fail_at = k;
    set_mover_for_tests(&mover);
    EXPECT_EQ(remove_version(f, kCamA, 7, kMarch).second, "write") << k;
    EXPECT_EQ(cam_files(), kAllFiles) << k;
    EXPECT_EQ(orx_test::read_all(store.file()), before) << k;
    EXPECT_EQ(mover.moves.size(), static_cast<std::size_t>(2 * k - 1)) << k;  // k tried, k-1 taken back
    set_mover_for_tests(nullptr);
  }
  // A target already in the trash stops the removal the same way.
  const std::string sub = f + "/_da_xoa/20240315_142233_Cam_2_v07";
  fs::create_directories(sub);
  orx_test::write_all(sub + "/b7.png", "older");
  EXPECT_EQ(remove_version(f, kCamA, 7, kMarch).second, "write");
  EXPECT_EQ(cam_files(), kAllFiles);
  EXPECT_EQ(orx_test::read_all(sub + "/b7.png"), "older");
}

TEST_F(Archive, AFailedRecordChangeMovesTheFilesBack) {
  const std::string f = store.folder();
  pf::FileLock holder;
  ASSERT_EQ(holder.try_lock(f + "/.project.lock"), 0);
  {
    InstantWaits waits;
    EXPECT_EQ(remove_version(f, kCamA, 7, kMarch).second, "busy");
  }
  holder.release();
  EXPECT_EQ(cam_files(), kAllFiles);
}

TEST_F(Archive, RestoreFailuresKeepTheTokenGood) {
  const std::string f = store.folder();
  const auto [token, error] = remove_version(f, kCamA, 7, kMarch);
  ASSERT_EQ(error, "");
  const std::string sub = token["dir"].get<std::string>();

  // A move failing at any item: the files are all in the trash again.
  for (int k = 1; k <= 4; ++k) {
    pf::FakeFileMover mover;
    mover.fail_at = k;
    set_mover_for_tests(&mover);
    EXPECT_EQ(restore_version(f, token).error, "write") << k;
    set_mover_for_tests(nullptr);
    EXPECT_THAT(cam_files(), ElementsAre("i123.png", "k1.png")) << k;
  }
  // The camera got a version 7 meanwhile: "taken", the files go back into the trash.
  const std::string removed = orx_test::read_all(store.file());
  Json taken = *store.get();
  taken["cameras"][kCamA]["versions"].push_back(Json{{"v", 7}, {"file", "new7.png"}});
  store.put(taken);
  EXPECT_EQ(restore_version(f, token).error, "taken");
  EXPECT_THAT(cam_files(), ElementsAre("i123.png", "k1.png"));
  EXPECT_EQ(fs::directory_iterator(sub) != fs::directory_iterator(), true);
  orx_test::write_all(store.file(), removed);

  // A file deleted from the trash: "missing", nothing moves.
  fs::remove(sub + "/b7.png");
  EXPECT_EQ(restore_version(f, token).error, "missing");
  EXPECT_TRUE(fs::exists(sub + "/i7.png"));
}

TEST_F(Archive, LinksAndPlacesOutsideTheProjectAreNeverMoved) {
  const std::string f = store.folder();
  orx_test::TempDir canary{"canary"};
  for (const char* name : {"i7.png", "m7.png"}) orx_test::write_all(canary.path(name), "canary");
  // A linked file in the camera folder, and a camera folder that is a link.
  fs::remove(in_cam("m7.png"));
  fs::create_symlink(canary.path("m7.png"), in_cam("m7.png"));
  Json d = *store.get();
  EXPECT_EQ(version_files(f, d, kCamA, d["cameras"][kCamA]["versions"][1]),
            (std::vector<std::string>{in_cam("i7.png"), in_cam("b7.png"), in_cam("mask7.png")}));
  fs::remove_all(cam_dir());
  fs::create_directory_symlink(canary.path(), cam_dir());
  EXPECT_EQ(version_files(f, d, kCamA, d["cameras"][kCamA]["versions"][1]), std::vector<std::string>{});
  const auto [token, error] = remove_version(f, kCamA, 7, kMarch);
  EXPECT_EQ(error, "");  // the record still loses the version
  EXPECT_EQ(token["moved"], Json::array());
  EXPECT_EQ(orx_test::read_all(canary.path("i7.png")), "canary");

  // A trash folder that is a link to the canary: nothing is carried out of the project.
  fs::remove(cam_dir());
  fs::create_directories(cam_dir());
  orx_test::write_all(in_cam("i123.png"), "x");
  fs::create_directory_symlink(canary.path(), trash_dir(f));
  EXPECT_EQ(remove_version(f, kCamA, 123, kMarch).second, "write");
  EXPECT_TRUE(fs::exists(in_cam("i123.png")));
  EXPECT_EQ(std::distance(fs::directory_iterator(canary.path()), fs::directory_iterator()), 2);

  // A token whose places lie outside the project moves nothing.
  Json forged = token;
  forged["moved"] = Json::array({Json::array({in_cam("i123.png"), canary.path("i7.png")})});
  EXPECT_EQ(restore_version(f, forged).error, "missing");
  EXPECT_EQ(orx_test::read_all(canary.path("i7.png")), "canary");
}

TEST(ArchiveStamp, ZeroMeansNow) {
  Utc utc;
  FixedClock clock(kMarch);
  EXPECT_EQ(stamp(0), "20240315_142233");
  EXPECT_EQ(stamp(), "20240315_142233");
  EXPECT_EQ(stamp(kMarch + 86400), "20240316_142233");
  EXPECT_EQ(trash_dir("/p"), "/p/_da_xoa");
}

}  // namespace
