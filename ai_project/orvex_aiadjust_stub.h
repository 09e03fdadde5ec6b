// Stand-in for the colour adjustment engine's stored record and identity test, until that
// module lands: the same answers for the inputs edit records carry.
#pragma once

#include "core/orx_json.h"
#include "core/orx_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace orvex_aiadjust {

inline constexpr std::array<std::string_view, 6> KEYS{"brightness", "contrast",    "highlights",
                                                      "shadows",    "temperature", "saturation"};
inline constexpr int LIMIT = 100;
inline constexpr int LUT_AMOUNT = 100;
inline constexpr std::size_t LUT_NAME_MAX = 160;

namespace stub_detail {
inline long long bounded(const orx::Json& v, long long lo, long long hi, long long dflt) {
  if (!v.is_number() || v.is_boolean()) return dflt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return dflt;
  return std::clamp(static_cast<long long>(std::nearbyint(std::clamp(d, -1e9, 1e9))), lo, hi);
}
inline std::string lut_of(const orx::Json& v) {
  if (!v.is_string()) return "";
  std::string s = orx::py_strip(v.get<std::string>());
  const auto slash = s.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || name.find_first_not_of('.') >= dot) return "";
  return orx::py_lower(name.substr(dot)) == ".cube" ? s : "";
}
}  // namespace stub_detail

// The stored form: sliders within +-LIMIT, `lut` reduced to its file name, `lut_amount`.
inline orx::Json record(const orx::Json& params) {
  if (!params.is_object()) return orx::Json::object();
  orx::Json out = orx::Json::object();
  for (std::string_view k : KEYS)
    out[std::string(k)] = stub_detail::bounded(orx::get(params, std::string(k)), -LIMIT, LIMIT, 0);
  std::string lut = stub_detail::lut_of(orx::get(params, "lut"));
  std::replace(lut.begin(), lut.end(), '\\', '/');
  if (const auto slash = lut.rfind('/'); slash != std::string::npos) lut = lut.substr(slash + 1);
  out["lut"] = orx::cp_left(lut, LUT_NAME_MAX);
  out["lut_amount"] = lut.empty() ? LUT_AMOUNT : stub_detail::bounded(orx::get(params, "lut_amount"), 0, 100, LUT_AMOUNT);
  return out;
}

// True when the adjustment changes nothing (a value that is no record included).
inline bool is_identity(const orx::Json& params) {
  const orx::Json p = record(params);
  if (p.empty()) return true;
  for (std::string_view k : KEYS)
    if (p[std::string(k)].get<long long>() != 0) return false;
  return p["lut"].get<std::string>().empty() || p["lut_amount"].get<long long>() == 0;
}

}  // namespace orvex_aiadjust
