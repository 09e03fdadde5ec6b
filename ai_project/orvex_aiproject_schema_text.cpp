// Text, id, number, name and relative-path primitives of the project record.
#include "ai_project/orvex_aiproject.h"
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <QUuid>

#include <cmath>

namespace orvex_aiproject {
namespace {

const std::string& str(const Json& v) { return *v.get_ptr<const Json::string_t*>(); }


bool ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Lower case by Unicode rules; ASCII without the round trip through ICU (ids are checked
// by the thousand in a large project).
std::string lower(std::string_view s) {
  if (!ascii(s)) return orx::py_lower(s);
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The first `n` characters, without copying when the text is short enough.
std::string cut(std::string s, std::size_t n) {
  if (n == NO_LIMIT || s.size() <= n) return s;  // at most one character per byte
  return orx::cp_left(s, n);
}

// A printable ASCII character other than the blank.
inline bool plain_byte(char c) { return static_cast<unsigned char>(c - 0x21) < 0x5F; }

// Moves `i` past the code point at `s[i]` (a lead byte of 0x80 or above) as next_cp does:
// a well-formed sequence of two or three bytes is passed here, the rest goes to next_cp.
inline void skip_cp(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const auto cont = [&](std::size_t k, unsigned lo, unsigned hi) {
    if (i + k >= s.size()) return false;
    const auto c = static_cast<unsigned char>(s[i + k]);
    return c >= lo && c <= hi;
  };
  if (b >= 0xC2 && b <= 0xDF && cont(1, 0x80, 0xBF)) {
    i += 2;
    return;
  }
  if (b >= 0xE0 && b <= 0xEF && cont(1, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) && cont(2, 0x80, 0xBF)) {
    i += 3;
    return;
  }
  orx::next_cp(s, i);
}

bool ascii_space(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20); }

// Length of `s` without its trailing white space, looking only at the last characters.
std::size_t rstrip_len(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    const auto last = static_cast<unsigned char>(s[end - 1]);
    if (last < 0x80) {
      if (!ascii_space(last)) break;
      --end;
      continue;
    }
    std::size_t start = end - 1;  // back over continuation bytes to the lead byte
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    const char32_t c = orx::next_cp(s.substr(0, end), i);
    if (i != end || !orx::py_isspace(c)) break;  // an invalid tail reads as U+FFFD
    end = start;
  }
  return end;
}

// Bytes of the first `n` characters.
std::size_t prefix_bytes(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) {
    if (static_cast<unsigned char>(s[i]) < 0x80)
      ++i;
    else
      orx::next_cp(s, i);
  }
  return i;
}

// The first `n` characters, without white space at the end. A cut text never ends in white
// space, so a cleaned text cleans to itself: a blank the cut exposes at the end would go on
// the next read and change the record again.
std::string_view cut_view(std::string_view s, std::size_t n) {
  if (n == NO_LIMIT || s.size() <= n) return s;  // at most one character per byte
  s = s.substr(0, prefix_bytes(s, n));
  return s.substr(0, rstrip_len(s));
}

std::string cut_trimmed(std::string s, std::size_t n) {
  const std::size_t keep = cut_view(s, n).size();
  s.resize(keep);
  return s;
}

// What `_text` keeps of a text that holds no carriage return, as a view into it.
std::string_view text_window(std::string_view s, std::size_t limit) {
  return cut_view(s.substr(0, rstrip_len(s)), limit);
}

std::string uuid_hex() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

// At most `max` bytes, cut at a character boundary.
std::string cut_bytes(std::string s, std::size_t max) {
  if (s.size() <= max) return s;
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t next = i;
    orx::next_cp(s, next);
    if (next > max) break;
    end = i = next;
  }
  s.resize(end);
  return s;
}

