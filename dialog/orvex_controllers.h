// The camera list and thumbnail controllers of the main dialog: which cameras the list shows
// and in which order, the shared progress bar's ownership, the normalised outcome of captures
// and recipe previews, the thumbnail cache folders and the store of thumbnails kept across
// sessions, the background thumbnail queue and the quiet-viewport test that lets it wait for
// the user, and the test renders shown on the big preview.
//
// Controllers keep no state of their own (only `redo_handles`): every operation that needs the
// dialog takes it as `host`, the dialog's view contract, and reads and writes its fields there
// (their state is declared in `orvex_host::ControllerState`).
// Every deferred step goes through `defer`, which never fires once its context object is gone.
#pragma once

#include "core/orx_json.h"
#include "dialog/orvex_host.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvex_controllers {

using orx::Json;
using Handle = std::int64_t;
using View = orvex_host::LegacyWidgetView;
using orvex_host::ScopeKey;
using orvex_host::ThumbnailQueueItem;
using orvex_host::ViewportLook;

// ---------------------------------------------------------------------------------------------
// Deferred steps

using Deferred = std::function<void()>;
// Runs `fn` once after `ms` milliseconds on the main thread, unless `context` is destroyed
// first. A failure inside `fn` is logged and goes no further.
void defer(QObject* context, int ms, Deferred fn);
// Test seam: a scheduler that receives every deferred step (already guarded by its context);
// an empty one restores Qt's single-shot timers.
using Scheduler = std::function<void(int ms, Deferred fn)>;
void set_scheduler_for_tests(Scheduler scheduler);

// The Qt object that stands for `host` as the context of its deferred steps.
QObject* context_of(View& host);

// ---------------------------------------------------------------------------------------------
// Camera list filter, groups and order

// (flag, text): (0, folded name) for a named group, (1, "") for none.
using GroupKey = std::pair<int, std::string>;
// One part of a natural name key: (kind, number, text). A number part keeps its decimal digit
// values without leading zeros, so numbers of any length compare by value.
struct NamePart {
  int kind = 1;        // 0 number, 1 text
  std::string number;  // digits '0'..'9', no leading zero ("0" for zero); empty for text
  std::string text;
  friend auto operator<=>(const NamePart& a, const NamePart& b) {
    if (a.kind != b.kind) return a.kind <=> b.kind;
    if (a.number.size() != b.number.size()) return a.number.size() <=> b.number.size();
    if (auto c = a.number.compare(b.number); c != 0) return c <=> 0;
    return a.text.compare(b.text) <=> 0;
  }
  friend bool operator==(const NamePart&, const NamePart&) = default;
};
using NameKey = std::vector<NamePart>;
using NameGroups = std::vector<std::pair<std::string, std::vector<Json>>>;

// A record value as the list rules read it: missing, empty or false values are the empty text.
std::string text_form(const Json& value);

class CameraListController {
 public:
  static constexpr std::array<const char*, 3> SORT_MODES{"scene", "az", "za"};

  // Cameras whose AI image needs redrawing; the AI hub replaces it whole. No value until then.
  std::optional<std::set<Handle>> redo_handles;

  static long long checked_count(const std::vector<Json>& cameras);
  static bool has_recipe(const Json& camera);
  // `batch_only`: true ("batch"), false/empty/null ("all") or a filter mode word.
  bool should_show(const Json& camera, const std::string& query = "", const Json& batch_only = false,
                   const std::optional<std::string>& group = std::nullopt) const;
  static std::string group_of(const Json& camera);
  static GroupKey group_sort_key(const std::string& name);
  static NameKey name_sort_key(const std::string& name);
  static std::vector<Json> ordered(const std::vector<Json>& cameras);
  static std::vector<Json> by_name(const std::vector<Json>& cameras, const std::string& sort);
  static std::string name_prefix(const std::string& name);
  static NameGroups name_groups(const std::vector<Json>& cameras);
  static std::vector<std::string> group_names(const std::vector<Json>& cameras);
  std::optional<Handle> active_handle() const;

