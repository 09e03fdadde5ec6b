// Interim bodies of the footer, settings, reflow and column operations of the layout mixin,
// so that the dialog builds and runs while they are written: each does nothing (or answers
// the neutral value) except `_strip_buttons` and `_fit_spin_width`. Each body stands in a
// block of its own; whoever writes an operation removes its block here in the same commit.
#include "dialog/orvex_layout.h"

#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"

#include <QAbstractSpinBox>
#include <QToolButton>

// The interim bodies take their arguments without using them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace orvex_layout {

// ==== Footer, settings dialog, Esc guard, meta texts, chips, list bar ====

// ---- _build_footer ----
void DialogLayoutMixin::_build_footer(QVBoxLayout* main_layout) {}

// ---- _build_settings_dialog ----
void DialogLayoutMixin::_build_settings_dialog() {}

// ---- _no_default_buttons ----
void DialogLayoutMixin::_no_default_buttons(QWidget* root) {}

// ---- _esc_focus_ours ----
bool DialogLayoutMixin::_esc_focus_ours() { return false; }

// ---- _esc_render_set ----
void DialogLayoutMixin::_esc_render_set(bool on) {}

// ---- _esc_tick ----
bool DialogLayoutMixin::_esc_tick() { return false; }

// ---- _renderer_recheck ----
void DialogLayoutMixin::_renderer_recheck(QWidget* old, QWidget* now) {}

// ---- _esc_guard_close ----
void DialogLayoutMixin::_esc_guard_close() {}

// ---- layout_keyPressEvent ----
void DialogLayoutMixin::layout_keyPressEvent(QKeyEvent* event, const std::function<void()>& base) noexcept {
  orvex_qt::contain("Key handling failed: ", base);
}

// ---- _on_escape_key ----
void DialogLayoutMixin::_on_escape_key() {}

// ---- _settings_tab_items ----
QStringList DialogLayoutMixin::_settings_tab_items() { return {}; }

// ---- _select_settings_tab ----
void DialogLayoutMixin::_select_settings_tab(int index) {}

// ---- _settings_section ----
std::tuple<QWidget*, QLabel*, QGridLayout*> DialogLayoutMixin::_settings_section(const std::string& title_key) {
  return {nullptr, nullptr, nullptr};
}

// ---- _settings_label ----
QLabel* DialogLayoutMixin::_settings_label(const QString& text) { return nullptr; }

// ---- _settings_desc ----
QLabel* DialogLayoutMixin::_settings_desc(const QString& text) { return nullptr; }

// ---- _build_output_panel ----
void DialogLayoutMixin::_build_output_panel() {}

// ---- _build_update_panel ----
void DialogLayoutMixin::_build_update_panel() {}

// ---- _build_preferences_panel ----
void DialogLayoutMixin::_build_preferences_panel() {}

// ---- _on_format_picked ----
void DialogLayoutMixin::_on_format_picked(int index) {}

// ---- _update_output_summary ----
void DialogLayoutMixin::_update_output_summary() {}

// ---- _output_summary_settle ----
void DialogLayoutMixin::_output_summary_settle() {}

// ---- _refresh_filter_chips ----
void DialogLayoutMixin::_refresh_filter_chips() {}

// ---- _sync_live_icon ----
void DialogLayoutMixin::_sync_live_icon(std::optional<bool> checked) {}

// ---- _reflow_filter_row ----
void DialogLayoutMixin::_reflow_filter_row() {}

// ---- _sync_list_bar ----
void DialogLayoutMixin::_sync_list_bar() {}

// ---- _reflow_list_bar ----
void DialogLayoutMixin::_reflow_list_bar() {}

// ---- _list_box_x ----
std::optional<int> DialogLayoutMixin::_list_box_x() { return std::nullopt; }

// ---- _align_list_boxes ----
void DialogLayoutMixin::_align_list_boxes() {}

// ---- _on_batch_all_clicked ----
void DialogLayoutMixin::_on_batch_all_clicked(bool _checked) {}

// ---- _show_list_more_menu ----
void DialogLayoutMixin::_show_list_more_menu() {}

// ---- _sync_list_more ----
void DialogLayoutMixin::_sync_list_more() {}

// ---- _update_detail_active_tag ----
void DialogLayoutMixin::_update_detail_active_tag() {}

// ---- _class_label ----
QString DialogLayoutMixin::_class_label(const QString& raw_class) { return {}; }

// ---- _fov_text ----
QString DialogLayoutMixin::_fov_text(const orx::Json& focal) { return {}; }

// ---- _camera_meta_line ----
QString DialogLayoutMixin::_camera_meta_line(const orx::Json& cam) { return {}; }

// ---- _guide_caption ----
QString DialogLayoutMixin::_guide_caption() { return {}; }

// ==== Preview frame, reflow, columns, strip, responsive buttons, lens panel ====

// ---- _update_preview_frame ----
void DialogLayoutMixin::_update_preview_frame() {}

// ---- _on_editor_resolution_shown ----
void DialogLayoutMixin::_on_editor_resolution_shown() {}

