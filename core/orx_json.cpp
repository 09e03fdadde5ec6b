// Writer, reader and record helpers of the record type. The text forms are those of
// Python 3's json module (separators, escapes, float text, error messages and their
// positions), byte for byte, since stored records and logs carry them.
#include "core/orx_json.h"

#include "core/orx_numbers.h"
#include "core/orx_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace orx {

namespace {

constexpr int kMaxReadDepth = 512;
constexpr int kMaxWriteDepth = 1000;
constexpr char kHex[] = "0123456789abcdef";

// ---------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Converts a validated decimal text ([-]digits[.digits][e[+-]digits], or with the
// integer or fraction part empty) to the nearest double. Texts beyond the range of a
// double give +-infinity, texts below the smallest subnormal give +-0.0.
double decimal_to_double(std::string_view t) {
  double d = 0.0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec == std::errc()) return d;
  // Out of range: too large or too small. The decimal exponent of the leading non-zero
  // digit tells which (the limits are near 1e308 and 1e-324, far from 1).
  const bool neg = !t.empty() && t[0] == '-';
  std::size_t i = neg ? 1 : 0;
  long long int_len = 0, lead_at = -1, frac_zeros = 0;
  for (; i < t.size() && is_digit(t[i]); ++i, ++int_len)
    if (lead_at < 0 && t[i] != '0') lead_at = int_len;
  long long lead = 0;
  if (lead_at >= 0) {
    lead = int_len - 1 - lead_at;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && is_digit(t[i]); ++i) {
      if (lead_at < 0) {
        if (t[i] != '0') lead_at = 0, lead = -(frac_zeros + 1);
        else ++frac_zeros;
      }
    }
  }
  if (lead_at < 0) return neg ? -0.0 : 0.0;
  long long exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    for (; i < t.size() && is_digit(t[i]); ++i) exp = std::min<long long>(exp * 10 + (t[i] - '0'), 1'000'000'000LL);
    if (eneg) exp = -exp;
  }
  const double mag = lead + exp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return neg ? -mag : mag;
}

// Python's repr() of a float into `buf` (48 bytes are enough); returns the length.
std::size_t float_repr_to(char* buf, double v) {
  if (std::isnan(v)) return std::memcpy(buf, "nan", 3), 3;
  if (std::isinf(v)) return v > 0 ? (std::memcpy(buf, "inf", 3), 3) : (std::memcpy(buf, "-inf", 4), 4);
  // Shortest round-trip digits in scientific form, e.g. "-1.2345e-05".
  char sci[40];
  const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
  const char* p = sci;
  char* out = buf;
  if (*p == '-') *out++ = *p++;
  char digits[24];
  std::size_t nd = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[nd++] = *p;
  ++p;  // past 'e'
  const bool eneg = *p == '-';
  int exp = 0;
  for (++p; p < end; ++p) exp = exp * 10 + (*p - '0');
  if (eneg) exp = -exp;
  if (exp >= -4 && exp < 16) {
    if (exp >= 0) {
      const auto int_len = static_cast<std::size_t>(exp) + 1;
      if (nd <= int_len) {
        out = std::copy(digits, digits + nd, out);
        out = std::fill_n(out, int_len - nd, '0');
        *out++ = '.';
        *out++ = '0';
      } else {
        out = std::copy(digits, digits + int_len, out);
        *out++ = '.';
        out = std::copy(digits + int_len, digits + nd, out);
      }
    } else {
      *out++ = '0';
      *out++ = '.';
      out = std::fill_n(out, -exp - 1, '0');
      out = std::copy(digits, digits + nd, out);
    }
    return static_cast<std::size_t>(out - buf);
  }
  *out++ = digits[0];
  if (nd > 1) {
    *out++ = '.';
    out = std::copy(digits + 1, digits + nd, out);
  }
  *out++ = 'e';
  *out++ = exp < 0 ? '-' : '+';
  const int a = exp < 0 ? -exp : exp;
  if (a >= 100) *out++ = static_cast<char>('0' + a / 100);
  *out++ = static_cast<char>('0' + a / 10 % 10);
  *out++ = static_cast<char>('0' + a % 10);
  return static_cast<std::size_t>(out - buf);
}