  // ---- list refresh
  static constexpr int CHUNK_SIZE = 5;       // cameras per step of a full rebuild
  static constexpr int CHUNK_DELAY_MS = 10;  // from the end of one step to the next
  static constexpr int NEW_CAMERA_SCROLL_MS = 100;
  static constexpr int SCROLL_BACK_TRIES = 10;
  static constexpr int SCROLL_BACK_MS = 20;
  // Reads the scene's cameras and rebuilds the list in timed steps (forced, or no card layout
  // yet) or updates it in place; nothing while a batch holds the dialog.
  static void refresh(View& host, bool force_rebuild = false);
  static void process_chunk(View& host);
  // The card of one camera that passes the filters, with a cached or kept picture or queued.
  static void create_or_update_card(View& host, const Json& cam, const std::string& filter_on,
                                    std::set<Handle>& new_handles);
  static void finish_refresh(View& host, const std::vector<Json>& cams, std::optional<Handle> old_selected,
                             const std::set<Handle>& new_handles, bool incremental = false,
                             bool publish_status = true);
  // The shown camera the viewport shows; none when the viewport queries give none or fail.
  static std::optional<Json> _viewport_camera(View& host, const std::vector<Json>& visible_cams);
  // Puts a scroll value back once the rebuilt list is long enough, clamping on the last try.
  static void _scroll_list_back(View& host, int value);
};

// Scene queries of the list refresh; tests may replace them (empty restores the scene's).
struct CameraListServices {
  std::function<Json()> scene_cameras;
  std::function<std::optional<Handle>()> active_camera;
  std::function<std::optional<Handle>()> displayed_camera;
};
void set_camera_list_services_for_tests(CameraListServices services);

// ---------------------------------------------------------------------------------------------
// Shared progress bar ownership
//
// The host's `show_progress`, `set_progress` and `hide_progress` move the bar; its fields
// `_progress_generation` and `_progress_mode` name the owner.

struct _ProgressContract {
  static long long begin(View& host, const QString& mode, long long total);
  static bool _matches(const View& host, const QString& mode, long long generation);
  static bool update(View& host, const QString& mode, long long generation, long long processed, long long total);
  static bool finish(View& host, const QString& mode, long long generation, int delay_ms = 2000);

 private:
  static int clamp_int(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 2147483647)); }
};

// ---------------------------------------------------------------------------------------------
// Operation result adapter

struct _OperationResultAdapter {
  // `diagnostics`: a capture's {capture_ok, viewport_restore_ok, errors}; anything else counts
  // as an empty record.
  static Json capture(const std::string& path, const Json& diagnostics);
  static Json preview(const Json& result);
};

// A duration beside a test render: "45 s", "1:05"; 0 s for anything unreadable.
std::string _format_seconds(const Json& seconds);

// ---------------------------------------------------------------------------------------------
// Thumbnail controller

// Thumbnail signature: (scene key, view key).
using ThumbnailSignature = std::pair<std::string, std::string>;

// Scene services the thumbnail rules read; tests may replace them (empty restores the default).
struct ThumbnailServices {
  // The camera's thumbnail signature; default: the scene's, none when it fails.
  std::function<std::optional<ThumbnailSignature>(Handle)> signature;
  // Whether a full recipe preview is shown; default: false while no recipe preview service is
  // registered.
  std::function<bool()> preview_on;
  // The scene file watcher's start and the open scene's raw identity; default: the scene's.
  std::function<bool()> scene_watch_start;
  std::function<std::optional<std::string>()> scene_identity;
  // The render watcher's start and stop with the dialog; while none is registered the render
  // watcher counts as unreachable.
  std::function<void(QObject* dialog)> render_watch_start;
  std::function<void()> render_watch_stop;
  // Viewport captures (camera view, fitted to the render size, active view) and the diagnostics
  // of the last one; default: the scene's thumbnail services.
  std::function<std::string(Handle, const std::string& dir, bool fit_f10)> capture_thumbnail;
  std::function<std::string(Handle, const std::string& dir)> capture_active;
  std::function<Json()> capture_last_result;
  // Whether Esc is held now, and whether a camera needs the capture framed to its render
  // size; default: the scene's.
  std::function<bool()> esc_down;
  std::function<bool(Handle)> needs_fit;
  // The camera's test-render key; default: the scene's, none when it fails.
  std::function<std::optional<std::string>(Handle)> test_render_key;
};
void set_thumbnail_services_for_tests(ThumbnailServices services);
// Binds the render watcher once its component is loaded (keeps the other services).
void set_render_watcher(std::function<void(QObject* dialog)> start, std::function<void()> stop);

