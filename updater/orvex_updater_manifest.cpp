// Signed manifests: the strict reader, the canonical byte form and the signature check.
//
// The reader is our own because the manifest rules need what general JSON readers do not
// give: a repeated key refused when its object closes, any fraction, exponent or non-finite
// literal refused where it stands, whole numbers kept digit for digit (the canonical form
// must write back exactly what was signed), and a depth limit so that a body of nothing but
// "[" cannot exhaust the stack before any other check runs.
#include "updater/orvex_updater.h"

#include "core/orx_text.h"
#include "foundation/_vlm_orx_core.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orvex_updater {
namespace {

// A manifest value as read: texts in UTF-8 (a lone surrogate from a \u escape keeps its
// three-byte form, so no text of the document is lost), whole numbers as their digits.
struct Node {
  enum class Kind { null, boolean, integer, text, array, object } kind = Kind::null;
  bool b = false;
  std::string s;  // integer digits ("-" first when negative) or text
  std::vector<Node> items;
  std::vector<std::pair<std::string, Node>> members;
};

[[noreturn]] void fail(const std::string& msg, std::string_view doc, std::size_t pos) {
  throw orx::JsonDecodeError(msg, doc, pos);
}

// UTF-8, except that a surrogate (only a lone \u escape gives one) keeps its own three-byte
// form instead of becoming U+FFFD, so the canonical form can write it back.
void append_cp(std::string& out, char32_t cp) {
  if (cp < 0xD800 || cp > 0xDFFF) return orx::append_utf8(out, cp);
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

class Reader {
 public:
  explicit Reader(std::string_view doc) : t_(doc) {}

  Node document() {
    skip_ws();
    Node v = value(0);
    skip_ws();
    if (i_ != t_.size()) fail("Extra data", t_, i_);
    return v;
  }

 private:
  std::string_view t_;
  std::size_t i_ = 0;

  void skip_ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  bool at(std::string_view word) const { return t_.substr(i_, word.size()) == word; }

  Node value(int depth) {
    if (i_ >= t_.size()) fail("Expecting value", t_, i_);
    const char c = t_[i_];
    Node n;
    switch (c) {
      case '"':
        n.kind = Node::Kind::text;
        n.s = text();
        return n;
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      default:
        break;
    }
    if (at("null")) {
      i_ += 4;
      return n;
    }
    if (at("true") || at("false")) {
      n.kind = Node::Kind::boolean;
      n.b = c == 't';
      i_ += n.b ? 4 : 5;
      return n;
    }
    for (std::string_view word : {"NaN", "Infinity", "-Infinity"})
      if (at(word)) _no_float(word);
    return number();
  }

  Node number() {
    const std::size_t start = i_;
    std::size_t j = i_;
    if (j < t_.size() && t_[j] == '-') ++j;
    if (j >= t_.size() || t_[j] < '0' || t_[j] > '9') fail("Expecting value", t_, start);
    if (t_[j] == '0') ++j;
    else
      while (j < t_.size() && t_[j] >= '0' && t_[j] <= '9') ++j;
    std::size_t end = j;
    bool fractional = false;
    if (end + 1 < t_.size() && t_[end] == '.' && t_[end + 1] >= '0' && t_[end + 1] <= '9') {
      fractional = true;
      end += 2;
      while (end < t_.size() && t_[end] >= '0' && t_[end] <= '9') ++end;
    }
    if (end < t_.size() && (t_[end] == 'e' || t_[end] == 'E')) {
      std::size_t k = end + 1;
      if (k < t_.size() && (t_[k] == '+' || t_[k] == '-')) ++k;
      if (k < t_.size() && t_[k] >= '0' && t_[k] <= '9') {
        fractional = true;
        while (k < t_.size() && t_[k] >= '0' && t_[k] <= '9') ++k;
        end = k;
      }
    }
    if (fractional) _no_float(t_.substr(start, end - start));
    i_ = end;
    Node n;
    n.kind = Node::Kind::integer;
    n.s = std::string(t_.substr(start, end - start));
    if (n.s == "-0") n.s = "0";
    return n;
  }

  unsigned hex4(std::size_t at) const {
    if (at + 4 > t_.size()) return 0x110000;
    unsigned v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const char h = t_[k];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= unsigned(h - '0');
      else if (h >= 'a' && h <= 'f') v |= unsigned(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= unsigned(h - 'A' + 10);
      else return 0x110000;
    }
    return v;
  }

  std::string text() {
    const std::size_t start = i_++;
    std::string out;
    while (true) {
      if (i_ >= t_.size()) fail("Unterminated string starting at", t_, start);
      const unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return out;
      }
      if (c < 0x20) fail("Invalid control character at", t_, i_);
      if (c != '\\') {
        out += static_cast<char>(c);
        ++i_;
        continue;
      }
      if (i_ + 1 >= t_.size()) fail("Unterminated string starting at", t_, start);
      const char e = t_[i_ + 1];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = hex4(i_ + 2);
          if (cp > 0xFFFF) fail("Invalid \\uXXXX escape", t_, i_ + 1);
          i_ += 6;
          if (cp >= 0xD800 && cp <= 0xDBFF && at("\\u")) {
            const unsigned low = hex4(i_ + 2);
            if (low > 0xFFFF) fail("Invalid \\uXXXX escape", t_, i_ + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              i_ += 6;
            }
          }
          append_cp(out, cp);
          continue;
        }
        default:
          fail("Invalid \\escape", t_, i_);
      }
      i_ += 2;
    }
  }

  void enter(int depth) {
    if (depth > MAX_DEPTH_) fail("Nesting deeper than " + std::to_string(MAX_DEPTH_) + " levels", t_, i_);
  }

  Node object(int depth) {
    enter(depth);
    ++i_;
    Node n;
    n.kind = Node::Kind::object;
    skip_ws();
    if (i_ < t_.size() && t_[i_] == '}') {
      ++i_;
      return n;
    }
    while (true) {
      if (i_ >= t_.size() || t_[i_] != '"') fail("Expecting property name enclosed in double quotes", t_, i_);
      std::string key = text();
      skip_ws();
      if (i_ >= t_.size() || t_[i_] != ':') fail("Expecting ':' delimiter", t_, i_);
      ++i_;
      skip_ws();
      n.members.emplace_back(std::move(key), value(depth));
      skip_ws();
      if (i_ < t_.size() && t_[i_] == '}') {
        ++i_;
        break;
      }
      if (i_ >= t_.size() || t_[i_] != ',') fail("Expecting ',' delimiter", t_, i_);
      ++i_;
      skip_ws();
    }
    // The object is complete: a repeated key fails now, after everything inside it.
    std::vector<const std::string*> keys;
    keys.reserve(n.members.size());
    for (const auto& m : n.members) keys.push_back(&m.first);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (std::size_t k = 1; k < keys.size(); ++k)
      if (*keys[k] == *keys[k - 1]) throw SignatureError("duplicate_key");
    return n;
  }

  Node array(int depth) {
    enter(depth);
    ++i_;
    Node n;
    n.kind = Node::Kind::array;
    skip_ws();
    if (i_ < t_.size() && t_[i_] == ']') {
      ++i_;
      return n;
    }
    while (true) {
      n.items.push_back(value(depth));
      skip_ws();
      if (i_ < t_.size() && t_[i_] == ']') {
        ++i_;
        return n;
      }
      if (i_ >= t_.size() || t_[i_] != ',') fail("Expecting ',' delimiter", t_, i_);
      ++i_;
      skip_ws();
    }
  }
};

