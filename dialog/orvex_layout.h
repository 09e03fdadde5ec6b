// The main dialog's widget tree and its fitting to the window: the layout mixin
// `DialogLayoutMixin`, the two AI feature switches and three small layout classes.
//
// The mixin builds the header, the body row with the camera list pane and the detail panel,
// the footer and the settings dialog, once, while the dialog constructs its user interface;
// later operations reflow the tree when the window changes size. It keeps no widget pointers
// of its own: every widget it makes goes into the view's member table `ui` under the name
// the rest of the system uses (absent and destroyed members read alike, as null), and the
// few state values it keeps are members below.
//
// What the mixin needs from the dialog (its view, the density mixin's roles, the handlers the
// builders connect) is the block of pure virtual functions at the end of the class; the
// dialog class forwards them to its other parts. GUI thread only.
#pragma once

#include "core/orx_json.h"
#include "dialog/orvex_host.h"
#include "dialog/orvex_post_ui.h"
#include "widgets/orvex_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractSpinBox;
class QBoxLayout;
class QDialog;
class QEvent;
class QGridLayout;
class QKeyEvent;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace orvex_layout {

using orvex_host::Handle;
using orvex_host::LegacyWidgetView;

// ---- Feature switches -----------------------------------------------------------------------

// Whether the AI prompt parts of the dialog exist (AI detail tab, AI section, AI settings tab).
// Read from the module registry at every call.
bool ai_prompt_enabled();
// Whether the AI hub and its views exist; never on while the prompt switch is off.
bool ai_hub_enabled();

namespace testing {
// Replaces the registry's two flags for the switches until the next call; no value puts the
// build's flag back. A replaced flag of false stands for a registry without that flag.
void set_features(std::optional<bool> ai_prompt, std::optional<bool> ai_hub);
}  // namespace testing

// ---- Small layout classes -------------------------------------------------------------------

// A label its layout may squeeze to zero width (it cuts its text instead of widening the
// window); its minimum height stays that of a plain label.
class NoMinWidthLabel_ : public QLabel {  // _NoMinWidthLabel
  Q_OBJECT
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override;
};

// A frame whose preferred height is what its wrapping layout needs at the current width. The
// caller installs the layout (a FlowLayout).
class WrapRow_ : public orvex_widgets::HeightFitFrame {  // _WrapRow
  Q_OBJECT
 public:
  using orvex_widgets::HeightFitFrame::HeightFitFrame;
  QSize sizeHint() const override;
};

// Runs a callback on every resize of the watched widget and lets every event through. The
// widget is the hook's Qt parent, so the hook lives exactly as long as the widget. The
// callback belongs to `owner` (the dialog): once the owner is gone the hook does nothing, so
// a resize delivered while the dialog is being torn down never reaches a dead callback.
class ResizeHook_ : public QObject {  // _ResizeHook
  Q_OBJECT
 public:
  ResizeHook_(QWidget* widget, QObject* owner, std::function<void()> call);
  bool eventFilter(QObject* obj, QEvent* event) noexcept override;
  QObject* owner() const { return owner_; }

  std::function<void()> _call;

 private:
  QPointer<QObject> owner_;
};

// ---- Tables the dialog reads ----------------------------------------------------------------

// The aspect ratio pills (label, width factor, height factor), in pill order.
struct RatioRow {
  std::string_view label;
  double w;
  double h;
};
inline constexpr std::array<RatioRow, 9> _RATIOS{{
    {"16:9", 16.0, 9.0},
    {"4:3", 4.0, 3.0},
    {"1:1", 1.0, 1.0},
    {"9:16", 9.0, 16.0},
    {"4:5", 4.0, 5.0},
    {"5:4", 5.0, 4.0},
    {"3:4", 3.0, 4.0},
    {"3:2", 3.0, 2.0},
    {"2.35:1", 2.35, 1.0},
}};
// The resolution preset pills (label, long edge in pixels), in pill order.
struct ResPreset {
  std::string_view label;
  int long_edge;
};
inline constexpr std::array<ResPreset, 4> _RES_PRESETS{{
    {"HD", 1280},
    {"FHD", 1920},
    {"2K", 2560},
    {"4K", 3840},
}};

// ---- The AI modules, reached at call time ---------------------------------------------------

// The AI prompt panel as the layout reaches it. Its module stands above this one.
class AiPromptPanelLink : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Builds the panel's section (collapsed) and returns it; the recipe panel places it.
  virtual orvex_widgets::CollapsibleSection* build_section() = 0;
};

