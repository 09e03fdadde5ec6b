// The AI hub of the main dialog (interim: the object alone, so that the dialog makes and keeps
// its hub while the hub is written).
#pragma once

#include "dialog/orvex_host.h"

#include <QObject>

namespace orvex_aihub_ui {

class AiHubPanel : public QObject {
  Q_OBJECT
 public:
  // One per dialog, a child of the dialog `host`.
  explicit AiHubPanel(orvex_host::LegacyWidgetView& host);

  orvex_host::LegacyWidgetView& host;
};

// Installs the hub's maker for the dialog layout.
void load();

}  // namespace orvex_aihub_ui
