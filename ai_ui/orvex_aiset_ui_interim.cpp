// Interim body of the AI set footer refresh: nothing to refresh yet.
#include "ai_ui/orvex_aiset_ui.h"

#include "dialog/orvex_layout.h"

namespace orvex_aiset_ui {

void sync_footer(orvex_host::LegacyWidgetView&) {}

void load() { orvex_layout::ai_links().sync_footer = &sync_footer; }

}  // namespace orvex_aiset_ui
