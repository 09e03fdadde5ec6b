// Interim body of the AI hub: the object and its maker.
#include "ai_ui/orvex_aihub_ui.h"

#include "dialog/orvex_layout.h"

namespace orvex_aihub_ui {

AiHubPanel::AiHubPanel(orvex_host::LegacyWidgetView& host) : QObject(host.dialog_widget()), host(host) {}

void load() {
  orvex_layout::ai_links().make_hub = [](orvex_host::LegacyWidgetView& host) { return new AiHubPanel(host); };
}

}  // namespace orvex_aihub_ui
