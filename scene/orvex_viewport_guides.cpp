// The guide overlay: the library sent to the host once, and the one entry that changes what it
// draws.
#include "scene/orvex_viewport.h"
#include "scene/orvex_viewport_p.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform.h"

namespace orvex_viewport {

using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace detail {

namespace {
State* load() { return new State; }
}  // namespace

State& st() { return orx::loader::state<State>("orvex_viewport", &load); }

}  // namespace detail

ViewportOverlayState& VIEWPORT_STATE_() { return detail::st().overlay; }

bool MS_GRID_INITIALIZED_() { return detail::st().grid_initialized; }

void _ensure_grid_init() {
  detail::State& s = detail::st();
  if (s.grid_initialized || !HAS_MAX()) return;
  try {
    rt.execute(MS_GRID_CODE);
    s.grid_initialized = true;
  } catch (const std::exception& e) {
    // The host's script console, not the plug-in log: this is where the host's own script
    // errors show.
    try {
      orx::platform::console_line("[ORX] Failed to initialize grid maxscript: " + orx::message_chain(e));
    } catch (...) {
    }
  }
}

void update_viewport_overlay(std::optional<std::string> grid_mode, std::optional<bool> hud,
                             std::optional<std::string> hud_text) {
  if (!HAS_MAX()) return;
  _ensure_grid_init();
  ViewportOverlayState& state = VIEWPORT_STATE_();
  if (grid_mode) state.grid_mode = std::move(*grid_mode);
  if (hud) state.hud = *hud;
  if (hud_text) state.hud_text = std::move(*hud_text);
  const auto want = std::make_tuple(state.grid_mode, state.hud, state.hud_text);
  if (state.applied == want) return;
  try {
    orvex_log::_dbg("GRID: update_viewport_overlay -> mode=" + state.grid_mode + ", hud=" + (state.hud ? "True" : "False"));
    rt.call("oxSetViewportCallback", state.grid_mode, state.hud, state.hud_text);
    state.applied = want;
  } catch (const std::exception& e) {
    orvex_log::_dbg("Error setting viewport overlay: " + orx::message_chain(e));
  }
}

}  // namespace orvex_viewport