class ThumbnailController {
 public:
  static constexpr int PERSIST_DAYS = 30;
  static constexpr int PERSIST_MAX = 300;
  static constexpr int SESSION_DAYS = 7;
  static constexpr int HERO_DELAY_MS = 300;
  static constexpr int IDLE_RECAPTURE_MS = 2000;
  static constexpr int IDLE_RECAPTURE_TRIES = 30;

  // ---- marks and queue entries
  static bool _batch_blocked(const View& host);
  static void _stop_queue(View& host);
  static bool can_auto_capture(const View& host);
  static std::string cache_path(const std::string& folder, Handle handle);
  static bool is_stale(const View& host, Handle handle);
  static void mark_stale(View& host, Handle handle, bool stale = true);
  // The big preview's badge for the selected camera, then its current test render again.
  static void mark_hero(View& host, Handle handle, bool updating = false);
  static bool preview_on();
  static ThumbnailQueueItem _queue_item(const View& host, Handle handle);
  static ThumbnailQueueItem _item_parts(const View&, const ThumbnailQueueItem& item);
  // A bare handle is a camera of the current scope generation.
  static ThumbnailQueueItem _item_parts(const View& host, Handle bare);
  static void dequeue(View& host, Handle handle);

  // ---- viewport look
  static bool _input_held();
  static ViewportLook _max_look();
  static void note_max_look(View& host);
  static bool max_quiet(View& host);

  // ---- scene scope folders
  // The canonical scene identity: "UNSAVED"/"MOCK", or the absolute, case-normalised and
  // case-folded path; none for an empty identity.
  static std::optional<std::string> _canonical_identity(const std::optional<std::string>& raw);
  // "scene_" + the first 20 hex digits of SHA-256("<epoch>|<identity>").
  static std::string scope_folder_name(long long epoch, const std::string& identity);
  // A fresh random id: 32 lowercase hex digits.
  static std::string new_id();
  // The cache root made this user's own (0700, owner checked); throws orx::OSError.
  static void secure_root(const std::string& root);

  // ---- scene scope and cache folders
  static bool ensure_scene_scope(View& host, const std::optional<std::string>& explicit_identity = std::nullopt);
  static bool poll_scene_scope(View& host);
  static void _disable_auto_cache(View& host);
  static std::string _manual_capture_dir(View& host);
  static std::string _capture_dir(View& host, bool manual);
  static std::string cache_path_for_host(View& host, Handle handle);

  // ---- lifecycle
  static void initialize(View& host);
  static void shutdown(View& host);
  static void _clear_visible_previews(View& host);
  static void pause_for_batch(View& host);
  static void resume_after_batch(View& host);

  // ---- test renders on the big preview
  static std::string _test_render_folder(const View& host);
  static std::optional<Json> test_render_entry(View& host, Handle handle);
  static std::optional<Json> _kept_test_render(View& host, std::optional<Handle> handle);
  static void note_test_render(View& host, Handle handle, const std::string& path, const Json& seconds,
                               const std::string& by = "");
  static void drop_test_render(View& host, Handle handle);
  static bool show_test_render(View& host, Handle handle);

  // ---- host thumbnail capture
  static std::string capture_thumbnail(Handle handle, const std::string& temp_dir, bool fit_f10 = false);
  static Json capture_thumbnail_result(Handle handle, const std::string& temp_dir, bool fit_f10 = false);
  static std::string capture_active(Handle handle, const std::string& temp_dir);
  static Json _failed_capture(const char* code, bool scene_safe, const std::string& error);
  static Json capture_result_for_host(View& host, Handle handle, bool manual = true, bool background = false,
                                      bool fit_f10 = false);
  static std::string capture_for_host(View& host, Handle handle, bool manual = true);
  static std::string capture_active_for_host(View& host, Handle handle, bool manual = true);
  // The quick viewport export of the batch cameras (the scene's batch capture, unchanged).
  static Json capture_batch(const Json& out_path, const Json& out_format, bool use_subfolder);

