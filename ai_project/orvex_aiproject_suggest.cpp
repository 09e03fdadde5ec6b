// The suggestion cache: items of an AI answer cleaned into {text, label, why}, the key of an
// ask, the lookups and the writer that keeps the newest 50 answers.
#include "ai_project/orvex_aiproject.h"
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace orvex_aiproject {

namespace {

// A label in one-line form cut to `limit` characters at a word, as cut_words cuts it.
std::string cut_label(std::string line, std::size_t limit) {
  if (line.size() <= limit) return line;  // at most one character per byte
  return cut_words(Json(std::move(line)), limit);
}

}  // namespace

std::optional<Json> _clean_suggest_item(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  // Each text is made one line from a window of its stored form, in one pass.
  std::string text = detail::strip_comparison_line(detail::one_line_text(field(raw, "text"), 3 * SUGGEST_TEXT_MAX));
  if (text.size() > SUGGEST_TEXT_MAX && orx::cp_len(text) > SUGGEST_TEXT_MAX) {
    std::string head = orx::cp_left(text, SUGGEST_TEXT_MAX + 1);
    const auto sp = head.rfind(' ');
    head = sp != std::string::npos ? head.substr(0, sp) : orx::cp_left(text, SUGGEST_TEXT_MAX);
    while (!head.empty() && std::string_view(" ,;:").find(head.back()) != std::string_view::npos) head.pop_back();
    text = std::move(head);
  }
  if (text.empty()) return std::nullopt;
  Json item = record_with_room(3);
  item["text"] = std::move(text);
  item["label"] = cut_label(detail::one_line_text(field(raw, "label"), 120), LIGHT_NAME_MAX);
  // Cut without a blank at the end, so that a cleaned item cleans to itself.
  item["why"] = _flat(field(raw, "why"), SUGGEST_WHY_MAX);
  return item;
}

namespace {

// Newest first: the first entry of the cache for which `match` holds.
const Json* newest(const Json& data, const std::function<bool(const Json&)>& match) {
  const Json& cache = field(data, "suggest");
  if (!cache.is_array()) return nullptr;
  for (auto it = cache.rbegin(); it != cache.rend(); ++it)
    if (match(*it)) return &*it;
  return nullptr;
}

bool is(const Json& entry, std::string_view key, std::string_view value) {
  const Json& v = field(entry, key);
  return v.is_string() && *v.get_ptr<const Json::string_t*>() == value;
}

// The pieces of a key from its fourth on: its language and model.
std::vector<std::string> lang_model(std::string_view key) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t bar = key.find('|', at);
    pieces.emplace_back(key.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  if (pieces.size() < 4) return {};
  return {pieces.begin() + 3, pieces.end()};
}

std::optional<Json> items_of(const Json* entry) {
  if (!entry) return std::nullopt;
  const Json& items = field(*entry, "items");
  return items.is_array() ? items : Json::array();
}

std::string compare_form(const Json& item) { return orx::py_casefold(_line(field(item, "text"), 200)); }

}  // namespace

std::string suggest_key(std::string_view aspect, const Json& src_id, const Json& related_values, std::string_view lang,
                        const Json& model) {
  std::vector<std::string> values;
  if (related_values.is_array())
    for (const Json& v : related_values) {
      const std::string t = text_or_empty(v);
      if (orx::is_blank(t)) continue;
      values.push_back(orx::py_casefold(collapse_ws(t)));
    }
  std::stable_sort(values.begin(), values.end());
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) joined += (i ? "\n" : "") + values[i];
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(joined.data(), joined.size(), digest, &len, EVP_sha256(), nullptr);
  std::string source = _line(src_id, 80);
  if (source.empty()) source = "-";
  return std::string(aspect) + "|" + source + "|" + hex_of(digest, len).substr(0, 12) + "|" +
         (lang == "vi" ? "vi" : "en") + "|" + _line(model, 60);
}

std::optional<Json> cached_suggestions(const Json& data, std::string_view owner, std::string_view aspect,
                                       std::string_view key) {
  return items_of(newest(data, [&](const Json& e) { return is(e, "owner", owner) && is(e, "aspect", aspect) && is(e, "key", key); }));
}

std::optional<Json> latest_suggestions(const Json& data, std::string_view owner, std::string_view aspect,
                                       std::string_view key) {
  if (std::optional<Json> exact = cached_suggestions(data, owner, aspect, key); exact && !exact->empty()) return exact;
  const std::vector<std::string> wanted = lang_model(key);
  return items_of(newest(data, [&](const Json& e) {
    return is(e, "owner", owner) && is(e, "aspect", aspect) && lang_model(text_or_empty(field(e, "key"))) == wanted;
  }));
}

ProjectResult put_suggestions(const std::string& folder, const std::string& owner, const std::string& aspect,
                              const std::string& key, const Json& items, bool add) {
  std::vector<Json> fresh;
  if (items.is_array())
    for (const Json& raw : items)
      if (std::optional<Json> item = _clean_suggest_item(raw)) fresh.push_back(std::move(*item));
  if (fresh.empty() || !one_of(aspect, SUGGEST_ASPECTS)) return {std::nullopt, "empty"};
  return update_project(folder, [&](Json& data) {
    const long long at = static_cast<long long>(std::floor(orx::platform::wall_now()));
    Json& cache = data["suggest"];
    if (!cache.is_array()) cache = Json::array();
    std::vector<Json> list;
    for (std::size_t i = 0; i < cache.size(); ++i) {
      const Json& e = cache[i];
      if (is(e, "owner", owner) && is(e, "aspect", aspect) && is(e, "key", key)) {
        if (add && field(e, "items").is_array()) list.assign(e["items"].begin(), e["items"].end());
        cache.erase(i);
        break;
      }
    }
    std::set<std::string> seen;
    for (const Json& item : list) seen.insert(compare_form(item));
    for (const Json& item : fresh)
      if (seen.insert(compare_form(item)).second) list.push_back(item);
    Json kept = Json::array();
    for (std::size_t i = list.size() > SUGGEST_ITEMS_MAX ? list.size() - SUGGEST_ITEMS_MAX : 0; i < list.size(); ++i)
      kept.push_back(std::move(list[i]));
    cache.push_back(Json{{"owner", _line(Json(owner), 40)}, {"aspect", aspect}, {"key", _line(Json(key), 200)},
                         {"items", std::move(kept)}, {"at", at}});
    while (cache.size() > SUGGEST_CACHE_MAX) cache.erase(0);
    return true;
  });
}

}  // namespace orvex_aiproject
