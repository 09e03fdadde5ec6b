// The contract's tables, the workflow state's reset and the helpers the view operations share.
#include "dialog/orvex_host.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "dialog/orvex_controllers.h"
#include "platform/orx_platform.h"
#include "ui_base/orvex_data.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QProgressBar>

#include <cmath>

namespace orvex_host {

const std::array<std::string_view, 27> WORKFLOW_STATE{
    "_selected_cam_handle", "_selected_cam_name", "_vis_rows", "_vis_item_count", "_camera_cards",
    "_view_mode", "_list_sort", "_multi_sel", "_multi_anchor", "_thumbnail_queue", "_thumb_rendered",
    "_thumbnail_paused_for_batch", "_user_active", "_load_filter_on", "_list_filter", "_group_filter",
    "_batch_close_pending", "_batch_ui_locked", "_batch_recovery_locked", "_camera_list_loading",
    "_all_cameras", "_search_query", "_active_camera_handle", "_res_update_generation", "_pending_res_update",
    "_onboarding_steps", "THUMB_MAX_"};

const std::array<std::string_view, 55> CONTROLLER_STATE{
    "_active_state_needs_refresh", "_cam_setup_prefs", "_dynamic_focus_controls", "_load_new_handles",
    "_load_old_selected", "_load_progress_generation", "_load_queue_cams", "_load_queue_index",
    "_pending_refresh_status", "_progress_generation", "_list_scroll_back", "_progress_mode", "_refresh_gen",
    "_saved_height", "_saved_width", "_target_new_camera", "_thumb_attempted", "_thumb_last_look",
    "_thumb_succeeded", "_thumb_stale", "_hero_capture_gen", "_thumbs_job", "_test_renders",
    "_test_render_active", "_test_stop_esc", "_stop_guard_until", "_test_render_blank", "_test_render_quiet",
    "_test_render_reason", "_test_kept_tried", "_test_row", "_test_row_renderer", "_test_row_old",
    "_batch_renders", "_shift_fix_handles", "_shift_fix_announced", "_thumbnail_cache_root",
    "_thumbnail_identity_override", "_thumbnail_manual_paths", "_thumbnail_manual_root",
    "_thumbnail_queue_generation", "_thumbnail_recovery_locked", "_thumbnail_scene_refresh_pending",
    "_thumbnail_scope_generation", "_thumbnail_scope_identity", "_thumbnail_session_id",
    "_thumbnail_watcher_trusted", "dynamic_layout", "preview", "temp_dir", "_density_profile",
    "_revirazo_dialog", "btn_revirazo", "focusWidget", "_accessibility_tab_order"};

const std::array<std::string_view, 7> HOST_CONTROLLERS{
    "camera_list_controller", "thumbnail_controller", "recipe_controller", "update_controller",
    "visibility_controller", "camera_editor_controller", "ai_hub"};

const std::array<std::string_view, 2> HOST_TIMERS{"_thumb_timer", "_idle_timer"};

const std::array<std::string_view, 36> HOST_METHODS{
    "_build_dynamic_panel", "_checked_camera_count", "_create_or_update_card", "_ensure_preview_restored",
    "_finish_refresh_cameras", "_focus_output_section", "_get_visible_handles", "_mark_onboarding_step",
    "_on_camera_card_action", "_on_camera_card_check_toggled", "_on_camera_card_clicked",
    "_on_camera_card_picked", "_on_camera_card_context", "_on_camera_card_double_clicked",
    "_process_camera_chunk", "_update_card_dots", "_reprioritize_queue", "_sync_active_camera_indicator",
    "_update_batch_summary", "_update_empty_state", "_update_list_header_state", "_update_recipe_summary",
    "_update_selected_summary", "clear_layout", "refresh_cameras", "_flush_pending_resolution_update",
    "_preferred_window_size", "_sync_safe_frame_button", "show_live_notice", "is_live_view_on", "_update_hud",
    "center_show_viewport", "close", "height", "setUpdatesEnabled", "width"};

const std::array<std::string_view, 57> VIEW_METHODS{
    "show_status", "show_status_link", "set_batch_action", "set_batch_select_enabled", "show_list_count",
    "show_progress", "set_progress", "hide_progress", "repaint_feedback", "set_editing_enabled",
    "output_settings", "show_preview_state", "show_recipe_summary", "read_preferences", "apply_preferences",
    "show_language", "show_view_mode", "show_quick_guide", "set_camera_actions_enabled", "is_auto_sync_on",
    "is_hud_on", "editor_resolution", "show_editor_resolution", "show_editor_guide", "show_recipe_editor",
    "card_area_has_layout", "show_card_area", "set_card_area_updates_enabled", "rebuild_card_area",
    "remove_list_stretch", "add_list_stretch", "add_camera_card", "ensure_card_visible", "list_scroll",
    "set_list_scroll", "ordered_card_handles", "visible_card_handles", "update_search_visibility",
    "list_filter_mode", "show_message", "ask_yes_no", "show_result_details", "process_events",
    "report_save_result", "open_url", "show_update_state", "is_update_auto_on", "show_thumbs_job",
    "sync_group_headers", "show_hide_list", "choose_from_menu", "pick_hide_layers", "expand_visibility_section",
    "is_viewport_vis_on", "show_viewport_hide_state", "is_typing_in_dialog", "show_shift_fix"};

const std::array<std::string_view, 0> LEGACY_WIDGETS{};

const std::set<std::string_view>& CONTRACT_NAMES() {
  static const std::set<std::string_view> names = [] {
    std::set<std::string_view> all(WORKFLOW_STATE.begin(), WORKFLOW_STATE.end());
    all.insert(CONTROLLER_STATE.begin(), CONTROLLER_STATE.end());
    all.insert(HOST_CONTROLLERS.begin(), HOST_CONTROLLERS.end());
    all.insert(HOST_TIMERS.begin(), HOST_TIMERS.end());
    all.insert(HOST_METHODS.begin(), HOST_METHODS.end());
    all.insert(VIEW_METHODS.begin(), VIEW_METHODS.end());
    return all;
  }();
  return names;
}

const PreferenceWidget* _PREFERENCE_BY_NAME(std::string_view name) {
  for (const auto& row : _PREFERENCE_WIDGETS)
    if (row.name == name) return &row;
  return nullptr;
}

void init_workflow_state(LegacyWidgetView& host) { static_cast<WorkflowState&>(host) = WorkflowState{}; }

std::string private_temp_dir() { return orx::platform::temp_dir() + "/VLM_Orvex"; }

int px(double value) { return orvex_data::px(value); }
QString qss(const QString& text) { return orvex_data::qss(text); }

void _set_bar_range(QWidget* bar, int minimum, int maximum) {
  if (auto* p = qobject_cast<QProgressBar*>(bar)) p->setRange(minimum, maximum);
  else if (auto* s = qobject_cast<QAbstractSlider*>(bar)) s->setRange(minimum, maximum);
}

QString esc(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
  return out;
}

QString fill(QString text, std::initializer_list<std::pair<const char*, QString>> fields) {
  for (const auto& [name, value] : fields)
    text.replace(QLatin1Char('{') + QString::fromLatin1(name) + QLatin1Char('}'), value);
  return text;
}

QString group_of(const orx::Json& cam) {
  if (!cam.is_object()) return QString();
  auto it = cam.find("group");
  if (it == cam.end() || !orx::truthy(*it)) return QString();
  return QString::fromStdString(it->is_string() ? it->get<std::string>() : orx::text_of(*it));
}

std::optional<Handle> handle_of(const orx::Json& cam) {
  if (!cam.is_object()) return std::nullopt;
  auto it = cam.find("handle");
  if (it == cam.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_float()) return static_cast<Handle>(it->get<double>());
  return it->get<Handle>();
}

void set_checked(QAbstractButton* button, bool checked) {
  if (auto* sw = qobject_cast<orvex_widgets::ToggleSwitch*>(button)) sw->setChecked(checked);
  else button->setChecked(checked);
}

using orvex_widgets::LanguageSwitch;
using orvex_widgets::PillGroup;

int current_index(QObject* w) {
  if (auto* p = qobject_cast<PillGroup*>(w)) return p->currentIndex();
  if (auto* l = qobject_cast<LanguageSwitch*>(w)) return l->currentIndex();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
  if (auto* t = qobject_cast<QTabBar*>(w)) return t->currentIndex();
  if (auto* t = qobject_cast<QTabWidget*>(w)) return t->currentIndex();
  if (auto* s = qobject_cast<QStackedWidget*>(w)) return s->currentIndex();
  throw orx::TypeError("widget offers no current index");
}

int item_count(QObject* w) {
  if (auto* p = qobject_cast<PillGroup*>(w)) return p->count();
  if (auto* l = qobject_cast<LanguageSwitch*>(w)) return l->count();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->count();
  if (auto* t = qobject_cast<QTabBar*>(w)) return t->count();
  if (auto* t = qobject_cast<QTabWidget*>(w)) return t->count();
  if (auto* s = qobject_cast<QStackedWidget*>(w)) return s->count();
  throw orx::TypeError("widget offers no current index");
}

void set_current_index(QObject* w, int i) {
  if (auto* p = qobject_cast<PillGroup*>(w)) p->setCurrentIndex(i);
  else if (auto* l = qobject_cast<LanguageSwitch*>(w)) l->setCurrentIndex(i);
  else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(i);
  else if (auto* t = qobject_cast<QTabBar*>(w)) t->setCurrentIndex(i);
  else if (auto* t = qobject_cast<QTabWidget*>(w)) t->setCurrentIndex(i);
  else if (auto* s = qobject_cast<QStackedWidget*>(w)) s->setCurrentIndex(i);
  else throw orx::TypeError("widget offers no current index");
}

QObject* LegacyWidgetView::member(std::string_view name) const {
  auto it = ui.find(name);
  return it == ui.end() ? nullptr : it->second.data();
}

void LegacyWidgetView::missing(std::string_view name) {
  throw orx::RuntimeError("the dialog has no '" + std::string(name) + "'");
}

QWidget* LegacyWidgetView::dialog_widget() {
  if (auto* w = dynamic_cast<QWidget*>(this)) return w;
  throw orx::RuntimeError("the view is not mixed into a widget");
}

QWidget* LegacyWidgetView::a11y_widget(std::string_view name) const { return opt<QWidget>(name); }

std::vector<QWidget*> LegacyWidgetView::a11y_widgets(std::string_view name) const {
  std::vector<QWidget*> out;
  if (name == "_vis_rows")
    for (const auto& row : _vis_rows)
      if (row) out.push_back(row);
  return out;
}

std::vector<std::int64_t> LegacyWidgetView::a11y_camera_handles() const {
  std::vector<std::int64_t> out;
  for (const auto& cam : _all_cameras)
    if (auto h = handle_of(cam)) out.push_back(*h);
  return out;
}

std::vector<std::pair<std::int64_t, CameraCard*>> LegacyWidgetView::a11y_camera_cards() const {
  std::vector<std::pair<std::int64_t, CameraCard*>> out;
  for (const auto& [h, card] : _camera_cards)
    if (card) out.emplace_back(h, card.data());
  return out;
}

// ---- Lens panel: its controls for the accessibility pass ----

std::vector<std::pair<QWidget*, QString>> LegacyWidgetView::a11y_dynamic_focus_controls() const {
  std::vector<std::pair<QWidget*, QString>> out;
  for (const auto& [control, name] : _dynamic_focus_controls)
    if (control) out.emplace_back(control.data(), name);
  return out;
}

// ---- Batch, update and settings controllers: what they need of the dialog ----

long long LegacyWidgetView::_checked_camera_count() {
  return orvex_controllers::CameraListController::checked_count(_all_cameras);
}

bool LegacyWidgetView::_ensure_preview_restored() { return orvex_controllers::RecipeController::ensure_restored(*this); }

void LegacyWidgetView::close_dialog() {
  if (auto* w = dynamic_cast<QWidget*>(this)) w->close();
}

LegacyWidgetView* find_view(QWidget* child) {
  for (QWidget* w = child; w != nullptr; w = w->parentWidget())
    if (auto* view = dynamic_cast<LegacyWidgetView*>(w)) return view;
  return nullptr;
}

// ---- Camera editor, recipe and visibility controllers ----
bool LegacyWidgetView::is_live_view_on() const {
  auto* button = opt<QAbstractButton>("btn_live");
  return button != nullptr && button->isChecked();
}

}  // namespace orvex_host
