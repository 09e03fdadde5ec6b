// Folding for word matching, relation and join keys, anchor marks, and the room moves and
// suggestion cache as the record cleaner needs them.
#include "ai_project/orvex_aiproject.h"
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <openssl/evp.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace orvex_aiproject {
namespace {


constexpr bool is_fold_sep(char c) {
  switch (c) {
    case '_': case '-': case '.': case '#': case '(': case ')': case '/':
      return true;
    default:
      return false;
  }
}

std::string digest_hex(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1) return "";
  return hex_of(out, len);
}

}  // namespace

std::string _fold(const Json& text) {
  if (!orx::truthy(text)) return "";
  return fold_text(text_form(text));
}

// The whole-text form: full case folding (when asked), đ/Đ as d/D, canonical decomposition,
// then every combining mark dropped.
std::string detail::without_marks_whole(std::string_view s, bool fold) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  if (fold) u.foldCase(U_FOLD_CASE_DEFAULT);
  u.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x0111)), icu::UnicodeString(static_cast<UChar32>('d')));
  u.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x0110)), icu::UnicodeString(static_cast<UChar32>('D')));
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
  if (U_SUCCESS(err)) {
    icu::UnicodeString d = nfd->normalize(u, err);
    if (U_SUCCESS(err)) u = d;
  }
  icu::UnicodeString kept;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    if (u_getCombiningClass(c) == 0) kept.append(c);
    i += U16_LENGTH(c);
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

// Each step of the whole-text form works code point by code point: default case folding has no
// context, the two replacements are single code points, decomposition maps each code point on
// its own and canonical reordering only moves marks, which are dropped. So the text's form is
// the concatenation of its code points' forms, and those are worked out once per thread.
// Text that is not valid UTF-8 takes the whole-text path, which replaces bad bytes its own way.
std::string detail::without_marks(std::string_view s, bool fold) {
  if (!orx::is_valid_utf8(s)) return without_marks_whole(s, fold);
  thread_local std::unordered_map<char32_t, std::string> memo[2];
  auto& forms = memo[fold ? 1 : 0];
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += fold && b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
      ++i;
      continue;
    }
    const std::size_t at = i;
    const char32_t cp = orx::next_cp(s, i);
    auto it = forms.find(cp);
    if (it == forms.end()) it = forms.emplace(cp, without_marks_whole(s.substr(at, i - at), fold)).first;
    out += it->second;
  }
  return out;
}

namespace {

constexpr bool ascii_blank(unsigned char b) { return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20); }

// ASCII as folded: the lower-case byte, or kFoldBlank for white space and separators.
constexpr unsigned char kFoldBlank = 0xFF;
constexpr auto kAsciiFold = [] {
  std::array<unsigned char, 128> t{};
  for (unsigned b = 0; b < 128; ++b) {
    const auto c = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    t[b] = ascii_blank(c) || is_fold_sep(static_cast<char>(c)) ? kFoldBlank : c;
  }
  return t;
}();

// The folded form of one code point outside ASCII, and whether it is free of white space and
// separators (so that it goes into the folded text as it stands).
struct CpForm {
  std::string text;
  bool plain = true;
};

const CpForm& cp_form(char32_t cp, std::string_view bytes) {
  // A small direct-mapped table in front of the map: a text uses few code points outside
  // ASCII, over and over. Map entries never move, so the table keeps pointers to them.
  struct Recent {
    char32_t cp = 0;
    const CpForm* form = nullptr;
  };
  thread_local std::array<Recent, 256> recent;
  thread_local std::unordered_map<char32_t, CpForm> forms;
  Recent& r = recent[cp & 255];
  if (r.form && r.cp == cp) return *r.form;
  auto it = forms.find(cp);
  if (it != forms.end()) {
    r = {cp, &it->second};
    return it->second;
  }
  CpForm f;
  f.text = detail::without_marks_whole(bytes, true);
  for (std::size_t i = 0; i < f.text.size() && f.plain;) {
    const auto b = static_cast<unsigned char>(f.text[i]);
    if (b < 0x80) {
      f.plain = !ascii_blank(b) && !is_fold_sep(static_cast<char>(b));
      ++i;
    } else {
      f.plain = !orx::py_isspace(orx::next_cp(f.text, i));
    }
  }
  const CpForm& made = forms.emplace(cp, std::move(f)).first->second;
  r = {cp, &made};
  return made;
}

