// The small text helpers every prompt layer and ask builder uses: language choice, a
// language's value of a pair, sentence closing, the common cleaner and template filling.
#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"

namespace orvex_aibrief {
namespace {

// The text form of a stored value: "" for nothing and other empty values.
std::string text_form(const Json& v) {
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(orx::next_cp(s, i));
  return out;
}

std::string from_u32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) orx::append_utf8(out, c);
  return out;
}

std::vector<std::string> splitlines(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const char32_t c = orx::next_cp(s, i);
    const bool brk = c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E ||
                     c == 0x85 || c == 0x2028 || c == 0x2029;
    if (!brk) {
      cur.append(s.substr(at, i - at));
      open = true;
      continue;
    }
    if (c == '\r' && i < s.size() && s[i] == '\n') ++i;
    out.push_back(std::move(cur));
    cur.clear();
    open = false;
  }
  if (open) out.push_back(std::move(cur));
  return out;
}

std::string rstrip_chars(std::string s, std::string_view chars) {
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.pop_back();
  return s;
}

const std::string& word(std::string_view lang, std::string_view key) {
  const auto& table = LAYER_WORDS().at(_lang(Json(std::string(lang))));
  auto it = table.find(key);
  if (it == table.end()) throw orx::KeyError("'" + std::string(key) + "'");
  return it->second;
}

std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == '%' && i + 1 < tmpl.size() && (tmpl[i + 1] == 's' || tmpl[i + 1] == 'd') && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += tmpl[i];
    }
  }
  return out;
}

std::string _lang(const Json& lang) {
  return lang.is_string() ? orvex_ai::normalize_lang(lang.get<std::string>()) : std::string("en");
}

Json _pick(const Json& item, std::string_view lang) {
  if (!item.is_object()) return "";
  for (std::string_view k : {lang, std::string_view("en")}) {
    auto it = item.find(std::string(k));
    if (it != item.end() && orx::truthy(*it)) return *it;
  }
  return "";
}

std::string _sentence(const Json& text) {
  std::string t = orx::collapse_space(text_form(text));
  while (!t.empty() && (t.back() == ' ' || t.back() == '.' || t.back() == ';' || t.back() == ',')) t.pop_back();
  return t.empty() ? t : t + ".";
}

std::string _clean(const Json& text, std::optional<std::size_t> limit) {
  std::string t = orx::collapse_space(text_form(text));
  return limit ? orx::cp_left(t, *limit) : t;
}

}  // namespace orvex_aibrief