Node read_strict(std::string_view body) {
  if (const std::size_t bad = orx::utf8_error_offset(body); bad != std::string_view::npos) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(body[bad]));
    throw orx::ValueError(std::string("'utf-8' codec can't decode byte ") + byte + " in position " +
                          std::to_string(bad) + ": invalid UTF-8");
  }
  if (body.substr(0, 3) == "\xEF\xBB\xBF") fail("Unexpected UTF-8 BOM (decode using utf-8-sig)", body, 0);
  return Reader(body).document();
}

// ---- Canonical form -------------------------------------------------------------------

// Next code point of a text, surrogate forms included; an invalid byte reads as U+FFFD.
char32_t next_code(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  const auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  if (c < 0x80) {
    ++i;
    return c;
  }
  if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
    const char32_t cp = ((c & 0x1F) << 6) | (b(i + 1) & 0x3F);
    i += 2;
    return cp;
  }
  if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
    const char32_t cp = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    if (cp >= 0x800) {
      i += 3;
      return cp;
    }
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    const char32_t cp =
        ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      i += 4;
      return cp;
    }
  }
  ++i;
  return 0xFFFD;
}

void write_text(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  const auto u4 = [&](unsigned v) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(v >> shift) & 0xF];
  };
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const char32_t cp = next_code(s, i);
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      default: break;
    }
    if (cp >= 0x20 && cp <= 0x7E) out += static_cast<char>(cp);
    else if (cp <= 0xFFFF) u4(cp);
    else {
      const unsigned v = cp - 0x10000;
      u4(0xD800 + (v >> 10));
      u4(0xDC00 + (v & 0x3FF));
    }
  }
  out += '"';
}

