#include "dialog/testsupport/fake_host.h"

#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_owned.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <ctime>

#include <filesystem>
#include <fstream>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;
namespace fs = std::filesystem;

// Kept files get the real time when written, so the fake clock stands at the real start time.
const double kNow = static_cast<double>(std::time(nullptr));
constexpr double kDay = 86400.0;

void write(const fs::path& p, const std::string& bytes, double mtime = kNow) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
  orx::platform::set_entry_times(p.string(), mtime);
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A cache root in a temporary folder, a fixed wall clock and signatures chosen per camera.
struct Store : ::testing::Test {
  QTemporaryDir tmp;
  fs::path root;
  FakeHost host;
  std::map<Handle, ThumbnailSignature> sigs;
  bool preview = false;

  void SetUp() override {
    root = fs::path(tmp.path().toStdString()) / "VLM_Orvex";
    T::secure_root(root.string());
    host._thumbnail_cache_root = root.string();
    host._thumbnail_watcher_trusted = true;
    host.temp_dir = (root / "0123456789abcdef0123456789abcdef" / "scene_1").string();
    fs::create_directories(host.temp_dir);
    orx::platform::set_wall_clock_for_tests([] { return kNow; });
    ThumbnailServices services;
    services.signature = [this](Handle h) -> std::optional<ThumbnailSignature> {
      auto it = sigs.find(h);
      if (it == sigs.end()) return std::nullopt;
      return it->second;
    };
    services.preview_on = [this] { return preview; };
    set_thumbnail_services_for_tests(services);
  }
  void TearDown() override {
    set_thumbnail_services_for_tests({});
    orx::platform::set_wall_clock_for_tests({});
  }
  fs::path kept(const std::string& scene, const std::string& view) { return root / "persist" / scene / (view + ".png"); }
};