// What the AI modules give the layout. Each module installs its entry when it loads
// (`orvex_ai_ui::load()` and the others); an entry not installed is empty. The makers parent
// what they make to the dialog.
struct AiLinks {
  std::function<AiPromptPanelLink*(LegacyWidgetView& host)> make_prompt_panel;  // AiPromptPanel(host)
  std::function<QObject*(LegacyWidgetView& host)> make_hub;                     // AiHubPanel(host)
  std::function<void(LegacyWidgetView& host)> sync_footer;                      // orvex_aiset_ui
};
AiLinks& ai_links();

// ---- The layout mixin -----------------------------------------------------------------------

class DialogLayoutMixin : public orvex_post_ui::PanelLayoutHost {
 public:
  ~DialogLayoutMixin() override;

  // ---- Detail tab indices ----
  static constexpr int DETAIL_TAB_FRAME = 0;
  static constexpr int DETAIL_TAB_LENS = 1;
  static constexpr int DETAIL_TAB_RECIPE = 2;
  static constexpr int DETAIL_TAB_AI = 3;

  // ---- Header, body row, camera list pane ----
  void _build_header(QVBoxLayout* main_layout);
  void _build_body(QVBoxLayout* main_layout);
  void _build_left_panel(QBoxLayout* body_layout);

  // ---- Shared builders ----
  // Restyles the filter chips that exist for the current density profile.
  void _style_filter_chips();
  void _quiet_scrollbar(QScrollArea* area);
  void _quiet_scrollbars_sync(int _low = 0, int _high = 0);
  QGridLayout* _section_grid(orvex_widgets::CollapsibleSection& section) override;
  QLabel* _row_label(const QString& text = QString()) override;
  QToolButton* _make_strip_button(const QString& icon, const QString& text, bool primary = false);

  // ---- Detail panel ----
  void _build_right_panel(QBoxLayout* body_layout);
  void _build_detail_header(QVBoxLayout* prop_layout);
  void _on_preview_image_changed(bool has_image);
  void _build_note_panel();
  bool _note_panel_wanted();
  // orx::RuntimeError when the note panel, the note line or the detail column is not built.
  void _sync_note_widgets();
  void _build_camera_settings_panel();
  void _build_recipe_panel();
  void _build_detail_tabs();
  void _build_shift_fix_banner();
  void retranslate_shift_fix();

  // ---- Detail tabs, tab marks, AI panels ----
  static QStringList _detail_tab_items();
  static QString _detail_tabs_tip();
  // Tab index -> the widgets that tab shows, in tab order; the AI tab only with an AI section.
  std::vector<std::pair<int, std::vector<QWidget*>>> _detail_tab_pages();
  void _select_detail_tab(int index);
  void show_detail_tab(int index);
  void sync_ai_words();
  void refresh_detail_tab_marks(std::optional<bool> recipe = std::nullopt, std::optional<bool> ai = std::nullopt);
  // The dialog's AI prompt panel / AI hub, made on first use; never null (orx::RuntimeError
  // when the AI module has installed no maker).
  AiPromptPanelLink* _ai_panel();
  QObject* _ai_hub();
  void sync_set_footer();

  // ---- Footer and settings dialog ----
  void _build_footer(QVBoxLayout* main_layout);
  void _build_settings_dialog();

  // ---- Esc guard and dialog keys ----
  static void _no_default_buttons(QWidget* root);
  bool _esc_focus_ours();
  void _esc_render_set(bool on);
  bool _esc_tick();
  void _renderer_recheck(QWidget* old, QWidget* now);
  void _esc_guard_close();
  // The dialog's keyPressEvent: keys it does not handle go to `base` (the QDialog handling).
  void layout_keyPressEvent(QKeyEvent* event, const std::function<void()>& base) noexcept;
  void _on_escape_key();

  // ---- Settings dialog pages ----
  static constexpr int SETTINGS_TAB_GENERAL = 0;
  static constexpr int SETTINGS_TAB_OUTPUT = 1;
  static constexpr int SETTINGS_TAB_CAMERA = 2;
  static constexpr int SETTINGS_TAB_AI = 3;
  static QStringList _settings_tab_items();
  void _select_settings_tab(int index);
  // (section widget, title label, grid layout)
  std::tuple<QWidget*, QLabel*, QGridLayout*> _settings_section(const std::string& title_key);
  QLabel* _settings_label(const QString& text);
  QLabel* _settings_desc(const QString& text);
  void _build_output_panel();
  void _build_update_panel();
  void _build_preferences_panel();

