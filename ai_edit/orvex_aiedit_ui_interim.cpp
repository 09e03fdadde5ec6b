// Interim body of the AI edit mode build: nothing is built yet.
#include "ai_edit/orvex_aiedit_ui.h"

namespace orvex_aiedit_ui {

void build(orvex_host::LegacyWidgetView&, QVBoxLayout*) {}

}  // namespace orvex_aiedit_ui
