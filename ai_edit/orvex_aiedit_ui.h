// The AI edit mode of the main dialog (interim: its build step, which builds nothing yet).
#pragma once

#include "dialog/orvex_host.h"

class QVBoxLayout;

namespace orvex_aiedit_ui {

// Builds the edit mode into `layout` of the dialog `dlg`.
void build(orvex_host::LegacyWidgetView& dlg, QVBoxLayout* layout);

}  // namespace orvex_aiedit_ui