  // ---- Output summary ----
  void _on_format_picked(int index);
  void _update_output_summary();
  void _output_summary_settle();

  // ---- List filter chips and list bar ----
  virtual void _refresh_filter_chips();
  virtual void _sync_live_icon(std::optional<bool> checked = std::nullopt);
  virtual void _reflow_filter_row();
  void _sync_list_bar();
  virtual void _reflow_list_bar();
  std::optional<int> _list_box_x();
  void _align_list_boxes();
  virtual void _on_batch_all_clicked(bool _checked = false);
  virtual void _show_list_more_menu();
  void _sync_list_more();

  // ---- Camera meta texts ----
  void _update_detail_active_tag();
  static QString _class_label(const QString& raw_class);
  QString _fov_text(const orx::Json& focal);
  QString _camera_meta_line(const orx::Json& cam);
  QString _guide_caption();

  // ---- Preview frame and footer action state ----
  void _update_preview_frame();
  void _on_editor_resolution_shown();
  void _on_batch_action_changed(std::string_view kind);
  void _footer_sync_failed(const QString& what);

  // ---- Body reflow, columns, column handles ----
  void _apply_preview_visibility(bool visible);
  void _apply_list_pane_size();
  void _apply_scene_empty_layout(bool empty);
  void _reflow_body();
  // The current profile's preferred (list width, settings width) in design pixels; callers
  // may change them.
  std::array<std::optional<int>, 2>& _column_prefs();
  struct ColumnPlan {
    int list_w = 0;
    int settings_w = 0;
    bool three = false;
  };
  ColumnPlan _column_plan(bool narrow);
  void _apply_three_columns(bool three);
  void _apply_preview_row_direction();
  std::pair<int, int> _drag_start_widths();
  virtual void _on_list_handle_dragged(int dx);
  virtual void _on_settings_handle_dragged(int dx);
  virtual void _on_column_handle_released();
  virtual void _on_list_handle_reset();
  virtual void _on_settings_handle_reset();
  void _save_column_prefs();

  // ---- Responsive constants (design pixels) ----
  static constexpr int RESPONSIVE_SLACK = 8;
  static constexpr int LIST_EDGE_PAD = 10;
  static constexpr int LIST_BOX_X = 8;
  static constexpr int FOOTER_INFO_MIN_W = 120;
  static constexpr int HEADER_SCENE_MIN_W = 120;
  static constexpr int OUTPUT_PATH_MIN_W = 140;
  static constexpr std::pair<int, int> STRIP_ICON_ONLY{32, 32};

  // ---- Preview row and action strip ----
  // The strip buttons that exist, in strip order, then the edit mode's extra buttons.
  std::vector<QToolButton*> _strip_buttons();
  std::vector<QToolButton*> _strip_extra();
  static constexpr int STRIP_LABEL_H = 40;
  int _three_col_cap_h(int strip_h);
  bool _decide_strip_side3(int detail_w);
  static constexpr int STRIP_ICON_MIN_H = 24;
  QWidget* _center_box();
  virtual void _reflow_strip_fit();

  // ---- Responsive state rule and buttons ----
  bool _responsive_state(const std::string& key, int need, int avail);
  std::map<std::string, bool> responsive_states();
  void _reflow_responsive_buttons();
  void _pin_settings_content_height();
  void _apply_strip_style(QToolButton* button);
  void _sync_strip_tooltips();

  // ---- Camera settings helpers, lens panel, alignment buttons ----
  // Fixes the spin box's width to its widest text plus px(30), at least px(floor).
  void _fit_spin_width(QAbstractSpinBox* spin, double floor);
  void _sync_recipe_rows();
  static constexpr std::array<int, 7> _FOCAL_PRESETS{16, 20, 24, 28, 35, 50, 85};
  void _build_dynamic_panel(std::optional<Handle> handle);
  void _watch_two_point();
  void _sync_look_buttons();
  bool _look_clicked(const QString& done, const QString& axis);
  void _sync_two_point_button(const QString& state);
  bool _two_point_clicked(const QString& state);

