// Room material fit: whether a suggestion leaves a room's own materials alone (it names no
// other material for a surface the room already fixes), the stricter fit that orders cards,
// and the removal of clauses that compare with the present state.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <algorithm>
#include <iterator>

namespace orvex_aiproject {

const KeySet ELEMENT_HEADS_{"san",  "floor", "floors",   "flooring", "tuong", "wall",
                            "walls", "tran",  "ceiling", "ceilings", "vach"};

namespace {

KeySet nouns_of(const std::string& text) {
  KeySet out;
  for (auto it = detail::material_nouns_re().globalMatch(detail::nfc_q(text)); it.hasNext();)
    out.insert(fold_text(it.next().captured(0).toStdString()));
  return out;
}

bool meets(const KeySet& a, const KeySet& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& e) { return b.count(e) > 0; });
}

std::string plain(const Json& v) { return v.is_null() ? "" : text_form(v); }

}  // namespace

KeySet _material_marks(const std::vector<MaterialClause>& clauses, std::string_view element) {
  KeySet marks;
  const QRegularExpression* own = detail::element_re(element);
  for (const MaterialClause& c : clauses) {
    if (!c.elements.count(std::string(element))) continue;
    const KeySet nouns = nouns_of(c.text);
    marks.insert(nouns.begin(), nouns.end());
    if (!own) continue;
    for (auto it = own->globalMatch(detail::nfc_q(c.text)); it.hasNext();) {
      std::string word = fold_text(it.next().captured(0).toStdString());
      if (!ELEMENT_HEADS_.count(word)) marks.insert(std::move(word));
    }
  }
  return marks;
}

bool keeps_room_materials(const Json& text, const Json& room_materials) {
  const std::vector<MaterialClause> room = material_clauses(Json(plain(room_materials)));
  const std::vector<MaterialClause> offer = material_clauses(Json(plain(text)));
  KeySet room_cover, offer_cover;
  for (const MaterialClause& c : room) room_cover.insert(c.elements.begin(), c.elements.end());
  for (const MaterialClause& c : offer) offer_cover.insert(c.elements.begin(), c.elements.end());
  for (const std::string& element : offer_cover) {
    if (!room_cover.count(element)) continue;
    const KeySet wanted = _material_marks(room, element), offered = _material_marks(offer, element);
    if (!wanted.empty() && !offered.empty() && !meets(wanted, offered)) return false;
  }
  return true;
}

bool fits_room_materials(const Json& text, const Json& room_materials) {
  if (!keeps_room_materials(text, room_materials)) return false;
  if (!material_cover({Json(plain(text))}).empty()) return true;
  const KeySet offered = nouns_of(plain(text));
  return offered.empty() || meets(offered, nouns_of(plain(room_materials)));
}

Json room_respecting(const Json& items, const Json& room_materials) {
  Json kept = Json::array();
  if (!items.is_array()) return kept;
  for (const Json& item : items)
    if (keeps_room_materials(field(item, "text"), room_materials)) kept.push_back(item);
  return kept.empty() ? items : kept;
}

namespace {

bool compares(const std::string& folded) {
  static const QRegularExpression compare = detail::unicode_re(
      "\\bso voi\\b|\\bban dau\\b|\\bhien tai\\b|\\bthay vi\\b|\\btruoc do\\b|\\bluc dau\\b|\\bcompared\\b|"
      "\\binstead of\\b|\\bthan (the|its|before|now)\\b|\\boriginal\\b|\\bprevious\\b|\\bcurrent\\b");
  // A plain scan decides for the usual text; the pattern where a character outside ASCII
  // stands next to a phrase.
  const std::optional<bool> named = detail::names_comparison(folded);
  return named ? *named : compare.match(QString::fromStdString(folded)).hasMatch();
}

std::string without_compared(const std::vector<std::string_view>& kept, const std::string& line) {
  std::string out;
  for (std::string_view k : kept) {
    if (!out.empty()) out += ", ";
    out += k;
  }
  out = detail::rstrip_chars(out, " .");
  if (line.ends_with('.')) out += '.';
  return out;
}

}  // namespace

std::string strip_comparison(const Json& text) { return detail::strip_comparison_line(collapse_ws(plain(text))); }

std::string detail::strip_comparison_line(std::string line) {
  // The blanks around a separator are the ones the split pattern takes, except U+180E (white
  // space to the pattern, not to the line) and bytes that are not UTF-8 (replaced on the
  // pattern's way); those take the pattern, after a look at the whole line.
  if (!orx::is_valid_utf8(line) || line.find("\xE1\xA0\x8E") != std::string::npos) {
    static const QRegularExpression split = detail::unicode_re("\\s*[,;]\\s*");
    if (!compares(fold_text(line))) return line;
    std::vector<std::string> parts, kept;
    for (const std::string& p : detail::split_re(line, split)) {
      std::string t = orx::py_strip(p);
      if (t.empty()) continue;
      if (!compares(fold_text(t))) kept.push_back(t);
      parts.push_back(std::move(t));
    }
    if (kept.empty() || kept.size() == parts.size()) return line;
    return without_compared({kept.begin(), kept.end()}, line);
  }
  // A phrase never spans a separator, so the line names a comparison exactly when one of its
  // clauses does: the clauses are folded and looked at, and the whole line is not. In a line
  // in one-line form a clause's white space is a blank at either end.
  thread_local std::string folded;
  thread_local std::vector<std::string_view> kept;
  kept.clear();
  bool dropped = false;
  const std::string_view view(line);
  for (std::size_t at = 0; at <= view.size();) {
    std::size_t sep = at;
    while (sep < view.size() && view[sep] != ',' && view[sep] != ';') ++sep;
    std::string_view clause = view.substr(at, sep - at);
    at = sep + 1;
    if (clause.starts_with(' ')) clause.remove_prefix(1);
    if (clause.ends_with(' ')) clause.remove_suffix(1);
    if (clause.empty()) continue;
    fold_text_into(clause, folded, true);
    if (compares(folded))
      dropped = true;
    else
      kept.push_back(clause);
  }
  if (!dropped || kept.empty()) return line;
  return without_compared(kept, line);
}

}  // namespace orvex_aiproject
