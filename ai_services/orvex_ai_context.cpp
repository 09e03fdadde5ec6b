// The free texts that travel with a describe request (project, room, light), cleaned before
// the request, and the clean-up of the model's description after it: clauses that repeat the
// light the application adds itself, and clauses that only name an area the model called empty.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

#include <set>

namespace orvex_ai {

const std::string SUN_PART_ = "(?:shad|screen|louv|break|room|deck|loung|bed|porch|blind|roof|control|protect)";
const std::string SUN_WORDS =
    std::string("\\b(?:sun(?![- ]?") + SUN_PART_ +
    ")\\w*|afternoon|morning|golden[- ]hour|dusk|dawn|daylight|twilight)\\b|(?<!chắn )(?<!che )(?<!cản )"
    "(?<!chống )(?<!tắm )(?<!phơi )nắng|(?<!pin )(?<!điện )(?<!năng lượng )mặt trời|hoàng hôn|bình minh|"
    "buổi chiều|buổi sáng|chiều tà|cuối chiều|chiều muộn|chiều vàng|giờ vàng|ban ngày";
const std::string SHADE_WORDS =
    "bóng đổ|đổ bóng|tông màu (?:ấm|lạnh|vàng)|ánh sáng (?:ấm|dịu|mềm|vàng)|\\bshadows?\\b|"
    "\\b(?:warm|cool|golden) (?:tones?|light|glow)\\b";
const std::string EVEN_LIGHT =
    "phủ đều|đều khắp|chiếu đều|sáng đều|lan tỏa đều|lan toả đều|\\bevenly\\s+(?:lit|illuminated|spread|"
    "distributed|across)\\b|\\b(?:light|daylight|lighting|illumination)\\s+\\w+\\s+evenly\\b|"
    "\\b(?:even|uniform)(?:ly)?\\s+(?:light|lit|lighting|daylight|illumination|brightness)\\b";
const std::string ITEM_ARTICLE_ = "^(?:một|các|những|a|an|the)\\s+";

namespace {

QRegularExpression compile(const std::string& pattern, bool caseless = true) {
  QRegularExpression::PatternOptions opts = QRegularExpression::UseUnicodePropertiesOption;
  if (caseless) opts |= QRegularExpression::CaseInsensitiveOption;
  QRegularExpression re(QString::fromStdString(pattern), opts);
  re.optimize();
  return re;
}

// Compiled once, on first use, and only read afterwards (safe from any thread).
struct Patterns {
  QRegularExpression sun = compile(SUN_WORDS);
  QRegularExpression shade = compile(SHADE_WORDS);
  QRegularExpression even = compile(EVEN_LIGHT);
  QRegularExpression article = compile(ITEM_ARTICLE_);
  QRegularExpression sentence_split = compile("(?<=[.!?])\\s+", false);
  QRegularExpression clause_split = compile("(?<=[,;])\\s+", false);
  QRegularExpression trailing = compile("[\\s,;]+$", false);
};

const Patterns& patterns() {
  static const Patterns p;
  return p;
}

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool found(const QRegularExpression& re, const QString& text) { return re.match(text).hasMatch(); }

QStringList split_at(const QString& text, const QRegularExpression& re) {
  QStringList out;
  qsizetype from = 0;
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out << text.mid(from, m.capturedStart() - from);
    from = m.capturedEnd();
  }
  out << text.mid(from);
  return out;
}

// The clause filter: rebuilds each sentence from the clauses `reject` keeps; a non-empty text
// never comes back empty.
template <class Reject>
std::string filter_clauses(const std::string& folded, Reject reject) {
  const Patterns& p = patterns();
  const QString text = q(folded);
  QStringList out;
  for (const QString& sentence : split_at(text, p.sentence_split)) {
    const QStringList clauses = split_at(sentence, p.clause_split);
    QStringList kept;
    bool first_rejected = false, any_rejected = false;
    for (qsizetype i = 0; i < clauses.size(); ++i) {
      if (reject(clauses[i])) {
        any_rejected = true;
        if (i == 0) first_rejected = true;
      } else {
        kept << clauses[i];
      }
    }
    if (!any_rejected) {
      out << sentence;
      continue;
    }
    QString rebuilt = kept.join(' ');
    rebuilt.remove(p.trailing);
    rebuilt = rebuilt.trimmed();
    if (rebuilt.isEmpty()) continue;
    const QChar last = rebuilt.back();
    if (last != '.' && last != '!' && last != '?') rebuilt += '.';
    if (first_rejected) {
      const qsizetype n = rebuilt.front().isHighSurrogate() && rebuilt.size() > 1 ? 2 : 1;
      rebuilt = rebuilt.left(n).toUpper() + rebuilt.mid(n);
    }
    out << rebuilt;
  }
  const QString joined = out.join(' ');
  return joined.isEmpty() ? folded : joined.toStdString();
}

std::string clean_capped(std::string_view text, std::size_t limit) {
  std::string folded = orx::collapse_space(text);
  return orx::cp_len(folded) > limit ? trim_to_sentence(folded, limit) : folded;
}

std::string strip_chars(std::string_view s, std::string_view chars) {
  const auto first = s.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(chars);
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::string clean_project(std::string_view text) { return clean_capped(text, PROJECT_CONTEXT_MAX); }

std::string clean_light(std::string_view text) { return clean_capped(text, LIGHT_CONTEXT_MAX); }

std::string clean_room(std::string_view text) { return orx::py_strip(orx::cp_left(orx::collapse_space(text), ROOM_HINT_MAX)); }

bool says_sun(std::string_view text) { return found(patterns().sun, q(text)); }

std::pair<std::string, std::string> split_project(std::string_view project) {
  const auto at = project.find(CONTEXT_LEVEL_MARK);
  if (at == std::string_view::npos) return {orx::py_strip(project), {}};
  return {orx::py_strip(project.substr(0, at)), orx::py_strip(project.substr(at))};
}

bool room_is_interior(std::string_view room) {
  return room.find('(') != std::string_view::npos && room.find("(exterior view)") == std::string_view::npos;
}

std::string drop_light_repeats(std::string_view text, std::string_view project, bool always) {
  const std::string t = orx::collapse_space(text);
  const bool sun = always || says_sun(project);
  if (t.empty() || !(sun || says_sun(t))) return t;
  const Patterns& p = patterns();
  return filter_clauses(t, [&](const QString& clause) {
    return (sun && found(p.sun, clause)) || found(p.even, clause) || (always && found(p.shade, clause));
  });
}

std::string _item_key(std::string_view text) {
  const std::string key = strip_chars(orx::collapse_space(orx::py_lower(text)), " .;,:!?");
  QString k = q(key);
  const auto m = patterns().article.match(k);
  if (m.hasMatch()) k.remove(0, m.capturedLength());
  return k.toStdString();
}

std::string drop_empty_items(std::string_view text, std::string_view empty) {
  std::set<std::string> keys;
  std::size_t from = 0;
  while (from <= empty.size()) {
    const auto at = empty.find_first_of(";,", from);
    const auto piece = empty.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    keys.insert(_item_key(piece));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  keys.erase("");
  const std::string t = orx::collapse_space(text);
  if (t.empty() || keys.empty()) return t;
  return filter_clauses(t, [&](const QString& clause) { return keys.count(_item_key(clause.toStdString())) > 0; });
}

}  // namespace orvex_ai
