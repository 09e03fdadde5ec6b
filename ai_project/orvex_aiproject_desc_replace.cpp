// Materials text replacement: picked words take the place of the clauses of a materials text
// that speak of the same building elements, within the text's length limit.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

namespace orvex_aiproject {
namespace {

bool meets(const KeySet& a, const KeySet& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& e) { return b.count(e) > 0; });
}

bool inside(const KeySet& a, const KeySet& b) {
  return std::all_of(a.begin(), a.end(), [&](const std::string& e) { return b.count(e) > 0; });
}

// How many clauses each semicolon piece of the text holds, in text order.
std::vector<std::size_t> group_sizes(const std::string& text) {
  static const QRegularExpression sentences = detail::unicode_re("(?<=[.!?])\\s+|\\n+");
  static const QRegularExpression semis = detail::unicode_re("\\s*;\\s*");
  static const QRegularExpression commas = detail::unicode_re("\\s*,\\s*");
  std::vector<std::size_t> sizes;
  for (const std::string& sentence : detail::split_re(text, sentences))
    for (const std::string& piece : detail::split_re(sentence, semis)) {
      std::size_t n = 0;
      for (const std::string& part : detail::split_re(piece, commas))
        if (!detail::strip_chars(orx::py_strip(part), " .;,").empty()) ++n;
      if (n) sizes.push_back(n);
    }
  return sizes;
}

std::string plain_of(const Json& v) { return v.is_null() ? "" : text_form(v); }

}  // namespace

std::vector<MaterialMark> _replace_marks(const Json& current, const KeySet& cover) {
  const std::vector<MaterialClause> clauses = material_clauses(current);
  std::vector<std::size_t> sizes = group_sizes(plain_of(current));
  std::size_t total = 0;
  for (std::size_t n : sizes) total += n;
  if (total != clauses.size()) sizes = {clauses.size()};
  std::vector<MaterialMark> marks;
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    std::vector<KeySet> named;
    std::vector<bool> own;
    KeySet all;
    for (std::size_t i = at; i < at + n; ++i) {
      named.push_back(_elements_of(Json(clauses[i].text)));
      own.push_back(_own_material(Json(clauses[i].text)));
      all.insert(named.back().begin(), named.back().end());
    }
    const bool lead = n > 0 && named[0].empty() && std::none_of(own.begin(), own.end(), [](bool b) { return b; }) &&
                      meets(all, cover);
    bool before = false;
    for (std::size_t k = 0; k < n; ++k) {
      const MaterialClause& c = clauses[at + k];
      bool marked = lead || (!c.elements.empty() && inside(c.elements, cover)) ||
                    (before && !own[k] && (named[k].empty() || meets(named[k], cover)));
      marks.push_back({c.text, c.elements, marked});
      before = marked;
    }
    at += n;
  }
  return marks;
}

std::tuple<std::string, std::string, Json> replace_materials(const Json& current_in, const Json& words_in,
                                                            long long limit) {
  const std::string current = collapse_ws(plain_of(current_in));
  const std::string words = detail::strip_chars(collapse_ws(plain_of(words_in)), " ;,.");
  if (words.empty()) return {current, "already", Json::array()};
  if (current.empty()) {
    std::string fit = _fit_words(Json(words), limit);
    if (fit.empty()) return {current, "full", Json::array()};
    return {fit, "added", Json::array()};
  }
  if (fold_text(current).find(fold_text(words)) != std::string::npos) return {current, "already", Json::array()};
  const KeySet cover = material_cover({Json(words)});
  std::vector<std::string> kept;
  Json dropped = Json::array();
  long long position = -1;
  if (!cover.empty())
    for (const MaterialMark& m : _replace_marks(Json(current), cover)) {
      if (!m.marked) {
        kept.push_back(m.clause);
        continue;
      }
      dropped.push_back(m.clause);
      if (position < 0) {
        position = static_cast<long long>(kept.size());
        kept.push_back(words);
      }
    }
  if (dropped.empty()) {
    const std::string base = detail::rstrip_chars(current, " ;,.");
    const long long room = limit - static_cast<long long>(orx::cp_len(base)) - 2;
    const std::string fit = _fit_words(Json(words), room);
    if (fit.empty()) return {current, "full", Json::array()};
    return {base + "; " + fit, "added", Json::array()};
  }
  const auto at = static_cast<std::size_t>(position);
  const long long rest = static_cast<long long>(orx::cp_len(_join_with_card(kept, at, Json(words)))) -
                         static_cast<long long>(orx::cp_len(words));
  const std::string fit = _fit_words(Json(words), limit - rest);
  if (fit.empty()) return {current, "full", Json::array()};
  kept[at] = fit;
  return {detail::upper_first(_join_with_card(kept, at, Json(fit))), "replaced", dropped};
}

}  // namespace orvex_aiproject
