// The contract between the main dialog and its controllers: the workflow state every dialog
// carries, the reference name lists of the contract, and the view mixin `LegacyWidgetView`
// through which controllers and panels reach the user (status line, questions, progress,
// preferences, editors, hide list, menus, camera cards and group headers, list scrolling).
//
// View operations find the dialog's widgets by member name in `ui` (a table the dialog layout
// fills). An optional widget the dialog lacks is skipped or gives a fixed answer; a required
// one that is missing raises orx::RuntimeError naming it. Dialog hooks are virtual functions
// with neutral defaults; the dialog's other mixins replace them in the dialog class.
#pragma once

#include "core/orx_json.h"
#include "ui_base/orvex_qt.h"
#include "widgets/orvex_widgets.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class QContextMenuEvent;
class QGridLayout;
class QLayout;
class QBoxLayout;

namespace orvex_controllers {
class CameraListController;
}

namespace orvex_host {

using Handle = std::int64_t;
using orvex_widgets::CameraCard;
using orvex_widgets::GroupHeader;

// A map that keeps its keys in insertion order (the card and header maps are read in the order
// the cards were added).
template <class K, class V>
class InsertionMap {
 public:
  V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }
  void set(const K& key, V value) {
    if (V* v = find(key)) *v = std::move(value);
    else {
      index_.emplace(key, items_.size());
      items_.emplace_back(key, std::move(value));
    }
  }
  bool erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
    index_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
    return true;
  }
  void clear() {
    items_.clear();
    index_.clear();
  }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::pair<K, V>> items_;
  std::map<K, std::size_t> index_;
};

// ---- Workflow state ---------------------------------------------------------------------------

// One entry of the background thumbnail queue: (scope generation, camera handle).
using ThumbnailQueueItem = std::pair<long long, Handle>;

// The 27 workflow attributes with their defaults, in table order. Every dialog gets its own
// values; `init_workflow_state` puts a fresh set on a dialog.
struct WorkflowState {
  std::optional<Handle> _selected_cam_handle;
  std::string _selected_cam_name;
  std::vector<QPointer<orvex_widgets::HideItemRow>> _vis_rows;
  int _vis_item_count = 0;
  InsertionMap<Handle, QPointer<CameraCard>> _camera_cards;
  std::string _view_mode = "list";
  std::string _list_sort = "scene";
  std::vector<Handle> _multi_sel;
  std::optional<Handle> _multi_anchor;
  std::vector<ThumbnailQueueItem> _thumbnail_queue;
  int _thumb_rendered = 0;
  bool _thumbnail_paused_for_batch = false;
  bool _user_active = false;
  std::string _load_filter_on;  // the list filter mode of a running full rebuild; empty before one
  std::string _list_filter = "all";
  std::optional<QString> _group_filter;
  bool _batch_close_pending = false;
  bool _batch_ui_locked = false;
  bool _batch_recovery_locked = false;
  bool _camera_list_loading = false;
  std::vector<orx::Json> _all_cameras;  // CameraRecord entries in list order
  std::string _search_query;
  std::optional<Handle> _active_camera_handle;
  int _res_update_generation = 0;
  std::optional<orx::Json> _pending_res_update;
  std::set<std::string> _onboarding_steps;
  int THUMB_MAX_ = 30;
};

// ---- Controller state ----------------------------------------------------------------------------

// Scene scope: (scene epoch, canonical scene identity).
using ScopeKey = std::pair<long long, std::string>;

// What the user did to the host at one moment: a key or button held, and the active viewport's
// view transform (12 numbers rounded to 3 places; none without the host or when unreadable).
struct ViewportLook {
  bool input_held = false;
  std::optional<std::vector<double>> transform;
};

