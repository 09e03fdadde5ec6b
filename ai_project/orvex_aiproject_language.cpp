// Folding for word matching, relation and join keys, anchor marks, and the room moves and
// suggestion cache as the record cleaner needs them.
#include "ai_project/orvex_aiproject.h"
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <openssl/evp.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <deque>
#include <unordered_map>

namespace orvex_aiproject {
namespace {


bool is_fold_sep(char c) {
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

bool ascii_blank(unsigned char b) { return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20); }

// The folded form of one code point outside ASCII, and whether it is free of white space and
// separators (so that it goes into the folded text as it stands).
struct CpForm {
  std::string text;
  bool plain = true;
};

const CpForm& cp_form(char32_t cp, std::string_view bytes) {
  thread_local std::unordered_map<char32_t, CpForm> forms;
  auto it = forms.find(cp);
  if (it != forms.end()) return it->second;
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
  return forms.emplace(cp, std::move(f)).first->second;
}

// Appends folded characters, every run of white space and separators made one blank
// between words.
class FoldOut {
 public:
  explicit FoldOut(std::string& out) : out_(out) {}
  void blank() { pending_ = !out_.empty(); }
  void word_byte(char c) {
    if (pending_) out_ += ' ';
    pending_ = false;
    out_ += c;
  }
  void word_bytes(std::string_view s) {
    if (pending_) out_ += ' ';
    pending_ = false;
    out_ += s;
  }
  void ascii(unsigned char b) {
    if (ascii_blank(b) || is_fold_sep(static_cast<char>(b)))
      blank();
    else
      word_byte(static_cast<char>(b));
  }
  // A form that holds blanks or separators, character by character.
  void mixed(std::string_view form) {
    for (std::size_t i = 0; i < form.size();) {
      const auto b = static_cast<unsigned char>(form[i]);
      if (b < 0x80) {
        ascii(b);
        ++i;
        continue;
      }
      const std::size_t at = i;
      if (orx::py_isspace(orx::next_cp(form, i)))
        blank();
      else
        word_bytes(form.substr(at, i - at));
    }
  }

 private:
  std::string& out_;
  bool pending_ = false;
};

// The reference form, one whole-text step after the other; text that is not valid UTF-8
// takes it, as the whole-text steps replace bad bytes their own way.
std::string fold_whole(std::string_view s) {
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

}  // namespace

// One pass: marks off and case folded code point by code point (see without_marks), each
// run of separators and white space made one blank, none at the ends.
void detail::fold_text_into(std::string_view s, std::string& out, bool valid) {
  out.clear();
  FoldOut fold(out);
  bool checked = valid;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      fold.ascii(b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b);
      ++i;
      continue;
    }
    if (!checked) {  // the first byte outside ASCII: is the rest valid UTF-8?
      if (!orx::is_valid_utf8(s.substr(i))) {
        out = fold_whole(s);
        return;
      }
      checked = true;
    }
    const std::size_t at = i;
    const char32_t cp = orx::next_cp(s, i);
    const CpForm& f = cp_form(cp, s.substr(at, i - at));
    if (f.text.empty()) continue;  // a mark: gone, and the blanks around it meet
    if (f.plain)
      fold.word_bytes(f.text);
    else
      fold.mixed(f.text);
  }
}

std::string fold_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  detail::fold_text_into(s, out);
  return out;
}

std::string detail::fold_text_whole(std::string_view s) { return fold_whole(s); }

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
