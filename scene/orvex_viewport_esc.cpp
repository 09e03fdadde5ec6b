#include "scene/orvex_viewport.h"

#include "foundation/orvex_log.h"

namespace orvex_viewport {

std::vector<std::weak_ptr<EscWatch>>& ESC_WATCH_() {
  static auto* list = new std::vector<std::weak_ptr<EscWatch>>;
  return *list;
}

void esc_render_run(bool on) {
  // A copy: a watch may open or close dialogs while it is told.
  const auto watches = ESC_WATCH_();
  for (const auto& weak : watches) {
    const auto watch = weak.lock();
    if (!watch) continue;
    try {
      watch->_esc_render_set(on);
    } catch (const std::exception& e) {
      orvex_log::_dbg(std::string("esc_render_run(") + (on ? "True" : "False") + "): " + e.what());
    }
  }
}

}  // namespace orvex_viewport