// ---- _on_batch_action_changed ----
void DialogLayoutMixin::_on_batch_action_changed(std::string_view kind) {}

// ---- _footer_sync_failed ----
void DialogLayoutMixin::_footer_sync_failed(const QString& what) {}

// ---- _apply_preview_visibility ----
void DialogLayoutMixin::_apply_preview_visibility(bool visible) {}

// ---- _apply_list_pane_size ----
void DialogLayoutMixin::_apply_list_pane_size() {}

// ---- _apply_scene_empty_layout ----
void DialogLayoutMixin::_apply_scene_empty_layout(bool empty) {}

// ---- _reflow_body ----
void DialogLayoutMixin::_reflow_body() {}

// ---- _column_prefs ----
std::array<std::optional<int>, 2>& DialogLayoutMixin::_column_prefs() {
  static std::array<std::optional<int>, 2> none;
  none = {};
  return none;
}

// ---- _column_plan ----
DialogLayoutMixin::ColumnPlan DialogLayoutMixin::_column_plan(bool narrow) { return {}; }

// ---- _apply_three_columns ----
void DialogLayoutMixin::_apply_three_columns(bool three) {}

// ---- _apply_preview_row_direction ----
void DialogLayoutMixin::_apply_preview_row_direction() {}

// ---- _drag_start_widths ----
std::pair<int, int> DialogLayoutMixin::_drag_start_widths() { return {0, 0}; }

// ---- _on_list_handle_dragged ----
void DialogLayoutMixin::_on_list_handle_dragged(int dx) {}

// ---- _on_settings_handle_dragged ----
void DialogLayoutMixin::_on_settings_handle_dragged(int dx) {}

// ---- _on_column_handle_released ----
void DialogLayoutMixin::_on_column_handle_released() {}

// ---- _on_list_handle_reset ----
void DialogLayoutMixin::_on_list_handle_reset() {}

// ---- _on_settings_handle_reset ----
void DialogLayoutMixin::_on_settings_handle_reset() {}

// ---- _save_column_prefs ----
void DialogLayoutMixin::_save_column_prefs() {}

// ---- _strip_buttons ----
// The strip buttons that exist, in strip order (no edit mode extras yet).
std::vector<QToolButton*> DialogLayoutMixin::_strip_buttons() {
  std::vector<QToolButton*> out;
  for (const char* name : {"btn_view_camera", "btn_update_preview", "btn_test_render", "btn_goto_ai",
                           "btn_zoom_preview", "btn_toggle_preview"})
    if (auto* b = layout_view().opt<QToolButton>(name)) out.push_back(b);
  return out;
}

// ---- _strip_extra ----
std::vector<QToolButton*> DialogLayoutMixin::_strip_extra() { return {}; }

// ---- _three_col_cap_h ----
int DialogLayoutMixin::_three_col_cap_h(int strip_h) { return 0; }

// ---- _decide_strip_side3 ----
bool DialogLayoutMixin::_decide_strip_side3(int detail_w) { return false; }

// ---- _center_box ----
QWidget* DialogLayoutMixin::_center_box() { return nullptr; }

// ---- _reflow_strip_fit ----
void DialogLayoutMixin::_reflow_strip_fit() {}

// ---- _responsive_state ----
bool DialogLayoutMixin::_responsive_state(const std::string& key, int need, int avail) { return false; }

// ---- responsive_states ----
std::map<std::string, bool> DialogLayoutMixin::responsive_states() { return {}; }

// ---- _reflow_responsive_buttons ----
void DialogLayoutMixin::_reflow_responsive_buttons() {}

// ---- _pin_settings_content_height ----
void DialogLayoutMixin::_pin_settings_content_height() {}

// ---- _apply_strip_style ----
void DialogLayoutMixin::_apply_strip_style(QToolButton* button) {}

// ---- _sync_strip_tooltips ----
void DialogLayoutMixin::_sync_strip_tooltips() {}

// ---- _fit_spin_width ----
// The floor alone, until the width of the widest text is measured.
void DialogLayoutMixin::_fit_spin_width(QAbstractSpinBox* spin, double floor) {
  spin->setFixedWidth(orvex_data::px(floor));
}

// ---- _sync_recipe_rows ----
void DialogLayoutMixin::_sync_recipe_rows() {}

// ---- _build_dynamic_panel ----
void DialogLayoutMixin::_build_dynamic_panel(std::optional<Handle> handle) {}

// ---- _watch_two_point ----
void DialogLayoutMixin::_watch_two_point() {}

// ---- _sync_look_buttons ----
void DialogLayoutMixin::_sync_look_buttons() {}

// ---- _look_clicked ----
bool DialogLayoutMixin::_look_clicked(const QString& done, const QString& axis) { return false; }

// ---- _sync_two_point_button ----
void DialogLayoutMixin::_sync_two_point_button(const QString& state) {}

// ---- _two_point_clicked ----
bool DialogLayoutMixin::_two_point_clicked(const QString& state) { return false; }

// ---- _two_point_follow ----
void _two_point_follow(QPointer<QWidget> window) {}

}  // namespace orvex_layout