// The dialog fields the controllers create on first use; the dialog inherits them beside its
// workflow state. No value stands for "not set yet", where a reader's fallback differs from the
// type's default.
struct ControllerState {
  std::optional<long long> _progress_generation;
  std::optional<QString> _progress_mode;
  long long _refresh_gen = 0;
  std::optional<long long> _thumb_attempted, _thumb_succeeded;
  std::optional<ViewportLook> _thumb_last_look;
  std::optional<std::set<Handle>> _thumb_stale;
  std::optional<long long> _hero_capture_gen;
  std::optional<orx::Json> _thumbs_job;
  std::optional<std::string> _thumbnail_cache_root;
  std::optional<std::string> _thumbnail_identity_override;
  std::optional<std::map<Handle, std::pair<long long, std::string>>> _thumbnail_manual_paths;
  std::optional<std::string> _thumbnail_manual_root;
  std::optional<long long> _thumbnail_queue_generation;
  std::optional<bool> _thumbnail_recovery_locked;
  std::optional<bool> _thumbnail_scene_refresh_pending;
  std::optional<long long> _thumbnail_scope_generation;
  std::optional<ScopeKey> _thumbnail_scope_identity;
  std::optional<std::string> _thumbnail_session_id;
  std::optional<bool> _thumbnail_watcher_trusted;
  std::optional<std::map<Handle, orx::Json>> _test_renders;  // camera -> test render entry
  std::optional<std::map<Handle, std::pair<orx::Json, std::optional<ScopeKey>>>> _test_kept_tried;
  QPointer<orvex_widgets::HeroPreviewBox> preview;
  std::string temp_dir;
  // The running full rebuild of the camera list: its cameras, the next index, the cameras shown
  // so far, the selection when it began and its claim on the progress bar.
  std::vector<orx::Json> _load_queue_cams;
  long long _load_queue_index = 0;
  std::set<Handle> _load_new_handles;
  std::optional<Handle> _load_old_selected;
  std::optional<long long> _load_progress_generation;
  // One-shot requests that actions leave for the end of the next list refresh.
  std::optional<QString> _pending_refresh_status;
  std::optional<std::string> _target_new_camera;
  std::optional<int> _list_scroll_back;
  bool _active_state_needs_refresh = false;
  // The lens panel's controls with their spoken names, for the dialog's tab order.
  std::vector<std::pair<QPointer<QWidget>, QString>> _dynamic_focus_controls;
};

// ---- Contract name lists (reference data; nothing checks a dialog against them) -------------

extern const std::array<std::string_view, 27> WORKFLOW_STATE;
extern const std::array<std::string_view, 55> CONTROLLER_STATE;
extern const std::array<std::string_view, 7> HOST_CONTROLLERS;
extern const std::array<std::string_view, 2> HOST_TIMERS;
extern const std::array<std::string_view, 36> HOST_METHODS;
extern const std::array<std::string_view, 57> VIEW_METHODS;
extern const std::array<std::string_view, 0> LEGACY_WIDGETS;
// The union of the names above.
const std::set<std::string_view>& CONTRACT_NAMES();

// ---- Tables of the view operations --------------------------------------------------------------

// Batch action kind -> button member.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> _BATCH_ACTION_WIDGETS{
    {{"render", "render_btn"}, {"capture", "capture_btn"}}};
// The members the editing lock switches, in order.
inline constexpr std::array<std::string_view, 6> _EDITING_WIDGETS{
    "body_widget", "lang_combo", "btn_reset_size", "btn_settings", "settings_dialog", "btn_output_summary"};

struct PreferenceWidget {
  std::string_view name, widget, kind;
};
inline constexpr std::array<PreferenceWidget, 14> _PREFERENCE_WIDGETS{{
    {"auto_sync", "chk_auto_sync", "bool"},
    {"auto_layer", "chk_auto_layer", "bool"},
    {"layer_name", "txt_layer_name", "text"},
    {"hud", "hud_toggle", "bool"},
    {"out_path", "txt_out_path", "text"},
    {"out_format", "cmb_format", "choice"},
    {"subfolder", "chk_subfolder", "bool"},
    {"res_mode", "cmb_res_mode", "index"},
    {"res_fixed_w", "spin_res_fixed_w", "int"},
    {"res_fixed_h", "spin_res_fixed_h", "int"},
    {"settings_tab", "settings_tabs", "index"},
    {"update_auto", "chk_update_auto", "bool"},
    {"viewport_vis", "chk_viewport_vis", "bool"},
    {"live_view", "btn_live", "bool"},
}};
// Preference name -> its row of `_PREFERENCE_WIDGETS`; null for a name not in the table.
const PreferenceWidget* _PREFERENCE_BY_NAME(std::string_view name);

// Composition guide names in the order of the guide selector.
inline constexpr std::array<std::string_view, 5> _EDITOR_GUIDES{"Off", "Rule of Thirds", "Golden Ratio",
                                                                "Crosshair", "Diagonals"};

// The recipe tab's index in the detail panel (frame, lens, recipe, AI).
inline constexpr int DETAIL_TAB_RECIPE = 2;