// ---------------------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------------------

// Output text of the writer: appends without the bookkeeping of std::string::push_back
// on every character; the text is cut to its length at the end.
class OutBuf {
 public:
  void operator+=(char c) {
    if (n_ == s_.size()) grow(1);
    s_[n_++] = c;
  }
  void operator+=(std::string_view t) { append(t.data(), t.size()); }
  void append(const char* p, std::size_t k) {
    if (s_.size() - n_ < k) grow(k);
    std::memcpy(s_.data() + n_, p, k);
    n_ += k;
  }
  void append(std::size_t k, char c) {
    if (s_.size() - n_ < k) grow(k);
    std::memset(s_.data() + n_, c, k);
    n_ += k;
  }
  std::string take() {
    s_.resize(n_);
    return std::move(s_);
  }

 private:
  void grow(std::size_t k) { s_.resize(std::max(s_.size() * 2, n_ + k + 256)); }
  std::string s_;
  std::size_t n_ = 0;
};

// Bytes that leave the plain copy loop of the writer: quote, backslash, controls, and
// (for validation or escaping) everything from 0x7F up.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = c < 0x20 || c >= 0x7F || c == '"' || c == '\\';
  return t;
}();

class Writer {
 public:
  explicit Writer(const DumpOpts& o)
      : o_(o),
        indented_(o.indent >= 0),
        item_sep_(o.item_sep ? *o.item_sep : (o.indent >= 0 ? "," : ", ")),
        key_sep_(o.key_sep ? *o.key_sep : ": ") {}

  OutBuf out;

  void value(const Json& v, int level) {
    switch (v.type()) {
      case Json::value_t::null:
        out += "null";
        return;
      case Json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        return;
      case Json::value_t::number_integer:
        integer(v.get<std::int64_t>());
        return;
      case Json::value_t::number_unsigned:
        integer(v.get<std::uint64_t>());
        return;
      case Json::value_t::number_float:
        number_float(v.get<double>());
        return;
      case Json::value_t::string:
        string(*v.get_ptr<const Json::string_t*>());
        return;
      case Json::value_t::array:
        array(*v.get_ptr<const Json::array_t*>(), level);
        return;
      case Json::value_t::object:
        object(*v.get_ptr<const Json::object_t*>(), level);
        return;
      case Json::value_t::binary:
        throw TypeError("Object of type bytes is not JSON serializable");
      case Json::value_t::discarded:
      default:
        throw TypeError("Object of type discarded is not JSON serializable");
    }
  }

 private:
  template <class I>
  void integer(I v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
  }

  void number_float(double d) {
    if (std::isfinite(d)) {
      char buf[48];
      out.append(buf, float_repr_to(buf, d));
      return;
    }
    if (!o_.allow_nan) throw ValueError("Out of range float values are not JSON compliant");
    out += std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity");
  }

