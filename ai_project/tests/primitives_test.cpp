// Schema patterns and the text, id, number, name, path and disk primitives.
#include "ai_project/tests/aiproject_test_util.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "core/orx_text.h"
#include "platform/orx_platform_disk.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;

TEST(AiProjectSchema, PatternsMatchWholeTexts) {
  struct Case {
    const TextPattern& p;
    std::string text;
    bool match;
  } cases[] = {
      {HEX_, "09af", true},          {HEX_, "09AF", false},       {HEX_, "", false},
      {HEX_, "12 3", false},         {VARIANT_ID_, "golden", true}, {VARIANT_ID_, "project", true},
      {VARIANT_ID_, "my_light_2", true}, {VARIANT_ID_, std::string(16, 'a'), true},
      {VARIANT_ID_, std::string(17, 'a'), false}, {VARIANT_ID_, "Golden", false}, {VARIANT_ID_, "", false},
      {SIG_, std::string(8, 'f'), true}, {SIG_, std::string(64, '0'), true}, {SIG_, std::string(7, 'f'), false},
      {SIG_, std::string(65, '0'), false}, {SIG_, "ABCDEF12", false},
      {MOVE_ID_, "0123456789", true}, {MOVE_ID_, "012345678", false}, {MOVE_ID_, "0123456789a", false},
      {MOVE_ID_, "012345678A", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.p(c.text), c.match) << c.p.pattern << " " << c.text;
  EXPECT_EQ(HEX_.pattern, "^[0-9a-f]+$");
}

TEST(AiProjectSchema, BadNameCharactersAndReservedNames) {
  const std::u32string listed = U"<>:\"/\\|?*";
  for (char32_t c = 0; c < 0x3000; ++c) {
    const bool expected = c <= 0x1F || listed.find(c) != std::u32string::npos;
    EXPECT_EQ(BAD_NAME_.matches(c), expected) << static_cast<unsigned>(c);
  }
  EXPECT_FALSE(BAD_NAME_.matches(0x7F));
  EXPECT_EQ(RESERVED_.size(), 22u);
  for (std::string n : {"con", "PRN", "aux", "Nul", "com1", "COM9", "lpt5"}) EXPECT_TRUE(is_reserved_name(n)) << n;
  for (std::string n : {"com0", "com10", "lpt0", "con.txt", "cons", ""}) EXPECT_FALSE(is_reserved_name(n)) << n;
}

TEST(AiProjectSchema, LoadBindsTheFoundationOnce) {
  load();
  load();
  const auto log = orx::loader::load_log();
  const auto at = [&](const std::string& m) { return std::find(log.begin(), log.end(), m) - log.begin(); };
  ASSERT_LT(at("orvex_aiproject"), static_cast<long>(log.size()));
  EXPECT_EQ(std::count(log.begin(), log.end(), "orvex_aiproject"), 1);
  EXPECT_LT(at("orvex_runtime"), at("orvex_aiproject"));
  EXPECT_LT(at("orvex_log"), at("orvex_aiproject"));
  EXPECT_FALSE(HAS_MAX());  // no host runtime registered in these tests
}

TEST(AiProjectPrimitives, TextKeepsLinesAndCutsAtTheLimit) {
  EXPECT_EQ(_text(nullptr, 10), "");
  EXPECT_EQ(_text(0, 10), "0");
  EXPECT_EQ(_text(false, 10), "False");
  EXPECT_EQ(_text(true, 10), "True");
  EXPECT_EQ(_text(2.5, 10), "2.5");
  EXPECT_EQ(_text(1e16, 10), "1e+16");
  EXPECT_EQ(_text("a\r\nb\rc\n", NO_LIMIT), "a\nb\nc");
  EXPECT_EQ(_text("  indented\n\n  inner  \nend \t\n ", NO_LIMIT), "  indented\n\n  inner  \nend");
  EXPECT_EQ(_text("abcdef", 4), "abcd");
  EXPECT_EQ(_text("ph\xc3\xb2ng \xf0\x9f\x98\x80x", 7), "ph\xc3\xb2ng \xf0\x9f\x98\x80");  // characters, not bytes
  EXPECT_EQ(_text("ab\x1c", NO_LIMIT), "ab");  // U+001C is white space
  // White space that the cut leaves at the end goes too, so a cleaned text cleans to itself.
  EXPECT_EQ(_text("abc   def", 5), "abc");
  EXPECT_EQ(_text(_text("abc   def", 5), 5), "abc");
}

TEST(AiProjectPrimitives, LineCollapsesWhiteSpace) {
  EXPECT_EQ(_line("  a\tb\n\nc   d \u00a0", NO_LIMIT), "a b c d");
  EXPECT_EQ(_line(0), "");
  EXPECT_EQ(_line(false), "");
  EXPECT_EQ(_line(J("[]")), "");
  EXPECT_EQ(_line(12), "12");
  EXPECT_EQ(_line("abcdef", 3), "abc");
  // A cut just after a word keeps no blank at the end.
  EXPECT_EQ(_line("abc def", 4), "abc");
  EXPECT_EQ(_line(std::string(100, 'x')).size(), 80u);
  // Every kind of white space, and none of the characters that share its first bytes.
  for (std::string ws : {"\u0085", "\u00a0", "\u1680", "\u2000", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f",
                         "\u3000", "\x1c", "\x1f", "\v", "\f"})
    EXPECT_EQ(collapse_ws("a" + ws + "b" + ws), "a b") << orx::py_repr(ws);
  for (std::string kept : {"\u00a1", "\u1681", "\u200b", "\u2030", "\u3001", "\u1ea1", "\u0080"})
    EXPECT_EQ(collapse_ws("a " + kept + " b"), "a " + kept + " b") << orx::py_repr(kept);
  EXPECT_EQ(collapse_ws(" a"), "a");
  EXPECT_EQ(collapse_ws("a "), "a");
  EXPECT_EQ(collapse_ws("a  b"), "a b");
  EXPECT_EQ(collapse_ws(""), "");
}

TEST(AiProjectPrimitives, HexIds) {
  EXPECT_EQ(_hex_id("  ABCDEF0123456789 ", 16), "abcdef0123456789");
  EXPECT_EQ(_hex_id("abcdef012345678", 16), "");
  EXPECT_EQ(_hex_id("abcdef01234567890", 16), "");
  EXPECT_EQ(_hex_id("abcdef012345678g", 16), "");
  EXPECT_EQ(_hex_id("abcdef01-2345678", 16), "");
  EXPECT_EQ(_hex_id("12345678", 8), "12345678");
  EXPECT_EQ(_hex_id(12345678, 8), "12345678");
  EXPECT_EQ(_hex_id("", 0), "");
  EXPECT_EQ(_hex_id(nullptr, 8), "");
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string p = new_project_id(), c = new_camera_id(), s = new_space_id();
    EXPECT_EQ(p.size(), 32u);
    EXPECT_EQ(c.size(), 16u);
    EXPECT_EQ(s.size(), 8u);
    EXPECT_TRUE(HEX_(p) && HEX_(c) && HEX_(s));
    EXPECT_EQ(p[12], '4');
    EXPECT_EQ(c[12], '4');
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(AiProjectPrimitives, IntReadsWithinBoundsOrGivesTheDefault) {
  struct Case {
    std::string json;
    long long def, low;
    std::optional<long long> high;
    long long out;
  } cases[] = {
      {"\"12\"", 7, 0, {}, 12},   {"\" -3 \"", 7, -5, {}, -3}, {"\"12.5\"", 7, 0, {}, 7},
      {"\"0x10\"", 7, 0, {}, 7},  {"\"1a\"", 7, 0, {}, 7},     {"2.9", 7, 0, {}, 2},
      {"-2.9", 7, -5, {}, -2},    {"true", 7, 0, {}, 1},       {"false", 7, 0, {}, 0},
      {"null", 7, 0, {}, 7},      {"[1]", 7, 0, {}, 7},        {"{}", 7, 0, {}, 7},
      {"11", 7, 0, 10, 7},        {"10", 7, 0, 10, 10},        {"-1", 0, 0, {}, 0},
      {"-1", 99, 0, 10, 99},  // the default is returned even outside the bounds
      // Numbers no 64-bit integer holds give the default instead of an undefined cast.
      {"1e300", 7, 0, {}, 7},     {"-1e300", 7, LLONG_MIN, {}, 7}, {"Infinity", 7, 0, {}, 7},
      {"-Infinity", 7, LLONG_MIN, {}, 7}, {"NaN", 7, 0, {}, 7}, {"18446744073709551615", 7, 0, {}, 7},
      {"9223372036854775807", 7, 0, {}, LLONG_MAX}, {"9.3e18", 7, 0, {}, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(_int(J(c.json), c.def, c.low, c.high), c.out) << c.json;
}

TEST(AiProjectPrimitives, SafeNames) {
  struct Case {
    Json in;
    std::string out;
  } cases[] = {
      {"a/b:c", "a_b_c"},
      {"<>:\"/\\|?*", "_________"},
      {" . . ", "camera"},
      {"CON", "camera"},
      {"con", "camera"},
      {"con.txt", "con.txt"},
      {"a..b", "a_b"},
      {"a...b", "a_.b"},
      {"  .name.  ", "name"},
      {"tab\there", "tab here"},
      {nullptr, "camera"},
      {"bell\x07", "bell_"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_name(c.in), c.out) << c.in;
  EXPECT_EQ(safe_name("", "fb"), "fb");
  EXPECT_EQ(safe_name("", std::string(90, 'f')).size(), 80u);
  // Names are cut to 80 characters, and to 240 UTF-8 bytes at a character boundary so that
  // a suffix still fits the 255 bytes of a Linux file name.
  std::string wide;
  for (int i = 0; i < 90; ++i) wide += "\xf0\x9f\x98\x80";  // U+1F600, four bytes each
  const std::string cut = safe_name(wide);
  EXPECT_EQ(cut.size(), 240u);
  EXPECT_TRUE(orx::is_valid_utf8(cut));
  std::string mixed;  // 59 four-byte characters, a blank, one more: the byte cut lands after the blank
  for (int i = 0; i < 59; ++i) mixed += "\xf0\x9f\x98\x80";
  mixed += " \xf0\x9f\x98\x80x";
  EXPECT_EQ(safe_name(mixed), mixed.substr(0, 236));
}

TEST(AiProjectPrimitives, RelativePaths) {
  struct Case {
    Json in;
    std::string out;
  } cases[] = {
      {"proj/sub_AI", "proj\\sub_AI"},
      {"a//b\\\\/c", "a\\b\\c"},
      {"  a/b  ", "a\\b"},
      {"/abs", ""},
      {"\\abs", ""},
      {"a/", ""},
      {"C:x", ""},
      {"~/x", ""},
      {"a/./b", ""},
      {"../b", ""},
      {".hidden/x", ""},
      {"dot./x", ""},
      {"space /x", ""},
      {"a/con/b", ""},
      {"a/CON", ""},
      {"a/con.txt", "a\\con.txt"},
      {"a/b?c", ""},
      {nullptr, ""},
      {0, ""},
      {std::string(121, 'a'), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_rel(c.in), c.out) << c.in;
  std::string exact = std::string(59, 'a') + "/" + std::string(60, 'b');
  ASSERT_EQ(exact.size(), 120u);
  EXPECT_EQ(clean_rel(exact), std::string(59, 'a') + "\\" + std::string(60, 'b'));
}

struct WindowsProfile {
  WindowsProfile() {
    orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
    orx::platform::set_windows_drives_for_tests(orx::platform::WindowsDrives{"C:\\Users\\me", {{U'C', 3}, {U'N', 4}}});
  }
  ~WindowsProfile() {
    orx::platform::set_os_profile_for_tests(std::nullopt);
    orx::platform::set_windows_drives_for_tests(std::nullopt);
  }
};

TEST(AiProjectPrimitives, InsideOnPosix) {
  EXPECT_TRUE(is_inside("/p/proj", "/p/proj"));
  EXPECT_TRUE(is_inside("/p/proj", "/p/proj/cam/v1.png"));
  EXPECT_TRUE(is_inside("/p/proj/", "/p/proj/x/../y"));
  EXPECT_FALSE(is_inside("/p/b", "/p/b2/x"));
  EXPECT_FALSE(is_inside("/p/proj", "/p/proj/../other"));
  EXPECT_FALSE(is_inside("/P/Proj", "/p/proj/x"));  // posix keeps case
  EXPECT_TRUE(is_inside("/", "/x"));
  EXPECT_FALSE(is_inside(std::string_view("/p\0q", 4), "/p"));
  EXPECT_EQ(_norm("/a/./b//c/.."), "/a/b");
}

TEST(AiProjectPrimitives, InsideOnWindows) {
  WindowsProfile win;
  EXPECT_TRUE(is_inside("C:\\Proj", "c:/proj/Cam/v1.png"));
  EXPECT_TRUE(is_inside("c:\\proj", "C:\\PROJ"));
  EXPECT_FALSE(is_inside("C:\\b", "C:\\b2"));
  EXPECT_FALSE(is_inside("C:\\proj", "D:\\proj\\x"));
  EXPECT_TRUE(is_inside("renders", "C:\\Users\\me\\Renders\\a.png"));
  EXPECT_TRUE(is_inside("\\\\srv\\share\\p", "\\\\SRV\\Share\\p\\a"));
  EXPECT_EQ(_norm("C:/A/./B/../c"), "c:\\a\\c");
}

TEST(AiProjectPrimitives, NetworkPaths) {
  for (std::string p : {"\\\\server\\share", "//server/share", "\\\\?\\C:\\x", "//"})
    EXPECT_TRUE(is_network_path(p)) << p;
  for (Json p : {Json("relative/x"), Json(""), Json(nullptr), Json("C:\\x"), Json(0)})
    EXPECT_FALSE(is_network_path(p)) << p;
  // On Linux a share is a network mount.
  orx_test::TempDir dir;
  EXPECT_FALSE(is_network_path(dir.path()));
  orx::platform::set_fs_type_for_tests([](const std::string&) { return std::optional<long long>(0xFF534D42); });
  EXPECT_TRUE(is_network_path(dir.path("project")));
  EXPECT_FALSE(is_network_path("relative/x"));
  orx::platform::set_fs_type_for_tests(nullptr);
  WindowsProfile win;
  EXPECT_TRUE(is_network_path("N:\\proj"));
  EXPECT_TRUE(is_network_path("n:"));
  EXPECT_FALSE(is_network_path("C:\\proj"));
  EXPECT_FALSE(is_network_path("Q:\\proj"));  // no answer from the drive table
  EXPECT_FALSE(is_network_path("N"));
  EXPECT_FALSE(is_network_path("proj\\N:"));
  EXPECT_TRUE(is_network_path("//server/x"));
}

TEST(AiProjectPrimitives, FreeSpace) {
  orx_test::TempDir dir;
  EXPECT_TRUE(enough_space(dir.path("missing")));  // unreadable free space never blocks a write
  EXPECT_EQ(free_bytes(dir.path("missing")), -1);
  const long long free = MIN_FREE_BYTES + 1000;
  orx::platform::set_free_bytes_for_tests([&](const std::string&) { return free; });
  EXPECT_TRUE(enough_space(dir.path()));
  EXPECT_TRUE(enough_space(dir.path(), 1000));
  EXPECT_FALSE(enough_space(dir.path(), 1001));
  EXPECT_TRUE(enough_space(dir.path(), 1000.9));  // cut toward zero
  EXPECT_TRUE(enough_space(dir.path(), -5));
  EXPECT_FALSE(enough_space(dir.path(), 1e30));
  EXPECT_THROW(enough_space(dir.path(), "12"), orx::TypeError);
  orx::platform::set_free_bytes_for_tests([](const std::string&) { return MIN_FREE_BYTES - 1; });
  EXPECT_FALSE(enough_space(dir.path()));  // even a need of 0 asks for the reserve
  orx::platform::set_free_bytes_for_tests(nullptr);
}

TEST(AiProjectPrimitives, FileDigests) {
  orx_test::TempDir dir;
  const std::string path = dir.path("f.bin");
  orx_test::write_all(path, "abc");
  EXPECT_EQ(sha256_file(path, 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  try {
    sha256_file(path, 2);
    ADD_FAILURE() << "no error";
  } catch (const orx::ValueError& e) {
    EXPECT_STREQ(e.what(), "file too large");
  }
  // Several pieces of 1 MiB: the limit counts every byte read.
  std::string big(2 * 1048576 + 7, 'x');
  orx_test::write_all(path, big);
  EXPECT_EQ(sha256_file(path, static_cast<long long>(big.size())).size(), 64u);
  EXPECT_THROW(sha256_file(path, static_cast<long long>(big.size()) - 1), orx::ValueError);
  try {
    sha256_file(dir.path("missing.png"));
    ADD_FAILURE() << "no error";
  } catch (const orx::OSError& e) {
    EXPECT_TRUE(e.is_not_found());
  }
  EXPECT_THROW(sha256_file(dir.path()), orx::OSError);  // a folder cannot be read as a file
}

}  // namespace
