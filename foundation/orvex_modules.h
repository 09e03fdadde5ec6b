// The plug-in's registry of its own components: every component by name, in its groups,
// the two AI feature switches, and the build / developer-reload order derived from them.
//
// Pure data. Nothing reads the lists at run time; the dialog layout reads the two switches.
// The registry itself and the native signature component stand in none of the lists.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace orvex_modules {

// Service components (they draw no user interface), in build order.
inline constexpr std::array<std::string_view, 38> CORE_SERVICE_MODULES{
    "orvex_runtime",       "orvex_errors",         "orvex_log",          "orvex_appdata",
    "orvex_updater",       "orvex_camera",         "orvex_viewport",     "orvex_thumbnail",
    "orvex_renderer_base", "orvex_renderer_vray",  "orvex_renderer_corona", "orvex_postfx",
    "orvex_environment",   "orvex_visibility",     "orvex_recipe",       "orvex_batch",
    "orvex_revirazo",      "orvex_viewgeo",        "orvex_revirazo_max", "orvex_viewgeo_max",
    "orvex_ai",            "orvex_aitimeline",     "orvex_aiedit",       "orvex_aiprogress",
    "orvex_aiproject",     "orvex_aiexamples",     "orvex_aicontext",    "orvex_aibrief",
    "orvex_flow",          "orvex_bridgeclient",   "orvex_bridgerun",    "orvex_bridgepkg",
    "orvex_aisetup",       "orvex_aiqueue",        "orvex_aiset",        "orvex_aimatch",
    "orvex_aiadjust",      "orvex_aimanage",
};

// User-interface components, in build order, the main dialog last.
inline constexpr std::array<std::string_view, 40> UI_MODULES{
    "orvex_host",          "orvex_style",          "orvex_widgets",       "orvex_post_ui",
    "orvex_winplace",      "orvex_density",        "orvex_aidesc_ui",     "orvex_aicards_ui",
    "orvex_aiprogress_ui", "orvex_aitab_ui",       "orvex_aiset_ui",      "orvex_aimanage_ui",
    "orvex_setboard_ui",   "orvex_ai_ui",          "orvex_aisetup_ui",    "orvex_aikit_ui",
    "orvex_aistatus_ui",   "orvex_aisuggest_ui",   "orvex_aiqueue_hub",   "orvex_aiframe",
    "orvex_comments_ui",   "orvex_aiset_hub",      "orvex_aiedit_region", "orvex_aiedit_canvas",
    "orvex_aiedit_pending", "orvex_aiedit_hub",    "orvex_aiedit_ui",     "orvex_aiedit_held",
    "orvex_aiadjust_ui",   "orvex_aihub_ui",       "orvex_sky",           "orvex_testrow",
    "orvex_maxrender",     "orvex_newcam",         "orvex_layout",        "orvex_controllers",
    "orvex_revirazo_ui",   "orvex_groups_ui",      "orvex_viewer_ui",     "orvex_main",
};

inline constexpr bool FEATURE_AI_PROMPT = true;
inline constexpr std::array<std::string_view, 4> AI_PROMPT_MODULES{
    "orvex_ai", "orvex_aidesc_ui", "orvex_aicards_ui", "orvex_ai_ui"};

// The hub builds on the prompt feature: it is held back whenever the prompt feature is off.
inline constexpr bool FEATURE_AI_HUB = true;
inline constexpr std::array<std::string_view, 36> AI_HUB_MODULES{
    "orvex_aitimeline",    "orvex_aiedit",         "orvex_aiproject",     "orvex_aicontext",
    "orvex_aibrief",       "orvex_flow",           "orvex_bridgeclient",  "orvex_bridgerun",
    "orvex_bridgepkg",     "orvex_aisetup",        "orvex_aiqueue",       "orvex_aikit_ui",
    "orvex_aistatus_ui",   "orvex_aisuggest_ui",   "orvex_aiexamples",    "orvex_aiqueue_hub",
    "orvex_aiframe",       "orvex_comments_ui",    "orvex_aihub_ui",      "orvex_aiset",
    "orvex_aimatch",       "orvex_aiadjust",       "orvex_aitab_ui",      "orvex_aiset_ui",
    "orvex_aiset_hub",     "orvex_setboard_ui",    "orvex_aisetup_ui",    "orvex_aimanage",
    "orvex_aimanage_ui",   "orvex_aiedit_region",  "orvex_aiedit_canvas", "orvex_aiedit_pending",
    "orvex_aiedit_hub",    "orvex_aiedit_ui",      "orvex_aiedit_held",   "orvex_aiadjust_ui",
};