std::string strip_chars(std::string_view s, std::string_view chars, bool left = true) {
  std::size_t b = 0, e = s.size();
  if (left)
    while (b < e && chars.find(s[b]) != std::string_view::npos) ++b;
  while (e > b && chars.find(s[e - 1]) != std::string_view::npos) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

std::string text_form(const Json& value) { return value.is_string() ? str(value) : orx::text_of(value); }
std::string text_or_empty(const Json& value) { return orx::truthy(value) ? text_form(value) : ""; }

namespace {

// True when the UTF-8 sequence at `s[i]` (a lead byte of 0x80 or above) is white space. Only
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000 are.
bool wide_space_at(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  switch (at(0)) {
    case 0xC2: return at(1) == 0x85 || at(1) == 0xA0;
    case 0xE1: return at(1) == 0x9A && at(2) == 0x80;
    case 0xE2:
      return (at(1) == 0x80 && ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF)) ||
             (at(1) == 0x81 && at(2) == 0x9F);
    case 0xE3: return at(1) == 0x80 && at(2) == 0x80;
    default: return false;
  }
}

// Single blanks between words and none at the ends already: the usual stored text.
bool collapsed_already(std::string_view s) {
  bool after_blank = true;  // a blank at the start is one too many
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (plain_byte(s[i])) {  // the usual character, then the rest of its run
      while (i + 1 < s.size() && plain_byte(s[i + 1])) ++i;
      after_blank = false;
      continue;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == ' ') {
      if (after_blank) return false;
      after_blank = true;
      continue;
    }
    after_blank = false;
    if (b < 0x80) {
      if (ascii_space(b)) return false;
      continue;
    }
    if (wide_space_at(s, i)) return false;
    // The rest of the sequence: continuation bytes, none of which starts a blank.
    while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ++i;
  }
  return !after_blank || s.empty();
}

}  // namespace

std::string _text(const Json& value, std::size_t limit) {
  if (value.is_null()) return "";
  if (value.is_string() && str(value).find('\r') == std::string::npos) return std::string(text_window(str(value), limit));
  const std::string s = text_form(value);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return std::string(text_window(out, limit));
}

namespace {

// collapse_ws(_text(s, window)) in one pass: the part already in one-line form is scanned
// without copying and comes back as it stands; the rest is built blank by blank.
std::string line_in(std::string_view s, std::size_t window) {
  std::size_t i = 0, count = 0;
  bool after_blank = true;  // at the start, or just past a single blank
  while (i < s.size() && count < window) {
    // The usual text first: printable ASCII and single blanks, one byte and one character
    // each, up to the end of the window.
    const std::size_t run_start = i;
    const std::size_t run_end = i + std::min(s.size() - i, window - count);
    for (; i < run_end; ++i) {
      const char c = s[i];
      if (plain_byte(c))
        after_blank = false;
      else if (c == ' ' && !after_blank)
        after_blank = true;
      else
        break;
    }
    count += i - run_start;
    if (i == run_end) continue;
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == ' ') {
      break;  // a second blank
    } else if (b < 0x80) {
      if (ascii_space(b)) break;
      after_blank = false;
      ++i;
    } else {
      if (wide_space_at(s, i)) break;
      after_blank = false;
      skip_cp(s, i);
    }
    ++count;
  }
  const std::size_t keep = after_blank && i > 0 ? i - 1 : i;  // no blank at the end
  if (i == s.size() || count == window) return std::string(s.substr(0, keep));
  std::string out(s.substr(0, keep));
  out.reserve(s.size());
  bool pending = keep > 0 && keep < i;
  for (; i < s.size() && count < window; ++count) {
    const std::size_t start = i;
    const auto b = static_cast<unsigned char>(s[i]);
    bool blank;
    if (b < 0x80) {
      blank = ascii_space(b);
      // A stored CR LF is one line break, as `_text` reads it: one character of the window.
      if (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      ++i;
    } else {
      blank = orx::py_isspace(orx::next_cp(s, i));
    }
    if (blank) {
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out.append(s, start, i - start);
  }
  return out;
}

}  // namespace

std::string collapse_ws(std::string_view s) { return line_in(s, NO_LIMIT); }

std::string detail::one_line_text(const Json& value, std::size_t window) {
  if (value.is_null()) return "";
  return value.is_string() ? line_in(str(value), window) : line_in(orx::text_of(value), window);
}

std::string _line(const Json& value, std::size_t limit) {
  if (!orx::truthy(value)) return "";
  return cut_trimmed(value.is_string() ? collapse_ws(str(value)) : collapse_ws(orx::text_of(value)), limit);
}

std::string collapse_cut(std::string_view s, std::size_t n) { return cut_trimmed(collapse_ws(s), n); }

std::string _flat(const Json& value, std::size_t n) {
  return cut_trimmed(detail::one_line_text(value, n == NO_LIMIT ? NO_LIMIT : 2 * n), n);
}

std::u32string code_points(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out += orx::next_cp(s, i);
  return out;
}

std::string utf8_of(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) orx::append_utf8(out, c);
  return out;
}

