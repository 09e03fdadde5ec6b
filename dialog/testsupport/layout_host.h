// A dialog built by the real layout builders, for tests and the stand-in's preview: the view
// contract, the layout mixin and the density mixin over one QDialog. Every handler the
// builders connect is recorded in `calls` as "name" or "name:arguments"; a few small ones
// also act as the dialog's own handlers do (the guide and camera-type texts, the go-to-AI
// button, the view bar's preview mode). The AI modules are stood in by small makers (see
// `install_test_ai_links`) unless real ones are installed. It stands on the view contract
// itself rather than on the controllers' fake host, whose base builds a widget tree of its own.
#pragma once

#include "dialog/orvex_host.h"
#include "dialog/orvex_layout.h"
#include "ui_base/orvex_density.h"

#include <QDialog>

#include <string>
#include <vector>

namespace dialog_test {

// Installs AI links that make a prompt panel whose section is a collapsed
// CollapsibleSection(t("sec_ai")), a plain hub object, and a footer sync that counts its
// calls in `footer_syncs()`. Links already installed stay.
void install_test_ai_links();
int& footer_syncs();

class LayoutHost : public QDialog,
                   public orvex_host::LegacyWidgetView,
                   public orvex_layout::DialogLayoutMixin,
                   public orvex_density::AdaptiveDensityMixin {
  Q_OBJECT
 public:
  // `build`: build the whole widget tree as the dialog's construction does.
  explicit LayoutHost(bool build = true, const std::string& density = "comfortable", QWidget* parent = nullptr);
  ~LayoutHost() override;

  // The widget tree, as the dialog's construction builds it.
  void build_ui();
  // The calls recorded since the last take.
  std::vector<std::string> take_calls();

  std::vector<std::string> calls;
  orx::Json _edit_on;             // null: edit mode off
  bool _center_board_on = false;
  bool has_camera_editor = true;  // whether the dialog holds a camera editor controller

  // ---- Names shared with the view contract and the density mixin: the layout's ----
  void _refresh_filter_chips() override;
  void _sync_list_more() override { DialogLayoutMixin::_sync_list_more(); }
  void _on_batch_action_changed(std::string_view kind) override { DialogLayoutMixin::_on_batch_action_changed(kind); }
  void _on_editor_resolution_shown() override { DialogLayoutMixin::_on_editor_resolution_shown(); }
  void _update_preview_frame() override { DialogLayoutMixin::_update_preview_frame(); }
  void _sync_recipe_rows() override { DialogLayoutMixin::_sync_recipe_rows(); }
  void show_detail_tab(int index) override { DialogLayoutMixin::show_detail_tab(index); }
  void _style_filter_chips() override { DialogLayoutMixin::_style_filter_chips(); }
  void _reflow_body() override { DialogLayoutMixin::_reflow_body(); }
  void _build_dynamic_panel(std::optional<orvex_host::Handle> handle) override {
    DialogLayoutMixin::_build_dynamic_panel(handle);
  }
  int _apply_button_role(QPushButton* button, const std::string& role = "control",
                         const std::optional<QString>& padding = std::nullopt) override {
    return AdaptiveDensityMixin::_apply_button_role(button, role, padding);
  }
  int _apply_input_role(QWidget* widget) override { return AdaptiveDensityMixin::_apply_input_role(widget); }
  int _apply_square_role(QAbstractButton* button, const std::string& role = "icon") override {
    return AdaptiveDensityMixin::_apply_square_role(button, role);
  }
  std::vector<QWidget*> a11y_widgets(std::string_view name) const override;
  // As the dialog's: a resize of the chip row or the list bar refits it.
  bool eventFilter(QObject* obj, QEvent* event) override;

  // ---- Layout operations the builders connect: recorded, then run ----
  void _sync_live_icon(std::optional<bool> checked = std::nullopt) override;
  void _reflow_filter_row() override;
  void _reflow_list_bar() override;
  void _on_batch_all_clicked(bool checked = false) override;
  void _show_list_more_menu() override;
  void _on_list_handle_dragged(int dx) override;
  void _on_settings_handle_dragged(int dx) override;
  void _on_column_handle_released() override;
  void _on_list_handle_reset() override;
  void _on_settings_handle_reset() override;
  void _reflow_strip_fit() override;

  // ---- View contract: the dialog's slots ----
  void clear_layout(QLayout* layout) override;
  void _sync_ratio_combo() override { record("_sync_ratio_combo"); }
  void _on_camera_card_picked(const orx::Json& cam) override { record("_on_camera_card_picked"); }
  void _on_camera_card_live(const orx::Json& cam) override { record("_on_camera_card_live"); }
  void _on_camera_card_context(QContextMenuEvent*, const orx::Json& cam) override {
    record("_on_camera_card_context");
  }
  void _on_camera_card_double_clicked(const orx::Json& cam) override { record("_on_camera_card_double_clicked"); }
  void _on_camera_card_check_toggled(const orx::Json& cam, bool state) override {
    record("_on_camera_card_check_toggled", state ? "true" : "false");
  }
  void _on_camera_card_action(const QString& action, const orx::Json& cam) override {
    record("_on_camera_card_action", action.toStdString());
  }
  void refresh_cameras(bool force_rebuild = false) override;
  // Selects the camera, as a click on its card does.
  bool _on_camera_card_clicked(const orx::Json& cam, bool force_lazy = false) override;
  void _sync_active_camera_indicator() override { record("_sync_active_camera_indicator"); }
  void _update_batch_summary() override { record("_update_batch_summary"); }
  void _update_list_header_state() override { record("_update_list_header_state"); }
  void _update_selected_summary(const orx::Json& cam) override { record("_update_selected_summary"); }
  void _update_recipe_summary(const orx::Json& app_data) override { record("_update_recipe_summary"); }
  void _update_empty_state(int total_count, int visible_count) override {
    record("_update_empty_state", std::to_string(total_count) + "," + std::to_string(visible_count));
  }
  void _refresh_shift_fix(bool scan_all, bool announce) override { record("_refresh_shift_fix"); }

  // ---- Footer, settings window, Esc guard, chips and list bar ----
  // Built as the dialog's construction and actions will hold them: the Esc guard rule and its
  // end, the window test, the focus change, the output path check, the resolution mode and
  // presets, the event filter's routes and the recipe count. The rest are recorded.
  void _esc_guard(bool on) override;
  void _esc_guard_end();
  bool _owns_window(QWidget* widget) override;
  void _on_app_focus_changed(QWidget* old, QWidget* now);
  // Connects the application's focus changes to the guard, as the dialog's construction does.
  void connect_focus_guard();
  void _update_output_path_state(const std::optional<QString>& text = std::nullopt) override;
  void _on_res_mode_changed(int index) override;
  void _on_res_fixed_preset(int index) override;
  void _sync_fixed_res_presets();
  // The event filter's routes of the settings window (a resize reflows its buttons) and the
  // output path (a double-click chooses the folder); true when the event is consumed.
  bool foot_event_route(QObject* watched, QEvent* event);
  int _recipe_camera_count() override;
  bool batch_running = false;  // what the batch controller answers
  int redo_count = 0;          // the cameras of the AI redraw set
  bool layout_batch_running() override { return batch_running; }
  void layout_batch_cancel() override { record("request_cancel"); }
  int layout_redo_count() override { return redo_count; }
  void _set_batch_selection(const std::string& mode) override { record("_set_batch_selection", mode); }
  ManageActions _add_list_manage_actions(QMenu* menu) override;
  void _on_batch_capture_clicked() override { record("_on_batch_capture_clicked"); }
  void _on_batch_render_clicked() override { record("_on_batch_render_clicked"); }
  void _on_update_auto_toggled(bool checked) override { record("_on_update_auto_toggled", checked ? "true" : "false"); }
  void _on_update_check_clicked() override { record("_on_update_check_clicked"); }
  void _on_update_download_clicked() override { record("_on_update_download_clicked"); }
  void _on_browse_clicked() override { record("_on_browse_clicked"); }
  void _on_open_out_clicked() override { record("_on_open_out_clicked"); }
  void _on_res_fixed_changed() override;
  void _on_auto_sync_toggled(bool checked) override { record("_on_auto_sync_toggled", checked ? "true" : "false"); }
  void _on_hud_toggled(bool checked) override { record("_on_hud_toggled", checked ? "true" : "false"); }
  void _on_cam_setup_field_changed() override { record("_on_cam_setup_field_changed"); }
  void _on_quick_guide_toggled(bool checked) override { record("_on_quick_guide_toggled", checked ? "true" : "false"); }
  void _on_reset_size_clicked() noexcept override { record("_on_reset_size_clicked"); }
  // The dialog hands its keys to the layout first.
  void keyPressEvent(QKeyEvent* event) override {
    layout_keyPressEvent(event, [&] { QDialog::keyPressEvent(event); });
  }
  // The dialog's destructor ends the guard too (a dialog destroyed without a close): this
  // member goes first when the dialog is destroyed.
  struct EscGuardOnDestroy {
    LayoutHost* host;
    ~EscGuardOnDestroy() { host->_esc_guard_close(); }
  } esc_guard_on_destroy_{this};

 protected:
  void record(const std::string& name, const std::string& args = {});

  // ---- Layout needs: the dialog ----
  orvex_host::LegacyWidgetView& layout_view() override { return *this; }
  QDialog& layout_dialog() override { return *this; }
  bool layout_center_board_on() const override { return _center_board_on; }
  bool layout_edit_on() const override;
  std::string layout_density_profile() const override { return _density_profile; }

  // ---- Layout needs: handlers ----
  void _open_settings(bool focus_output = false) override;
  void _on_language_changed(int index) override;
  void _dismiss_onboarding() override { record("_dismiss_onboarding"); }
  void set_view_mode(const std::string& mode) override { record("set_view_mode", mode); }
  QStringList _camera_type_short_items() override;
  void _update_add_button_text() override { record("_update_add_button_text"); }
  void _show_add_type_menu(QWidget* anchor_widget = nullptr) override;
  void _on_revirazo_clicked() override { record("_on_revirazo_clicked"); }
  void _on_camera_search_changed(const QString& text) override;
  void _set_list_filter(const std::string& mode) override;
  void _show_batch_selection_menu() override { record("_show_batch_selection_menu"); }
  void _on_live_clicked(bool checked) override { record("_on_live_clicked", checked ? "true" : "false"); }
  void _on_thumbs_clicked() override { record("_on_thumbs_clicked"); }
  void _on_scroll_changed(int value) override { record("_on_scroll_changed", std::to_string(value)); }
  void _on_empty_action_clicked() override { record("_on_empty_action_clicked"); }
  void _on_zoom_preview_clicked() override { record("_on_zoom_preview_clicked"); }
  void _on_view_selected_clicked() override { record("_on_view_selected_clicked"); }
  void _on_update_selected_thumbnail_clicked() override { record("_on_update_selected_thumbnail_clicked"); }
  void _on_toggle_preview_clicked() override { record("_on_toggle_preview_clicked"); }
  QStringList _guide_items() override;
  void _on_safe_frame_clicked(bool checked) override { record("_on_safe_frame_clicked", checked ? "true" : "false"); }
  void _on_env_override_toggled(bool checked) override {
    record("_on_env_override_toggled", checked ? "true" : "false");
  }
  void _on_env_browse_clicked() override { record("_on_env_browse_clicked"); }
  void _on_env_param_changed() override { record("_on_env_param_changed"); }
  void _on_vis_override_toggled(bool checked) override {
    record("_on_vis_override_toggled", checked ? "true" : "false");
  }
  void _on_vis_add_selected_clicked() override { record("_on_vis_add_selected_clicked"); }
  void _on_vis_add_layer_clicked() override { record("_on_vis_add_layer_clicked"); }
  void _on_vis_select_clicked() override { record("_on_vis_select_clicked"); }
  void _on_vis_more_clicked() override { record("_on_vis_more_clicked"); }
  void _on_viewport_vis_toggled(bool checked) override {
    record("_on_viewport_vis_toggled", checked ? "true" : "false");
  }
  void _on_preview_apply_clicked() override { record("_on_preview_apply_clicked"); }
  void _show_copy_recipe_menu() override { record("_show_copy_recipe_menu"); }
  void _on_add_camera_clicked() override { record("_on_add_camera_clicked"); }
  void _on_test_render_clicked() override { record("_on_test_render_clicked"); }
  void _on_preview_restore_clicked() override { record("_on_preview_restore_clicked"); }
  void _on_ratio_changed(int index) override { record("_on_ratio_changed", std::to_string(index)); }
  void _on_w_changed(int value) override { record("_on_w_changed", std::to_string(value)); }
  void _on_h_changed(int value) override { record("_on_h_changed", std::to_string(value)); }
  void _on_lock_toggled() override { record("_on_lock_toggled"); }
  void _on_res_preset_changed(int index) override { record("_on_res_preset_changed", std::to_string(index)); }
  void _on_guide_changed(int index) override { record("_on_guide_changed", std::to_string(index)); }
  void _on_align_combo_changed(int index) override { record("_on_align_combo_changed", std::to_string(index)); }
  bool camera_editor_fix_shift_cameras(bool everything) override;
  bool camera_editor_ignore_shift_fix() override;
  bool camera_editor_refresh_shift_fix() override;
  void _show_group_filter_menu() override { record("_show_group_filter_menu"); }
  void _build_view_bar(QVBoxLayout* layout) override;
  void _build_edit_mode(QVBoxLayout* layout) override {}
  void _on_note_line_clicked() override { record("_on_note_line_clicked"); }
  void _on_goto_ai_clicked() override;
  void _on_note_text_changed() override { record("_on_note_text_changed"); }
  void _flush_camera_note() override { record("_flush_camera_note"); }

  // ---- Density needs: the widget base, no settings store ----
  QDialog& density_dialog() override { return *this; }
  void density_save_window_size(const std::string& profile) override {}
  QSize density_load_window_size(const std::string& profile, int default_w, int default_h) override {
    return {default_w, default_h};
  }
  void density_clear_window_size(const std::string& profile) override {}
  void density_clear_column_prefs() override { _column_prefs_cache.clear(); }
  QLabel* density_status_label() override { return opt<QLabel>("status_lbl"); }
  QWidget* density_body_widget() override { return opt<QWidget>("body_widget"); }
  QWidget* density_list_widget() override { return opt<QWidget>("list_widget"); }
  QWidget* density_details_panel() override { return opt<QWidget>("details_panel"); }
  std::string density_normalize(const std::string& value) override;
  std::vector<std::string> density_reapply(QWidget* root, const std::string& profile) override;
  int density_apply_height(QWidget* widget, const std::string& role, const std::string& profile,
                           const QString& selector, std::optional<int> vertical_padding,
                           std::optional<int> horizontal_padding, std::optional<int> border) override;
  int density_apply_square(QWidget* widget, const std::string& profile, const std::string& role) override;
  bool density_guard_typing(QWidget* widget) override;

  // ---- Reflow, columns and lens panel: needs ----
 public:
  // Column widths go through the settings controller to the sandboxed settings store;
  // `column_save_fails` makes the next saves throw.
  bool column_save_fails = false;
  // The lens writes, "key=value", in order.
  std::vector<std::string> lens_writes;

 protected:
  std::pair<std::optional<int>, std::optional<int>> layout_load_column_widths(const std::string& profile) override;
  void layout_save_column_widths(const std::string& profile, std::optional<int> list_w,
                                 std::optional<int> settings_w) override;
  bool layout_set_lens(const std::string& key, const orx::Json& value) override;
  void _sync_res_presets() override { record("_sync_res_presets"); }

 private:
  QMetaObject::Connection focus_guard_;
};

}  // namespace dialog_test