  // The user's recapture of one camera; true when its thumbnail was updated.
  static bool update_thumbnail(View& host, Handle handle, const Json& camera);
  static void _unsafe_restore(View& host, Handle handle, const std::string& camera_name, bool background = false);

  // ---- fresh thumbnails and the selected camera's preview
  static void note_fresh(View& host, Handle handle, const std::string& path);
  static bool refresh_selected(View& host, Handle handle, const std::optional<Json>& camera = std::nullopt);
  static bool _capture_selected(View& host, Handle handle, const std::optional<Json>& = std::nullopt);
  // An image made elsewhere as the camera's thumbnail, at most `max_width` wide; the cache
  // path, or empty when nothing was taken.
  static std::string adopt_image(View& host, Handle handle, const std::string& src_path, int max_width = 800);

  // ---- missing-thumbnails job
  static constexpr int JOB_STEP_MS = 30;
  static constexpr int JOB_WAIT_MS = 200;
  static constexpr int JOB_WAIT_MAX = 150;
  // Starts the job, or stops the running one; true when a job was started.
  static bool toggle_missing(View& host);
  static void _missing_step(View& host, const std::string& token) noexcept;
  static void _finish_missing(View& host, bool stopped = false);

  // ---- idle recapture of the selected camera
  static bool recapture_when_idle(View& host, std::optional<Handle> handle);
  static void _schedule_recapture_check(View& host, Handle handle, long long generation, int attempt);

  // ---- background queue
  static bool enqueue(View& host, Handle handle, bool front = false);

  // One step of the background queue, run by the dialog's 600 ms thumbnail timer.
  static void process_next(View& host);
  static std::vector<Handle> visible_handles(View& host);
  static void reprioritize(View& host);

  // ---- user activity
  static void mark_user_active(View& host);
  static void on_user_idle(View& host);

 private:
  static std::string _manual_root_of(const View& host);

 public:
  // ---- kept thumbnails
  static std::string _persist_dir(const View& host, const std::string& scene_key);
  static std::string seed_from_persistent(View& host, Handle handle);
  static void persist(View& host, Handle handle, const std::string& path);
  static void _trim_persist(const std::string& folder);
  static void _prune_cache(const std::string& root);

 private:
  // `keep_root` is the cache root's "persist/" folder.
  static std::string _seed(const std::string& keep_root, const std::string& scope_dir, Handle handle);
  static void _keep(const std::string& keep_root, Handle handle, const std::string& path);
};

// ---- Batch, update and settings controllers ----
}  // namespace orvex_controllers

#include <memory>

namespace orvex_updater {
class Job;
}

namespace orvex_controllers {

// Called by a run after each camera with (processed, cameras of the run, camera name).
using BatchProgress = std::function<void(long long processed, long long total, const std::string& camera)>;

// The batch, render and renderer services the batch controller calls. Every entry defaults to
// the core facade; tests may put their own in (an empty entry keeps the facade's).
struct BatchServices {
  std::function<bool()> is_running;
  std::function<void()> cancel;
  std::function<Json(const std::string& path, const std::string& format, bool subfolder)> preflight;
  std::function<Json(const std::string& path, const std::string& format, bool subfolder, BatchProgress)> render;
  std::function<Json(const std::string& path, const std::string& format, bool subfolder, BatchProgress)> capture;
  std::function<Json(Handle handle, const std::string& out_file)> test_render;
  std::function<std::string()> test_render_stop;
  std::function<std::string()> detect_renderer;
  std::function<Json(const std::string& path, const std::string& format, bool subfolder)> output_conflicts;
  std::function<Json(const Json& size)> set_default_resolution;
  std::function<Json()> default_resolution_note;
  std::function<std::optional<std::string>(Handle)> test_render_key;
  std::function<void(bool on)> esc_render_run;
  // The blank verdict of an image and its exposure statistics record.
  std::function<bool(const std::string& path)> is_blank;
  std::function<Json(const std::string& path)> exposure_stats;
  std::function<void()> exposure_watch;
};
void set_batch_services_for_tests(BatchServices services);

// A batch-like run's outcome words, in the order `_terminal_state` tests them.
inline constexpr std::array<const char*, 5> TERMINAL_STATES{"recovery", "failed", "cancelled", "issues", "success"};

class BatchController : public QObject {
 public:
  using QObject::QObject;