void write_canonical(std::string& out, const Node& n) {
  switch (n.kind) {
    case Node::Kind::null: out += "null"; return;
    case Node::Kind::boolean: out += n.b ? "true" : "false"; return;
    case Node::Kind::integer: out += n.s; return;
    case Node::Kind::text: write_text(out, n.s); return;
    case Node::Kind::array: {
      out += '[';
      for (std::size_t k = 0; k < n.items.size(); ++k) {
        if (k) out += ',';
        write_canonical(out, n.items[k]);
      }
      out += ']';
      return;
    }
    case Node::Kind::object: {
      // Keys by code point: UTF-8 bytes compare in that same order.
      std::vector<const std::pair<std::string, Node>*> members;
      members.reserve(n.members.size());
      for (const auto& m : n.members) members.push_back(&m);
      std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
      out += '{';
      for (std::size_t k = 0; k < members.size(); ++k) {
        if (k) out += ',';
        write_text(out, members[k]->first);
        out += ':';
        write_canonical(out, members[k]->second);
      }
      out += '}';
      return;
    }
  }
}

Node node_of(const orx::Json& j, int depth = 0) {
  if (depth > MAX_DEPTH_) throw orx::ValueError("value nested too deeply");
  Node n;
  switch (j.type()) {
    case orx::Json::value_t::null: return n;
    case orx::Json::value_t::boolean:
      n.kind = Node::Kind::boolean;
      n.b = j.get<bool>();
      return n;
    case orx::Json::value_t::number_integer:
      n.kind = Node::Kind::integer;
      n.s = std::to_string(j.get<std::int64_t>());
      return n;
    case orx::Json::value_t::number_unsigned:
      n.kind = Node::Kind::integer;
      n.s = std::to_string(j.get<std::uint64_t>());
      return n;
    case orx::Json::value_t::number_float: {
      const double d = j.get<double>();
      if (!std::isfinite(d)) throw orx::ValueError("Out of range float values are not JSON compliant");
      throw orx::ValueError("not a whole number: " + orx::float_repr(d));
    }
    case orx::Json::value_t::string:
      n.kind = Node::Kind::text;
      n.s = j.get<std::string>();
      return n;
    case orx::Json::value_t::array:
      n.kind = Node::Kind::array;
      for (const auto& item : j) n.items.push_back(node_of(item, depth + 1));
      return n;
    case orx::Json::value_t::object:
      n.kind = Node::Kind::object;
      for (const auto& [k, v] : j.items()) n.members.emplace_back(k, node_of(v, depth + 1));
      return n;
    default:
      throw orx::TypeError("not a manifest value");
  }
}

