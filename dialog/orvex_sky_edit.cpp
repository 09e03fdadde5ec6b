// Putting the sky into the environment slot with automatic exposure, telling whether it is still
// there, checking before a render that its exposure is still on, and taking it out again.
#include "dialog/orvex_sky.h"
#include "dialog/orvex_sky_p.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orx_host_undo.h"

#include <algorithm>

namespace orvex_sky {

using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

std::string add(std::string_view renderer) {
  if (!HAS_MAX()) return {};
  const std::string family = renderer.empty() ? renderer_now() : std::string(renderer);
  const std::string map_class = sky_map_class(family);
  if (map_class.empty()) return {};
  const std::string name = sky_name(family);
  AddedSkyState state;
  bool recorded = false;
  try {
    state.renderer = family;
    state.renderer_obj = current_renderer();
    state.old_map = rt.get("environmentMap");
    state.old_use = truth(rt.get("useEnvironmentMap"));
    recorded = true;
    {
      orx::HostUndoBlock undo("Orvex: " + name);
      const HostValue sky = rt.get(map_class).call();
      rt.set("environmentMap", sky);
      rt.set("useEnvironmentMap", true);
      state.map = sky;
      for (const auto& [prop, value] : AUTO_EXPOSURE(family)) {
        state.old_props.emplace_back(prop, state.renderer_obj.get(prop));
        state.renderer_obj.set(prop, value);
      }
      for (const auto& [prop, value] : EXPOSURE_EXTRA(family)) {
        try {
          const HostValue before = state.renderer_obj.get(prop);
          state.renderer_obj.set(prop, value);
          state.old_props.emplace_back(prop, before);
        } catch (...) {
          orvex_log::_dbg("Sky: " + prop + " not set (not in this renderer version)");
        }
      }
    }
  } catch (const std::exception& e) {
    orvex_log::_err("Sky: not added: " + fold(e));
    if (recorded) {
      try {
        _put_back(state);
      } catch (...) {
      }
    }
    return {};
  }
  ADDED_()[file_key()] = state;
  std::vector<std::string> names;
  for (const auto& [prop, value] : state.old_props) names.push_back(prop);
  std::sort(names.begin(), names.end());
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  orvex_log::_dbg("Sky: " + name + " added (" + (list.empty() ? std::string("map only") : list) + ")");
  return name;
}

std::optional<AddedSkyState> added() {
  if (!HAS_MAX()) return std::nullopt;
  const auto it = ADDED_().find(file_key());
  if (it == ADDED_().end()) return std::nullopt;
  try {
    if (rt.get("environmentMap") == it->second.map) return it->second;
  } catch (...) {
  }
  return std::nullopt;
}

std::vector<std::string> exposure_watch() {
  const auto state = added();
  if (!state) return {};
  std::vector<std::string> off;
  try {
    if (state->renderer_obj.is_none() || !(state->renderer_obj == current_renderer())) return {};
    for (const auto& [prop, value] : AUTO_EXPOSURE(state->renderer))
      if (truth(state->renderer_obj.get(prop)) != truth(value)) off.push_back(prop);
  } catch (const std::exception& e) {
    orvex_log::_err("Sky: auto exposure not read: " + fold(e));
    return {};
  }
  if (!off.empty()) {
    std::string list;
    for (const auto& n : off) list += (list.empty() ? "" : ", ") + n;
    orvex_log::_err("Sky: the auto exposure added with the sky is off before this render: " + list);
  }
  return off;
}

void _put_back(const AddedSkyState& state) {
  rt.set("environmentMap", state.old_map);
  rt.set("useEnvironmentMap", state.old_use);
  bool same = false;
  try {
    same = !state.renderer_obj.is_none() && state.renderer_obj == current_renderer();
  } catch (...) {
  }
  if (!same) return;  // never write renderer properties into another renderer
  for (const auto& [prop, value] : state.old_props) {
    try {
      state.renderer_obj.set(prop, value);
    } catch (const std::exception& e) {
      orvex_log::_err("Sky: " + prop + " not put back: " + fold(e));
    }
  }
}

std::string remove() {
  const std::string key = file_key();
  const auto state = added();
  if (!state) return ADDED_().erase(key) ? "changed" : "";
  try {
    orx::HostUndoBlock undo("Orvex: " + orvex_i18n::t("sky_remove"));
    _put_back(*state);
  } catch (const std::exception& e) {
    orvex_log::_err("Sky: not removed: " + fold(e));
    return {};
  }
  ADDED_().erase(key);
  orvex_log::_dbg("Sky: removed, the slot as before");
  return "ok";
}

}  // namespace orvex_sky