  static constexpr int TEST_STOP_HINT_MS = 5000;
  static constexpr double STOP_GUARD_S = 1.5;

  // ---- results
  static std::string _format_result_details(const Json& summary);
  void _show_result_details(View& host, const Json& summary, const std::string& operation = "batch") const;
  static std::string _terminal_state(const Json& summary);
  static QString _terminal_message(const Json& summary, const std::string& operation);

  // ---- facade forwards
  bool is_running() const;
  void cancel() const;
  Json preflight(const std::string& out_path, const std::string& out_format, bool use_subfolder) const;
  Json render(const std::string& out_path, const std::string& out_format, bool use_subfolder,
              BatchProgress progress_cb = {}) const;
  Json capture(const std::string& out_path, const std::string& out_format, bool use_subfolder,
               BatchProgress progress_cb = {}) const;

  // ---- test render stop
  bool stop_test_render(View& host) const;
  static bool test_stop_esc_only();
  void _test_stop_hint(View& host) const;
  // The test render's stop, or the batch's cancel request; the stop's answer in the first case.
  std::optional<bool> request_cancel(View& host) const;

  // ---- runs
  bool handle_test_render(View& host, const Json& cam = nullptr) const;
  static bool _test_render_checked(View& host, const Json& cam, const std::string& name, const Json& summary,
                                   const std::string& work);
  void handle_capture(View& host) const;
  static void _note_batch_renders(View& host, const Json& summary);
  void handle_render(View& host) const;
  // The preflight issues worded one per line.
  static std::vector<QString> _issue_lines(const Json& items);

  // ---- locks and the batch actions
  void update_summary(View& host) const;
  void set_ui_locked(View& host, bool locked, const std::optional<std::string>& cancel_action = "render") const;
  void set_recovery_locked(View& host, const Json& summary) const;
  bool _require_preview_restored(View& host) const;
};

// Test-render file names: the kept image, the work file beside it and the blank copy. The
// safe name is cut (on a code point) so the longest of the three fits MAX_FILE_NAME_BYTES.
struct TestRenderFiles {
  std::string folder, kept, work;
};
TestRenderFiles _test_render_files(View& host, const std::string& camera_name, Handle handle);
std::string _blank_copy_path(const std::string& work);

// The updater operations the update controller calls; each defaults to the updater's own.
struct UpdaterServices {
  std::function<void(const Json& app_version, const Json& host_version)> configure;
  std::function<std::string()> installed_version;
  std::function<std::string()> install_root;
  std::function<std::string()> staged_version;
  std::function<bool(const std::string& a, const std::string& b)> newer;
  std::function<std::string()> stuck_staged;
  std::function<std::shared_ptr<orvex_updater::Job>(const std::string& kind)> start_job;
  std::function<std::string()> download_page;
};
void set_updater_services_for_tests(UpdaterServices services);

class UpdateController : public QObject {
 public:
  explicit UpdateController(QObject* parent = nullptr);

  static void configure(const Json& app_version, const Json& host_version);
  Json state() const;
  static std::pair<QString, QString> describe(const Json& info);
  Json refresh(View& host) const;
  bool start_check(View& host, bool manual = false);
  bool handle_check(View& host);
  bool warn_stuck_update(View& host) const;
  bool handle_download(View& host);
  bool poll(View& host);
  bool show_deferred(View& host);

  std::shared_ptr<orvex_updater::Job> _job;
  Json _info = Json::object();
  std::optional<std::string> _deferred_error;
  bool _manual = false;
};

// A window place as the store keeps it.
struct StoredPlace {
  std::string screen;
  int x = 0, y = 0;
  bool max = false;
  bool operator==(const StoredPlace&) const = default;
};

class SettingsController : public QObject {
 public:
  using QObject::QObject;

