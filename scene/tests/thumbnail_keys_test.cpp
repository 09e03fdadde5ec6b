// Key texts and literals of the view signatures, against a golden table made once with Python
// (repr() of each value, hashlib.sha256 of the joined parts), and the path rules they rest on.
#include "platform/orx_platform_disk.h"
#include "scene/orvex_thumbnail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace th = orvex_thumbnail;
using orx::Json;

TEST(ViewKeys, LiteralsMatchPythonsRepr) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<Json, const char*> golden[] = {
      {"it's", R"("it's")"},
      {"say \"hi\"", R"('say "hi"')"},
      {"both ' \"", R"('both \' "')"},
      {"tab\tnew\nline\\", R"('tab\tnew\nline\\')"},
      {"caf\xC3\xA9 \x07 \xE2\x80\x8B", R"('café \x07 \u200b')"},
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1e16, "1e+16"},
      {1e-05, "1e-05"},
      {123456789012345.0, "123456789012345.0"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {inf, "inf"},
      {-inf, "-inf"},
      {-0.0, "-0.0"},
      {2, "2"},
      {-7, "-7"},
      {true, "True"},
      {false, "False"},
      {nullptr, "None"},
      {Json::array({1, "a", 2.5}), "[1, 'a', 2.5]"},
      {Json{{"k", Json::array({nullptr, true})}}, "{'k': [None, True]}"},
  };
  for (const auto& [value, want] : golden) EXPECT_EQ(th::literal_text(value), want);
}

TEST(ViewKeys, KeysAreTheFirstTwentyHexDigitsOfTheJoinedParts) {
  EXPECT_EQ(th::view_key({"grab2", "Physical", "1920", "1080", "1.000"}), "4d57928043c3904bb431");
}

TEST(PathRules, PosixKeepsCaseAndWindowsFoldsIt) {
  using orx::platform::norm_path;
  using orx::platform::join_path;
  EXPECT_EQ(join_path("/Work/Scenes/", "Room.max"), "/Work/Scenes/Room.max");
  EXPECT_EQ(join_path("/Work/Scenes", "Room.max"), "/Work/Scenes/Room.max");
  EXPECT_EQ(join_path("", "Room.max"), "Room.max");
  EXPECT_EQ(join_path("/Work", "/Abs/Room.max"), "/Abs/Room.max");
  EXPECT_EQ(norm_path("/Work//Scenes/./x/../Room.MAX"), "/Work/Scenes/Room.MAX");

  orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
  orx::platform::set_windows_drives_for_tests(orx::platform::WindowsDrives{"D:\\Jobs"});
  EXPECT_EQ(join_path("C:/Work", "Room.max"), "C:/Work\\Room.max");
  EXPECT_EQ(join_path("C:\\Work", "E:\\Other.max"), "E:\\Other.max");
  EXPECT_EQ(norm_path("C:/Work/Scenes/../Room.MAX"), "c:\\work\\room.max");
  EXPECT_EQ(norm_path("c:\\WORK\\\\room.max"), "c:\\work\\room.max");
  EXPECT_EQ(norm_path("Room.max"), "d:\\jobs\\room.max");
  EXPECT_EQ(norm_path("\\\\Server\\Share\\A\\..\\B.max"), "\\\\server\\share\\b.max");
  orx::platform::set_os_profile_for_tests(std::nullopt);
  orx::platform::set_windows_drives_for_tests(std::nullopt);
}

}  // namespace
