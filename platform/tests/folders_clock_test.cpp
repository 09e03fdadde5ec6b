#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_folders.h"

#include <gtest/gtest.h>

#include <cmath>

#include <map>

namespace {

using orx::platform::KnownFolders;
using orx::platform::OsProfile;

orx::platform::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(KnownFolders, PosixMapsToXdgPlaces) {
  KnownFolders plain(OsProfile::posix, env_of({{"HOME", "/home/ann"}}));
  EXPECT_EQ(plain.local_app_data(), "/home/ann/.local/share");
  EXPECT_EQ(plain.app_data(), "/home/ann/.config");
  KnownFolders xdg(OsProfile::posix, env_of({{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "rel"}}));
  EXPECT_EQ(xdg.local_app_data(), "/d");
  EXPECT_EQ(xdg.app_data(), "/home/ann/.config");  // a relative XDG value is ignored
  KnownFolders named(OsProfile::posix, env_of({{"HOME", "/h"}, {"LOCALAPPDATA", "/la"}, {"USER", ""}, {"LOGNAME", "ann"}}));
  EXPECT_EQ(named.local_app_data(), "/la");
  EXPECT_EQ(named.user_name(), "ann");
  EXPECT_FALSE(KnownFolders(OsProfile::posix, env_of({})).home().empty());
}

TEST(KnownFolders, WindowsFallsBackToHome) {
  KnownFolders w(OsProfile::windows, env_of({{"USERPROFILE", "C:\\Users\\ann"}, {"LOCALAPPDATA", ""},
                                             {"USERNAME", "ann"}, {"COMPUTERNAME", "PC-7"}}));
  EXPECT_EQ(w.local_app_data(), "C:\\Users\\ann");
  EXPECT_EQ(w.app_data(), "C:\\Users\\ann");
  EXPECT_EQ(w.user_name(), "ann");
  EXPECT_EQ(w.computer_name(), "PC-7");
}

TEST(Clock, LocalStampsBothWays) {
  auto t = orx::platform::local_epoch(2025, 3, 14, 9, 15, 2);
  ASSERT_TRUE(t);
  EXPECT_EQ(orx::platform::local_text(*t, "%Y-%m-%d %H:%M:%S"), "2025-03-14 09:15:02");
  for (double bad : {1e300, -1e300, std::nan(""), HUGE_VAL})
    EXPECT_EQ(orx::platform::local_text(bad, "%Y"), "") << bad;
  EXPECT_EQ(orx::platform::parse_local_stamp("2025-03-14 09:15:02"), t);
  EXPECT_EQ(orx::platform::parse_local_stamp("2025-3-14  9:15:2"), t);
  for (const char* bad : {"2025-13-14 09:15:02", "2025-02-29 09:15:02", "2025-03-14T09:15:02", "25-03-14 09:15:02",
                          "2025-03-14 24:00:00", "2025-03-14 09:15:02 ", ""})
    EXPECT_FALSE(orx::platform::parse_local_stamp(bad)) << bad;
  EXPECT_TRUE(orx::platform::parse_local_stamp("2024-02-29 00:00:00"));
}

TEST(Clock, TestClockReplacesTheWallClock) {
  orx::platform::set_wall_clock_for_tests([] { return 42.5; });
  EXPECT_EQ(orx::platform::wall_now(), 42.5);
  orx::platform::set_wall_clock_for_tests({});
  EXPECT_GT(orx::platform::wall_now(), 1.7e9);
  const double a = orx::platform::monotonic_now();
  EXPECT_GE(orx::platform::monotonic_now(), a);
}

}  // namespace