// Writes folded characters, every run of white space and separators made one blank between
// words, into room made beforehand: the bytes written, a waiting blank and the bytes of the
// text still to come never exceed the room (an ASCII character writes at most what it and a
// blank before it took), and a form of a code point outside ASCII makes room for itself and
// the rest of the text.
class FoldOut {
 public:
  FoldOut(std::string& out, std::size_t room) : out_(out) {
    out_.resize(room);
    buf_ = out_.data();
  }
  void finish() { out_.resize(at_); }
  void blank() { pending_ = at_ != 0; }
  void word_byte(char c) {
    if (pending_) buf_[at_++] = ' ';
    pending_ = false;
    buf_[at_++] = c;
  }
  // A form of its own, with no blank or separator in it; `later`: bytes of the text after it.
  void word_bytes(std::string_view form, std::size_t later) {
    make_room(1 + form.size() + later);
    put(form);
  }
  // An ASCII character of the text (upper case folds to lower).
  void ascii(unsigned char b) {
    const unsigned char c = kAsciiFold[b];
    if (c == kFoldBlank)
      blank();
    else
      word_byte(static_cast<char>(c));
  }
  // A form that holds blanks or separators, character by character: each piece takes a
  // blank before it at most, and a blank may wait at its end.
  void mixed(std::string_view form, std::size_t later) {
    make_room(2 * form.size() + 1 + later);
    for (std::size_t i = 0; i < form.size();) {
      const auto b = static_cast<unsigned char>(form[i]);
      if (b < 0x80) {  // already folded: taken as it stands
        if (ascii_blank(b) || is_fold_sep(static_cast<char>(b)))
          blank();
        else
          word_byte(static_cast<char>(b));
        ++i;
        continue;
      }
      const std::size_t at = i;
      if (orx::py_isspace(orx::next_cp(form, i)))
        blank();
      else
        put(form.substr(at, i - at));
    }
  }

 private:
  void make_room(std::size_t n) {
    if (at_ + n <= out_.size()) return;
    out_.resize(at_ + n);
    buf_ = out_.data();
  }
  void put(std::string_view piece) {
    if (pending_) buf_[at_++] = ' ';
    pending_ = false;
    std::memcpy(buf_ + at_, piece.data(), piece.size());
    at_ += piece.size();
  }

  std::string& out_;
  char* buf_;
  std::size_t at_ = 0;
  bool pending_ = false;
};

}  // namespace

// The reference form, one whole-text step after the other; text that is not valid UTF-8
// takes it, as the whole-text steps replace bad bytes their own way.
std::string detail::fold_text_whole(std::string_view s) {
  const std::string folded = detail::without_marks_whole(s, true);
  std::string spaced;
  spaced.reserve(folded.size());
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (!is_fold_sep(folded[i])) {
      spaced += folded[i];
      continue;
    }
    spaced += ' ';
    while (i + 1 < folded.size() && is_fold_sep(folded[i + 1])) ++i;
  }
  return collapse_ws(spaced);
}

// One pass: marks off and case folded code point by code point (see without_marks), each
// run of separators and white space made one blank, none at the ends.
void detail::fold_text_into(std::string_view s, std::string& out, bool valid) {
  FoldOut fold(out, s.size());
  bool checked = valid;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      fold.ascii(b);
      ++i;
      continue;
    }
    if (!checked) {  // the first byte outside ASCII: is the rest valid UTF-8?
      if (!orx::is_valid_utf8(s.substr(i))) {
        out = fold_text_whole(s);  // `fold` is left unused
        return;
      }
      checked = true;
    }
    const std::size_t at = i;
    const char32_t cp = orx::next_cp(s, i);
    const CpForm& f = cp_form(cp, s.substr(at, i - at));
    if (f.text.empty()) continue;  // a mark: gone, and the blanks around it meet
    if (f.plain)
      fold.word_bytes(f.text, s.size() - i);
    else
      fold.mixed(f.text, s.size() - i);
  }
  fold.finish();
}

