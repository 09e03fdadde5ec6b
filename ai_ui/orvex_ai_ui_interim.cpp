// Interim body of the AI prompt panel: its section, collapsed and empty.
#include "ai_ui/orvex_ai_ui.h"

#include "i18n/orvex_i18n.h"

namespace orvex_ai_ui {

AiPromptPanel::AiPromptPanel(orvex_host::LegacyWidgetView& host)
    : orvex_layout::AiPromptPanelLink(host.dialog_widget()), host(host) {}

orvex_widgets::CollapsibleSection* AiPromptPanel::build_section() {
  section = new orvex_widgets::CollapsibleSection(QString::fromStdString(orvex_i18n::t("sec_ai")), false);
  return section;
}

void AiPromptPanel::retranslate() {
  if (section) section->set_title(QString::fromStdString(orvex_i18n::t("sec_ai")));
}

void load() {
  orvex_layout::ai_links().make_prompt_panel = [](orvex_host::LegacyWidgetView& host) {
    return new AiPromptPanel(host);
  };
}

}  // namespace orvex_ai_ui