  void u_escape(char32_t cp) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      u_escape(0xD800 + (cp >> 10));
      u_escape(0xDC00 + (cp & 0x3FF));
      return;
    }
    char buf[6] = {'\\', 'u', kHex[(cp >> 12) & 0xF], kHex[(cp >> 8) & 0xF], kHex[(cp >> 4) & 0xF], kHex[cp & 0xF]};
    out.append(buf, 6);
  }

  void string(std::string_view s) {
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    auto flush = [&](std::size_t upto) { out.append(s.data() + run, upto - run); };
    for (std::size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (!kSpecial[c]) {
        ++i;
        continue;
      }
      const std::size_t start = i;
      if (c >= 0x80) {
        const char32_t cp = next_cp(s, i);
        const bool bad = cp == kReplacementChar && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD");
        if (!o_.ensure_ascii && !bad) continue;  // stays in the raw run
        flush(start);
        if (o_.ensure_ascii) u_escape(cp);
        else out += "\xEF\xBF\xBD";
        run = i;
        continue;
      }
      ++i;
      if (c == 0x7F && !o_.ensure_ascii) continue;
      flush(start);
      run = i;
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: u_escape(c); break;
      }
    }
    flush(s.size());
    out += '"';
  }

  void newline(int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(level) * static_cast<std::size_t>(o_.indent), ' ');
  }

  void enter(int level) const {
    if (level >= kMaxWriteDepth) throw ValueError("Nesting too deep to write as JSON");
  }

  void array(const Json::array_t& a, int level) {
    enter(level);
    if (a.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    if (indented_) newline(level + 1);
    bool first = true;
    for (const Json& e : a) {
      if (!first) {
        out += item_sep_;
        if (indented_) newline(level + 1);
      }
      first = false;
      value(e, level + 1);
    }
    if (indented_) newline(level);
    out += ']';
  }

  void member(const std::string& k, const Json& v, int level, bool first) {
    if (!first) {
      out += item_sep_;
      if (indented_) newline(level + 1);
    }
    string(k);
    out += key_sep_;
    value(v, level + 1);
  }

  void object(const Json::object_t& m, int level) {
    enter(level);
    if (m.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    if (indented_) newline(level + 1);
    if (o_.sort_keys) {
      std::vector<const Json::object_t::value_type*> order;
      order.reserve(m.size());
      for (const auto& kv : m) order.push_back(&kv);
      // std::string compares bytes as unsigned, so UTF-8 order is code point order.
      std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
      bool first = true;
      for (const auto* kv : order) {
        member(kv->first, kv->second, level, first);
        first = false;
      }
    } else {
      bool first = true;
      for (const auto& [k, v] : m) {
        member(k, v, level, first);
        first = false;
      }
    }
    if (indented_) newline(level);
    out += '}';
  }

  const DumpOpts& o_;
  const bool indented_;
  const std::string item_sep_, key_sep_;
};

// ---------------------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------------------

// Bytes that end a plain run inside a string being read.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = c < 0x20 || c == '"' || c == '\\';
  return t;
}();

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s), n_(s.size()) {}

  Json run() {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") fail("Unexpected UTF-8 BOM (decode using utf-8-sig)", 0);
    if (const std::size_t bad = utf8_error_offset(s_); bad != std::string_view::npos) fail("Invalid UTF-8 data", bad);
    std::size_t i = skip_ws(0);
    Json v = value(i);
    i = skip_ws(i);
    if (i != n_) fail("Extra data", i);
    return v;
  }

 private:
  [[noreturn]] void fail(const char* msg, std::size_t at) const { throw JsonDecodeError(msg, s_, at); }

  std::size_t skip_ws(std::size_t i) const {
    while (i < n_ && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\n' || s_[i] == '\r')) ++i;
    return i;
  }

  bool at_word(std::size_t i, std::string_view w) const { return s_.substr(i, w.size()) == w; }

  Json value(std::size_t& i) {
    if (i >= n_) fail("Expecting value", i);
    switch (s_[i]) {
      case '"': {
        std::string str;
        ++i;
        string(i, str);
        return Json(std::move(str));
      }
      case '{':
        return object(i);
      case '[':
        return array(i);
      case 'n':
        if (at_word(i, "null")) return i += 4, Json(nullptr);
        break;
      case 't':
        if (at_word(i, "true")) return i += 4, Json(true);
        break;
      case 'f':
        if (at_word(i, "false")) return i += 5, Json(false);
        break;
      case 'N':
        if (at_word(i, "NaN")) return i += 3, Json(std::numeric_limits<double>::quiet_NaN());
        break;
      case 'I':
        if (at_word(i, "Infinity")) return i += 8, Json(std::numeric_limits<double>::infinity());
        break;
      case '-':
        if (at_word(i, "-Infinity")) return i += 9, Json(-std::numeric_limits<double>::infinity());
        break;
      default:
        break;
    }
    return number(i);
  }

  Json number(std::size_t& i) {
    const std::size_t start = i;
    std::size_t j = i;
    const bool neg = s_[j] == '-';
    if (neg && ++j >= n_) fail("Expecting value", start);
    if (s_[j] >= '1' && s_[j] <= '9') {
      for (++j; j < n_ && is_digit(s_[j]);) ++j;
    } else if (s_[j] == '0') {
      ++j;
    } else {
      fail("Expecting value", start);
    }
    const std::size_t int_end = j;
    bool is_float = false;
    if (j + 1 < n_ && s_[j] == '.' && is_digit(s_[j + 1])) {
      is_float = true;
      for (j += 2; j < n_ && is_digit(s_[j]);) ++j;
    }
    if (j + 1 < n_ && (s_[j] == 'e' || s_[j] == 'E')) {
      std::size_t k = j + 1;
      if (s_[k] == '+' || s_[k] == '-') ++k;
      const std::size_t digits = k;
      while (k < n_ && is_digit(s_[k])) ++k;
      if (k > digits) {
        is_float = true;
        j = k;
      }
    }
    i = j;
    const std::string_view text = s_.substr(start, j - start);
    if (is_float) return Json(decimal_to_double(text));
    // A whole number: 64-bit signed, else unsigned, else the nearest double.
    std::uint64_t mag = 0;
    bool overflow = false;
    for (std::size_t k = start + (neg ? 1 : 0); k < int_end; ++k) {
      const auto d = static_cast<std::uint64_t>(s_[k] - '0');
      if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
        overflow = true;
        break;
      }
      mag = mag * 10 + d;
    }
    constexpr auto kMaxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!overflow) {
      if (!neg && mag <= kMaxSigned) return Json(static_cast<std::int64_t>(mag));
      if (!neg) return Json(mag);
      if (mag <= kMaxSigned + 1) return Json(static_cast<std::int64_t>(0 - mag));
    }
    return Json(decimal_to_double(text));
  }

  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits at `at`; `u_pos` is where the escape's 'u' stands, for the error.
  char32_t hex4(std::size_t at, std::size_t u_pos) const {
    char32_t v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const int h = hex_value(s_[k]);
      if (h < 0) fail("Invalid \\uXXXX escape", u_pos);
      v = (v << 4) | static_cast<char32_t>(h);
    }
    return v;
  }

  // `i` is just past the opening quote; on return, just past the closing one.
  void string(std::size_t& i, std::string& out) {
    const std::size_t begin = i - 1;
    for (;;) {
      std::size_t j = i;
      while (j < n_ && !kStringStop[static_cast<unsigned char>(s_[j])]) ++j;
      out.append(s_.data() + i, j - i);
      if (j >= n_) fail("Unterminated string starting at", begin);
      if (s_[j] == '"') {
        i = j + 1;
        return;
      }
      if (s_[j] != '\\') fail("Invalid control character at", j);
      const std::size_t esc = ++j;
      if (esc >= n_) fail("Unterminated string starting at", begin);
      if (s_[esc] != 'u') {
        char c;
        switch (s_[esc]) {
          case '"': c = '"'; break;
          case '\\': c = '\\'; break;
          case '/': c = '/'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          default: fail("Invalid \\escape", esc - 1);
        }
        out += c;
        i = esc + 1;
        continue;
      }
      const std::size_t hex = esc + 1;
      if (hex + 4 >= n_) fail("Invalid \\uXXXX escape", esc);
      char32_t cp = hex4(hex, esc);
      std::size_t end = hex + 4;
      if (cp >= 0xD800 && cp <= 0xDBFF && end + 6 < n_ && s_[end] == '\\' && s_[end + 1] == 'u') {
        const char32_t low = hex4(end + 2, end + 1);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          cp = 0x10000 + (((cp - 0xD800) << 10) | (low - 0xDC00));
          end += 6;
        }
      }
      // A lone surrogate has no UTF-8 form: it reads as U+FFFD (append_utf8 does that).
      append_utf8(out, cp);
      i = end;
    }
  }

  Json array(std::size_t& i) {
    if (++depth_ > kMaxReadDepth) fail("Maximum nesting depth exceeded", i);
    Json result(Json::value_t::array);
    auto& items = *result.get_ptr<Json::array_t*>();
    i = skip_ws(i + 1);
    if (i < n_ && s_[i] == ']') {
      ++i;
    } else {
      for (;;) {
        items.push_back(value(i));
        i = skip_ws(i);
        if (i < n_ && s_[i] == ']') {
          ++i;
          break;
        }
        if (i >= n_ || s_[i] != ',') fail("Expecting ',' delimiter", i);
        i = skip_ws(i + 1);
      }
    }
    --depth_;
    return result;
  }

  Json object(std::size_t& i) {
    if (++depth_ > kMaxReadDepth) fail("Maximum nesting depth exceeded", i);
    Json result(Json::value_t::object);
    auto& members = *result.get_ptr<Json::object_t*>();
    i = skip_ws(i + 1);
    if (i < n_ && s_[i] == '}') {
      ++i;
    } else {
      for (;;) {
        if (i >= n_ || s_[i] != '"') fail("Expecting property name enclosed in double quotes", i);
        std::string key;
        ++i;
        string(i, key);
        i = skip_ws(i);
        if (i >= n_ || s_[i] != ':') fail("Expecting ':' delimiter", i);
        i = skip_ws(i + 1);
        Json v = value(i);
        members.insert_or_assign(std::move(key), std::move(v));  // a repeated key: last value, first place
        i = skip_ws(i);
        if (i < n_ && s_[i] == '}') {
          ++i;
          break;
        }
        if (i >= n_ || s_[i] != ',') fail("Expecting ',' delimiter", i);
        i = skip_ws(i + 1);
      }
    }
    --depth_;
    return result;
  }

  std::string_view s_;
  std::size_t n_;
  int depth_ = 0;
};

