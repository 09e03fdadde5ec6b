// Material joining: a picked materials text merged into the current one without saying
// anything twice and within the limit, and the reports shown after a join.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace orvex_aiproject {
namespace {

using WordSet = std::set<std::string>;

std::string plain(const Json& v) { return orx::truthy(v) ? text_form(v) : ""; }

// The text without the ASCII characters of `chars` at its ends (or only at its end).
std::string trim(std::string s, std::string_view chars, bool left = true) {
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.pop_back();
  std::size_t a = 0;
  while (left && a < s.size() && chars.find(s[a]) != std::string_view::npos) ++a;
  return s.substr(a);
}
constexpr std::string_view kEnds = " ;,.";

WordSet words_of(std::string_view text) {
  WordSet out;
  const std::string folded = fold_text(text);
  for (std::size_t a = 0; a < folded.size();) {
    const std::size_t b = std::min(folded.find(' ', a), folded.size());
    if (b > a) out.insert(folded.substr(a, b - a));
    a = b + 1;
  }
  return out;
}

bool subset(const WordSet& a, const WordSet& b) { return std::includes(b.begin(), b.end(), a.begin(), a.end()); }

bool inside(const KeySet& elements, const KeySet& cover) {
  return !elements.empty() && std::all_of(elements.begin(), elements.end(), [&](const std::string& e) { return cover.count(e) > 0; });
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

const QRegularExpression& re(int which) {
  static const QRegularExpression ends("[,;.!?](?=\\s|$)", QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression sentences("[.!?]\\s+\\S", QRegularExpression::UseUnicodePropertiesOption);
  return which == 0 ? ends : sentences;
}

// Where a clause ends in the text, searched case-insensitively from code point `from`; the
// match is made on folded text and mapped back to the text's own positions, so a letter
// whose folded form is longer (ß) keeps the positions right. No value when not found.
std::optional<std::size_t> find_folded(const std::u32string& text, const std::string& clause, std::size_t from) {
  const std::string needle = orx::py_casefold(clause);
  std::string hay;
  std::vector<std::size_t> starts;  // byte offset in `hay` where each code point's folding starts
  for (char32_t c : text) {
    starts.push_back(hay.size());
    hay += orx::py_casefold(utf8_of(std::u32string_view(&c, 1)));
  }
  starts.push_back(hay.size());
  for (std::size_t i = from; i < text.size(); ++i) {
    if (hay.compare(starts[i], needle.size(), needle) != 0) continue;
    const auto end = std::find(starts.begin() + static_cast<long>(i), starts.end(), starts[i] + needle.size());
    if (end != starts.end()) return static_cast<std::size_t>(end - starts.begin());
  }
  return std::nullopt;
}

}  // namespace

bool _own_material(const Json& clause) { return names_material(plain(clause)); }

bool _many_sentences(const Json& text) { return re(1).match(QString::fromStdString(plain(text))).hasMatch(); }

std::string _fit_words(const Json& words, long long room) {
  const std::string w = trim(collapse_ws(plain(words)), " ;,");
  if (static_cast<long long>(orx::cp_len(w)) <= room) return w;
  if (room < 12) return "";
  const QString q = QString::fromStdString(w);
  std::string candidate;
  for (auto it = re(0).globalMatch(q); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString before = q.left(m.capturedStart());
    if (static_cast<long long>(before.toUcs4().size()) > room) break;
    candidate = before.toStdString();
  }
  candidate = trim(candidate, kEnds);
  return candidate.empty() ? cut_words(w, static_cast<std::size_t>(room)) : candidate;
}

std::string _join_with_card(const std::vector<std::string>& out, std::size_t at, const Json& words) {
  const bool many = _many_sentences(words);
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::string part = out[i];
    if (many && i == at && i + 1 < out.size())
      while (!part.empty() && part.back() == '.') part.pop_back();
    if (i > 0) text += many && (i == at || i - 1 == at) ? "; " : ", ";
    text += part;
  }
  return text;
}

CardAnchors _anchor_card_clauses(const std::vector<MaterialClause>& field_clauses, const std::vector<WordSet>& have,
                                 const std::vector<std::string>& card) {
  CardAnchors r;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t anchor = kNone;
  KeySet anchor_elements;
  for (const std::string& clause : card) {
    const WordSet ws = words_of(clause);
    std::size_t hit = kNone;
    for (std::size_t i = 0; i < have.size() && hit == kNone; ++i)
      if (!have[i].empty() && subset(ws, have[i])) hit = i;
    const KeySet elements = _elements_of(clause);
    if (hit != kNone) {
      anchor = hit;
      anchor_elements = elements.empty() ? field_clauses[hit].elements : elements;
      continue;
    }
    const bool shares = elements.empty() || std::any_of(elements.begin(), elements.end(), [&](const std::string& e) {
                          return anchor_elements.count(e) > 0;
                        });
    if (anchor != kNone && !_own_material(clause) && shares) {
      auto it = std::find_if(r.after.begin(), r.after.end(), [&](const auto& e) { return e.first == anchor; });
      if (it == r.after.end()) it = r.after.insert(r.after.end(), {anchor, {}});
      it->second.push_back(clause);
    } else {
      anchor = kNone;
      r.tail.push_back(clause);
    }
  }
  return r;
}

std::pair<std::string, std::string> _insert_after(const std::string& current,
                                                  const std::vector<MaterialClause>& field_clauses,
                                                  const CardAnchors& anchors, long long limit) {
  const std::u32string cur = code_points(current);
  std::vector<std::optional<std::size_t>> ends;
  std::size_t from = 0;
  for (const MaterialClause& c : field_clauses) {
    ends.push_back(find_folded(cur, c.text, from));
    if (ends.back()) from = *ends.back();
  }
  std::vector<std::pair<std::size_t, std::u32string>> insertions;
  for (const auto& [index, clauses] : anchors.after)
    if (index < ends.size() && ends[index]) insertions.emplace_back(*ends[index], code_points(join(clauses, ", ")));
  if (insertions.empty()) return {current, "full"};
  long long room = limit - static_cast<long long>(cur.size());
  for (const auto& ins : insertions) room -= static_cast<long long>(ins.second.size()) + 2;
  if (room < 0) return {current, "full"};
  std::stable_sort(insertions.begin(), insertions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::u32string text = cur;
  for (const auto& [end, ins] : insertions) text.insert(end, U", " + ins);
  std::string out = utf8_of(text);
  if (const std::string tail = join(anchors.tail, ", "); !tail.empty()) {
    const std::string base = trim(out, kEnds, false);
    const std::string fitted = _fit_words(tail, limit - static_cast<long long>(orx::cp_len(base)) - 2);
    if (!fitted.empty()) out = base + "; " + fitted;
  }
  return {out, "added"};
}

std::pair<std::string, std::string> join_materials(const Json& current, const Json& words, std::string_view how,
                                                   long long limit) {
  if (how == "replace") {
    auto [text, outcome, replaced] = replace_materials(current, words, limit);
    return {text, outcome};
  }
  const std::string cur = collapse_ws(plain(current));
  const std::string w = trim(collapse_ws(plain(words)), kEnds);
  if (w.empty()) return {cur, "already"};
  if (cur.empty()) {
    std::string fitted = _fit_words(w, limit);
    return fitted.empty() ? std::pair<std::string, std::string>{"", "full"} : std::pair{fitted, std::string("added")};
  }
  if (fold_text(cur).find(fold_text(w)) != std::string::npos) return {cur, "already"};
  const std::vector<MaterialClause> field_clauses = material_clauses(cur);
  std::vector<WordSet> have;
  for (const MaterialClause& c : field_clauses) have.push_back(words_of(c.text));
  std::vector<std::string> card, missing;
  for (const MaterialClause& c : material_clauses(w)) {
    card.push_back(c.text);
    const WordSet ws = words_of(c.text);
    if (std::none_of(have.begin(), have.end(), [&](const WordSet& h) { return !h.empty() && subset(ws, h); }))
      missing.push_back(c.text);
  }
  if (missing.empty()) return {cur, "already"};
  const CardAnchors anchors = _anchor_card_clauses(field_clauses, have, card);
  if (!anchors.after.empty())
    if (auto r = _insert_after(cur, field_clauses, anchors, limit); r.second != "full") return r;
  const std::string block = missing.size() < card.size() ? join(missing, ", ") : w;
  const std::string base = trim(cur, kEnds, false);
  const std::string fitted = _fit_words(block, limit - static_cast<long long>(orx::cp_len(base)) - 2);
  if (fitted.empty()) return {cur, "full"};
  return {base + "; " + fitted, "added"};
}

std::vector<std::string> same_element_clauses(const Json& current, const Json& words) {
  const KeySet cover = material_cover({words});
  std::vector<std::string> out;
  if (cover.empty()) return out;
  for (const MaterialClause& c : material_clauses(current))
    if (inside(c.elements, cover)) out.push_back(c.text);
  return out;
}

std::vector<std::string> dropped_clauses(const Json& before, const Json& after) {
  const std::string folded_after = fold_text(collapse_ws(plain(after)));
  std::vector<std::string> out;
  for (const MaterialClause& c : material_clauses(before))
    if (folded_after.find(fold_text(c.text)) == std::string::npos) out.push_back(c.text);
  return out;
}

}  // namespace orvex_aiproject
