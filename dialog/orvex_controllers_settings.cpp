// The settings controller's dialog preferences: language, list view and sort, camera setup
// defaults, the fourteen preference widgets and, through the window operations, the window
// size and place. `load` decides whether the live-view notice and the quick guide show.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_settings_p.h"
#include "dialog/orvex_host.h"

#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QSettings>

#include <algorithm>

namespace orvex_controllers {

using namespace settings_detail;
namespace st = settings_table;

namespace {

bool is_int_preference(std::string_view name) {
  const auto& names = SettingsController::INT_PREFERENCES;
  return std::find(names.begin(), names.end(), name) != names.end();
}

Json field_or(const Json& record, const char* key, Json fallback) {
  const Json v = orx::get(record, key);
  return v.is_null() ? fallback : v;
}

}  // namespace

void SettingsController::save(View& host) const {
  auto store = open_store();
  put(*store, st::DIALOG_KEYS[0], orvex_i18n::current_lang());
  put(*store, st::DIALOG_KEYS[1], host._view_mode);
  put(*store, st::DIALOG_KEYS[2], host._list_sort);
  save_window_size(host);
  try {
    save_window_place(host);
  } catch (const std::exception&) {
    // A place that cannot be captured or stored is left as it was.
  }
  if (host._cam_setup_prefs) {
    const Json& prefs = *host._cam_setup_prefs;
    put(*store, st::CAMERA_SETUP_KEYS[0], field_or(prefs, "prefix", st::PREFIX_DEFAULT));
    put(*store, st::CAMERA_SETUP_KEYS[1], field_or(prefs, "width", st::CAMERA_WIDTH_DEFAULT));
    put(*store, st::CAMERA_SETUP_KEYS[2], field_or(prefs, "height", st::CAMERA_HEIGHT_DEFAULT));
    put(*store, st::CAMERA_SETUP_KEYS[3], field_or(prefs, "lock_aspect", st::LOCK_ASPECT_DEFAULT));
  }
  const Json values = host.read_preferences();
  for (const auto& [name, key] : PREFERENCE_KEYS) {
    if (!values.is_object() || !values.contains(name)) continue;
    Json value = values.at(name);
    if (value.is_string()) value = orx::py_strip(value.get<std::string>());
    put(*store, key, value);
  }
  store->sync();
}

void SettingsController::load(View& host) const {
  auto store = open_store();
  std::pair<int, int> preferred{orvex_data::WINDOW_PREF_W, orvex_data::WINDOW_PREF_H};
  try {
    if (auto size = host._density_preferred_size()) preferred = *size;
  } catch (const std::exception&) {
    // The design tokens' size stands.
  }
  const std::string profile = _normalize_profile(host._current_density_profile().value_or("comfortable"));
  const auto [w, h] = load_window_size(host, profile, preferred.first, preferred.second);
  host._saved_width = _design_px(w, true);
  host._saved_height = _design_px(h, true);

  const auto read_int = [&](const char* key, int fallback) {
    const auto v = raw(*store, key);
    return v ? as_int(*v).value_or(fallback) : fallback;
  };
  const auto prefix = raw(*store, st::CAMERA_SETUP_KEYS[0]);
  const auto lock = raw(*store, st::CAMERA_SETUP_KEYS[3]);
  Json prefs = Json::object();
  prefs["prefix"] = prefix ? as_text(*prefix) : std::string(st::PREFIX_DEFAULT);
  prefs["width"] = read_int(st::CAMERA_SETUP_KEYS[1], st::CAMERA_WIDTH_DEFAULT);
  prefs["height"] = read_int(st::CAMERA_SETUP_KEYS[2], st::CAMERA_HEIGHT_DEFAULT);
  // Only the text "true" in any case: a stored 1 is off.
  prefs["lock_aspect"] = lock ? orx::py_lower(as_text(*lock)) == "true" : st::LOCK_ASPECT_DEFAULT;
  host._cam_setup_prefs = prefs;

  const auto read_choice = [&](const char* key, const char* fallback, std::initializer_list<const char*> accepted) {
    const auto v = raw(*store, key);
    const std::string text = v ? as_text(*v) : std::string(fallback);
    for (const char* a : accepted)
      if (text == a) return text;
    return std::string(fallback);
  };
  const std::string lang = read_choice(st::DIALOG_KEYS[0], st::LANGUAGE_DEFAULT, {"vi", "en"});
  orvex_i18n::set_lang(lang);
  host.show_language(lang);
  host._view_mode = read_choice(st::DIALOG_KEYS[1], st::VIEW_MODE_DEFAULT, {"list", "grid"});
  host.show_view_mode(host._view_mode);
  host._list_sort = read_choice(st::DIALOG_KEYS[2], st::LIST_SORT_DEFAULT,
                                {CameraListController::SORT_MODES[0], CameraListController::SORT_MODES[1],
                                 CameraListController::SORT_MODES[2]});

  Json values = Json::object();
  for (const auto& [name, key] : PREFERENCE_KEYS) {
    const auto v = raw(*store, key);
    if (!v || std::string_view(name) == "out_format") continue;
    const std::string_view n = name;
    if (n == "layer_name" || n == "out_path") {
      values[name] = as_text(*v);
    } else if (is_int_preference(n)) {
      if (const auto i = as_int(*v)) values[name] = *i;
    } else {
      values[name] = as_bool(*v);
    }
  }
  if (const auto fmt = raw(*store, "Batch/out_format")) values["out_format"] = as_text(*fmt);
  host.apply_preferences(values);
  if (!values.contains("live_view")) host.show_live_notice();

  const auto seen = raw(*store, st::DIALOG_KEYS[3]);
  host.show_quick_guide(!(seen && as_bool(*seen)));
}

}  // namespace orvex_controllers
