// Esc: the key's state, the host's own Esc interrupt, and the windows told when a render run of
// the plug-in starts and ends. The host's safe-frame display, and the overlay's shutdown.
#include "scene/orvex_viewport.h"
#include "scene/orvex_viewport_p.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_keys.h"
#include "scene/orx_host_truth.h"
#include "scene/orx_host_undo.h"

#include <QObject>

#include <algorithm>

namespace orvex_viewport {

using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

bool esc_down() {
  try {
    return (orx::platform::keyboard().async_state(orx::platform::VK_ESCAPE_) & 0x8000) != 0;
  } catch (...) {
    return false;
  }
}

std::optional<bool> esc_interrupt(bool on) {
  if (!HAS_MAX()) return std::nullopt;
  try {
    const bool before = orx::host_truth(rt.get("escapeEnable"));
    rt.set("escapeEnable", on);
    return before;
  } catch (const orvex_runtime::MissingAttribute&) {
    return std::nullopt;  // a host without the setting
  } catch (const std::exception& e) {
    _err("escapeEnable not set: " + orx::message_chain(e));
    return std::nullopt;
  }
}

std::vector<QPointer<QObject>>& ESC_WATCH_() { return detail::st().esc_watch; }

void esc_watch(QObject* window, bool on) {
  if (on && !window) throw orx::TypeError("esc_watch needs a window to watch");
  auto& list = ESC_WATCH_();
  std::erase_if(list, [window](const QPointer<QObject>& w) { return w.isNull() || w.data() == window; });
  if (on) list.emplace_back(window);
}

void esc_render_run(bool on) noexcept {
  const std::string head = std::string("esc_render_run(") + (on ? "True" : "False") + "): ";
  try {
    // A copy: a window told may open or close windows, which changes the list.
    const std::vector<QPointer<QObject>> watches = ESC_WATCH_();
    for (const QPointer<QObject>& w : watches) {
      QObject* window = w.data();
      if (!window) continue;
      try {
        auto* watch = dynamic_cast<EscWatch*>(window);
        if (!watch)
          throw orx::TypeError(std::string("'") + window->metaObject()->className() +
                               "' object has no attribute '_esc_render_set'");
        watch->_esc_render_set(on);
      } catch (const std::exception& e) {
        orvex_log::_dbg(head + orx::message_chain(e));
      } catch (...) {
        orvex_log::_dbg(head + "unknown error");
      }
    }
  } catch (...) {
  }
}

void cleanup() {
  if (!HAS_MAX()) return;
  try {
    update_viewport_overlay("Off", false, "");
  } catch (...) {
  }
  try {
    rt.call("oxCleanupViewportCallback");
  } catch (...) {
  }
  // The next overlay update is sent in full, even when it equals the last one sent.
  VIEWPORT_STATE_().applied.reset();
}

std::optional<bool> _get_safe_frame_enabled() {
  if (!HAS_MAX()) return std::nullopt;
  try {
    return orx::host_truth(rt.get("displaySafeFrames"));
  } catch (const std::exception& e) {
    _err("Failed to query safe frame: " + orx::message_chain(e));
    return std::nullopt;
  }
}

std::optional<bool> _set_safe_frame_enabled(bool enabled) {
  if (!HAS_MAX()) return std::nullopt;
  try {
    {
      orx::HostUndoBlock undo("Set Safe Frame");
      rt.set("displaySafeFrames", enabled);
      rt.call("completeRedraw");
    }
    // What the host really shows, not what was asked for.
    return orx::host_truth(rt.get("displaySafeFrames"));
  } catch (const std::exception& e) {
    _err("Failed to set safe frame: " + orx::message_chain(e));
    return std::nullopt;
  }
}

std::optional<bool> toggle_safe_frame() {
  if (!HAS_MAX()) return std::nullopt;
  const std::optional<bool> current = _get_safe_frame_enabled();
  if (!current) return std::nullopt;
  return _set_safe_frame_enabled(!*current);
}

}  // namespace orvex_viewport
