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
