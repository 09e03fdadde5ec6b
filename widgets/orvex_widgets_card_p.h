// How the camera card reads its CameraRecord: every key with its default.
#pragma once

#include "core/orx_json.h"

#include <QString>

namespace orvex_widgets::card {

// A key's value as text: texts as they stand, other values in their text form, none for null.
inline QString text(const orx::Json& payload, const std::string& key) {
  const orx::Json v = orx::get(payload, key);
  if (v.is_null()) return QString();
  return QString::fromStdString(orx::text_of(v));
}

// The batch mark: true when the record has no "checked".
inline bool payload_checked(const orx::Json& payload) { return orx::truthy(orx::get(payload, "checked", true)); }

// The camera's data record; an empty record when missing or no record.
inline orx::Json payload_appdata(const orx::Json& payload) {
  orx::Json app_data = orx::get(payload, "_appdata");
  return app_data.is_object() ? app_data : orx::Json::object();
}

}  // namespace orvex_widgets::card
