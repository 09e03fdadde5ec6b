// The user's edit request: cleaning, chips, the instruction text and the shape check.
#include "ai_project/orvex_aiedit.h"

#include "core/orx_text.h"

#include <cmath>
#include <cstdlib>

namespace orvex_aiedit {
namespace {

std::string text_or_empty(const Json& v) {
  if (!orx::truthy(v)) return "";
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

// A number, or a text that spells one as a whole; nothing otherwise.
std::optional<double> number_of(const Json& v) {
  if (v.is_number() && !v.is_boolean()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (!v.is_string()) return std::nullopt;
  const std::string s = orx::py_strip(v.get<std::string>());
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return d;
}

std::string rstrip_blanks_and_stops(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

}  // namespace

std::string clean_request(const Json& text) {
  return orx::cp_left(orx::collapse_space(text_or_empty(text)), REQUEST_MAX);
}

std::string prompt(const Json& request, bool keep) {
  const std::string req = clean_request(request);
  if (req.empty()) return "";
  std::string second(EDIT_LINES[1]);
  second.replace(second.find("%s"), 2, req);
  std::string out = std::string(EDIT_LINES[0]) + "\n\n" + second + "\n\n" + std::string(EDIT_LINES[2]);
  if (keep) out += "\n\n" + std::string(KEEP_LINE);
  return out + "\n\n" + std::string(EDIT_LINES[3]);
}

bool shape_ok(const Json& want_w, const Json& want_h, const Json& w, const Json& h, double tol) {
  const auto ww = number_of(want_w), wh = number_of(want_h), gw = number_of(w), gh = number_of(h);
  if (!ww || !wh || !gw || !gh || *wh == 0.0 || *gh == 0.0) return false;
  const double want = *ww / *wh, got = *gw / *gh;
  if (!(want > 0.0) || !(got > 0.0)) return false;
  return std::abs(got / want - 1.0) <= tol;
}

std::vector<std::pair<std::string, std::string>> chips(std::string_view kind) {
  const auto* entry = &CHIPS.back();
  for (const auto& e : CHIPS)
    if (e.first == kind) entry = &e;
  std::vector<std::pair<std::string, std::string>> out;
  for (std::string_view w : entry->second)
    out.emplace_back("edit_chip_" + std::string(w), "edit_chip_" + std::string(w) + "_text");
  return out;
}

std::string add_words(const Json& current, const Json& words) {
  const std::string cur = orx::py_rstrip(text_or_empty(current));
  const std::string add = orx::py_strip(text_or_empty(words));
  if (add.empty()) return cur;
  if (orx::py_casefold(cur).find(orx::py_casefold(rstrip_blanks_and_stops(add))) != std::string::npos) return cur;
  if (cur.empty()) return orx::cp_left(add, REQUEST_MAX);
  const char last = cur.back();
  const std::string sep = (last == '.' || last == ';' || last == ',') ? " " : "; ";
  return orx::cp_left(cur + sep + add, REQUEST_MAX);
}

}  // namespace orvex_aiedit
