// The sky offer's tables and run-time state, the reading of the scene, the decision, the
// classification of an unusable test render and the key of the open scene file.
#include "dialog/orvex_sky.h"
#include "dialog/orvex_sky_p.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_folders.h"
#include "scene/orvex_environment.h"
#include "scene/orx_host_truth.h"

#include <algorithm>
#include <cmath>

namespace orvex_sky {

using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace {

template <std::size_t N>
std::string lookup(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                   std::string_view family) {
  for (const auto& [k, v] : table)
    if (k == family) return std::string(v);
  return {};
}

// Text of a host value read as text: none counts as the empty text.
std::string as_text(const HostValue& v) {
  if (v.is_none()) return {};
  return v.is_string() ? v.as_string() : v.text();
}

}  // namespace

const PropertySettings& AUTO_EXPOSURE(std::string_view family) {
  static const PropertySettings corona{{"autoAdjust_on", true}, {"autoAdjust_expOn", true}};
  static const PropertySettings vray{{"camera_autoExposure", true}};
  static const PropertySettings none;
  return family == "corona" ? corona : family == "vray" ? vray : none;
}

const PropertySettings& EXPOSURE_EXTRA(std::string_view family) {
  static const PropertySettings vray{{"camera_autoExposure_compensation", -1.5}};
  static const PropertySettings none;
  return family == "vray" ? vray : none;
}

std::string sky_map_class(std::string_view family) { return lookup(SKY_MAPS, family); }
std::string sky_name(std::string_view family) { return lookup(SKY_NAMES, family); }

std::map<std::string, AddedSkyState>& ADDED_() {
  static std::map<std::string, AddedSkyState> added;
  return added;
}
std::set<std::string>& DECLINED_() {
  static std::set<std::string> declined;
  return declined;
}
std::vector<int>& FOR_DRAW_() {
  static std::vector<int> for_draw;
  return for_draw;
}
void _reset_state() {
  ADDED_().clear();
  DECLINED_().clear();
  FOR_DRAW_().clear();
}

bool truth(const HostValue& v) { return orx::host_truth(v); }

std::string fold(const std::exception& e) {
  return orx::one_line_report(e);
}

HostValue current_renderer() { return rt.get("renderers").get("current"); }

bool can_offer(std::string_view renderer, long long lights_on, bool env_map_used, bool background_lit,
               bool own_env_used) {
  return !sky_map_class(renderer).empty() && lights_on == 0 && !env_map_used && !background_lit && !own_env_used;
}

std::string unusable_kind(std::string_view reason, std::string_view problem) {
  if (reason == "blank") return "blank";
  if (reason.empty() && problem == "black") return "black";
  return {};
}

std::string file_key() {
  if (!HAS_MAX()) return {};
  try {
    const std::string folder = as_text(rt.get("maxFilePath"));
    const std::string name = as_text(rt.get("maxFileName"));
    using orx::platform::OsProfile;
    const OsProfile profile = orx::platform::os_profile();
    const char sep = orx::platform::path_sep(profile);
    auto ends_in_sep = [&](const std::string& s) {
      return !s.empty() && (s.back() == sep || (profile == OsProfile::windows && s.back() == '/'));
    };
    std::string key = folder.empty() ? name : folder + (ends_in_sep(folder) ? "" : std::string(1, sep)) + name;
    if (profile == OsProfile::windows) {
      key = orx::py_lower(key);
      std::replace(key.begin(), key.end(), '/', '\\');
    }
    return key;
  } catch (...) {
    return {};
  }
}

std::string renderer_now() {
  try {
    return orvex_environment::detect_renderer();
  } catch (...) {
    return {};
  }
}

bool _light_on(const HostValue& node) {
  for (const char* prop : {"on", "enabled"}) {
    try {
      return truth(node.get(prop));
    } catch (...) {
      // missing or unreadable: the next property decides
    }
  }
  return true;
}

long long lights_on() {
  const HostValue lights = rt.get("lights");
  const orvex_runtime::HostArray snapshot = lights.is_array() ? lights.as_array() : lights.as_object()->items();
  const HostValue light_class = rt.get("light");
  long long count = 0;
  for (const HostValue& node : snapshot) {
    bool is_light = false;
    try {
      is_light = rt.call("superClassOf", node) == light_class;
    } catch (...) {
      continue;
    }
    if (is_light && _light_on(node)) ++count;
  }
  return count;
}

SkySceneState scene_state(const std::optional<std::string>& renderer) {
  SkySceneState state;
  state.renderer = renderer && !renderer->empty() ? *renderer : renderer_now();
  if (!HAS_MAX() || sky_map_class(state.renderer).empty()) return state;
  try {
    state.lights = lights_on();
    state.env_map = truth(rt.get("useEnvironmentMap"));
    if (state.env_map) state.env_map = !rt.get("environmentMap").is_none();
    const HostValue bg = rt.get("backgroundColor");
    const double brightest =
        std::max({bg.get("r").as_number(), bg.get("g").as_number(), bg.get("b").as_number()});
    state.background = brightest > DARK_BACKGROUND;
    const HostValue obj = current_renderer();
    auto own = [&](std::string_view prop) { return obj.has(prop) && truth(obj.get(prop)); };
    if (state.renderer == "corona") {
      state.own_env = std::any_of(CORONA_OWN_ENV.begin(), CORONA_OWN_ENV.end(), own);
      if (!state.own_env) {
        const HostValue source = obj.has("bg_source") ? obj.get("bg_source") : HostValue(0);
        double n = 0;
        if (source.is_number()) n = source.as_number();
        else if (source.is_bool()) n = source.as_bool() ? 1 : 0;
        else if (source.is_string() && !source.as_string().empty()) n = std::stod(source.as_string());
        state.own_env = std::trunc(n) != 0;
      }
    } else {
      state.own_env = std::any_of(VRAY_OWN_ENV.begin(), VRAY_OWN_ENV.end(), own);
    }
  } catch (const std::exception& e) {
    orvex_log::_err("Sky: scene not read: " + fold(e));
    state.lights = 1;
  }
  return state;
}

}  // namespace orvex_sky