std::string take_text(Json&& value, std::size_t limit) {
  if (value.is_string()) {
    std::string& s = *value.get_ptr<std::string*>();
    if (s.find('\r') == std::string::npos && text_window(s, limit).size() == s.size()) return std::move(s);
  }
  return _text(value, limit);
}

std::string take_collapsed(Json&& value, std::size_t n, const std::function<std::string(const Json&)>& clean) {
  if (value.is_string()) {
    std::string& s = *value.get_ptr<std::string*>();
    if (collapsed_already(s) && cut_view(s, n).size() == s.size()) return std::move(s);
  }
  return clean(value);
}

std::string _hex_id(const Json& value, std::size_t length) {
  if (!orx::truthy(value)) return "";
  return value.is_string() ? hex_id_of(str(value), length) : hex_id_of(orx::text_of(value), length);
}

std::string hex_id_of(std::string_view text, std::size_t length) {
  if (text.size() == length && ascii(text)) {  // the common case: nothing to trim
    std::string s = lower(text);
    return HEX_(s) ? s : "";
  }
  std::string s = lower(orx::py_strip(text));
  if (s.size() != length || !HEX_(s)) return "";  // hex digits are one byte each
  return s;
}

std::string hex_of(const unsigned char* bytes, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

std::string new_project_id() { return uuid_hex(); }
std::string new_camera_id() { return uuid_hex().substr(0, CAMERA_ID_LEN); }
std::string new_space_id() { return uuid_hex().substr(0, SPACE_ID_LEN); }

long long _int(const Json& value, long long def, long long low, std::optional<long long> high) {
  const std::optional<long long> n = orx::py_int(value);
  if (!n || *n < low || (high && *n > *high)) return def;
  return *n;
}

std::optional<double> number_of(const Json& value) { return orx::py_float(value); }

std::string safe_name(const Json& name, std::string_view fallback) {
  const std::string line = _line(name, NAME_MAX_);
  std::string s;
  s.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t start = i;
    if (BAD_NAME_.matches(orx::next_cp(line, i)))
      s += '_';
    else
      s.append(line, start, i - start);
  }
  s = strip_chars(s, " .");
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.' && i + 1 < s.size() && s[i + 1] == '.') {
      out += '_';
      ++i;
    } else {
      out += s[i];
    }
  }
  if (out.empty() || is_reserved_name(out)) out = std::string(fallback);
  out = cut(std::move(out), NAME_MAX_);
  // A file system counts bytes (255 on Linux): keep room for a suffix such as "_AI" or "_2",
  // and end the cut name as a whole name would end, without a blank or a dot.
  if (out.size() > NAME_BYTES_MAX) out = strip_chars(cut_bytes(std::move(out), NAME_BYTES_MAX), " .", false);
  return out;
}

std::string clean_rel(const Json& rel) {
  if (!orx::truthy(rel)) return "";
  const std::string s = orx::py_strip(text_form(rel));
  if (s.empty() || orx::cp_len(s) > REL_MAX || s[0] == '\\' || s[0] == '/' ||
      s.find_first_of(":~") != std::string::npos)
    return "";
  std::string out;
  std::size_t i = 0;
  while (i <= s.size()) {
    std::size_t j = s.find_first_of("\\/", i);
    if (j == std::string::npos) j = s.size();
    const std::string_view part(s.data() + i, j - i);
    if (part.empty() || part == "." || part == ".." || BAD_NAME_.search(part) || part.front() == ' ' ||
        part.front() == '.' || part.back() == ' ' || part.back() == '.' || is_reserved_name(part))
      return "";
    if (!out.empty()) out += '\\';
    out.append(part);
    if (j == s.size()) break;
    i = s.find_first_not_of("\\/", j);
    if (i == std::string::npos) return "";  // a trailing separator
  }
  return out;
}

std::string file_name_of(std::string_view text) {
  const std::size_t sep = text.find_last_of("\\/");
  if (sep != std::string_view::npos) text.remove_prefix(sep + 1);
  // A drive prefix goes; so does one that only the last component shows ("a/c:d.png"),
  // which would otherwise go on the next read and make the name change again.
  for (;;) {
    std::size_t i = 0;
    if (text.empty()) break;
    orx::next_cp(text, i);
    if (i >= text.size() || text[i] != ':') break;
    text.remove_prefix(i + 1);
  }
  return std::string(text);
}

}  // namespace orvex_aiproject