// Line, column and character offset of a byte offset, counted the way the messages show them.
struct TextPos {
  std::size_t pos;
  int line, col;
};

TextPos locate(std::string_view doc, std::size_t byte_pos) {
  byte_pos = std::min(byte_pos, doc.size());
  const std::string_view before = doc.substr(0, byte_pos);
  TextPos p{cp_len(before), 1, 0};
  for (char c : before)
    if (c == '\n') ++p.line;
  const std::size_t nl = before.rfind('\n');
  p.col = static_cast<int>(nl == std::string_view::npos ? p.pos + 1 : cp_len(before.substr(nl)));
  return p;
}

std::string decode_error_text(const std::string& msg, std::string_view doc, std::size_t byte_pos) {
  const TextPos p = locate(doc, byte_pos);
  return msg + ": line " + std::to_string(p.line) + " column " + std::to_string(p.col) + " (char " +
         std::to_string(p.pos) + ")";
}

// ---------------------------------------------------------------------------------------
// Record helpers
// ---------------------------------------------------------------------------------------

void repr_into(const Json& v, std::string& out, int level) {
  switch (v.type()) {
    case Json::value_t::null:
      out += "None";
      return;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "True" : "False";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      out += float_repr(v.get<double>());
      return;
    case Json::value_t::string:
      out += py_repr(*v.get_ptr<const Json::string_t*>());
      return;
    case Json::value_t::array: {
      if (level >= kMaxWriteDepth) {
        out += "[...]";
        return;
      }
      out += '[';
      bool first = true;
      for (const Json& e : *v.get_ptr<const Json::array_t*>()) {
        if (!first) out += ", ";
        first = false;
        repr_into(e, out, level + 1);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      if (level >= kMaxWriteDepth) {
        out += "{...}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [k, e] : *v.get_ptr<const Json::object_t*>()) {
        if (!first) out += ", ";
        first = false;
        out += py_repr(k);
        out += ": ";
        repr_into(e, out, level + 1);
      }
      out += '}';
      return;
    }
    case Json::value_t::binary:
      out += "b'...'";
      return;
    case Json::value_t::discarded:
    default:
      out += "None";
      return;
  }
}

// The text as Python's int() and float() see it: non-ASCII white space becomes a blank,
// Unicode decimal digits become ASCII ones, any other non-ASCII character becomes '?'
// (never valid); then ASCII white space is stripped from both ends.
std::string numeric_ascii(std::string_view s) {
  std::string a;
  a.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      a += static_cast<char>(b);
      ++i;
      continue;
    }
    const char32_t c = next_cp(s, i);
    if (py_isspace(c)) {
      a += ' ';
    } else {
      const int d = u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(static_cast<UChar32>(c)) : -1;
      a += d >= 0 && d <= 9 ? static_cast<char>('0' + d) : '?';
    }
  }
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t a0 = 0, a1 = a.size();
  while (a0 < a1 && space(a[a0])) ++a0;
  while (a1 > a0 && space(a[a1 - 1])) --a1;
  return a.substr(a0, a1 - a0);
}