std::string fold_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  detail::fold_text_into(s, out);
  return out;
}


std::string pair_key(std::string_view a, std::string_view b) {
  if (b < a) std::swap(a, b);
  std::string out(a);
  out += '|';
  out += b;
  return out;
}

std::string join_key(const Json& a, const Json& b) { return pair_key(text_form(a), text_form(b)); }

std::string _context_anchor(const Json& value) {
  std::string s = _line(value, CAMERA_ID_LEN + 12);
  if (s.size() < CAMERA_ID_LEN + 2 || s[CAMERA_ID_LEN] != ':' || !HEX_(std::string_view(s).substr(0, CAMERA_ID_LEN)))
    return "";
  const std::string_view num = std::string_view(s).substr(CAMERA_ID_LEN + 1);
  if (num[0] < '1' || num[0] > '9') return "";
  for (char c : num)
    if (c < '0' || c > '9') return "";
  return s;
}

std::string _move_id(std::string_view room, std::string_view materials, std::string_view light) {
  const std::string text = fold_text(room) + "|" + fold_text(materials) + "|" + fold_text(light);
  return digest_hex(EVP_sha1(), text).substr(0, 10);
}

std::optional<Json> _clean_move(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  const std::string room = _line(field(raw, "room"), NAME_MAX_);
  const std::string materials = _flat(field(raw, "materials"), ROOM_MOVE_TEXT_MAX);
  const std::string light = _flat(field(raw, "light"), ROOM_MOVE_TEXT_MAX);
  if (room.empty() || (materials.empty() && light.empty())) return std::nullopt;
  const Json stored_id = field(raw, "id");
  const std::string id_text = text_or_empty(stored_id);
  Json move = Json::object();
  move["id"] = MOVE_ID_(id_text) ? id_text : _move_id(room, materials, light);
  move["room"] = room;
  move["materials"] = materials;
  move["light"] = light;
  const Json src = field(raw, "src");
  move["src"] = text_one_of(src, ROOM_MOVE_SRC) ? src.get<std::string>() : "ai";
  move["quote"] = _flat(field(raw, "quote"), ROOM_QUOTE_MAX);
  move["by"] = field(raw, "by") == "rule" ? "rule" : "ai";
  if (field(raw, "pending") == true) move["pending"] = true;
  return move;
}

Json _clean_suggest(const Json& raw) {
  Json out = Json::array();
  if (!raw.is_array()) return out;
  const std::size_t n = raw.size();
  std::deque<Json> kept;
  for (std::size_t i = n > 2 * SUGGEST_CACHE_MAX ? n - 2 * SUGGEST_CACHE_MAX : 0; i < n; ++i) {
    const Json& e = raw[i];
    if (!e.is_object()) continue;
    const Json aspect = field(e, "aspect");
    if (!text_one_of(aspect, SUGGEST_ASPECTS)) continue;
    const std::string key = _line(field(e, "key"), 200);
    Json items = Json::array();
    if (const auto it = e.find("items"); it != e.end() && it->is_array()) {
      for (const Json& item : *it) {
        if (items.size() >= SUGGEST_ITEMS_MAX) break;
        if (auto c = _clean_suggest_item(item)) items.push_back(std::move(*c));
      }
    }
    if (key.empty() || items.empty()) continue;
    Json entry = Json::object();
    entry["owner"] = _line(field(e, "owner"), 40);
    entry["aspect"] = aspect;
    entry["key"] = key;
    entry["items"] = std::move(items);
    entry["at"] = _int(field(e, "at"), 0);
    kept.push_back(std::move(entry));
    if (kept.size() > SUGGEST_CACHE_MAX) kept.pop_front();
  }
  for (Json& e : kept) out.push_back(std::move(e));
  return out;
}

}  // namespace orvex_aiproject
