// Temporary minimal body so that the folder builds; the full writer and reader replace it.
#include "foundation/orx_json.h"

namespace orx {
JsonDecodeError::JsonDecodeError(const std::string& m, std::string_view, std::size_t p)
    : std::runtime_error(m), msg(m), pos(p) {}
std::string dumps(const Json& v, const DumpOpts&) { return v.dump(); }
Json loads(std::string_view t) {
  try { return Json::parse(t); } catch (const std::exception& e) { throw JsonDecodeError(e.what(), t, 0); }
}
std::string float_repr(double v) { return Json(v).dump(); }
bool truthy(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  if (v.is_string() || v.is_array() || v.is_object()) return !v.empty();
  return true;
}
std::string text_of(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }
bool same_value(const Json& a, const Json& b) { return a == b; }
std::optional<long long> py_int(const Json& v) {
  if (v.is_number()) return static_cast<long long>(v.get<double>());
  return std::nullopt;
}
std::optional<double> py_float(const Json& v) {
  if (v.is_number()) return v.get<double>();
  return std::nullopt;
}
}  // namespace orx