// Digits with single underscores between them, from `i`; returns the digits without the
// underscores and moves `i` past them. Empty when there is no digit at `i`.
std::string digit_run(const std::string& t, std::size_t& i, bool& bad_underscore) {
  std::string digits;
  while (i < t.size()) {
    if (is_digit(t[i])) {
      digits += t[i++];
    } else if (t[i] == '_' && !digits.empty() && i + 1 < t.size() && is_digit(t[i + 1])) {
      ++i;
    } else {
      if (t[i] == '_') bad_underscore = true;
      break;
    }
  }
  return digits;
}

std::optional<long long> int_from_text(std::string_view s) {
  const std::string t = numeric_ascii(s);
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  bool bad = false;
  const std::string digits = digit_run(t, i, bad);
  if (digits.empty() || bad || i != t.size()) return std::nullopt;
  long long v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (r.ec == std::errc()) return neg ? -v : v;
  // Only the most negative value does not fit as a positive magnitude.
  if (neg && digits.find_first_not_of('0') != std::string::npos) {
    unsigned long long m = 0;
    const auto r2 = std::from_chars(digits.data(), digits.data() + digits.size(), m);
    if (r2.ec == std::errc() && m == static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1)
      return std::numeric_limits<long long>::min();
  }
  return std::nullopt;
}

