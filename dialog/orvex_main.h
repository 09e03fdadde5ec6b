// The camera manager's main dialog and its entry: `show_dialog` opens one modeless
// `OrvexDialog` per application object. The dialog is composed of its mixins (camera groups,
// centre viewer, view contract, layout, adaptive density), owns one instance of each
// controller, the dialog-wide timers and the workflow state, runs the periodic tick, and turns
// the user's camera actions into calls of the controllers and scene services.
//
// Every slot, timer handler, event override and deferred step of the dialog catches what
// fails in it: the failure is logged (once per kind where the step repeats) and goes no
// further, and a timer keeps running.
#pragma once

#include "core/orx_json.h"
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_groups_ui.h"
#include "dialog/orvex_host.h"
#include "dialog/orvex_layout.h"
#include "dialog/orvex_viewer_ui.h"
#include "ai_services/orvex_aiqueue_hub.h"  // the render queue's view of the dialog
#include "foundation/orvex_log.h"
#include "ui_base/orvex_density.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QCloseEvent;
class QEvent;
class QLayout;
class QMenu;
class QMouseEvent;

namespace orvex_widgets {
class PreviewZoomOverlay;
}

namespace orvex_main {

using orvex_host::Handle;
using orx::Json;

// ---- Module names -----------------------------------------------------------------------------

inline constexpr const char* PLUGIN_VERSION = "1.3.2";
// The application object's member that holds the current dialog.
inline constexpr const char* _ORX_APP_KEY = "_orvex_dialog_ref";

// One ratio: its pill label and its width and height parts.
struct RatioEntry {
  std::string label;
  double w = 1.0, h = 1.0;
  friend bool operator==(const RatioEntry&, const RatioEntry&) = default;
};
// One resolution preset: its label and its long edge in pixels.
struct PresetEntry {
  std::string label;
  int edge = 0;
  friend bool operator==(const PresetEntry&, const PresetEntry&) = default;
};

// The module tables each dialog copies at construction.
std::vector<RatioEntry> ratio_table();
std::vector<PresetEntry> preset_table();

// The output folder's verdict: its text key, colour role and whether the folder exists.
struct OutputVerdict {
  const char* key;
  const char* role;
  bool exists;
};
// The verdict on a trimmed, non-empty folder text.
OutputVerdict output_verdict(const QString& path);
// Test seam: the write-access test of a folder (as root every folder is writable); empty
// restores the system's test.
void set_writable_check_for_tests(std::function<bool(const QString& dir)> check);

// The controllers the dialog holds.
namespace ctl {
using orvex_controllers::BatchController;
using orvex_controllers::CameraEditorController;
using orvex_controllers::RecipeController;
using orvex_controllers::VisibilityController;
using orvex_controllers::CameraListController;
using orvex_controllers::SettingsController;
using orvex_controllers::ThumbnailController;
using orvex_controllers::UpdateController;
}  // namespace ctl

// ---- The dialog --------------------------------------------------------------------------------

class OrvexDialog final : public QDialog,
                          public orvex_groups_ui::CameraGroupsMixin,
                          public orvex_viewer_ui::CenterViewMixin,
                          public orvex_host::LegacyWidgetView,
                          public orvex_layout::DialogLayoutMixin,
                          public orvex_density::AdaptiveDensityMixin,
                          public orvex_aiqueue_hub::QueueDialog {
  Q_OBJECT

 public:
  // ---- Class-level members ----
  static constexpr std::array<std::string_view, 4> _CAMERA_TYPE_KEYS{"cam_type_standard", "cam_type_physical",
                                                                     "cam_type_corona", "cam_type_vray"};
  static constexpr std::array<std::string_view, 4> _CAMERA_TYPE_SHORT_KEYS{
      "cam_type_standard_short", "cam_type_physical_short", "cam_type_corona_short", "cam_type_vray_short"};
  static constexpr std::array<std::string_view, 2> _SETTINGS_KEY{"Velmar", "Orvex"};
  // Translation keys of the composition guide pills, in pill order.
  static constexpr std::array<std::string_view, 5> _GUIDE_KEYS{"guide_off", "guide_thirds_short",
                                                               "guide_golden_short", "guide_cross_short",
                                                               "guide_diag_short"};

  explicit OrvexDialog(QWidget* parent = nullptr);
  ~OrvexDialog() override;

  // ---- Construction ----
  void _build_ui();
  void clear_layout(QLayout* layout) override;
  static QStringList _camera_type_items();

  // ---- Controllers ----
  std::unique_ptr<ctl::CameraListController> camera_list_controller_;
  orvex_controllers::CameraListController* camera_list_controller() override { return camera_list_controller_.get(); }
  std::unique_ptr<ctl::ThumbnailController> thumbnail_controller;
  std::unique_ptr<ctl::CameraEditorController> camera_editor_controller;
  QPointer<ctl::RecipeController> recipe_controller_;
  QPointer<ctl::VisibilityController> visibility_controller_;
  QPointer<ctl::BatchController> batch_controller;
  QPointer<ctl::SettingsController> settings_controller;
  QPointer<ctl::UpdateController> update_controller;
  orvex_host::VisibilityControllerApi* visibility_controller() override { return visibility_controller_.data(); }
  orvex_host::RecipeControllerApi* recipe_controller() override { return recipe_controller_.data(); }

  // ---- Timers (the thumbnail and idle timers are the view contract's) ----
  QPointer<QTimer> _res_timer, _search_timer, _active_cam_timer, _startup_timer;

  // ---- Members set by construction ----
  std::vector<RatioEntry> _RATIOS;
  std::vector<PresetEntry> _RES_PRESETS;
  QPointer<orvex_widgets::PreviewZoomOverlay> zoom_overlay;

  // ---- Members other operations set ----
  bool _viewport_seen = false;
  bool _live_notice_shown = false;
  std::optional<double> _last_dup_time, _last_delete_time, _last_add_time;  // monotonic seconds
  bool _orx_closing = false;
  int _restore_fail_count = 0;
  bool _newcam_keep_view = false, _newcam_type_user = false, _newcam_type_auto = false;

  // ---- Settings access, camera types and new-camera setup ----
  void _open_settings(bool focus_output = false) override;
  bool open_settings(bool focus_output = false);
  void _focus_output_section() override;
  void _highlight_output_section();
  void _clear_output_highlight();
  QStringList _camera_type_short_items() override { return camera_type_short_items(); }
  static QStringList camera_type_short_items();
  QStringList _guide_items() override { return guide_items(); }
  static QStringList guide_items();
  QString _camera_type_display(std::optional<int> index = std::nullopt);
  void _update_add_button_text() override;
  void _show_add_type_menu(QWidget* anchor_widget = nullptr) override;
  void show_add_type_menu(QWidget* anchor_widget);
  void _on_revirazo_clicked() override;
  static Json _default_cam_setup_prefs();
  void _sync_cam_setup_fields();
  void _on_cam_setup_field_changed() override;

  // ---- List header, filters, bulk batch marks, empty state and onboarding ----
  long long _checked_camera_count() override;
  void _update_batch_summary() override;
  int _recipe_camera_count() override;
  void _set_list_filter(const std::string& mode) override;
  QString _scene_display_name();
  void _update_scene_label();
  void _update_list_header_state() override;
  void _on_camera_search_changed(const QString& text) override;
  void _clear_list_filters();
  void _show_batch_selection_menu() override;
  void _set_batch_selection(const std::string& mode) override;
  void _on_empty_action_clicked() override;
  void _update_empty_state(int total_count, int visible_count) override;
  void _dismiss_onboarding() override;
  void _on_quick_guide_toggled(bool checked) override;
  void _show_onboarding_again();
  void _mark_onboarding_step(std::string_view step) override;

  // ---- Periodic tick and selection panel ----
  void _sync_active_camera_indicator() override;
  void _sync_safe_frame_button() override;
  void _on_safe_frame_clicked(bool checked = false) override;
  void _on_auto_sync_toggled(bool checked) override;
  void _on_camera_card_action(const QString& action, const Json& cam) override;
  bool camera_card_action(const QString& action, const Json& cam);
  void _set_camera_settings_enabled(bool enabled);
  void _update_selected_summary(const Json& cam) override;
  void _update_recipe_summary(const Json& app_data = nullptr) override;
  void _update_recipe_section_summaries(const Json& app_data = nullptr);
  void _on_toggle_preview_clicked() override;
  void _on_zoom_preview_clicked() override;
  bool zoom_preview();

  // ---- Language switch and retranslation ----
  void _on_language_changed(int index) override;
  void _retranslate_ui();

  // ---- Camera list refresh, card selection and live view ----
  void set_view_mode(const std::string& mode) override;
  void refresh_cameras(bool force_rebuild = false) override;
  void _finish_refresh_cameras(const std::vector<Json>& cams, std::optional<Handle> old_selected,
                               const std::set<Handle>& new_handles, bool incremental = false,
                               bool publish_status = true) override;
  void _refresh_shift_fix(bool scan_all, bool announce) override {
    ctl::CameraEditorController::refresh_shift_fix(*this, scan_all, announce);
  }
  void _process_next_thumbnail();
  void _mark_user_active();
  void _on_user_idle();
  void _reprioritize_queue() override;
  std::vector<Handle> _get_visible_handles() override;
  void _on_scroll_changed(int value) override;
  void _on_thumbs_clicked() override;
  bool _on_camera_card_clicked(const Json& cam, bool force_lazy = false) override;
  void _on_camera_card_picked(const Json& cam) override;
  bool is_live_view_on() const override;
  void _on_live_clicked(bool checked = false) override;
  void _on_camera_card_live(const Json& cam) override;
  bool camera_card_live(const Json& cam);
  void show_live_notice() override;
  void _on_camera_card_double_clicked(const Json& cam) override;
  bool camera_card_double_clicked(const Json& cam);
  void _on_view_selected_clicked() override;
  void _on_update_selected_thumbnail_clicked() override;
  bool update_selected_thumbnail();
  bool _view_camera(const Json& cam, bool live = false);

  // ---- Card batch marks, recipe dots and override handlers ----
  void _on_camera_card_check_toggled(const Json& cam, bool state) override;
  void _update_card_dots(Handle handle) override;
  void _refresh_hide_list();
  void _on_vis_override_toggled(bool checked) override;
  void _on_vis_add_selected_clicked() override;
  void _on_vis_add_layer_clicked() override;
  void _on_vis_select_clicked() override;
  void _on_vis_more_clicked() override;
  void _on_viewport_vis_toggled(bool checked) override;
  void _show_copy_recipe_menu() override;
  bool show_copy_recipe_menu();
  std::pair<QString, bool> _copy_recipe_label(const Json& other);
  void _on_env_override_toggled(bool checked) override;
  void _on_env_browse_clicked() override;
  void _on_env_param_changed() override;
  void _on_preview_apply_clicked() override;

  // ---- Update hooks and recipe-preview restore ----
  void _start_update();
  bool _warn_stuck_update();
  void _on_update_check_clicked() override;
  void _on_update_download_clicked() override;
  void _on_update_auto_toggled(bool checked) override;
  void _on_preview_restore_clicked() override;
  bool _ensure_preview_restored() override;

  // ---- Duplicate, rename and delete ----
  std::optional<bool> _on_duplicate_clicked();
  void _on_rename_clicked();
  std::optional<bool> _on_delete_clicked();

  // ---- Camera card context menu ----
  void _on_camera_card_context(QContextMenuEvent* event, const Json& cam) override;
  struct CameraMenuContext;
  void _handle_camera_context_action(QAction* action, const Json& cam, const CameraMenuContext& context);

  // ---- Resolution editor ----
  void _on_ratio_changed(int index) override;
  void _on_res_preset_changed(int index) override;
  void _on_res_mode_changed(int index = -1) override;
  void _on_res_fixed_changed() override;
  void _on_res_fixed_preset(int index) override;
  void _sync_fixed_res_presets();
  void _refresh_default_resolution_view();
  void _sync_res_presets() override;
  void _sync_ratio_combo() override;
  void _on_lock_toggled() override;
  void _on_w_changed(int value) override;
  void _on_h_changed(int value) override;
  void _trigger_res_save();
  void _flush_pending_resolution_update() override;
  // On closing: stores a pending size without a new thumbnail.
  void flush_pending_resolution_quietly();
  void _delayed_res_update();

  // ---- Composition guide and HUD ----
  void _on_guide_changed(int index) override;
  void _update_hud() override;
  void _on_hud_toggled(bool checked) override;

  // ---- Add camera, align, output folder and batch buttons ----
  void _on_add_camera_clicked() override;
  std::optional<bool> add_camera();
  void _on_align_combo_changed(int index) override;
  void _update_output_path_state(const std::optional<QString>& text = std::nullopt) override;
  void _on_browse_clicked() override;
  void _on_open_out_clicked() override;
  void _on_batch_capture_clicked() override;
  void _on_batch_render_clicked() override;
  void _set_batch_ui_locked(bool locked);
  void _on_test_render_clicked() override;
  Json _run_test_render(const Json& cam = nullptr);

  // ---- Events, settings persistence, closing and Esc guard ----
  bool eventFilter(QObject* obj, QEvent* event) override;
  void _save_settings();
  void _load_settings();
  bool _ask_close_anyway();
  bool _owns_window(QWidget* widget) override;
  static void _focus_from(const QPointer<OrvexDialog>& ref, QWidget* old, QWidget* now);
  void _on_app_focus_changed(QWidget* old, QWidget* now);
  void _esc_guard(bool on) override;
  void _esc_guard_end();
  void reject() override;

  // ---- Render watcher of the host's own renders ----
  // What the watcher reaches of the dialog is a child object of its own, made with the dialog
  // (the dialog's `thumbnail_controller` and `camera_list_controller` already name the
  // controllers, so it cannot answer the watcher's members of those names itself). The
  // thumbnail controller's start hands it to the watcher.
  static QObject* make_render_watch_part(OrvexDialog& dialog);
  QPointer<QObject> _render_watch_part{make_render_watch_part(*this)};

  // ---- Names the dialog's parts share: the winner answers ----
  void _on_camera_card_multi(const Json& cam, const QString& mode) override {
    CameraGroupsMixin::_on_camera_card_multi(cam, mode);
  }
  void _multi_plain_pick(const Json& cam) override { CameraGroupsMixin::_multi_plain_pick(cam); }
  void _flush_camera_note() override { CenterViewMixin::_flush_camera_note(); }
  void _refresh_filter_chips() override { DialogLayoutMixin::_refresh_filter_chips(); }
  void _sync_list_more() override { DialogLayoutMixin::_sync_list_more(); }
  void _on_batch_action_changed(std::string_view kind) override { DialogLayoutMixin::_on_batch_action_changed(kind); }
  void _on_editor_resolution_shown() override { DialogLayoutMixin::_on_editor_resolution_shown(); }
  void _update_preview_frame() override { DialogLayoutMixin::_update_preview_frame(); }
  void _sync_recipe_rows() override { DialogLayoutMixin::_sync_recipe_rows(); }
  void show_detail_tab(int index) override { DialogLayoutMixin::show_detail_tab(index); }
  void _build_dynamic_panel(std::optional<Handle> handle) override { DialogLayoutMixin::_build_dynamic_panel(handle); }
  void _reflow_body() override { DialogLayoutMixin::_reflow_body(); }
  void _style_filter_chips() override { DialogLayoutMixin::_style_filter_chips(); }
  int _apply_button_role(QPushButton* button, const std::string& role = "control",
                         const std::optional<QString>& padding = std::nullopt) override {
    return AdaptiveDensityMixin::_apply_button_role(button, role, padding);
  }
  int _apply_input_role(QWidget* widget) override { return AdaptiveDensityMixin::_apply_input_role(widget); }
  int _apply_square_role(QAbstractButton* button, const std::string& role = "icon") override {
    return AdaptiveDensityMixin::_apply_square_role(button, role);
  }
  // ---- Camera groups ----
  std::optional<bool> _multi_state(std::optional<Handle> handle) override {
    return CameraGroupsMixin::_multi_state(handle);
  }
  std::set<QString> collapsed_groups() override { return CameraGroupsMixin::collapsed_groups(); }
  QString group_header_label(const QString& group) override { return CameraGroupsMixin::group_header_label(group); }
  QString group_color_hex(const QString& group) override { return CameraGroupsMixin::group_color_hex(group); }
  std::optional<QString> group_batch_tip() override { return CameraGroupsMixin::group_batch_tip(); }
  void _on_camera_group_drop(const Json& cam, const QString& group) override {
    CameraGroupsMixin::_on_camera_group_drop(cam, group);
  }
  void _on_group_header_toggled(const QString& group) override { CameraGroupsMixin::_on_group_header_toggled(group); }
  void _on_group_batch_toggled(const QString& group, bool checked) override {
    CameraGroupsMixin::_on_group_batch_toggled(group, checked);
  }
  // ---- Group header menu ----
  void _on_group_header_context(QContextMenuEvent* event, const QString& group) override {
    CameraGroupsMixin::_on_group_header_context(event, group);
  }

  // ---- What the batch runs and the settings need of the dialog ----
  std::optional<std::string> _current_density_profile() const override { return _density_profile; }
  std::optional<std::pair<int, int>> _density_preferred_size() override;

  // ---- The render queue's view of the dialog (draft renders, questions, the sky offer) ----
  QObject* dialog_object() override { return this; }
  bool has_run_test_render() override { return true; }
  void run_test_render(const Json& cam) override;
  void set_test_render_quiet(bool quiet) override;
  std::string test_render_reason() override;
  bool confirm_yes_no(const std::string& title, const std::string& text) override;
  bool draft_sky(const Json& cam, bool result) override;

  // Runs a slot's, timer's or deferred step: a failure is logged once per kind under `what`
  // and goes no further.
  template <class F>
  static void guarded(std::string_view what, F&& body) noexcept {
    try {
      body();
    } catch (const std::exception& e) {
      orvex_log::_quiet(what, e);
    } catch (...) {
      orvex_log::_quiet(what, orx::RuntimeError("unknown failure"));
    }
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  // ---- Needs of the layout ----
  orvex_host::LegacyWidgetView& layout_view() override { return *this; }
  QDialog& layout_dialog() override { return *this; }
  bool layout_center_board_on() const override { return _center_board_on; }
  std::string layout_density_profile() const override { return _density_profile; }
  void _show_group_filter_menu() override;
  bool layout_batch_running() override { return batch_controller->is_running(); }
  void layout_batch_cancel() override { batch_controller->request_cancel(*this); }
  ManageActions _add_list_manage_actions(QMenu* menu) override { return CameraGroupsMixin::_add_list_manage_actions(menu); }
  void _on_reset_size_clicked() override { AdaptiveDensityMixin::_on_reset_size_clicked(); }
  std::pair<std::optional<int>, std::optional<int>> layout_load_column_widths(const std::string& profile) override {
    return settings_controller->load_column_widths(profile);
  }
  void layout_save_column_widths(const std::string& profile, std::optional<int> list_w,
                                 std::optional<int> settings_w) override {
    settings_controller->save_column_widths(profile, list_w, settings_w);
  }
  bool layout_set_lens(const std::string& key, const Json& value) override {
    return ctl::CameraEditorController::set_lens(*this, key, value);
  }
  bool camera_editor_fix_shift_cameras(bool everything) override {
    return ctl::CameraEditorController::fix_shift_cameras(*this, everything) > 0;
  }
  bool camera_editor_ignore_shift_fix() override {
    return ctl::CameraEditorController::ignore_shift_fix(*this);
  }
  bool camera_editor_refresh_shift_fix() override {
    return ctl::CameraEditorController::refresh_shift_fix(*this);
  }
  void _build_view_bar(QVBoxLayout* layout) override { CenterViewMixin::_build_view_bar(layout); }
  // ---- Centre column: edit mode, set drops and the viewport follow ----
  void _build_edit_mode(QVBoxLayout* layout) override { CenterViewMixin::_build_edit_mode(layout); }
  bool layout_edit_on() const override { return _edit_on(); }

 public:
  void center_show_viewport(std::optional<Handle> handle) override { CenterViewMixin::center_show_viewport(handle); }
  void _on_camera_set_drop(const Json& cam, const QString& sid) override {
    CenterViewMixin::_on_camera_set_drop(cam, sid.toStdString());
  }
  void center_board_refresh() override { CenterViewMixin::center_board_refresh(); }

 protected:
  void _on_note_line_clicked() override;
  void _on_goto_ai_clicked() override { CenterViewMixin::_on_goto_ai_clicked(); }
  void _on_note_text_changed() override;

  // ---- Needs of the adaptive density ----
  QDialog& density_dialog() override { return *this; }
  void density_save_window_size(const std::string& profile) override;
  QSize density_load_window_size(const std::string& profile, int default_w, int default_h) override;
  void density_clear_window_size(const std::string& profile) override;
  void density_clear_column_prefs() override;
  QLabel* density_status_label() override;
  QWidget* density_body_widget() override;
  QWidget* density_list_widget() override;
  QWidget* density_details_panel() override;
  std::string density_normalize(const std::string& value) override;
  std::vector<std::string> density_reapply(QWidget* root, const std::string& profile) override;
  int density_apply_height(QWidget* widget, const std::string& role, const std::string& profile,
                           const QString& selector, std::optional<int> vertical_padding,
                           std::optional<int> horizontal_padding, std::optional<int> border) override;
  int density_apply_square(QWidget* widget, const std::string& profile, const std::string& role) override;
  bool density_guard_typing(QWidget* widget) override;

 private:
  QTimer* make_timer(int interval_ms, bool single_shot, void (OrvexDialog::*step)());
  // The application focus hook; cut first when the dialog goes, so that the focus changes its
  // own hiding causes never reach parts already destroyed.
  QMetaObject::Connection focus_hook_;
  void refresh_cameras_step();
  void close_steps(QCloseEvent* event);
  // True (and the stamp unchanged) when the last accepted start was under 0.5 s ago.
  static bool debounced(std::optional<double>& stamp);
  // The camera's shown name: its card's payload name, else the selected camera's name.
  QString card_name(Handle handle);
  void commit_pending_resolution(bool capture);
  bool scene_has_selection();
};

// Opens the camera manager: closes and replaces the open dialog, or raises and returns it when
// it refuses to close. The application object (made when there is none) holds the one dialog.
OrvexDialog* show_dialog();
// The dialog the application object holds; null when none or once it was destroyed.
OrvexDialog* current_dialog();
// The host is shutting down: the open dialog is closed (its settings saved, its watchers
// stopped) and the AI jobs still running are stopped.
void shutdown_plugin() noexcept;

}  // namespace orvex_main
