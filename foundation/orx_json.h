// The record type of the plug-in and its text forms.
//
// `Json` keeps members in first-insertion order (stored records and their text forms
// depend on it), keeps integers apart from floats, and finds members through a hash
// index so that large objects stay fast. `dumps`/`loads` are our own writer and reader:
// they produce and accept the exact text forms stored records use (", " and ": "
// separators, \u escapes, NaN/Infinity, indent 1, sorted keys, float text "1.0").
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orx {

using Json = nlohmann::ordered_json;

struct DumpOpts {
  int indent = -1;             // -1: one line
  bool sort_keys = false;      // by UTF-8 bytes (= code points)
  bool ensure_ascii = true;    // non-ASCII as \uXXXX (surrogate pairs above U+FFFF)
  bool allow_nan = true;       // NaN, Infinity, -Infinity; otherwise ValueError
  std::optional<std::string> item_sep;  // default ", " on one line, "," when indented
  std::optional<std::string> key_sep;   // default ": "
};

// Raised by `loads`; what() is the reader's message, e.g.
// "Expecting value: line 1 column 1 (char 0)".
class JsonDecodeError : public std::runtime_error {
 public:
  JsonDecodeError(const std::string& msg, std::string_view doc, std::size_t pos);
  std::string msg;      // without the position part
  std::size_t pos = 0;  // offset in characters (code points)
  int lineno = 1, colno = 1;
};

std::string dumps(const Json& value, const DumpOpts& opts = {});
Json loads(std::string_view text);

// Float text: shortest round-trip digits, ".0" added to whole numbers, exponent form only
// when the decimal exponent is < -4 or >= 16 ("1e-05", "1e+16", "1000000000000000.0").
std::string float_repr(double v);

// Record helpers: logic reads records through these so missing, null and wrong type stay apart.
bool truthy(const Json& v);              // null, false, 0, 0.0, "", [], {} are false
std::string text_of(const Json& v);      // the value's text form: True/False/None, 1.0, ['a', 1], {'k': 1}
bool same_value(const Json& a, const Json& b);  // member order ignored; true == 1, 1 == 1.0
std::optional<long long> py_int(const Json& v); // numbers truncated; text must be a whole number
std::optional<double> py_float(const Json& v);  // numbers and numeric texts

inline Json get(const Json& record, const std::string& key, Json fallback = nullptr) {
  if (!record.is_object()) return fallback;  // a non-record counts as an empty record
  auto it = record.find(key);
  return it == record.end() ? fallback : *it;
}

// Top-level merge: each key of `top` replaces the whole value; existing keys keep their place.
inline Json merged(Json base, const Json& top) {
  if (!base.is_object()) base = Json::object();
  for (auto& [k, v] : top.items()) base[k] = v;
  return base;
}

}  // namespace orx
