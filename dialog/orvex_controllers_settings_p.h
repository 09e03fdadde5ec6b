// The settings controller's store access: one store object per operation, fallbacks off, and
// the raw-value reading rules the settings tables fix.
#pragma once

#include "core/orx_json.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSettings;

namespace orvex_controllers::settings_detail {

std::unique_ptr<QSettings> open_store();
// The stored value as a record value (typed values kept, the rest as text); none when absent.
std::optional<orx::Json> raw(QSettings& store, std::string_view key);
// The integer rule: a whole number within the range of `int`; none otherwise.
std::optional<int> as_int(const orx::Json& value);
// The boolean rule: a stored boolean as it is, else true exactly when the lower-case text is
// "true" (or "1" with `one_is_true`).
bool as_bool(const orx::Json& value, bool one_is_true = false);
std::string as_text(const orx::Json& value);
void put(QSettings& store, std::string_view key, const orx::Json& value);
void remove(QSettings& store, std::string_view key);

}  // namespace orvex_controllers::settings_detail
