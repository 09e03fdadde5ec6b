// The sky offer: after a flat test render of a scene without light of its own, offer to put a
// physical sky of the current renderer into the host's environment slot with automatic
// exposure switched on, and take it out again exactly on request.
//
// Model (scene state, decision, add, exposure watch, removal) and the user-facing half (the
// question, the footer's remove button and its sync). Only Corona and V-Ray take part; for any
// other renderer nothing is offered and no scene property is read. Main thread only.
#pragma once

#include "foundation/orvex_runtime.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPushButton;

namespace orvex_host {
class LegacyWidgetView;
}

namespace orvex_sky {

using orvex_runtime::HostValue;

// ---- Tables -----------------------------------------------------------------------------------

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> SKY_MAPS{
    {{"corona", "CoronaSky"}, {"vray", "VRaySky"}}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> SKY_NAMES{
    {{"corona", "Corona Sky"}, {"vray", "V-Ray Sky"}}};
inline constexpr std::array<std::string_view, 3> CORONA_OWN_ENV{"bg_overrideDirect", "bg_overrideReflect",
                                                                "bg_overrideRefract"};
inline constexpr std::array<std::string_view, 4> VRAY_OWN_ENV{"environment_gi_on", "environment_rr_on",
                                                              "environment_refract_on",
                                                              "environment_secondaryMatte_on"};
inline constexpr int DARK_BACKGROUND = 5;

using PropertySettings = std::vector<std::pair<std::string, HostValue>>;
// Renderer properties that switch on automatic exposure (required), by family.
const PropertySettings& AUTO_EXPOSURE(std::string_view family);
// Optional further properties, set only where the renderer version has them.
const PropertySettings& EXPOSURE_EXTRA(std::string_view family);

// The value of a family in SKY_MAPS / SKY_NAMES; empty for a family without a sky.
std::string sky_map_class(std::string_view family);
std::string sky_name(std::string_view family);

// ---- Records and run-time state ---------------------------------------------------------------

struct SkySceneState {
  std::string renderer;
  long long lights = 0;
  bool env_map = false;
  bool background = false;
  bool own_env = false;
};

struct AddedSkyState {
  std::string renderer;
  HostValue renderer_obj;  // renderer properties are changed and put back only on this object
  HostValue old_map;
  bool old_use = false;
  PropertySettings old_props;  // each property changed, with its value before
  HostValue map;               // the sky in the slot; none until it is there
};

// `_ADDED`, `_DECLINED`, `_FOR_DRAW`: empty when the module loads, kept until the host closes.
std::map<std::string, AddedSkyState>& ADDED_();
std::set<std::string>& DECLINED_();
std::vector<int>& FOR_DRAW_();
// Empties the three (a new load of the module; tests).
void _reset_state();

// ---- Scene state and decision -----------------------------------------------------------------

bool can_offer(std::string_view renderer, long long lights_on, bool env_map_used, bool background_lit,
               bool own_env_used);
std::string unusable_kind(std::string_view reason, std::string_view problem);
// The open scene file's key: folder and name joined, case-normalised by the OS profile
// (windows: lower case with backslashes; posix: unchanged); empty for an unsaved scene.
std::string file_key();
std::string renderer_now();
bool _light_on(const HostValue& node);
long long lights_on();
SkySceneState scene_state(const std::optional<std::string>& renderer = std::nullopt);

// ---- Add, exposure watch, removal -------------------------------------------------------------

// The display name of the added sky, or empty when nothing was added.
std::string add(std::string_view renderer = {});
std::optional<AddedSkyState> added();
std::vector<std::string> exposure_watch();
void _put_back(const AddedSkyState& state);
// "ok", "changed" or empty.
std::string remove();

// ---- Dialogs and remove button ----------------------------------------------------------------

// "added", "no" or empty (no question asked).
std::string offer(orvex_host::LegacyWidgetView& host);
std::string offer_for_draw(orvex_host::LegacyWidgetView& host);
// The hidden, link-styled remove button (no parent).
QPushButton* remove_button(orvex_host::LegacyWidgetView& host);
std::string remove_clicked(orvex_host::LegacyWidgetView& host);
void sync(orvex_host::LegacyWidgetView& host);

}  // namespace orvex_sky
