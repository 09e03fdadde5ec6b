// Edit records of image versions and the edit line behind a version.
#include "ai_project/orvex_aiedit.h"

#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiproject.h"
#include "core/orx_numbers.h"
#include "core/orx_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

namespace orvex_aiedit {
namespace {

constexpr std::size_t MASK_NAME_MAX = 160;

// A whole number spelt in text: optional blanks, an optional sign, ASCII digits, no point.
std::optional<long long> whole_number(const std::string& text) {
  const std::string s = orx::py_strip(text);
  std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i == s.size() || s.find_first_not_of("0123456789", i) != std::string::npos) return std::nullopt;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;  // beyond 64 bits: no version number either way
  return v;
}

bool has_control(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = orx::next_cp(s, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

// The last path component under Windows rules ("\" and "/" both separate).
std::string file_name(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string lower_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || name.find_first_not_of('.') >= dot) return "";
  return orx::py_lower(name.substr(dot));
}

// Python's str(value or ""): the empty text for every value that is false.
std::string text_or_empty(const Json& v) {
  if (!orx::truthy(v)) return "";
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

long long _v(const Json& value) {
  std::optional<long long> n;
  if (value.is_boolean()) n = value.get<bool>() ? 1 : 0;
  else if (value.is_number_integer()) n = orx::py_int(value);
  else if (value.is_number_float()) n = orx::trunc_int(value.get<double>());  // none for NaN, infinities
  else if (value.is_string()) n = whole_number(value.get<std::string>());
  if (!n || *n < 1 || *n > VERSION_MAX) return 0;
  return *n;
}

Json clean(const Json& raw) {
  if (!raw.is_object()) return Json::object();
  const long long base = _v(orx::get(raw, "of"));
  const std::string kind = text_or_empty(orx::get(raw, "kind"));
  if (base == 0 || std::find(KINDS.begin(), KINDS.end(), kind) == KINDS.end()) return Json::object();
  Json out = Json::object();
  out["of"] = base;
  out["kind"] = kind;
  out["request"] = clean_request(orx::get(raw, "request"));
  const Json matched = orx::get(raw, "matched");
  out["matched"] = matched.is_boolean() && matched.get<bool>();
  const Json keep = orx::get(raw, "keep");
  if (keep.is_boolean() && keep.get<bool>() && kind != "adjust") out["keep"] = true;
  if (kind == "adjust") {
    out["request"] = "";
    out["adjust"] = orvex_aiadjust::record(orx::get(raw, "adjust"));
    if (orvex_aiadjust::is_identity(out["adjust"])) return Json::object();
  }
  if (kind == "region") {
    const std::string mask = orx::cp_left(file_name(text_or_empty(orx::get(raw, "mask"))), MASK_NAME_MAX);
    const std::string ext = lower_extension(mask);
    // A control character (NUL included) names no file any platform would keep.
    if (!mask.empty() && !has_control(mask) && std::find(MASK_EXTS.begin(), MASK_EXTS.end(), ext) != MASK_EXTS.end())
      out["mask"] = mask;
  }
  return out;
}

long long of(const Json& version) {
  const Json edit = version.is_object() ? clean(orx::get(version, "edit")) : Json::object();
  return edit.empty() ? 0 : edit["of"].get<long long>();
}

bool is_edit(const Json& version) { return of(version) != 0; }

std::vector<std::pair<long long, Json>> chain(const Json& versions, const Json& v) {
  std::map<long long, Json> by_number;
  if (versions.is_array())
    for (const Json& item : versions)
      if (const long long n = _v(item.is_object() ? orx::get(item, "v") : Json(nullptr)); n != 0) by_number[n] = item;
  std::vector<std::pair<long long, Json>> out;
  std::set<long long> seen;
  for (long long n = _v(v); n != 0 && !seen.count(n) && out.size() < CHAIN_MAX;) {
    seen.insert(n);
    const auto it = by_number.find(n);
    out.emplace_back(n, it == by_number.end() ? Json(nullptr) : it->second);
    if (it == by_number.end()) break;
    n = of(it->second);
  }
  return out;
}

void load() {
  orvex_aiproject::set_edit_cleaner([](const Json& raw) { return clean(raw); });
}

}  // namespace orvex_aiedit