// Built before every service: the Qt binding, the design tokens, translation.
inline constexpr std::array<std::string_view, 3> FIRST_MODULES_{"orvex_qt", "orvex_data", "orvex_i18n"};
// Built between the services and the user interface.
inline constexpr std::string_view FACADE_MODULE_ = "orvex_core";
// Ends the service list; it also stands in the user-interface list, where it is built.
inline constexpr std::string_view CONTROLLERS_MODULE_ = "orvex_controllers";

struct ModuleLists {
  std::vector<std::string_view> SERVICE_MODULES;
  std::vector<std::string_view> HELD_BACK_MODULES;
  std::vector<std::string_view> BUILD_MODULE_ORDER;
  std::vector<std::string_view> DEV_RELOAD_ORDER;
};

// The derived lists for the two switches. A held-back name leaves the build and reload
// order only; it stays in its group lists.
constexpr ModuleLists derive_lists(bool ai_prompt, bool ai_hub) {
  ModuleLists out;
  out.SERVICE_MODULES.assign(CORE_SERVICE_MODULES.begin(), CORE_SERVICE_MODULES.end());
  out.SERVICE_MODULES.push_back(CONTROLLERS_MODULE_);

  if (!ai_prompt) out.HELD_BACK_MODULES.insert(out.HELD_BACK_MODULES.end(), AI_PROMPT_MODULES.begin(), AI_PROMPT_MODULES.end());
  if (!(ai_prompt && ai_hub))
    out.HELD_BACK_MODULES.insert(out.HELD_BACK_MODULES.end(), AI_HUB_MODULES.begin(), AI_HUB_MODULES.end());

  auto keep = [&](std::string_view name) {
    for (std::string_view held : out.HELD_BACK_MODULES)
      if (held == name) return;
    out.BUILD_MODULE_ORDER.push_back(name);
  };
  for (std::string_view n : FIRST_MODULES_) keep(n);
  for (std::string_view n : CORE_SERVICE_MODULES) keep(n);
  keep(FACADE_MODULE_);
  for (std::string_view n : UI_MODULES) keep(n);

  out.DEV_RELOAD_ORDER = out.BUILD_MODULE_ORDER;
  return out;
}

namespace detail_ {
constexpr ModuleLists current() { return derive_lists(FEATURE_AI_PROMPT, FEATURE_AI_HUB); }

template <std::size_t N>
constexpr std::array<std::string_view, N> to_array(const std::vector<std::string_view>& v) {
  std::array<std::string_view, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = v[i];
  return out;
}
}  // namespace detail_

// The derived lists for this build's switches, fixed at compile time.
inline constexpr auto SERVICE_MODULES =
    detail_::to_array<detail_::current().SERVICE_MODULES.size()>(detail_::current().SERVICE_MODULES);
inline constexpr auto HELD_BACK_MODULES =
    detail_::to_array<detail_::current().HELD_BACK_MODULES.size()>(detail_::current().HELD_BACK_MODULES);
inline constexpr auto BUILD_MODULE_ORDER =
    detail_::to_array<detail_::current().BUILD_MODULE_ORDER.size()>(detail_::current().BUILD_MODULE_ORDER);
// A separate copy of the build order: the order in which a developer reload re-loads components.
inline constexpr auto DEV_RELOAD_ORDER =
    detail_::to_array<detail_::current().DEV_RELOAD_ORDER.size()>(detail_::current().DEV_RELOAD_ORDER);

}  // namespace orvex_modules