// ---- Records of the view operations --------------------------------------------------------------

// The batch output settings as the settings page shows them.
struct OutputSettings {
  std::string path;
  std::string format;
  bool subfolder = false;
  std::optional<std::pair<int, int>> res_fallback;  // (width, height), or none: the render size
};

// The optional check box of a yes/no question: its label, and its state in and out.
struct YesNoCheck {
  QString label;
  bool state = false;
};

// One row of a camera's hide list: the hide-list item record, its detail text and the tooltip
// of its remove button.
struct HideRow {
  orx::Json item;
  QString detail;
  QString remove_tip;
};

// One entry of a pop-up menu: a separator, a submenu (no key, with children) or an action
// (enabled by the truth of `flag`, or of a non-empty child list when it has a key).
struct MenuEntry {
  orx::Json key;  // null: none; the text "-" makes a separator
  QString label;
  orx::Json flag = true;
  std::optional<std::vector<MenuEntry>> children;

  static MenuEntry separator() { return {orx::Json("-"), QString(), false, std::nullopt}; }
};

// What the view needs of the two controllers that its rows and panels call back.
class VisibilityControllerApi {
 public:
  virtual ~VisibilityControllerApi() = default;
  virtual void remove_item(class LegacyWidgetView& host, std::optional<Handle> handle, const QString& kind,
                           int index) = 0;
};
class RecipeControllerApi {
 public:
  virtual ~RecipeControllerApi() = default;
  virtual void after_edit(class LegacyWidgetView& host, std::optional<Handle> handle) = 0;
};

// ---- Module functions -------------------------------------------------------------------------

class LegacyWidgetView;

// Puts a fresh set of the workflow attributes on `host`, replacing any there.
void init_workflow_state(LegacyWidgetView& host);
// The dialog's working folder: "VLM_Orvex" in the user's private temporary folder, where
// nobody else may plant or read the captures and renders kept there.
std::string private_temp_dir();
int px(double value);
QString qss(const QString& text);
// Sets the range of a progress bar.
void _set_bar_range(QWidget* bar, int minimum, int maximum);

// "&", "<" and ">" escaped, in that order; quotes stay.
QString esc(const QString& text);
// `text` with every "{name}" replaced by its value.
QString fill(QString text, std::initializer_list<std::pair<const char*, QString>> fields);
// The group name of a camera record: its "group" as text, the empty name when missing or false.
QString group_of(const orx::Json& cam);
// The camera handle of a record; none when missing or not a number.
std::optional<Handle> handle_of(const orx::Json& cam);
// The current index, item count and index setter of a selector, tab set or pill group;
// orx::TypeError for a widget without a current index.
int current_index(QObject* w);
int item_count(QObject* w);
void set_current_index(QObject* w, int index);
// Sets a check box, switch or checkable button; a ToggleSwitch slides its knob.
void set_checked(QAbstractButton* button, bool checked);

// ---- The view mixin ------------------------------------------------------------------------------

class LegacyWidgetView : public WorkflowState, public ControllerState, public orvex_widgets::AccessibilityHost {
 public:
  ~LegacyWidgetView() override = default;

  // The dialog's widgets (and the two layouts `cards_layout`, `vis_list_layout`) by member name.
  std::map<std::string, QPointer<QObject>, std::less<>> ui;

  // The member of that name (null when absent or destroyed), typed.
  QObject* member(std::string_view name) const;
  template <class T>
  T* opt(std::string_view name) const {
    return qobject_cast<T*>(member(name));
  }
  // A member the dialog always has: orx::RuntimeError when it is missing or of another type.
  template <class T>
  T* req(std::string_view name) const {
    if (T* w = opt<T>(name)) return w;
    missing(name);
  }
  // The dialog itself.
  QWidget* dialog_widget();

  // ---- Status line, messages, questions ----
  virtual void show_status(const QString& text);
  bool show_status_link(const QString& text, std::function<void()> action);
  void run_status_link();
  void show_message(const QString& kind, const QString& title, const QString& text);
  bool ask_yes_no(const QString& title, const QString& text, QWidget* parent = nullptr, bool default_yes = false,
                  YesNoCheck* check = nullptr);
  std::optional<bool> report_save_result(std::optional<Handle> handle, std::optional<bool> result);

  // ---- Result details ----
  void process_events();
  void show_result_details(const QString& details, int failures, int warnings, bool unsafe);

