// Light variants and short light names made from free text.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace orvex_aiproject {
namespace {

const std::string& str(const Json& v) { return *v.get_ptr<const Json::string_t*>(); }

std::vector<std::string> split_blanks(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string join_blanks(const std::vector<std::string>& words, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n && i < words.size(); ++i) {
    if (i) out += ' ';
    out += words[i];
  }
  return out;
}

// Where the first phrase of a collapsed text ends: the first of , . ; : ! ? ( ) line end,
// en dash, em dash, or " và " / " and " (case counts); npos when there is none.
std::size_t first_phrase_end(const std::string& t) {
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t at = i;
    const char32_t c = orx::next_cp(t, i);
    switch (c) {
      case U',': case U'.': case U';': case U':': case U'!': case U'?': case U'(': case U')': case U'\n':
      case 0x2013: case 0x2014:
        return at;
      default:
        break;
    }
    if (orx::py_isspace(c)) {
      std::size_t k = i;
      while (k < t.size()) {  // the rest of the white-space run
        std::size_t n = k;
        if (!orx::py_isspace(orx::next_cp(t, n))) break;
        k = n;
      }
      for (std::string_view w : {std::string_view("và"), std::string_view("and")}) {
        if (t.compare(k, w.size(), w) != 0) continue;
        std::size_t n = k + w.size();
        if (n < t.size() && orx::py_isspace(orx::next_cp(t, n))) return at;
      }
    }
  }
  return std::string::npos;
}

const DirectionRow* row_of(const std::array<std::pair<std::string_view, DirectionRow>, 9>& table,
                           std::string_view key) {
  for (const auto& [k, row] : table)
    if (k == key) return &row;
  return nullptr;
}

}  // namespace

bool _is_seed_sentence(std::string_view seed, const Json& words) {
  if (!one_of(seed, LIGHT_SEEDS) || !orx::truthy(words)) return false;
  const std::string w = collapse_ws(text_or_empty(words));
  for (const auto* table : {&DIRECTION_TEXT, &DIRECTION_TEXT_VI}) {
    const DirectionRow* row = row_of(*table, seed);
    if (!row) continue;
    for (std::string_view sentence : *row)
      if (!sentence.empty() && collapse_ws(sentence) == w) return true;
  }
  return false;
}

std::size_t name_cut_at(const std::vector<std::string>& parts, std::size_t limit) {
  if (parts.size() <= limit || limit == 0) return parts.size() <= limit ? parts.size() : limit;
  const std::string key = fold_text(parts[limit - 1] + " " + parts[limit]);
  return one_of(key, NAME_COMPOUNDS) ? limit + 1 : limit;
}

std::string cut_words(const Json& text, std::size_t limit) {
  const std::string t = collapse_ws(text_or_empty(text));
  if (orx::cp_len(t) <= limit) return t;
  std::string head = orx::cp_left(t, limit > 1 ? limit - 1 : 1);
  if (const std::size_t blank = head.rfind(' '); blank != std::string::npos) head.resize(blank);
  while (!head.empty() && std::string_view(" ,;:.").find(head.back()) != std::string_view::npos) head.pop_back();
  return head + "\u2026";
}

std::string light_name_from(const Json& text) {
  const std::string t = collapse_ws(text_or_empty(text));
  std::string head = t;
  if (const std::size_t end = first_phrase_end(t); end != std::string::npos) {
    head = orx::py_strip(std::string_view(t).substr(0, end));
    if (head.empty()) head = t;
  }
  const std::vector<std::string> words = split_blanks(head);
  std::size_t keep = words.size();
  if (words.size() > LIGHT_AUTO_WORDS) {
    keep = 0;
    for (std::size_t i = 2; i <= 7 && i < words.size(); ++i) {
      if (one_of(orx::py_casefold(words[i]), NAME_BREAK_WORDS)) {
        keep = i;
        break;
      }
    }
    if (!keep) keep = name_cut_at(words, 4);
  }
  const std::string name = cut_words(Json(join_blanks(words, keep)), LIGHT_NAME_MAX);
  return name.empty() ? "" : detail::upper_first(name);
}

std::optional<Json> _clean_variant(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  const std::string id = text_or_empty(field(raw, "id"));
  if (!VARIANT_ID_(id) || id == LIGHT_RENDER) return std::nullopt;
  const Json& stored_seed = field(raw, "seed");
  const std::string seed = text_one_of(stored_seed, LIGHT_SEEDS) ? str(stored_seed) : "";
  std::string name = _line(field(raw, "name"), LIGHT_NAME_MAX);
  std::string text = _flat(field(raw, "text"), LIGHT_TEXT_MAX);
  if (_is_seed_sentence(seed, Json(text))) text.clear();
  if (seed.empty() && text.empty()) return std::nullopt;
  const bool project = id == LIGHT_PROJECT;
  if (seed.empty() && name.empty() && !project) return std::nullopt;
  bool is_auto = false;
  if (project && !text.empty())
    is_auto = orx::truthy(field(raw, "auto")) || name.empty() || one_of(fold_text(name), PROJECT_LIGHT_OLD_NAMES);
  if (is_auto) name = light_name_from(Json(text));
  Json v = Json::object();
  v["id"] = id;
  v["name"] = name;
  v["text"] = text;
  v["seed"] = seed;
  if (!project && field(raw, "made") == "move") v["made"] = "move";
  if (is_auto) v["auto"] = true;
  return v;
}

}  // namespace orvex_aiproject
