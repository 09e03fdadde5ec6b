// The one settings store of the plug-in: QSettings("Velmar", "Orvex"). On Linux it is an INI
// file where numbers and switches come back as text, so every getter is lenient: a missing
// or unusable value gives the caller's default. Fallbacks to organisation-wide or system-wide
// files are off.
#pragma once

#include "core/orx_json.h"

#include <optional>
#include <string>
#include <string_view>

class QSettings;
class QVariant;

namespace orx {

class Settings {
 public:
  Settings();
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  bool contains(std::string_view key) const;
  std::optional<std::string> get_str(std::string_view key) const;  // nullopt when missing
  std::string get_str(std::string_view key, std::string_view fallback) const;
  long long get_int(std::string_view key, long long fallback) const;  // decimal text truncated: "3.9" -> 3
  double get_float(std::string_view key, double fallback) const;     // finite numbers only
  bool get_bool(std::string_view key, bool fallback) const;  // true/false/1/0/yes/no/on/off
  Json get_json(std::string_view key, Json fallback = nullptr) const;  // a JSON text value

  void set_str(std::string_view key, std::string_view value);
  void set_int(std::string_view key, long long value);
  void set_float(std::string_view key, double value);
  void set_bool(std::string_view key, bool value);
  void set_json(std::string_view key, const Json& value);  // stored as one-line JSON text
  void remove(std::string_view key);
  void sync();

  QSettings& qt();

 private:
  QSettings* s_;
};

}  // namespace orx
