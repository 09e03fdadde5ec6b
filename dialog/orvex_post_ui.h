// The "Post" section of the recipe panel: the selected camera's own frame-buffer preset
// (Corona .conf, V-Ray .vfbl) and LightMix preset (V-Ray .lightmix, Corona .conf of the
// LightMix kind), the switch that turns them on, the load and clear buttons, and the texts
// that tell what will happen at render time. The files' contents live in the camera's data
// record, so they travel with the scene file.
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

namespace orvex_postfx {
struct CameraPostPreset;
}

namespace orvex_post_ui {

using orvex_host::Handle;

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

// The tooltip form of a file name: empty for an empty name, else the escaped name in <qt>.
QString _plain_tip(const QString& text);
// The first word of the current renderer's class name ("_" counts as a space); "?" on failure.
QString _renderer_label();

class PostPresetPanel {
 public:
  // `host` must also be a PanelLayoutHost (orx::TypeError otherwise). Builds no widget.
  explicit PostPresetPanel(orvex_host::LegacyWidgetView& host);

  orvex_widgets::CollapsibleSection* build_section();
  QLabel* _muted_label(const QString& text);
  // (name label, clear button, row layout) of the "post" or "lightmix" row.
  std::tuple<QLabel*, QPushButton*, QHBoxLayout*> _file_row(const std::string& kind);

  void show_camera(std::optional<Handle> handle, const orx::Json& app_data);
  static QString summary(const orx::Json& app_data);
  static QString _note(const orvex_postfx::CameraPostPreset& preset);
  void retranslate();
  // True unless the save failed (a save without the host counts as done).
  bool _save(const orx::Json& update);
  void _on_toggled(bool checked);
  bool _on_load_clicked();
  bool _on_clear(const std::string& kind);

  orvex_host::LegacyWidgetView& host;
  QPointer<orvex_widgets::CollapsibleSection> section;
  std::optional<Handle> _handle;
  orx::Json _data = orx::Json::object();
  QPointer<QLabel> lbl_desc, lbl_row, lbl_state, lbl_vfb, lbl_vfb_name, lbl_lm, lbl_lm_name, lbl_note;
  QPointer<orvex_widgets::ToggleSwitch> sw;
  QPointer<QPushButton> btn_vfb_clear, btn_lm_clear, btn_load;

 private:
  PanelLayoutHost& layout_;
  QPointer<QWidget> dialog_;  // the dialog, to know whether it outlived a nested loop
};

}  // namespace orvex_post_ui