orx::Json json_of(const Node& n) {
  switch (n.kind) {
    case Node::Kind::null: return nullptr;
    case Node::Kind::boolean: return n.b;
    case Node::Kind::integer: {
      errno = 0;
      char* end = nullptr;
      if (n.s[0] == '-') {
        const long long v = std::strtoll(n.s.c_str(), &end, 10);
        if (errno == 0) return v;
      } else {
        const unsigned long long v = std::strtoull(n.s.c_str(), &end, 10);
        if (errno == 0) {
          if (v <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return static_cast<long long>(v);
          return v;
        }
      }
      return std::strtod(n.s.c_str(), nullptr);
    }
    case Node::Kind::text: return orx::valid_utf8(n.s);
    case Node::Kind::array: {
      orx::Json a = orx::Json::array();
      for (const Node& item : n.items) a.push_back(json_of(item));
      return a;
    }
    case Node::Kind::object: {
      orx::Json o = orx::Json::object();
      for (const auto& [k, v] : n.members) o[orx::valid_utf8(k)] = json_of(v);
      return o;
    }
  }
  return nullptr;
}

std::string canonical_of(const Node& n) {
  std::string out;
  write_canonical(out, n);
  return out;
}

constexpr std::string_view kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string b64encode(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (unsigned(static_cast<unsigned char>(bytes[i])) << 16) |
                       (unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                       unsigned(static_cast<unsigned char>(bytes[i + 2]));
    for (int s = 18; s >= 0; s -= 6) out += kB64[(v >> s) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest) {
    unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += rest == 2 ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

void _no_float(std::string_view) { throw SignatureError("float"); }

orx::Json _no_duplicates(std::vector<std::pair<std::string, orx::Json>> pairs) {
  orx::Json o = orx::Json::object();
  for (auto& [k, v] : pairs) {
    if (o.contains(k)) throw SignatureError("duplicate_key");
    o[k] = std::move(v);
  }
  return o;
}

std::string _canonical(const orx::Json& obj) { return canonical_of(node_of(obj)); }

std::string _strict_canonical(std::string_view body) { return canonical_of(read_strict(body)); }

std::optional<std::string> _decode_sig(const orx::Json& text) {
  if (!text.is_string()) return std::nullopt;
  const std::string& s = text.get_ref<const std::string&>();
  // 64 bytes are 88 characters, the last two "=". Decoding and encoding again must give the
  // same text, which also refuses non-zero unused bits in the last character.
  if (s.size() != 88 || s[86] != '=' || s[87] != '=') return std::nullopt;
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < 86; ++i) {
    const std::size_t v = kB64.find(s[i]);
    if (v == std::string_view::npos) return std::nullopt;
    acc = (acc << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  if (out.size() != 64 || b64encode(out) != s) return std::nullopt;
  return out;
}

std::optional<Core> _core() {
  try {
    const auto seams = testing::current();
    if (seams->core) return (*seams->core)();
    return Core{&vlm_orx_core_::ota_verify, vlm_orx_core_::RELEASE};
  } catch (...) {
    return std::nullopt;
  }
}

orx::Json _signed_manifest(std::string_view body, std::string_view purpose) {
  Node doc = read_strict(body);
  if (doc.kind != Node::Kind::object) throw orx::ValueError("manifest is not an object");
  const Node* schema = nullptr;
  const Node* kid = nullptr;
  const Node* sig = nullptr;
  for (const auto& [k, v] : doc.members) {
    if (k == "schema") schema = &v;
    else if (k == "key_id") kid = &v;
    else if (k == "sig") sig = &v;
  }
  if (!schema || schema->kind != Node::Kind::integer || schema->s != "2" || !kid ||
      kid->kind != Node::Kind::text || !sig)
    throw SignatureError("unsigned");
  const auto raw = _decode_sig(json_of(*sig));
  if (!raw) throw SignatureError("sig_format");
  const auto core = _core();
  if (!core || !core->ota_verify) throw SignatureError("core");

  Node unsigned_doc;
  unsigned_doc.kind = Node::Kind::object;
  for (const auto& m : doc.members)
    if (m.first != "sig") unsigned_doc.members.push_back(m);
  const std::string msg = canonical_of(unsigned_doc);
  const auto as_bytes = [](std::string_view s) {
    return std::span<const std::byte>(reinterpret_cast<const std::byte*>(s.data()), s.size());
  };
  if (!core->ota_verify(purpose, kid->s, as_bytes(msg), as_bytes(*raw))) throw SignatureError("signature");
  return json_of(doc);
}

}  // namespace orvex_updater
