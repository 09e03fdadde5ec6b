// The "Post" section of the recipe panel (the selected camera's own frame-buffer and LightMix
// presets): so far its constants and what it needs of the dialog's layout, which the test
// dialog provides. The panel itself comes with the post preset service.
#pragma once

#include "core/orx_json.h"
#include "dialog/orvex_host.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace orvex_post_ui {

// Display names of the renderer families that have presets.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> RENDERER_NAMES{
    {{"corona", "Corona"}, {"vray", "V-Ray"}}};
// Style sheet of muted labels: the muted text colour and the small font size.
inline constexpr const char* _MUTED = "color:%1; font-size:%2; background:transparent;";

// What the panel needs of the dialog's layout and density mixins.
class PanelLayoutHost {
 public:
  virtual ~PanelLayoutHost() = default;
  // A two-column grid with a fixed-width label column, added to the section's body.
  virtual QGridLayout* _section_grid(orvex_widgets::CollapsibleSection& section) = 0;
  // A word-wrapped row caption of the fixed label width.
  virtual QLabel* _row_label(const QString& text) = 0;
  virtual int _apply_button_role(QPushButton* button, const std::string& role, const std::optional<QString>& padding) = 0;
  virtual std::string post_density_profile() const = 0;
};

}  // namespace orvex_post_ui