  // ---- Batch, progress, editing, preview state ----
  void set_batch_action(std::string_view kind, const std::optional<QString>& text = std::nullopt,
                        const std::optional<QString>& tooltip = std::nullopt,
                        std::optional<bool> enabled = std::nullopt);
  void set_batch_select_enabled(bool enabled);
  void show_thumbs_job(bool running);
  void show_shift_fix(bool visible, int count);
  void show_list_count(const QString& text);
  virtual void show_progress(int value, int maximum);
  virtual void set_progress(int value, int maximum);
  virtual void hide_progress();
  void repaint_feedback();
  void set_editing_enabled(bool enabled);
  OutputSettings output_settings() const;
  void show_preview_state(bool active, const std::optional<QString>& label = std::nullopt,
                          const std::optional<QString>& action = std::nullopt);

  // ---- Update, preferences, language, mode ----
  void show_update_state(const orx::Json& info);
  bool is_update_auto_on() const;
  void open_url(const QString& url);
  void show_recipe_summary(const QString& text);
  orx::Json read_preferences() const;
  void apply_preferences(const orx::Json& values);
  void show_language(std::string_view lang);
  void show_view_mode(std::string_view mode);
  void show_quick_guide(bool on);
  void set_camera_actions_enabled(bool enabled);
  bool is_auto_sync_on() const;
  bool is_hud_on() const;

  // ---- Editor, recipe, hide list ----
  std::pair<int, int> editor_resolution() const;
  void show_editor_resolution(int width, int height, bool is_default = false);
  void show_editor_guide(const QString& guide);
  void show_recipe_editor(bool env_on, const QString& hdri_path, double rotation, double intensity, bool vis_on);
  void show_hide_list(std::optional<Handle> handle, const std::vector<HideRow>& rows, bool on, bool enabled = true);

  // ---- Menus, layer picking, card area ----
  std::optional<orx::Json> choose_from_menu(const std::vector<MenuEntry>& entries, std::string_view anchor = {});
  std::optional<QStringList> pick_hide_layers(const QStringList& names, const QStringList& hidden,
                                              const QString& camera_name, const QHash<QString, int>& depths = {});
  void expand_visibility_section();
  bool is_viewport_vis_on() const;
  void show_viewport_hide_state(const QString& label);
  bool card_area_has_layout() const;
  void show_card_area(bool visible);
  void set_card_area_updates_enabled(bool enabled);
  void rebuild_card_area(std::string_view view_mode);
  void remove_list_stretch(std::string_view view_mode);
  void add_list_stretch(std::string_view view_mode);

  // ---- Camera cards and group hooks ----
  CameraCard* add_camera_card(const orx::Json& cam, const QString& preview_path, std::string_view view_mode);
  bool _scene_has_groups() const;
  virtual QString group_header_label(const QString& group);
  virtual QString group_color_hex(const QString& group);
  virtual std::set<QString> collapsed_groups();
  virtual void _on_camera_group_drop(const orx::Json& cam, const QString& group) {}
  virtual void _on_camera_set_drop(const orx::Json& cam, const QString& sid) {}
  virtual void _on_camera_card_multi(const orx::Json& cam, const QString& mode) {}
  virtual void _multi_plain_pick(const orx::Json& cam) {}
  virtual std::optional<bool> _multi_state(std::optional<Handle> handle) { return std::nullopt; }
  GroupHeader* _ensure_group_header(const QString& group, const orx::Json& cam);

  // ---- List order and group header sync ----
  std::unordered_map<Handle, int> _camera_order() const;
  QString _group_of_handle(Handle handle) const;
  int _list_insert_index(int own, bool is_header = false) const;
  std::optional<int> _card_insert_index(const orx::Json& cam) const;
  void sync_group_headers();
  virtual void _on_group_header_toggled(const QString& group) {}
  virtual void _on_group_batch_toggled(const QString& group, bool checked) {}
  virtual void _on_group_header_context(QContextMenuEvent* event, const QString& group) {}

  // ---- List scroll, typing, visible cards, search ----
  void ensure_card_visible(CameraCard* card);
  int list_scroll() const;
  bool set_list_scroll(int value, bool clamp = false);
  bool is_typing_in_dialog();
  virtual std::vector<Handle> ordered_card_handles() const;
  virtual std::vector<Handle> visible_card_handles() const;
  void update_search_visibility(int camera_count);
  std::string list_filter_mode() const;