std::optional<double> float_from_text(std::string_view s) {
  const std::string t = numeric_ascii(s);
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::string word = t.substr(i);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (word == "inf" || word == "infinity") return neg ? -HUGE_VAL : HUGE_VAL;
  if (word == "nan") return neg ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  bool bad = false;
  std::string clean = neg ? "-" : "";
  const std::string int_part = digit_run(t, i, bad);
  clean += int_part;
  std::string frac;
  if (!bad && i < t.size() && t[i] == '.') {
    ++i;
    frac = digit_run(t, i, bad);
    clean += '.';
    clean += frac;
  }
  if (bad || (int_part.empty() && frac.empty())) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    clean += 'e';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean += t[i++];
    const std::string exp = digit_run(t, i, bad);
    if (exp.empty() || bad) return std::nullopt;
    clean += exp;
  }
  if (i != t.size()) return std::nullopt;
  return decimal_to_double(clean);
}

bool same_number(const Json& a, const Json& b) {
  auto as_signed = [](const Json& v) -> std::int64_t {
    return v.is_boolean() ? (v.get<bool>() ? 1 : 0) : v.get<std::int64_t>();
  };
  if (a.is_number_float() || b.is_number_float()) {
    if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
    const Json& f = a.is_number_float() ? a : b;
    const Json& n = a.is_number_float() ? b : a;
    const double d = f.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    if (n.is_number_unsigned()) return d >= 0 && d < 18446744073709551616.0 && static_cast<std::uint64_t>(d) == n.get<std::uint64_t>();
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<std::int64_t>(d) == as_signed(n);
  }
  if (a.is_number_unsigned() || b.is_number_unsigned()) {
    if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    const Json& u = a.is_number_unsigned() ? a : b;
    const std::int64_t s = as_signed(a.is_number_unsigned() ? b : a);
    return s >= 0 && static_cast<std::uint64_t>(s) == u.get<std::uint64_t>();
  }
  return as_signed(a) == as_signed(b);
}

}  // namespace

