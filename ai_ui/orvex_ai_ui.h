// The AI prompt panel of the camera detail (interim: the panel's section without its
// controls, so that the dialog builds its AI tab while the panel is written).
#pragma once

#include "dialog/orvex_layout.h"

#include <QPointer>

namespace orvex_ai_ui {

class AiPromptPanel : public orvex_layout::AiPromptPanelLink {
  Q_OBJECT
 public:
  // One per dialog, a child of the dialog `host`; builds no widget yet.
  explicit AiPromptPanel(orvex_host::LegacyWidgetView& host);
  // The AI prompt section, collapsed, titled t("sec_ai"); kept in `section`.
  orvex_widgets::CollapsibleSection* build_section() override;
  // The section's title in the current language (the dialog calls it by name on a switch).
  Q_INVOKABLE void retranslate();

  orvex_host::LegacyWidgetView& host;
  QPointer<orvex_widgets::CollapsibleSection> section;
};

// Installs the panel's maker for the dialog layout.
void load();

}  // namespace orvex_ai_ui
