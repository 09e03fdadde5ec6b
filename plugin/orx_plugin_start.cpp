#include "plugin/orx_plugin_start.h"

#include "ai_ui/orvex_ai_ui.h"
#include "ai_ui/orvex_aihub_ui.h"
#include "ai_ui/orvex_aiset_ui.h"
#include "dialog/orvex_testrow.h"
#include "dialog/orx_plugin_load.h"
#include "revirazo/orvex_revirazo_max_bind.h"
#include "revirazo_ui/orvex_revirazo_ui.h"

#include <mutex>

namespace orx {

void start_plugin() {
  static std::once_flag started;
  std::call_once(started, [] {
    load_plugin_modules();
    // The camera editor's lens-shift fix and the new-camera default type are served by the
    // smart-camera host side, a folder above the dialog.
    orvex_revirazo_max::bind_shift_service();
    orvex_revirazo_max::bind_default_camera_class();
    // The AI parts of the dialog install themselves for the layout.
    orvex_ai_ui::load();
    orvex_aihub_ui::load();
    orvex_aiset_ui::load();
    // The smart-camera window registers its entry with the main dialog.
    orvex_revirazo_ui::load();
    // ---- Render watcher: the host renders it takes bring the test-render row up to date ----
    orvex_testrow::load();
  });
}

}  // namespace orx
