// Free space, remote mounts and the path rules of the two OS profiles.
#include "platform/orx_platform_disk.h"

#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace P = orx::platform;

struct WindowsProfile {
  WindowsProfile() {
    P::set_os_profile_for_tests(P::OsProfile::windows);
    P::set_windows_drives_for_tests(P::WindowsDrives{"C:\\Work\\Scenes", {{U'C', 3}, {U'Z', P::DRIVE_REMOTE}}});
  }
  ~WindowsProfile() {
    P::set_os_profile_for_tests(std::nullopt);
    P::set_windows_drives_for_tests(std::nullopt);
  }
};

TEST(PlatformDisk, PosixNormalisesLexically) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/a//b/./c/", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/../x", "/x"},
      {"//srv/x/..", "//srv"},
      {"///a", "/a"},
      {"", cwd},
      {"rel/../q", cwd + "/q"},
      {"/Case/Kept", "/Case/Kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(P::norm_path(c.in), c.out) << c.in;
  EXPECT_EQ(P::common_path("/a/b/c", "/a/b2"), "/a");
  EXPECT_EQ(P::common_path("/", "/x"), "/");
  EXPECT_EQ(P::common_path("/a", "a"), std::nullopt);
}

TEST(PlatformDisk, WindowsRulesRunAsLogic) {
  WindowsProfile win;
  struct Case {
    std::string in, out;
  } cases[] = {
      {"C:/Proj/Cam", "c:\\proj\\cam"},
      {"c:\\proj\\..\\Other\\.\\x", "c:\\other\\x"},
      {"Renders", "c:\\work\\scenes\\renders"},
      {"", "c:\\work\\scenes"},
      {"\\root", "\\root"},
      {"D:rel", "d:rel"},
      {"\\\\Server\\Share\\a\\..\\b", "\\\\server\\share\\b"},
      {"C:\\..\\..", "c:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(P::norm_path(c.in), c.out) << c.in;
  EXPECT_EQ(P::common_path("c:\\a\\b", "C:/A/b/c"), "c:\\a\\b");
  EXPECT_EQ(P::common_path("c:\\a", "d:\\a"), std::nullopt);
  EXPECT_EQ(P::common_path("c:\\a", "c:a"), std::nullopt);
  EXPECT_EQ(P::drive_type("z:\\"), P::DRIVE_REMOTE);
  EXPECT_EQ(P::drive_type("C:\\"), 3);
  EXPECT_EQ(P::drive_type("Q:\\"), 0);
}

TEST(PlatformDisk, RemoteMountsByFileSystemType) {
  orx_test::TempDir dir;
  EXPECT_FALSE(P::is_remote_mount(dir.path()));  // the test sandbox is a local disk
  long long type = 0x6969;                       // NFS
  std::string asked;
  P::set_fs_type_for_tests([&](const std::string& p) -> std::optional<long long> {
    asked = p;
    return type;
  });
  // A folder not made yet counts by its nearest existing parent.
  EXPECT_TRUE(P::is_remote_mount(dir.path("new/deeper")));
  EXPECT_EQ(asked, dir.path());
  for (long long t : {0xFF534D42LL, 0xFE534D42LL, 0x517BLL, 0x65735546LL}) {
    type = t;
    EXPECT_TRUE(P::is_remote_mount(dir.path())) << std::hex << t;
  }
  type = 0xEF53;  // ext4
  EXPECT_FALSE(P::is_remote_mount(dir.path()));
  P::set_fs_type_for_tests(nullptr);
}

TEST(PlatformDisk, FreeBytes) {
  orx_test::TempDir dir;
  EXPECT_GT(P::free_bytes(dir.path()), 0);
  EXPECT_EQ(P::free_bytes(dir.path("missing/folder")), -1);
  P::set_free_bytes_for_tests([](const std::string&) { return 1234LL; });
  EXPECT_EQ(P::free_bytes("/anything"), 1234);
  P::set_free_bytes_for_tests(nullptr);
}

}  // namespace
