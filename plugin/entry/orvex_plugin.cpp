// The plug-in's shared library: the host's start-up script loads it and calls `show_dialog`;
// the host calls `shutdown_plugin` before it unloads the library. Every UI folder is inside;
// this file only gives the entries plain names.
#include "dialog/orvex_main.h"
#include "plugin/orx_plugin_start.h"

#include "foundation/orvex_log.h"

extern "C" __attribute__((visibility("default"))) QDialog* show_dialog() {
  try {
    orx::start_plugin();
  } catch (const std::exception& e) {
    // A load step that fails leaves its seam unset; the dialog then takes that part's absent path.
    orvex_log::_err(std::string("Plug-in start failed: ") + e.what());
  }
  return orvex_main::show_dialog();
}

extern "C" __attribute__((visibility("default"))) void shutdown_plugin() noexcept {
  orvex_main::shutdown_plugin();
}