  // ---- Ownership of widgets made without a parent ----
  // The widget of that member name taken out of the mixin's keeping, for the caller to put
  // into a layout at once; null when the mixin does not keep it (anymore). Widgets that no
  // layout took are deleted with the dialog.
  QWidget* _take_unplaced(std::string_view name);
  // Keeps a widget made without a parent until `_take_unplaced(name)`; returns it.
  QWidget* _keep_unplaced(std::string_view name, std::unique_ptr<QWidget> widget);
  // The dialog stops being the event filter of the widgets the builders gave it, and its resize
  // hooks stop calling back. The dialog's destructor calls it first, before any of its parts
  // goes, so that no event delivered while its widgets are torn down reaches a dead part.
  void _remove_dialog_filters();

  // ---- State of the panels ----
  bool _narrow_layout = false;
  bool _three_columns = false;
  bool _strip_side3 = false;
  bool _preview_visible = false;
  int _detail_tab = DETAIL_TAB_FRAME;
  std::optional<std::map<std::string, bool>> _detail_tab_marks;  // "recipe", "ai"; none before the tab row
  std::optional<bool> _strip_goto_want;
  std::vector<QPointer<QScrollArea>> _quiet_areas;
  orvex_host::InsertionMap<std::string, QPointer<orvex_widgets::PillButton_>> _filter_buttons;
  std::vector<QPointer<QPushButton>> _align_buttons;
  QString _two_point_state;
  bool _look_has_target = true;
  std::unique_ptr<orvex_post_ui::PostPresetPanel> post_panel;
  QPointer<AiPromptPanelLink> ai_prompt;
  QPointer<QObject> ai_hub;

  // ---- Footer, settings window, Esc guard, chips and list bar: helpers, state, needs ----
  // The output summary's fitting (plain pixels and milliseconds, not scaled).
  static constexpr int OUTPUT_SUMMARY_RESERVE = 24;
  static constexpr int OUTPUT_SUMMARY_FLOOR = 80;
  static constexpr int OUTPUT_SUMMARY_SETTLE_MS = 60;
  // Width of the label column of a settings section (design pixels).
  static constexpr int SETTINGS_LABEL_W = 104;
  // The summary line of an output record, before it is fitted to the button.
  static QString output_summary_text(const orvex_host::OutputSettings& out);
  // The field of view of a focal length as text in `lang` (one decimal, a comma in "vi"), or
  // empty for no number, a non-finite one, or no angle.
  static QString fov_text(const orx::Json& focal, std::string_view lang);
  // The page a settings tab index shows among `page_count` pages.
  static int settings_tab_index(int index, int page_count);
  // What the output page says of a folder path: the state line's text key, its colour role and
  // whether the folder can be opened. `writable` tells whether a folder can be written (the
  // file system's answer when empty).
  struct OutputPathState {
    const char* key;
    const char* color;
    bool open_enabled;
  };
  static OutputPathState output_path_state(const QString& text,
                                           const std::function<bool(const QString&)>& writable = {});
  // What the AI modules give the footer, the settings window and the Esc steps; each module
  // installs its entries when it loads. An empty entry: that part is left out (the footer's
  // three parts have interim stand-ins until their module exists).
  struct AiLayoutLinks {
    std::function<QWidget*(LegacyWidgetView& host)> footer_button;   // orvex_aiset_ui.footer_button
    std::function<QWidget*(LegacyWidgetView& host)> footer_line;     // orvex_aiset_ui.footer_line
    std::function<QWidget*(LegacyWidgetView& host)> footer_why;      // orvex_aiset_ui.footer_why
    std::function<QWidget*(LegacyWidgetView& host)> project_settings;  // ProjectSettings(host)
    std::function<QWidget*(LegacyWidgetView& host)> setup_card;      // SetupCard(host)
    std::function<QWidget*(AiPromptPanelLink& panel)> build_settings;  // panel.build_settings()
    std::function<bool(LegacyWidgetView& host)> escape;              // orvex_aiedit_ui.escape
  };
  static AiLayoutLinks& ai_layout_links();
  // The AI page's key section: the prompt panel's, or an interim empty section.
  QWidget* _ai_key_section();
  // A switch of a settings row, made with the density profile and wired to `handler`.
  orvex_widgets::ToggleSwitch* _settings_switch(const char* member, bool on, const std::function<void(bool)>& handler,
                                                const char* what);
  // A spin box of a settings row: 1 to 32768, no buttons, right-aligned, input role.
  QAbstractSpinBox* _settings_spin(const char* member, int value);