  // ---- What the dialog provides (its slots and layout hooks) ----
  virtual void clear_layout(QLayout* layout) = 0;
  virtual void _sync_ratio_combo() = 0;
  virtual void _on_camera_card_picked(const orx::Json& cam) = 0;
  virtual void _on_camera_card_live(const orx::Json& cam) = 0;
  virtual void _on_camera_card_context(QContextMenuEvent* event, const orx::Json& cam) = 0;
  virtual void _on_camera_card_double_clicked(const orx::Json& cam) = 0;
  virtual void _on_camera_card_check_toggled(const orx::Json& cam, bool state) = 0;
  virtual void _on_camera_card_action(const QString& action, const orx::Json& cam) = 0;
  // The controllers (required where used).
  virtual VisibilityControllerApi* visibility_controller() { return nullptr; }
  virtual RecipeControllerApi* recipe_controller() { return nullptr; }
  // Optional layout hooks: the neutral default does nothing.
  virtual void _refresh_filter_chips() {}
  virtual void _sync_list_more() {}
  virtual void _on_batch_action_changed(std::string_view kind) {}
  virtual void _on_editor_resolution_shown() {}
  virtual void _update_preview_frame() {}
  virtual void _sync_recipe_rows() {}
  virtual void show_detail_tab(int index) {}
  // The batch box tooltip of the group headers; none where the dialog offers no such text.
  virtual std::optional<QString> group_batch_tip() { return std::nullopt; }

  // ---- Needed by the list and thumbnail controllers ----
  virtual void refresh_cameras(bool force_rebuild) = 0;
  // One run of the dialog's periodic tick.
  virtual void _sync_active_camera_indicator() = 0;
  // The thumbnail controller's visible cards and queue order, through the dialog.
  virtual std::vector<Handle> _get_visible_handles();
  virtual void _reprioritize_queue();
  // The centre panel's switch to a camera's viewport image, where the dialog has a centre panel.
  virtual bool offers_center_view() const { return false; }
  virtual void center_show_viewport(std::optional<Handle> handle) {}
  // The big preview `preview` as the thumbnail controller drives it: nothing (or false) while
  // the dialog has none.
  virtual bool has_hero() const { return preview; }
  virtual bool hero_has_image() const;
  virtual void hero_show_item(const QString& path, const QString& cam_class);
  // Kinds "no_camera", "no_selected", "no_preview" (the default placeholder).
  virtual void hero_show_placeholder(const QString& kind = QStringLiteral("no_preview"));
  virtual void hero_set_state(const QString& state);
  virtual bool hero_show_render(const QString& path, const QString& label);
  virtual void hero_clear_render();
  // The background thumbnail timer (600 ms steps) and the user-idle timer; null until the
  // dialog makes them.
  QPointer<QTimer> _thumb_timer, _idle_timer;
  // The camera list controller whose filters the list uses; none: no AI redraw marks.
  virtual orvex_controllers::CameraListController* camera_list_controller() { return nullptr; }
  // The list refresh's own steps, through the dialog (the defaults run the controller's).
  virtual void _process_camera_chunk();
  virtual void _create_or_update_card(const orx::Json& cam, const std::string& filter_on,
                                      std::set<Handle>& new_handles);
  virtual void _finish_refresh_cameras(const std::vector<orx::Json>& cams, std::optional<Handle> old_selected,
                                       const std::set<Handle>& new_handles, bool incremental = false,
                                       bool publish_status = true);
  // The dialog's summaries, list header and empty state.
  virtual void _update_batch_summary() = 0;
  virtual void _update_list_header_state() = 0;
  virtual void _update_empty_state(int total_count, int visible_count) = 0;
  // The lens shift check over the scene's cameras (the camera editor's).
  virtual void _refresh_shift_fix(bool scan_all, bool announce) = 0;
  // Every card's AI state, where the dialog has an AI hub.
  virtual void _push_ai_card_meta() {}

