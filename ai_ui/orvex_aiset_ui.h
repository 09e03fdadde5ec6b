// The image-set side of the main dialog (interim: the footer refresh alone, which does
// nothing yet).
#pragma once

#include "dialog/orvex_host.h"

namespace orvex_aiset_ui {

// Refreshes the AI set footer of the camera list of `host`.
void sync_footer(orvex_host::LegacyWidgetView& host);

// Installs the footer refresh for the dialog layout.
void load();

}  // namespace orvex_aiset_ui