  std::optional<int> _output_summary_w;
  bool _output_summary_wait = false;
  QPointer<ResizeHook_> _output_summary_hook;
  std::vector<QPointer<QWidget>> _settings_pages;
  int _settings_tab = 0;
  bool _settings_pinning = false;
  bool _esc_watching = false;
  bool _esc_render = false;
  std::optional<bool> _esc_guard_was;
  bool _esc_guard_done = false;
  QPointer<QObject> _esc_watch_link;  // stands for the dialog in the Esc watch list
  bool _batch_words_short = false;

  // Needs of these parts (the dialog's handlers and state, Parts of its construction and actions).
  virtual bool _owns_window(QWidget* widget) = 0;
  virtual void _esc_guard(bool on) = 0;
  virtual bool layout_batch_running() = 0;   // batch_controller.is_running()
  virtual void layout_batch_cancel() = 0;    // batch_controller.request_cancel(dialog)
  virtual int layout_redo_count() { return 0; }  // camera_list_controller.redo_handles, counted
  virtual long long _checked_camera_count() = 0;
  virtual int _recipe_camera_count() = 0;
  virtual void _set_batch_selection(const std::string& mode) = 0;
  using ManageActions = std::vector<std::pair<QAction*, std::function<void()>>>;
  virtual ManageActions _add_list_manage_actions(QMenu* menu) = 0;
  virtual void _on_batch_capture_clicked() = 0;
  virtual void _on_batch_render_clicked() = 0;
  virtual void _on_update_auto_toggled(bool checked) = 0;
  virtual void _on_update_check_clicked() = 0;
  virtual void _on_update_download_clicked() = 0;
  virtual void _update_output_path_state(const std::optional<QString>& text = std::nullopt) = 0;
  virtual void _on_browse_clicked() = 0;
  virtual void _on_open_out_clicked() = 0;
  virtual void _on_res_fixed_changed() = 0;
  virtual void _on_res_mode_changed(int index) = 0;
  virtual void _on_res_fixed_preset(int index) = 0;
  virtual void _on_auto_sync_toggled(bool checked) = 0;
  virtual void _on_hud_toggled(bool checked) = 0;
  virtual void _on_cam_setup_field_changed() = 0;
  virtual void _on_quick_guide_toggled(bool checked) = 0;
  virtual void _on_reset_size_clicked() = 0;  // the density mixin's

 protected:
  // ---- Needs: the dialog ----
  virtual LegacyWidgetView& layout_view() = 0;
  virtual QDialog& layout_dialog() = 0;
  // The state of the dialog's other parts, read with its default.
  virtual bool layout_center_board_on() const { return false; }  // _center_board_on
  virtual bool layout_edit_on() const { return false; }          // _edit_on set and not empty

  // ---- Needs: the density mixin ----
  int _apply_button_role(QPushButton* button, const std::string& role = "control",
                         const std::optional<QString>& padding = std::nullopt) override = 0;
  virtual int _apply_input_role(QWidget* widget) = 0;
  virtual int _apply_square_role(QAbstractButton* button, const std::string& role = "icon") = 0;
  virtual std::string layout_density_profile() const = 0;
  std::string post_density_profile() const override { return layout_density_profile(); }

  // ---- Needs: construction and selection handlers ----
  virtual void _open_settings(bool focus_output = false) = 0;
  virtual void _on_language_changed(int index) = 0;
  virtual void _dismiss_onboarding() = 0;
  virtual void refresh_cameras(bool force_rebuild = false) = 0;
  virtual void set_view_mode(const std::string& mode) = 0;
  virtual QStringList _camera_type_short_items() = 0;
  virtual void _update_add_button_text() = 0;
  // Below `anchor_widget`, or below `add_btn` when it is null.
  virtual void _show_add_type_menu(QWidget* anchor_widget = nullptr) = 0;
  virtual void _on_revirazo_clicked() = 0;
  virtual void _on_camera_search_changed(const QString& text) = 0;
  virtual void _set_list_filter(const std::string& mode) = 0;
  virtual void _show_batch_selection_menu() = 0;
  virtual void _on_live_clicked(bool checked) = 0;
  virtual void _on_thumbs_clicked() = 0;
  virtual void _on_scroll_changed(int value) = 0;
  virtual void _on_empty_action_clicked() = 0;
  virtual void _on_zoom_preview_clicked() = 0;
  virtual void _on_view_selected_clicked() = 0;
  virtual void _on_update_selected_thumbnail_clicked() = 0;
  virtual void _on_toggle_preview_clicked() = 0;
  virtual QStringList _guide_items() = 0;
  virtual void _on_safe_frame_clicked(bool checked) = 0;
  virtual void _on_env_override_toggled(bool checked) = 0;
  virtual void _on_env_browse_clicked() = 0;
  virtual void _on_env_param_changed() = 0;
  virtual void _on_vis_override_toggled(bool checked) = 0;
  virtual void _on_vis_add_selected_clicked() = 0;
  virtual void _on_vis_add_layer_clicked() = 0;
  virtual void _on_vis_select_clicked() = 0;
  virtual void _on_vis_more_clicked() = 0;
  virtual void _on_viewport_vis_toggled(bool checked) = 0;
  virtual void _on_preview_apply_clicked() = 0;
  virtual void _show_copy_recipe_menu() = 0;

