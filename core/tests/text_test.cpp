// Unicode text helpers: counting, cutting, trimming, case and repr.
#include "core/orx_text.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <string>
#include <vector>

namespace {

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) out.push_back(orx::next_cp(s, i));
  return out;
}

// Invalid sequences read as U+FFFD one maximal subpart at a time, like a "replace" decoder.
TEST(Text, DecodingAndValidity) {
  const char32_t R = orx::kReplacementChar;
  struct Case {
    std::string bytes;
    std::vector<char32_t> cps;
  };
  const Case cases[] = {
      {"a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", {U'a', 0xE9, 0x4E2D, 0x1F600}},
      {"\xe2\x82" "a", {R, U'a'}},
      {"\xf0\x80\x80", {R, R, R}},
      {"\xed\xa0\x80", {R, R, R}},
      {"\xc0\xaf", {R, R}},
      {"\xf4\x90\x80\x80", {R, R, R, R}},
      {"a\xff" "b", {U'a', R, U'b'}},
      {"\xf0\x9f\x98", {R}},
      {"\xef\xbf\xbd", {R}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.cps) << testing::PrintToString(c.bytes);
    EXPECT_EQ(orx::cp_len(c.bytes), c.cps.size());
  }
  EXPECT_TRUE(orx::is_valid_utf8("a\xc3\xa9\xef\xbf\xbd"));
  EXPECT_EQ(orx::utf8_error_offset("ab\xc3\xa9\xe2\x82"), 4u);
  EXPECT_EQ(orx::valid_utf8("a\xff" "b\xe2\x82"), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
  std::string out;
  for (char32_t c : {char32_t(0x24), char32_t(0xA2), char32_t(0x20AC), char32_t(0x10348), char32_t(0xD800), char32_t(0x110000)})
    orx::append_utf8(out, c);
  EXPECT_EQ(out, "$\xc2\xa2\xe2\x82\xac\xf0\x90\x8d\x88\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Text, CountAndCutInCharacters) {
  const std::string s = "Ph\xc3\xb2ng \xf0\x9f\x98\x80!";  // "Phòng 😀!"
  EXPECT_EQ(orx::cp_len(s), 8u);
  EXPECT_EQ(orx::cp_len(""), 0u);
  EXPECT_EQ(orx::cp_left(s, 3), "Ph\xc3\xb2");
  EXPECT_EQ(orx::cp_left(s, 7), "Ph\xc3\xb2ng \xf0\x9f\x98\x80");
  EXPECT_EQ(orx::cp_left(s, 100), s);
  EXPECT_EQ(orx::cp_left(s, 0), "");
  EXPECT_EQ(orx::cp_left("a\xff\xff" "b", 2), "a\xff");  // invalid bytes count one each, kept as they are
}

TEST(Text, StripFollowsPythonWhiteSpace) {
  const char32_t spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x85, 0xA0, 0x1680,
                             0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : spaces) {
    std::string pad;
    orx::append_utf8(pad, c);
    EXPECT_TRUE(orx::py_isspace(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(orx::py_strip(pad + "a b" + pad + pad), "a b") << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(orx::collapse_space(pad + "a" + pad + pad + "b" + pad), "a b") << std::hex << static_cast<unsigned>(c);
    EXPECT_TRUE(orx::is_blank(pad + pad)) << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : {char32_t(0x200B), char32_t(0xFEFF), char32_t(0x08), char32_t(0x180E), char32_t('x')}) {
    std::string s;
    orx::append_utf8(s, c);
    EXPECT_FALSE(orx::py_isspace(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(orx::py_strip(" " + s + " "), s) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(orx::collapse_space("a  " + s + "\t b"), "a " + s + " b") << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(orx::is_blank(s));
  }
  EXPECT_TRUE(orx::is_blank(""));
  EXPECT_EQ(orx::py_strip(""), "");
  EXPECT_EQ(orx::py_strip(" \xc2\xa0 "), "");
  EXPECT_EQ(orx::py_lstrip("\t a b \xe3\x80\x80"), "a b \xe3\x80\x80");
  EXPECT_EQ(orx::py_rstrip("\t a b \xe3\x80\x80"), "\t a b");
  EXPECT_EQ(orx::collapse_space(""), "");
  EXPECT_EQ(orx::collapse_space(" \n\t "), "");
}

TEST(Text, LowerAndCaseFoldAreFullUnicodeAndLocaleFree) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale before = icu::Locale::getDefault();
  icu::Locale::setDefault(icu::Locale("tr"), status);  // a Turkish user must not change results
  struct Case {
    std::string in, lower, fold;
  };
  const Case cases[] = {
      {"ABC xyz", "abc xyz", "abc xyz"},
      {"I", "i", "i"},
      {"\xce\xa3\xce\x91\xce\xa3", "\xcf\x83\xce\xb1\xcf\x82", "\xcf\x83\xce\xb1\xcf\x83"},  // ΣΑΣ: final sigma
      {"\xc4\xb0", "i\xcc\x87", "i\xcc\x87"},                                               // İ
      {"Stra\xc3\x9f" "e", "stra\xc3\x9f" "e", "strasse"},                                  // Straße
      {"\xef\xac\x81", "\xef\xac\x81", "fi"},                                               // ﬁ
      {"\xc7\x85", "\xc7\x86", "\xc7\x86"},                                                 // ǅ
      {"VI\xe1\xbb\x86T", "vi\xe1\xbb\x87t", "vi\xe1\xbb\x87t"},                            // VIỆT
  };
  for (const auto& c : cases) {
    EXPECT_EQ(orx::py_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(orx::py_casefold(c.in), c.fold) << c.in;
  }
  icu::Locale::setDefault(before, status);
}

TEST(Text, ReprLikePython) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"abc", "'abc'"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"both ' and \"", "'both \\' and \"'"},
      {"a\\b\n\t\r", "'a\\\\b\\n\\t\\r'"},
      {std::string("\x00\x1b\x7f", 3), "'\\x00\\x1b\\x7f'"},
      {"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "'\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80'"},
      {"\xc2\xa0\xc2\x85\xe2\x80\x8b\xee\x80\x80\xe2\x80\xa8", "'\\xa0\\x85\\u200b\\ue000\\u2028'"},
      {"\xf3\xa0\x80\x81", "'\\U000e0001'"},
      {"", "''"},
  };
  for (const auto& c : cases) EXPECT_EQ(orx::py_repr(c.in), c.out) << c.in;
}

}  // namespace
