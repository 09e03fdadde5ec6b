// Unicode text helpers for UTF-8 std::string, used wherever logic counts, trims or
// compares text.
//
// "Characters" are code points, never bytes and never UTF-16 units. "Blank" and "white
// space" follow Python's str.isspace(): besides the ASCII blanks this includes
// U+001C..U+001F, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000. Lower case and case folding are the full Unicode mappings (ICU,
// root locale), like Python's str.lower() and str.casefold().
//
// Invalid UTF-8 never makes these helpers fail: each maximal invalid subsequence
// counts as one character and reads as U+FFFD, the way a "replace" decoder sees it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orx {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point starting at byte `i` and moves `i` past it. An invalid or
// cut sequence gives U+FFFD and moves past its maximal invalid subpart (at least one
// byte). `i` must be < s.size().
char32_t next_cp(std::string_view s, std::size_t& i) noexcept;

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF append U+FFFD.
void append_utf8(std::string& out, char32_t cp);

// Byte offset of the first invalid UTF-8 sequence, or npos when `s` is valid UTF-8.
std::size_t utf8_error_offset(std::string_view s) noexcept;
inline bool is_valid_utf8(std::string_view s) noexcept {
  return utf8_error_offset(s) == std::string_view::npos;
}
// `s` with every invalid sequence replaced by U+FFFD (valid input comes back unchanged).
std::string valid_utf8(std::string_view s);

// Number of characters (code points).
std::size_t cp_len(std::string_view s) noexcept;
// The first `n` characters of `s` (their bytes as they are).
std::string cp_left(std::string_view s, std::size_t n);

// Python's str.isspace() for one code point.
bool py_isspace(char32_t c) noexcept;
// Python's str.strip() / lstrip() / rstrip() without arguments.
std::string py_strip(std::string_view s);
std::string py_lstrip(std::string_view s);
std::string py_rstrip(std::string_view s);
// Python's " ".join(s.split()): every run of white space one blank, none at the ends.
std::string collapse_space(std::string_view s);
// True for the empty text and for a text of white space only.
bool is_blank(std::string_view s) noexcept;

// Python's str.lower() (full mappings, final sigma) and str.casefold(); ICU root locale,
// so the user's locale (Turkish dotted i, ...) never changes the result.
std::string py_lower(std::string_view s);
std::string py_casefold(std::string_view s);

// Python's repr() of a text: single quotes unless the text holds ' and no ", backslash
// escapes for \\, the quote, \t \n \r, \xhh / \uhhhh / \Uhhhhhhhh for characters that
// are not printable; printable non-ASCII stays as it is.
std::string py_repr(std::string_view s);

}  // namespace orx