TEST_F(Store, RootIsThisUsersOwnAndLinksAreRefused) {
  struct stat st {};
  ASSERT_EQ(::lstat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::permissions(root, fs::perms::all);
  T::secure_root(root.string());
  ASSERT_EQ(::lstat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const fs::path elsewhere = fs::path(tmp.path().toStdString()) / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path planted = fs::path(tmp.path().toStdString()) / "planted";
  fs::create_directory_symlink(elsewhere, planted);
  EXPECT_THROW(T::secure_root(planted.string()), orx::OSError);
  write(fs::path(tmp.path().toStdString()) / "afile", "x");
  EXPECT_THROW(T::secure_root(tmp.path().toStdString() + "/afile"), orx::OSError);
}

TEST_F(Store, KeepAndReuseByteCopies) {
  sigs[1] = {"sceneA", "view1"};
  sigs[2] = {"sceneA", "view1"};  // same view: one kept file
  const fs::path shot = fs::path(host.temp_dir) / "orx_thumb_1.png";
  write(shot, "PNG-one");
  T::persist(host, 1, shot.string());
  EXPECT_EQ(read(kept("sceneA", "view1")), "PNG-one");

  orx::platform::set_entry_times(kept("sceneA", "view1").string(), kNow - 29 * kDay);
  const std::string seeded = T::seed_from_persistent(host, 2);
  EXPECT_EQ(seeded, T::cache_path(host.temp_dir, 2));
  EXPECT_EQ(read(seeded), "PNG-one");
  EXPECT_EQ(orx::platform::entry_mtime(kept("sceneA", "view1").string()), kNow);  // reuse makes it new
  // No temporary is left beside the copy.
  for (const auto& e : fs::directory_iterator(host.temp_dir)) {
    EXPECT_EQ(e.path().extension(), ".png") << e.path();
  }

  EXPECT_EQ(T::seed_from_persistent(host, 3), "");  // unsaved scene: no signature
  host._thumbnail_watcher_trusted = false;
  EXPECT_EQ(T::seed_from_persistent(host, 2), "");
}

TEST_F(Store, NothingKeptWhenNotTrustedOrUnderPreview) {
  sigs[1] = {"sceneA", "view1"};
  const fs::path shot = fs::path(host.temp_dir) / "orx_thumb_1.png";
  write(shot, "PNG");
  preview = true;
  T::persist(host, 1, shot.string());
  preview = false;
  host._thumbnail_watcher_trusted = false;
  T::persist(host, 1, shot.string());
  host._thumbnail_watcher_trusted = true;
  T::persist(host, 1, (fs::path(host.temp_dir) / "missing.png").string());
  EXPECT_FALSE(fs::exists(root / "persist"));
}

TEST_F(Store, TrimKeepsTheNewest300) {
  const fs::path folder = root / "persist" / "sceneA";
  for (int i = 0; i < 300; ++i) write(folder / ("v" + std::to_string(i) + ".png"), "x", kNow - 1000 + i);
  write(folder / "notes.txt", "x", kNow - 5000);
  write(folder / "old.PNG", "x", kNow - 5000);
  sigs[1] = {"sceneA", "v5"};
  const fs::path shot = fs::path(host.temp_dir) / "orx_thumb_1.png";
  write(shot, "new");
  T::persist(host, 1, shot.string());  // replaces: nothing deleted
  EXPECT_TRUE(fs::exists(folder / "v0.png"));
  sigs[1] = {"sceneA", "fresh"};
  T::persist(host, 1, shot.string());  // a 301st: the oldest goes
  EXPECT_FALSE(fs::exists(folder / "v0.png"));
  EXPECT_TRUE(fs::exists(folder / "v1.png"));
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  EXPECT_TRUE(fs::exists(folder / "old.PNG"));
}

TEST_F(Store, PruneSessionsAndKeptFiles) {
  struct Entry {
    std::string name;
    double age;
    bool folder;
    bool removed;
  };
  const std::vector<Entry> entries = {
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 7 * kDay, true, false},
      {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 7 * kDay + 1, true, true},
      {"CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC", 30 * kDay, true, false},
      {"ddddddddddddddddddddddddddddddd", 30 * kDay, true, false},
      {"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", 30 * kDay, true, false},
      {"ffffffffffffffffffffffffffffffff", 30 * kDay, false, false},
      {"test_render", 300 * kDay, true, false},
  };
  for (const auto& e : entries) {
    const fs::path p = root / e.name;
    if (e.folder) {
      write(p / "scene_1" / "orx_thumb_1.png", "x");
      orx::platform::set_entry_times((p / "scene_1").string(), kNow - e.age);
      orx::platform::set_entry_times(p.string(), kNow - e.age);
    } else {
      write(p, "x", kNow - e.age);
    }
  }
  // A link inside an old session points outside the cache: the link goes, its target stays.
  const fs::path outside = fs::path(tmp.path().toStdString()) / "outside";
  write(outside / "precious.png", "keep");
  fs::create_directory_symlink(outside, root / "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" / "link");
  orx::platform::set_entry_times((root / "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb").string(), kNow - 8 * kDay);
  // A session-named link to an old folder is no session folder.
  write(outside / "old" / "f", "keep", kNow - 90 * kDay);
  orx::platform::set_entry_times((outside / "old").string(), kNow - 90 * kDay);
  fs::create_directory_symlink(outside / "old", root / "99999999999999999999999999999999");

  write(kept("s", "old"), "x", kNow - 30 * kDay - 1);
  write(kept("s", "edge"), "x", kNow - 30 * kDay);
  write(root / "persist" / "s" / "deep" / "any.txt", "x", kNow - 31 * kDay);
  fs::create_directory_symlink(outside, root / "persist" / "s" / "linked");

  T::_prune_cache(root.string());
  for (const auto& e : entries) EXPECT_EQ(!fs::exists(fs::symlink_status(root / e.name)), e.removed) << e.name;
  EXPECT_TRUE(fs::exists(outside / "precious.png"));
  EXPECT_TRUE(fs::exists(outside / "old" / "f"));
  EXPECT_TRUE(fs::exists(fs::symlink_status(root / "99999999999999999999999999999999")));
  EXPECT_FALSE(fs::exists(kept("s", "old")));
  EXPECT_TRUE(fs::exists(kept("s", "edge")));
  EXPECT_FALSE(fs::exists(root / "persist" / "s" / "deep" / "any.txt"));
  EXPECT_TRUE(fs::is_directory(root / "persist" / "s" / "deep"));  // folders stay
}

TEST(SceneScope, CanonicalIdentityAndFolderName) {
  EXPECT_EQ(T::_canonical_identity(std::nullopt), std::nullopt);
  EXPECT_EQ(T::_canonical_identity(std::string("  ")), std::nullopt);
  EXPECT_EQ(T::_canonical_identity(std::string(" unsaved ")), "UNSAVED");
  EXPECT_EQ(T::_canonical_identity(std::string("Mock")), "MOCK");
  EXPECT_EQ(T::_canonical_identity(std::string("/Proj/./Straße/../Room.max")), "/proj/room.max");
  EXPECT_EQ(T::_canonical_identity(std::string("/proj//ROOM.max")), T::_canonical_identity(std::string("/Proj/room.max")));
  EXPECT_EQ(T::scope_folder_name(3, "UNSAVED"), "scene_63057be2327e5db9f5b5");  // sha256 of "3|UNSAVED"
  EXPECT_NE(T::scope_folder_name(3, "UNSAVED"), T::scope_folder_name(4, "UNSAVED"));
  const std::string id = T::new_id();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(id, T::new_id());
}

}  // namespace
