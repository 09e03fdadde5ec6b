// Room clauses: sentences of the architect's free texts that address one room ("Phòng ngủ:
// cảnh buổi tối, thảm len"), and the split of a clause body into material and light pieces.
// Texts are matched in composed form, so decomposed Vietnamese finds the same heads.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

namespace orvex_aiproject {

const Names<53> ROOM_ADDRESS{
    "phong khach", "phong sinh hoat", "phong ngu",    "phong an",      "phong bep",  "phong tam",      "phong tho",
    "phong lam viec", "phong doc sach", "phong giai tri", "phong thay do", "phong con", "phong ve sinh", "phong wc",
    "nha bep",     "khu bep",         "bep",          "nha ve sinh",   "ve sinh",    "wc",             "toilet",
    "hanh lang",   "cau thang",       "sanh",         "ban cong",      "logia",      "lo gia",         "san vuon",
    "san thuong",  "san truoc",       "san sau",      "ngoai that",    "mat tien",   "living room",    "living",
    "lounge",      "bedroom",         "master bedroom", "kitchen",     "dining room", "dining",        "bathroom",
    "study",       "office",          "garden",       "terrace",       "balcony",    "facade",         "exterior",
    "hallway",     "corridor",        "lobby",        "stairs"};

namespace {

using detail::nfc;
using detail::nfc_q;
using detail::strip_chars;
using detail::unicode_re;

struct ClausePatterns {
  QRegularExpression address, light, sentences, pieces;
};

const ClausePatterns& clause_patterns() {
  static const ClausePatterns p{
      unicode_re(QString::fromUtf8("^\\s*(?P<head>[^:;,.!?\\n]{2,40}?)\\s*(?::|\\s+thì\\s+|\\s+[–—]\\s+|\\s+-\\s+)\\s*"
                                   "(?P<body>\\S.*)$"),
                 true, true),
      unicode_re(QString::fromUtf8(
                     "ánh sáng|đèn|nắng|mặt trời|buổi (?:sáng|trưa|chiều|tối)|ban (?:ngày|đêm)|cảnh (?:tối|đêm|ngày|"
                     "chiều|sáng)|hoàng hôn|bình minh|chiều tà|chiều muộn|chiều vàng|giờ vàng|trời (?:tối|sáng)|u ám|"
                     "\\btối\\b|\\bđêm\\b|\\b\\d{4}\\s?k\\b|\\b(?:light\\w*|lamps?|sun\\w*|evening|night|dusk|dawn|"
                     "daylight|morning|afternoon|overcast|twilight|golden[- ]hour)\\b"),
                 true),
      unicode_re("(?<=[.;!?])\\s+"),
      unicode_re("[,;]\\s*|\\.\\s+"),
  };
  return p;
}

// Python's str.splitlines() breaks.
bool line_break(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85 ||
         c == 0x2028 || c == 0x2029;
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const char32_t c = orx::next_cp(s, i);
    if (!line_break(c)) {
      cur.append(s, at, i - at);
      open = true;
      continue;
    }
    if (c == U'\r' && i < s.size() && s[i] == '\n') ++i;
    lines.push_back(std::move(cur));
    cur.clear();
    open = false;
  }
  if (open) lines.push_back(std::move(cur));
  return lines;
}

constexpr std::string_view kBodyEnds = " ;,.";

}  // namespace

bool says_light(const Json& text) {
  return clause_patterns().light.match(nfc_q(text_or_empty(text))).hasMatch();
}

std::string _room_address(const Json& head, const std::vector<std::string>& targets) {
  const std::string line = collapse_ws(text_or_empty(head));
  const std::string key = fold_text(line);
  if (key.empty()) return "";
  const auto words = static_cast<std::size_t>(std::count(key.begin(), key.end(), ' ')) + 1;
  if (words > 5) return "";
  for (const std::string& t : targets)
    if (key == fold_text(t)) return line;
  for (std::string_view w : ROOM_ADDRESS) {
    const auto w_words = static_cast<std::size_t>(std::count(w.begin(), w.end(), ' ')) + 1;
    if (key == w) return line;
    if (key.size() > w.size() && key.compare(0, w.size(), w) == 0 && key[w.size()] == ' ' && words <= w_words + 2)
      return line;
  }
  return "";
}

std::pair<std::string, std::vector<AddressedClause>> find_room_clauses(const Json& text,
                                                                       const std::vector<std::string>& targets) {
  const ClausePatterns& p = clause_patterns();
  std::vector<AddressedClause> clauses;
  std::vector<std::string> rest;
  for (const std::string& raw_line : split_lines(nfc(text.is_null() ? "" : text_form(text)))) {
    std::vector<std::string> kept;
    std::size_t current = std::string::npos;  // index of the line's clause
    for (const std::string& piece : detail::split_re(orx::py_strip(raw_line), p.sentences)) {
      const std::string sentence = orx::py_strip(piece);
      if (sentence.empty()) continue;
      const QRegularExpressionMatch m = p.address.match(QString::fromStdString(sentence));
      const std::string room =
          m.hasMatch() ? _room_address(Json(m.captured("head").toStdString()), targets) : std::string();
      if (!room.empty()) {
        clauses.push_back({room, strip_chars(m.captured("body").toStdString(), kBodyEnds), sentence});
        current = clauses.size() - 1;
      } else if (current == std::string::npos) {
        kept.push_back(sentence);
      } else {
        AddressedClause& c = clauses[current];
        c.body = orx::py_strip(c.body + ". " + strip_chars(sentence, kBodyEnds));
        c.quote += " " + sentence;
      }
    }
    if (!kept.empty()) rest.push_back(detail::join(kept, " "));
  }
  return {detail::join(rest, "\n"), std::move(clauses)};
}

std::pair<std::string, std::string> split_room_clause(const Json& body) {
  std::vector<std::string> other, light;
  for (const std::string& piece : detail::split_re(nfc(text_or_empty(body)), clause_patterns().pieces)) {
    std::string t = strip_chars(piece, " .;,");
    if (t.empty()) continue;
    (says_light(Json(t)) ? light : other).push_back(std::move(t));
  }
  auto group = [](const std::vector<std::string>& parts) {
    return orx::cp_left(detail::upper_first(detail::join(parts, ", ")), ROOM_MOVE_TEXT_MAX);
  };
  return {group(other), group(light)};
}

}  // namespace orvex_aiproject