  struct Key {
    const char* name;
    const char* key;
  };
  static constexpr std::array<const char*, 2> SETTINGS_KEY{"Velmar", "Orvex"};
  static constexpr std::array<Key, 14> PREFERENCE_KEYS{{
      {"auto_sync", "Options/auto_sync"},
      {"auto_layer", "Options/auto_layer"},
      {"layer_name", "Options/layer_name"},
      {"hud", "Options/hud"},
      {"out_path", "Batch/out_path"},
      {"out_format", "Batch/out_format"},
      {"subfolder", "Batch/subfolder"},
      {"res_fixed_w", "Batch/res_fixed_w"},
      {"res_fixed_h", "Batch/res_fixed_h"},
      {"res_mode", "Batch/res_mode"},
      {"settings_tab", "General/settings_tab"},
      {"update_auto", "Update/auto_check"},
      {"viewport_vis", "Options/viewport_vis"},
      {"live_view", "Options/live_view"},
  }};
  static constexpr std::array<const char*, 4> INT_PREFERENCES{"res_fixed_w", "res_fixed_h", "res_mode",
                                                              "settings_tab"};
  static constexpr std::array<const char*, 4> PLACE_KEYS{"Window/place_screen", "Window/place_x", "Window/place_y",
                                                         "Window/place_max"};

  static std::string _normalize_profile(const std::optional<std::string>& profile);
  static int _design_px(double value, bool to_device = false);
  static std::pair<std::string, std::string> _window_keys(const std::optional<std::string>& profile);
  static std::pair<std::string, std::string> _column_keys(const std::optional<std::string>& profile);

  void save_window_size(View& host, const std::optional<std::string>& profile = std::nullopt) const;
  bool save_window_place(View& host) const;
  std::optional<StoredPlace> load_window_place() const;
  std::pair<std::optional<int>, std::optional<int>> load_column_widths(const std::optional<std::string>& profile) const;
  void save_column_widths(const std::optional<std::string>& profile, std::optional<double> list_w,
                          std::optional<double> settings_w) const;
  void clear_window_size(const std::optional<std::string>& profile) const;
  std::pair<int, int> load_window_size(View& host, const std::optional<std::string>& profile, int default_w,
                                       int default_h) const;
  void save(View& host) const;
  void load(View& host) const;
};

// The dialog's settings as the store holds them: key names and the record defaults the
// settings controller applies.
namespace settings_table {
inline constexpr std::array<const char*, 4> DIALOG_KEYS{"General/language", "General/view_mode", "General/list_sort",
                                                        "Onboarding/seen_v2"};
inline constexpr std::array<const char*, 4> CAMERA_SETUP_KEYS{"CameraSetup/prefix", "CameraSetup/width",
                                                              "CameraSetup/height", "CameraSetup/lock_aspect"};
inline constexpr std::array<const char*, 4> LEGACY_SIZE_KEYS{"Window/width", "Window/height", "General/window_width",
                                                             "General/window_height"};
inline constexpr const char* LANGUAGE_DEFAULT = "vi";
inline constexpr const char* VIEW_MODE_DEFAULT = "list";
inline constexpr const char* LIST_SORT_DEFAULT = "scene";
inline constexpr const char* PREFIX_DEFAULT = "Orvex_";
inline constexpr int CAMERA_WIDTH_DEFAULT = 1920;
inline constexpr int CAMERA_HEIGHT_DEFAULT = 1080;
inline constexpr bool LOCK_ASPECT_DEFAULT = true;
inline constexpr int WINDOW_FALLBACK_PX = 700;
// Record defaults, one per group of readers.
inline constexpr const char* CAMERA_NAME_DEFAULT = "Camera";           // messages and file names
inline constexpr const char* CAMERA_NAME_LIST_DEFAULT = "";            // filters and summaries
inline constexpr const char* CAMERA_CLASS_DEFAULT = "Camera";          // thumbnails and HUD
inline constexpr const char* CAMERA_CLASS_VIEW_DEFAULT = "Unknown Camera";  // view and card click
inline constexpr long long RESULT_TOTAL_DEFAULT = 0;                   // batch and capture
inline constexpr long long TEST_RESULT_TOTAL_DEFAULT = 1;              // test render
inline constexpr const char* ISSUE_CODE_DEFAULT = "ORX-UNK-000";
}  // namespace settings_table

}  // namespace orvex_controllers