JsonDecodeError::JsonDecodeError(const std::string& m, std::string_view doc, std::size_t byte_pos)
    : ValueError(decode_error_text(m, doc, byte_pos)), msg(m) {
  const TextPos p = locate(doc, byte_pos);
  pos = p.pos;
  lineno = p.line;
  colno = p.col;
}

std::string dumps(const Json& value, const DumpOpts& opts) {
  Writer w(opts);
  w.value(value, 0);
  return w.out.take();
}

Json loads(std::string_view text) { return Reader(text).run(); }

std::string float_repr(double v) {
  char buf[48];
  return std::string(buf, float_repr_to(buf, v));
}

bool truthy(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      return v.get<bool>();
    case Json::value_t::number_integer:
      return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return v.get<double>() != 0.0;  // NaN counts as true, as in Python
    case Json::value_t::string:
      return !v.get_ref<const Json::string_t&>().empty();
    case Json::value_t::binary:
      return !v.get_binary().empty();
    default:
      return !v.empty();  // array, object
  }
}

std::string text_of(const Json& v) {
  if (v.is_string()) return *v.get_ptr<const Json::string_t*>();
  std::string out;
  repr_into(v, out, 0);
  return out;
}

bool same_value(const Json& a, const Json& b) {
  const bool an = a.is_number() || a.is_boolean(), bn = b.is_number() || b.is_boolean();
  if (an || bn) return an && bn && same_number(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::string:
      return *a.get_ptr<const Json::string_t*>() == *b.get_ptr<const Json::string_t*>();
    case Json::value_t::array: {
      const auto& x = *a.get_ptr<const Json::array_t*>();
      const auto& y = *b.get_ptr<const Json::array_t*>();
      if (x.size() != y.size()) return false;
      for (std::size_t k = 0; k < x.size(); ++k)
        if (!same_value(x[k], y[k])) return false;
      return true;
    }
    case Json::value_t::object: {
      const auto& x = *a.get_ptr<const Json::object_t*>();
      const auto& y = *b.get_ptr<const Json::object_t*>();
      if (x.size() != y.size()) return false;
      for (const auto& [k, v] : x) {
        const auto it = y.find(k);
        if (it == y.end() || !same_value(v, it->second)) return false;
      }
      return true;
    }
    case Json::value_t::binary:
      return a.get_binary() == b.get_binary();
    default:
      return true;  // null == null
  }
}

std::optional<long long> py_int(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
      return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
      return static_cast<long long>(u);
    }
    case Json::value_t::number_float:
      return trunc_int(v.get<double>());
    case Json::value_t::string:
      return int_from_text(*v.get_ptr<const Json::string_t*>());
    default:
      return std::nullopt;
  }
}

std::optional<double> py_float(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean:
      return v.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return v.get<double>();
    case Json::value_t::string:
      return float_from_text(*v.get_ptr<const Json::string_t*>());
    default:
      return std::nullopt;
  }
}

Json merged(Json base, const Json& top) {
  if (!top.is_object()) throw TypeError("Cannot merge a value that is not a record");
  if (!base.is_object()) base = Json::object();
  auto& members = *base.get_ptr<Json::object_t*>();
  for (const auto& [k, v] : *top.get_ptr<const Json::object_t*>()) members.insert_or_assign(k, v);
  return base;
}

}  // namespace orx