  // ---- Camera editor, recipe and visibility controllers ----
  // Dialog operations these controllers call; the dialog replaces the neutral defaults.
  // Selects a card's camera as a click does; false when the change of camera was refused.
  virtual bool _on_camera_card_clicked(const orx::Json& cam, bool force_lazy = false) { return false; }
  virtual void _update_card_dots(Handle handle) {}
  virtual void _update_hud() {}
  // The selected camera's summary; a null record when none is selected.
  virtual void _update_selected_summary(const orx::Json& cam) {}
  virtual void _update_recipe_summary(const orx::Json& app_data = nullptr) {}
  virtual void _mark_onboarding_step(std::string_view step) {}
  virtual void _sync_safe_frame_button() {}
  virtual void _flush_pending_resolution_update() {}
  virtual void _build_dynamic_panel(std::optional<Handle> handle) {}
  // The live-view button's checked state (false without the button).
  virtual bool is_live_view_on() const;
  // A status text the end of the next camera-list refresh shows once.
  std::optional<QString> _pending_refresh_status;
  // Cameras whose lens shift wants the fix, and the scenes whose shift notice was shown.
  std::optional<std::vector<Handle>> _shift_fix_handles;
  std::optional<std::set<std::string>> _shift_fix_announced;

  // ---- Accessibility host, from the member table ----
  QWidget* a11y_widget(std::string_view name) const override;
  std::vector<QWidget*> a11y_widgets(std::string_view name) const override;
  std::vector<std::int64_t> a11y_camera_handles() const override;
  std::vector<std::pair<std::int64_t, CameraCard*>> a11y_camera_cards() const override;
  void a11y_store_tab_order(std::vector<QPointer<QWidget>> order) override { _accessibility_tab_order = std::move(order); }
  void a11y_store_settings_tab_order(std::vector<QPointer<QWidget>> order) override {
    _settings_tab_order = std::move(order);
  }
  // ---- Lens panel: its controls for the accessibility pass ----
  std::vector<std::pair<QWidget*, QString>> a11y_dynamic_focus_controls() const override;

  // ---- Members the operations create on first use ----
  std::function<void()> _status_link_run;
  orvex_qt::AskingList _orx_asking;
  std::set<std::optional<Handle>> _save_fail_notified;
  std::optional<QString> _upd_download_icon;
  bool _editor_res_is_default = false;
  double _locked_ratio = 1.0;
  InsertionMap<QString, QPointer<GroupHeader>> _group_headers;
  std::optional<std::set<QString>> _collapsed_groups;
  std::vector<QPointer<QWidget>> _accessibility_tab_order, _settings_tab_order;

  // ---- Batch, update and settings controllers: what they need of the dialog ----
  // The number of cameras marked for the batch.
  virtual long long _checked_camera_count();
  // True when no recipe preview is left on the scene (taken off when one is).
  virtual bool _ensure_preview_restored();
  // Opens the settings on the output section with the output folder focused.
  virtual void _focus_output_section() {}
  // The dialog's own close (deferred by the runs that were asked to close).
  virtual void close_dialog();
  // The density profile the dialog is in and its preferred window size (design pixels); none
  // when the dialog has no density handling.
  virtual std::optional<std::string> _current_density_profile() const { return std::nullopt; }
  virtual std::optional<std::pair<int, int>> _density_preferred_size() { return std::nullopt; }
  virtual void show_live_notice() {}
  // State the runs and the settings create on first use.
  QPointer<QWidget> _revirazo_dialog;
  std::optional<bool> _test_render_active, _test_stop_esc, _test_render_quiet;
  std::optional<std::string> _test_render_reason;
  std::optional<double> _stop_guard_until;  // monotonic seconds
  std::optional<std::map<Handle, orx::Json>> _batch_renders;
  std::optional<int> _saved_width, _saved_height;
  std::optional<orx::Json> _cam_setup_prefs;  // CameraSetupPrefs {prefix, width, height, lock_aspect}
  // ---- Test-render row ----
  // The record of the last test-all run (shared, so a run keeps it while the dialog goes);
  // the renderer the row's estimate belongs to (unset until the row first asks); the test
  // renders set aside when the renderer changed, as [handle, when, seconds]; whether a
  // follow-up is already rendering a camera again.
  std::shared_ptr<orx::Json> _test_row;
  std::optional<std::string> _test_row_renderer;
  std::optional<std::vector<orx::Json>> _test_row_old;
  bool _test_row_repeating = false;

 private:
  [[noreturn]] static void missing(std::string_view name);
  QLayout* cards_layout() const;
  void insert_into_cards(QWidget* widget, std::optional<int> index);
};

// The dialog that holds `child`: the first ancestor (or the widget itself) that is a view.
LegacyWidgetView* find_view(QWidget* child);

}  // namespace orvex_host