// ---- Camera editor, recipe and visibility controllers ----
#include "dialog/orvex_host.h"
#include "foundation/orvex_runtime.h"

namespace orvex_controllers {

using orvex_host::LegacyWidgetView;
using orvex_host::MenuEntry;
using MaybeHandle = std::optional<Handle>;
using Resolution = std::pair<int, int>;

// The recipe preview service as these controllers reach it: each entry defaults to the
// service (through the core facade where it offers the name). Tests replace entries to script
// raises and malformed or empty answers; an empty entry restores its default.
struct PreviewServices {
  std::function<Json(Handle)> apply;  // full recipe
  std::function<bool()> restore;
  std::function<bool()> is_active;
  std::function<Json()> last_restore_result;
  std::function<MaybeHandle()> active_handle;
  std::function<bool()> discard_if_scene_changed;
  std::function<std::optional<std::string>()> take_save_notice;
  std::function<bool()> is_vis_only;
  std::function<Json(Handle)> apply_vis_only;  // the hide list only
};
void set_preview_services_for_tests(PreviewServices services);
const PreviewServices& preview_services();

// The lens-shift operations of the smart-camera host service. Its module lives above this
// folder, so whoever composes the plug-in binds it; until then every use raises
// orx::RuntimeError, which callers treat as a service that failed to load.
struct ShiftService {
  std::function<std::vector<Handle>()> shift_fix_candidates;
  std::function<bool(const orvex_runtime::HostValue&)> shift_fix_wanted;
  std::function<int(const std::vector<orvex_runtime::HostValue>&)> fix_shift_many;
  std::function<bool(const orvex_runtime::HostValue&)> ignore_shift_fix;
};
void set_shift_service(std::optional<ShiftService> service);

// A translated text with its named fields filled ("{cam}", "{n}", ...).
QString tr_fill(const char* key, std::initializer_list<std::pair<const char*, QString>> fields = {});

// The dialog side of a recipe trial: Try Recipe and Stop trying, the preview controls and
// their three states (idle, trying, recovery), scene-change and save notices, the guard asked
// before another camera is selected or viewed, the recipe summary line and the follow-up of
// a saved recipe field.
class RecipeController : public QObject, public orvex_host::RecipeControllerApi {
 public:
  using QObject::QObject;

  // Service forwards.
  static Json apply(Handle handle);
  static bool restore();
  static bool is_active();
  static Json last_restore_result();

  static void _show_active_controls(LegacyWidgetView& host, const QString& label);
  static void _show_idle_controls(LegacyWidgetView& host);
  static std::string _camera_name(LegacyWidgetView& host, MaybeHandle handle);

  static bool _restore_safely();
  static bool check_scene(LegacyWidgetView& host);
  static std::optional<std::string> check_save_notice(LegacyWidgetView& host);
  static bool guard_camera_change(LegacyWidgetView& host, MaybeHandle target_handle);
  static void update_summary(LegacyWidgetView& host, const Json& app_data = nullptr);
  static bool handle_apply(LegacyWidgetView& host);
  static bool handle_restore(LegacyWidgetView& host);
  static bool ensure_restored(LegacyWidgetView& host);
  // `fields` are further named fields of the text of `key`.
  static QString after_edit(LegacyWidgetView& host, MaybeHandle handle, const std::string& key, bool refresh = false,
                            bool saved = true, std::initializer_list<std::pair<const char*, QString>> fields = {});
  void after_edit(LegacyWidgetView& host, MaybeHandle handle) override { after_edit(host, handle, std::string()); }
};

// The camera editor: the selected camera's lens, resolution and guide, the active camera with
// its overlay and live follow, card selection and viewing, and the lens-shift fix.
class CameraEditorController {
 public:
  // (label, ratio width, ratio height)
  using Ratio = std::tuple<std::string, double, double>;

