// The settings controller's window operations: the window size per density profile (with the
// carry-over of the older profile-less keys), the window place and the two column widths.
//
// Every operation opens the store itself, with fallbacks off, and syncs after it wrote. On
// Linux the store is an INI file whose values come back as text, so every read takes the raw
// value and applies this controller's own rule: "12.5" is no whole number, and only
// "Window/place_max" takes "1" as true.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_settings_p.h"
#include "dialog/orvex_host.h"

#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_winplace.h"

#include <QSettings>
#include <QVariant>

#include <cmath>
#include <limits>

namespace orvex_controllers {

namespace settings_detail {

std::unique_ptr<QSettings> open_store() {
  auto store = std::make_unique<QSettings>(QString::fromLatin1(SettingsController::SETTINGS_KEY[0]),
                                           QString::fromLatin1(SettingsController::SETTINGS_KEY[1]));
  store->setFallbacksEnabled(false);
  return store;
}

std::optional<Json> raw(QSettings& store, std::string_view key) {
  const QString k = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  if (!store.contains(k)) return std::nullopt;
  const QVariant v = store.value(k);
  if (!v.isValid()) return std::nullopt;
  switch (v.typeId()) {
    case QMetaType::Bool:
      return Json(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return Json(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return Json(v.toDouble());
    default:
      return Json(v.toString().toStdString());
  }
}

std::optional<int> as_int(const Json& value) {
  const auto n = orx::py_int(value);
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*n);
}

bool as_bool(const Json& value, bool one_is_true) {
  if (value.is_boolean()) return value.get<bool>();
  const std::string text = orx::py_lower(value.is_string() ? value.get<std::string>() : orx::text_of(value));
  return text == "true" || (one_is_true && text == "1");
}

std::string as_text(const Json& value) { return value.is_string() ? value.get<std::string>() : orx::text_of(value); }

void put(QSettings& store, std::string_view key, const Json& value) {
  const QString k = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  if (value.is_boolean()) {
    store.setValue(k, value.get<bool>());
  } else if (value.is_number_integer()) {
    store.setValue(k, static_cast<qlonglong>(value.get<long long>()));
  } else if (value.is_number()) {
    store.setValue(k, value.get<double>());
  } else if (value.is_string()) {
    store.setValue(k, QString::fromStdString(value.get<std::string>()));
  } else {
    store.setValue(k, QString::fromStdString(orx::text_of(value)));
  }
}

void remove(QSettings& store, std::string_view key) {
  store.remove(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

}  // namespace settings_detail

using namespace settings_detail;

std::string SettingsController::_normalize_profile(const std::optional<std::string>& profile) {
  return orx::py_lower(profile.value_or("")) == "compact" ? "compact" : "comfortable";
}

int SettingsController::_design_px(double value, bool to_device) {
  try {
    return to_device ? orvex_data::px(value) : orvex_data::unpx(value);
  } catch (const std::exception&) {
    // No scaling to be had: the unscaled whole number.
    const auto n = orx::trunc_int32(value);
    if (!n) throw orx::ValueError("cannot convert " + orx::float_repr(value) + " to integer");
    return *n;
  }
}

std::pair<std::string, std::string> SettingsController::_window_keys(const std::optional<std::string>& profile) {
  const std::string p = _normalize_profile(profile);
  return {"Window/" + p + "/width", "Window/" + p + "/height"};
}

std::pair<std::string, std::string> SettingsController::_column_keys(const std::optional<std::string>& profile) {
  const std::string p = _normalize_profile(profile);
  return {"Window/" + p + "/list_w", "Window/" + p + "/settings_w"};
}

void SettingsController::save_window_size(View& host, const std::optional<std::string>& profile) const {
  std::optional<std::string> chosen = profile;
  if (!chosen || chosen->empty()) chosen = host._current_density_profile().value_or("comfortable");
  const auto [wkey, hkey] = _window_keys(chosen);
  auto store = open_store();
  const QSize size = orvex_winplace::normal_size(host.dialog_widget());
  put(*store, wkey, _design_px(size.width()));
  put(*store, hkey, _design_px(size.height()));
  store->sync();
}

bool SettingsController::save_window_place(View& host) const {
  const Json place = orvex_winplace::capture(host.dialog_widget(), false);
  if (!place.is_object() || place.empty()) return false;
  const Json screen = place.at("screen");
  const auto x = as_int(place.at("x"));
  const auto y = as_int(place.at("y"));
  if (!x || !y) throw orx::ValueError("window place without whole-number x and y");
  const bool max = orx::truthy(place.at("max"));
  auto store = open_store();
  put(*store, PLACE_KEYS[0], screen);
  put(*store, PLACE_KEYS[1], *x);
  put(*store, PLACE_KEYS[2], *y);
  put(*store, PLACE_KEYS[3], max);
  store->sync();
  return true;
}

std::optional<StoredPlace> SettingsController::load_window_place() const {
  auto store = open_store();
  const auto screen = raw(*store, PLACE_KEYS[0]);
  const auto x = raw(*store, PLACE_KEYS[1]);
  const auto y = raw(*store, PLACE_KEYS[2]);
  const auto max = raw(*store, PLACE_KEYS[3]);
  if (!screen || as_text(*screen).empty() || !x || !y) return std::nullopt;
  const auto xi = as_int(*x);
  const auto yi = as_int(*y);
  if (!xi || !yi) return std::nullopt;
  return StoredPlace{as_text(*screen), *xi, *yi, max && as_bool(*max, true)};
}

std::pair<std::optional<int>, std::optional<int>> SettingsController::load_column_widths(
    const std::optional<std::string>& profile) const {
  const auto [lkey, skey] = _column_keys(profile);
  auto store = open_store();
  const auto width = [&](const std::string& key) -> std::optional<int> {
    const auto v = raw(*store, key);
    const int n = v ? as_int(*v).value_or(0) : 0;
    if (n > 0) return n;
    return std::nullopt;
  };
  const auto list_w = width(lkey);
  return {list_w, width(skey)};
}

void SettingsController::save_column_widths(const std::optional<std::string>& profile, std::optional<double> list_w,
                                            std::optional<double> settings_w) const {
  const auto [lkey, skey] = _column_keys(profile);
  auto store = open_store();
  for (const auto& [key, width] : {std::pair{lkey, list_w}, std::pair{skey, settings_w}}) {
    if (width && *width != 0.0) {
      const auto n = orx::trunc_int32(*width);
      if (!n) throw orx::ValueError("column width out of range");
      put(*store, key, *n);
    } else {
      remove(*store, key);
    }
  }
  store->sync();
}

void SettingsController::clear_window_size(const std::optional<std::string>& profile) const {
  const auto [wkey, hkey] = _window_keys(profile);
  const auto [lkey, skey] = _column_keys(profile);
  auto store = open_store();
  for (const std::string& key : {wkey, hkey, lkey, skey}) remove(*store, key);
  for (const char* key : settings_table::LEGACY_SIZE_KEYS) remove(*store, key);
  store->sync();
}

std::pair<int, int> SettingsController::load_window_size(View&, const std::optional<std::string>& profile,
                                                         int default_w, int default_h) const {
  const auto [wkey, hkey] = _window_keys(profile);
  auto store = open_store();
  const auto safe = [](const std::optional<Json>& value, int fallback) {
    if (value) {
      const auto n = as_int(*value);
      if (n && *n > 0) return *n;
    }
    return fallback;
  };
  const auto width = raw(*store, wkey);
  const auto height = raw(*store, hkey);
  if (width && height) return {safe(width, default_w), safe(height, default_h)};

  const auto& legacy = settings_table::LEGACY_SIZE_KEYS;
  auto old_w = raw(*store, legacy[0]);
  auto old_h = raw(*store, legacy[1]);
  if (!old_w) old_w = raw(*store, legacy[2]);
  if (!old_h) old_h = raw(*store, legacy[3]);
  const int new_w = safe(width ? width : old_w, default_w);
  const int new_h = safe(height ? height : old_h, default_h);
  put(*store, wkey, new_w);
  put(*store, hkey, new_h);
  store->sync();
  if (raw(*store, wkey) && raw(*store, hkey)) {
    for (const char* key : legacy) remove(*store, key);
    store->sync();
  }
  return {new_w, new_h};
}

}  // namespace orvex_controllers
