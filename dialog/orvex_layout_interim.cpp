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

// ---- _pin_settings_content_height ----
void DialogLayoutMixin::_pin_settings_content_height() {}

}  // namespace orvex_layout