  // ---- values
  // The shared record of the camera (card payload first, then the list); null when none.
  static Json* _camera_payload(LegacyWidgetView& host, MaybeHandle handle);
  static bool set_lens(LegacyWidgetView& host, const std::string& key, const Json& value);
  static std::optional<Resolution> _parse_resolution(const Json& camera);
  static std::string aspect_label(long long width, long long height, const std::vector<Ratio>& ratios);
  static std::string hud_text(const Json& camera);
  static std::optional<bool> commit_resolution(LegacyWidgetView& host, Handle handle, int width, int height);
  static std::optional<bool> commit_guide(LegacyWidgetView& host, Handle handle, const std::string& guide);
  static std::optional<Resolution> _default_resolution(LegacyWidgetView& host);
  // {name, meta}
  static Json summary(const Json& camera);
  static MaybeHandle displayed_handle(MaybeHandle prefer = std::nullopt);

  // ---- active camera and live follow
  static void apply_active_state(LegacyWidgetView& host, MaybeHandle handle, bool sync_resolution = false);
  static bool follow_viewport(LegacyWidgetView& host, MaybeHandle previous, MaybeHandle handle);

  // ---- card selection and camera view; orx::KeyError for a record without a handle
  static bool handle_card_clicked(LegacyWidgetView& host, const Json& cam, bool force_lazy = false);
  static bool view_camera(LegacyWidgetView& host, const Json& cam, bool live = false);

  // ---- lens-shift fix
  static const ShiftService& _shift_service();
  static std::optional<orvex_runtime::HostValue> _node(MaybeHandle handle);
  static bool refresh_shift_fix(LegacyWidgetView& host, bool scan_all = false, bool announce = false);
  static bool _shift_fix_blocked(const LegacyWidgetView& host);
  static int fix_shift_cameras(LegacyWidgetView& host, bool everything = false);
  static bool ignore_shift_fix(LegacyWidgetView& host);
};

// A camera's hide list in the dialog: the panel rows and card marks, the edits (switch, the
// viewport selection, rows, layers), the "more" menu and the card's context entries, and the
// viewport mode that hides the viewed camera's list.
class VisibilityController : public QObject, public orvex_host::VisibilityControllerApi {
 public:
  using QObject::QObject;

  struct ContextEntries {
    QString title;
    bool on = false;
    std::vector<MenuEntry> entries;  // actions keyed by kind; the information line has no key
  };

  static std::string _name(LegacyWidgetView& host, MaybeHandle handle);
  static QString _detail(const Json& item);
  static Json decorate(Handle handle, const Json& data);
  static void refresh(LegacyWidgetView& host, MaybeHandle handle = std::nullopt);
  static void after_change(LegacyWidgetView& host, MaybeHandle handle, const QString& message = QString());
  static MaybeHandle _target(LegacyWidgetView& host, MaybeHandle handle = std::nullopt);
  static bool toggle(LegacyWidgetView& host, bool checked);
  static bool add_selected(LegacyWidgetView& host, MaybeHandle handle = std::nullopt);
  static long long remove_selected(LegacyWidgetView& host, MaybeHandle handle = std::nullopt);
  // The row's remove request; the panel's rows call it through the view.
  static bool remove_row(LegacyWidgetView& host, MaybeHandle handle, const QString& kind, int index);
  void remove_item(LegacyWidgetView& host, MaybeHandle handle, const QString& kind, int index) override {
    remove_row(host, handle, kind, index);
  }
  static bool show_layer_menu(LegacyWidgetView& host);
  static bool pick_layers(LegacyWidgetView& host, Handle handle);
  static long long select_in_scene(LegacyWidgetView& host);

  // ---- "more" menu and card context actions
  static bool show_more_menu(LegacyWidgetView& host, MaybeHandle handle = std::nullopt, bool at_mouse = false);
  static bool copy_to(LegacyWidgetView& host, Handle handle, const std::vector<Handle>& targets);
  static bool relink(LegacyWidgetView& host, Handle handle);
  static bool clear(LegacyWidgetView& host, Handle handle);
  static ContextEntries context_entries(const Json& cam);
  static bool handle_context_action(LegacyWidgetView& host, const Json& cam, const Json& kind);

  // ---- viewport mode
  static bool on_view(LegacyWidgetView& host, Handle handle);
  static bool check_viewport(LegacyWidgetView& host);
  static bool viewport_mode_toggled(LegacyWidgetView& host, bool checked);
  static void _show_viewport_state(LegacyWidgetView& host, Handle handle, long long count, bool announce = true);
};

}  // namespace orvex_controllers