  // ---- Needs: actions and lifecycle handlers ----
  virtual void _on_add_camera_clicked() = 0;
  virtual void _on_test_render_clicked() = 0;
  virtual void _on_preview_restore_clicked() = 0;
  virtual void _on_ratio_changed(int index) = 0;
  virtual void _on_w_changed(int value) = 0;
  virtual void _on_h_changed(int value) = 0;
  virtual void _on_lock_toggled() = 0;
  virtual void _on_res_preset_changed(int index) = 0;
  virtual void _on_guide_changed(int index) = 0;
  virtual void _on_align_combo_changed(int index) = 0;

  // ---- Needs: the camera editor controller ----
  // Its lens-shift operations, reached through the dialog's `camera_editor_controller` when
  // called (with the dialog as host); false when the dialog holds no such controller.
  virtual bool camera_editor_fix_shift_cameras(bool everything) = 0;
  virtual bool camera_editor_ignore_shift_fix() = 0;
  virtual bool camera_editor_refresh_shift_fix() = 0;

  // ---- Needs: camera groups ----
  virtual void _show_group_filter_menu() = 0;

  // ---- Needs: centre viewer ----
  virtual void _build_view_bar(QVBoxLayout* layout) = 0;
  virtual void _build_edit_mode(QVBoxLayout* layout) = 0;
  virtual void _on_note_line_clicked() = 0;
  virtual void _on_goto_ai_clicked() = 0;
  virtual void _on_note_text_changed() = 0;
  virtual void _flush_camera_note() = 0;

  // ---- Reflow, columns, strip, responsive buttons, lens panel: state and needs ----
 public:
  // One wide-or-compact decision: how texts were measured (density profile, language) and
  // whether the element was compact.
  struct ResponsiveEntry {
    std::pair<std::optional<std::string>, std::string> signature;
    bool compact = false;
  };
  std::map<std::string, ResponsiveEntry, std::less<>> _responsive_states;
  bool _strip_icon_by_width = false;
  bool _strip_icon_only = false;
  std::optional<int> _strip_icon_h;
  bool _scene_empty_layout = false;
  std::optional<int> _list_w_dev;
  // Stored column widths (list pane, settings column) per density profile, unscaled.
  std::map<std::string, std::array<std::optional<int>, 2>, std::less<>> _column_prefs_cache;
  std::optional<std::pair<int, int>> _column_drag_start;
  std::optional<int> _column_drag_kind, _column_last_dragged;
  std::optional<QString> _render_icon_state;
  bool _two_point_watched = false;
  // The lens panel's focusable controls with their spoken names, in build order.

 protected:
  // The settings controller's stored column widths of a profile (unscaled; none = not stored)
  // and their store; failures reach the caller.
  virtual std::pair<std::optional<int>, std::optional<int>> layout_load_column_widths(const std::string& profile) = 0;
  virtual void layout_save_column_widths(const std::string& profile, std::optional<int> list_w,
                                         std::optional<int> settings_w) = 0;
  // The camera editor controller's lens write for the selected camera (one undo step).
  virtual bool layout_set_lens(const std::string& key, const orx::Json& value) = 0;
  // The dialog's resolution preset sync, after the editor showed a resolution.
  virtual void _sync_res_presets() = 0;

 private:
  // Widgets made without a parent that no layout has taken yet.
  std::map<std::string, std::unique_ptr<QWidget>, std::less<>> unplaced_;
};

// Refreshes the level button of the dialog in `window` from its selected camera; nothing
// once the dialog is gone.
void _two_point_follow(QPointer<QWidget> window);

}  // namespace orvex_layout
