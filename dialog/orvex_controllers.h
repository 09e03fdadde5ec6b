// The camera list and thumbnail controllers of the main dialog: which cameras the list shows
// and in which order, the shared progress bar's ownership, the normalised outcome of captures
// and recipe previews, the thumbnail cache folders and the store of thumbnails kept across
// sessions, the background thumbnail queue and the quiet-viewport test that lets it wait for
// the user, and the test renders shown on the big preview.
//
// Controllers keep no state of their own (only `redo_handles`): every operation that needs the
// dialog takes it as `host` and reads and writes its fields. Operations that reach the dialog
// are templates over the host type, so they run on the dialog and on a small test host alike.
// Every deferred step goes through `defer`, which never fires once its context object is gone.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_log.h"
#include "widgets/orvex_widgets.h"

#include <QObject>
#include <QPointer>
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
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvex_controllers {

using orx::Json;
using Handle = std::int64_t;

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
template <class Host>
QObject* context_of(Host& host) {
  return dynamic_cast<QObject*>(&host);
}

// ---------------------------------------------------------------------------------------------
// Controller state on the dialog

// One entry of the background thumbnail queue: (scope generation, camera handle).
using ThumbnailQueueItem = std::pair<long long, Handle>;
// Scene scope: (scene epoch, canonical scene identity).
using ScopeKey = std::pair<long long, std::string>;

// What the user did to the host at one moment: a key or button held, and the active viewport's
// view transform (12 numbers rounded to 3 places; none without the host or when unreadable).
struct ViewportLook {
  bool input_held = false;
  std::optional<std::vector<double>> transform;
};

// The dialog fields these controllers create on first use; the dialog inherits them beside its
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
  std::optional<Json> _thumbs_job;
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
  std::optional<std::map<Handle, Json>> _test_renders;  // camera -> test render entry
  std::optional<std::map<Handle, std::pair<Json, std::optional<ScopeKey>>>> _test_kept_tried;
  QPointer<orvex_widgets::HeroPreviewBox> preview;
  std::string temp_dir;
};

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
};

// ---------------------------------------------------------------------------------------------
// Shared progress bar ownership
//
// The host offers `show_progress(value, maximum)`, `set_progress(value, maximum)`,
// `hide_progress()` and the fields `_progress_generation` (optional integer) and
// `_progress_mode` (optional text).

struct _ProgressContract {
  template <class Host>
  static long long begin(Host& host, const QString& mode, long long total) {
    const long long generation = host._progress_generation.value_or(0) + 1;
    host._progress_generation = generation;
    host._progress_mode = mode;
    host.show_progress(0, clamp_int(std::max(0LL, total)));
    return generation;
  }

  template <class Host>
  static bool _matches(const Host& host, const QString& mode, long long generation) {
    if (host._progress_mode.value_or(QStringLiteral("idle")) != mode) return false;
    return host._progress_generation.value_or(-1) == generation;
  }

  template <class Host>
  static bool update(Host& host, const QString& mode, long long generation, long long processed, long long total) {
    if (!_matches(host, mode, generation)) return false;
    total = std::max(0LL, total);
    processed = std::clamp(processed, 0LL, total);
    host.set_progress(clamp_int(processed), clamp_int(total));
    return true;
  }

  template <class Host>
  static bool finish(Host& host, const QString& mode, long long generation, int delay_ms = 2000) {
    if (!_matches(host, mode, generation)) return false;
    // The pointer is only followed while the context guard of `defer` says the dialog lives.
    auto hide_if_owner = [h = &host, mode, generation] {
      if (!_matches(*h, mode, generation)) return;
      h->hide_progress();
      h->_progress_mode = QStringLiteral("idle");
    };
    if (delay_ms <= 0) {
      hide_if_owner();
    } else {
      defer(context_of(host), delay_ms, hide_if_owner);
    }
    return true;
  }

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

namespace detail {
inline bool flag(bool v, bool) { return v; }
inline bool flag(const std::optional<bool>& v, bool fallback) { return v.value_or(fallback); }
inline std::string text(const std::string& s) { return s; }
inline std::string text(const QString& s) { return s.toStdString(); }
template <class T>
std::string text(const std::optional<T>& v) {
  return v ? text(*v) : std::string();
}
inline long long number(long long v, long long) { return v; }
inline long long number(int v, long long) { return v; }
inline long long number(const std::optional<long long>& v, long long fallback) { return v.value_or(fallback); }
inline long long number(const std::optional<int>& v, long long fallback) { return v.value_or(fallback); }
}  // namespace detail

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

namespace detail {
long long scene_epoch();
std::optional<std::string> scene_identity();
bool scene_watch_start();
void scene_watch_stop();
void render_watch_start(QObject* dialog);
void render_watch_stop();
void log_err(const std::string& what, const std::exception& e);
// Makes `path` and its missing parents as this user's own folders (no link followed).
void make_owned_folder(const std::string& path);
std::string absolute(const std::string& path);
std::optional<std::string> test_render_key(Handle handle);
std::string local_clock_text();  // now as "%H:%M"
std::string base_name(const std::string& path);
// A kept test render as an entry: path, key, when, seconds[, by], kept.
std::optional<Json> kept_entry(Handle handle, const std::string& folder, const Json& stamp, bool& settled);
Json kept_stamp(const std::string& folder);
void set_test_render_by(const std::string& path, const std::string& by);
void keep_test_render(Handle handle, const std::string& path, const Json& key, const Json& seconds,
                      const std::string& by);
void forget_test_render(Handle handle, const std::string& folder);
std::string render_label(const Json& entry);
// The result's errors joined with "; ".
std::string joined_errors(const Json& result);
bool esc_down();
bool needs_fit(Handle handle);  // false when the query fails
std::string capture_thumbnail(Handle handle, const std::string& dir, bool fit_f10);
std::string capture_active(Handle handle, const std::string& dir);
Json capture_last_result();
// Translated text with "{cam}" filled in.
QString cam_text(const char* key, const std::string& cam);
// The card of a camera in the dialog's card map, or null.
template <class Map>
auto card_of(Map& cards, Handle handle) {
  auto found = cards.find(handle);
  if constexpr (std::is_pointer_v<decltype(found)>) {
    return found ? found->data() : nullptr;
  } else {
    return found == cards.end() ? decltype(found->second.data())(nullptr) : found->second.data();
  }
}
// The card's camera name, "Camera" when there is no card or no name.
template <class Host>
std::string card_name(Host& host, Handle handle) {
  auto* card = card_of(host._camera_cards, handle);
  const std::string name = card ? text_form(orx::get(card->_payload, "name")) : std::string();
  return name.empty() ? "Camera" : name;
}
bool is_file(const std::string& path);
}  // namespace detail

class ThumbnailController {
 public:
  static constexpr int PERSIST_DAYS = 30;
  static constexpr int PERSIST_MAX = 300;
  static constexpr int SESSION_DAYS = 7;
  static constexpr int HERO_DELAY_MS = 300;
  static constexpr int IDLE_RECAPTURE_MS = 2000;
  static constexpr int IDLE_RECAPTURE_TRIES = 30;

  // ---- marks and queue entries
  template <class Host>
  static bool _batch_blocked(const Host& host) {
    return detail::flag(host._batch_ui_locked, false) || detail::flag(host._batch_recovery_locked, false);
  }
  template <class Host>
  static void _stop_queue(Host& host) {
    if (host._thumb_timer) host._thumb_timer->stop();
    if (host._idle_timer) host._idle_timer->stop();
  }
  template <class Host>
  static bool can_auto_capture(const Host& host) {
    return detail::flag(host._thumbnail_watcher_trusted, true) && !detail::flag(host._thumbnail_recovery_locked, false);
  }
  static std::string cache_path(const std::string& folder, Handle handle);
  template <class Host>
  static bool is_stale(const Host& host, Handle handle) {
    return host._thumb_stale && host._thumb_stale->contains(handle);
  }
  template <class Host>
  static void mark_stale(Host& host, Handle handle, bool stale = true) {
    if (!host._thumb_stale) host._thumb_stale.emplace();
    if (stale) {
      host._thumb_stale->insert(handle);
    } else {
      host._thumb_stale->erase(handle);
    }
  }
  // The big preview's badge for the selected camera, then its current test render again.
  template <class Host>
  static void mark_hero(Host& host, Handle handle, bool updating = false) {
    if (!host.preview || host._selected_cam_handle != handle) return;
    if (!host.preview->has_image()) {
      host.preview->set_state(QString());
    } else if (updating) {
      host.preview->set_state(QStringLiteral("updating"));
    } else {
      host.preview->set_state(is_stale(host, handle) ? QStringLiteral("stale") : QString());
    }
    show_test_render(host, handle);
  }
  static bool preview_on();
  template <class Host>
  static ThumbnailQueueItem _queue_item(const Host& host, Handle handle) {
    return {detail::number(host._thumbnail_scope_generation, 0), handle};
  }
  template <class Host>
  static ThumbnailQueueItem _item_parts(const Host&, const ThumbnailQueueItem& item) {
    return item;
  }
  // A bare handle is a camera of the current scope generation.
  template <class Host>
  static ThumbnailQueueItem _item_parts(const Host& host, Handle bare) {
    return _queue_item(host, bare);
  }
  template <class Host>
  static void dequeue(Host& host, Handle handle) {
    auto kept = host._thumbnail_queue;
    kept.clear();
    for (const auto& entry : host._thumbnail_queue) {
      if (_item_parts(host, entry).second != handle) kept.push_back(entry);
    }
    host._thumbnail_queue = std::move(kept);
  }

  // ---- viewport look
  static bool _input_held();
  static ViewportLook _max_look();
  template <class Host>
  static void note_max_look(Host& host) {
    host._thumb_last_look = _max_look();
  }
  template <class Host>
  static bool max_quiet(Host& host) {
    ViewportLook fresh = _max_look();
    const bool same_view = !host._thumb_last_look || host._thumb_last_look->transform == fresh.transform;
    const bool held = fresh.input_held;
    host._thumb_last_look = std::move(fresh);
    return !held && same_view;
  }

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
  template <class Host>
  static bool ensure_scene_scope(Host& host, const std::optional<std::string>& explicit_identity = std::nullopt) {
    if (detail::text(host._thumbnail_cache_root).empty()) initialize(host);
    if (!detail::flag(host._thumbnail_watcher_trusted, false)) return false;
    long long epoch = 0;
    std::optional<std::string> identity;
    try {
      epoch = detail::scene_epoch();
      if (explicit_identity) host._thumbnail_identity_override = *explicit_identity;
      std::optional<std::string> raw = host._thumbnail_identity_override;
      if (!raw) raw = detail::scene_identity();
      identity = _canonical_identity(raw);
    } catch (const std::exception& e) {
      detail::log_err("Thumbnail scene scope resolution failed: ", e);
      _disable_auto_cache(host);
      return false;
    }
    if (!identity) {
      _disable_auto_cache(host);
      return false;
    }
    const std::optional<ScopeKey> previous = host._thumbnail_scope_identity;
    const bool was_locked = detail::flag(host._thumbnail_recovery_locked, false);
    ScopeKey key{epoch, *identity};
    if (previous == key) return true;
    const std::string folder = detail::text(host._thumbnail_cache_root) + "/" +
                               detail::text(host._thumbnail_session_id) + "/" + scope_folder_name(epoch, *identity);
    try {
      detail::make_owned_folder(folder);
    } catch (const std::exception& e) {
      detail::log_err("Thumbnail scene cache unavailable: ", e);
      _disable_auto_cache(host);
      return false;
    }
    _stop_queue(host);
    host._thumbnail_queue.clear();
    host._thumbnail_scope_identity = key;
    const long long generation = detail::number(host._thumbnail_scope_generation, 0) + 1;
    host._thumbnail_scope_generation = generation;
    host._thumbnail_queue_generation = generation;
    host._thumbnail_scene_refresh_pending = true;
    host._thumbnail_manual_paths.emplace();
    // A save under another path keeps the lock; a scene open, reset or new lifts it.
    host._thumbnail_recovery_locked = (previous && previous->first == epoch) ? was_locked : false;
    host._thumb_attempted = 0;
    host._thumb_succeeded = 0;
    host._thumb_rendered = 0;
    host._thumb_stale.emplace();
    host.temp_dir = folder;
    _clear_visible_previews(host);
    orvex_log::_dbg("Thumbnail scene scope changed: generation=" + std::to_string(generation));
    return true;
  }

  template <class Host>
  static bool poll_scene_scope(Host& host) {
    ensure_scene_scope(host);
    const bool pending = detail::flag(host._thumbnail_scene_refresh_pending, false);
    const bool busy = _batch_blocked(host) || detail::flag(host._camera_list_loading, false);
    if (!pending || busy) return false;
    host._thumbnail_scene_refresh_pending = false;
    host.refresh_cameras(true);
    return true;
  }

  template <class Host>
  static void _disable_auto_cache(Host& host) {
    host._thumbnail_watcher_trusted = false;
    _stop_queue(host);
    host._thumbnail_queue.clear();
    host._thumbnail_manual_paths.emplace();
    const std::string root = _manual_root_of(host);
    try {
      detail::make_owned_folder(root);
    } catch (const std::exception& e) {
      detail::log_err("Thumbnail manual cache unavailable: ", e);
    }
    host._thumbnail_manual_root = root;
    host.temp_dir = root;
    _clear_visible_previews(host);
  }

  template <class Host>
  static std::string _manual_capture_dir(Host& host) {
    if (detail::text(host._thumbnail_manual_root).empty()) host._thumbnail_manual_root = _manual_root_of(host);
    const std::string folder = detail::text(host._thumbnail_manual_root) + "/" + new_id();
    try {
      detail::make_owned_folder(folder);
      return folder;
    } catch (const std::exception& e) {
      detail::log_err("Thumbnail manual attempt directory failed: ", e);
      return {};
    }
  }

  template <class Host>
  static std::string _capture_dir(Host& host, bool manual) {
    if (ensure_scene_scope(host)) return detail::text(host.temp_dir);
    return manual ? _manual_capture_dir(host) : std::string();
  }

  template <class Host>
  static std::string cache_path_for_host(Host& host, Handle handle) {
    if (ensure_scene_scope(host)) return cache_path(detail::text(host.temp_dir), handle);
    if (!host._thumbnail_manual_paths) return {};
    auto& paths = *host._thumbnail_manual_paths;
    const auto it = paths.find(handle);
    if (it == paths.end()) return {};
    const auto [generation, path] = it->second;
    if (generation != detail::number(host._refresh_gen, 0) || path.empty() || !detail::is_file(path)) {
      paths.erase(it);
      return {};
    }
    return path;
  }

  // ---- lifecycle
  template <class Host>
  static void initialize(Host& host) {
    const std::string root = detail::absolute(detail::text(host.temp_dir));
    host._thumbnail_cache_root = root;
    bool root_ok = true;
    try {
      secure_root(root);  // the cache root is this user's own before anything is read from it
      _prune_cache(root);
    } catch (const std::exception& e) {
      detail::log_err("Thumbnail cache root unavailable: ", e);
      root_ok = false;
    }
    host._thumbnail_session_id = new_id();
    host._thumbnail_scope_identity.reset();
    host._thumbnail_scope_generation = 0;
    host._thumbnail_queue_generation = 0;
    host._thumbnail_scene_refresh_pending = false;
    host._thumbnail_recovery_locked = false;
    host._thumbnail_manual_paths.emplace();
    host._thumb_attempted = 0;
    host._thumb_succeeded = 0;
    host._thumb_rendered = 0;
    host._thumb_stale.emplace();
    host._hero_capture_gen = 0;
    try {
      host._thumbnail_watcher_trusted = root_ok && detail::scene_watch_start();
    } catch (const std::exception& e) {
      detail::log_err("Thumbnail scene watcher start failed: ", e);
      host._thumbnail_watcher_trusted = false;
    }
    try {
      detail::render_watch_start(context_of(host));
    } catch (const std::exception& e) {
      detail::log_err("Max render watcher start failed: ", e);
    }
    if (detail::flag(host._thumbnail_watcher_trusted, false)) {
      ensure_scene_scope(host);
      host._thumbnail_scene_refresh_pending = false;
    } else {
      _disable_auto_cache(host);
    }
  }

  template <class Host>
  static void shutdown(Host& host) {
    host._hero_capture_gen = detail::number(host._hero_capture_gen, 0) + 1;
    host._thumbs_job.reset();
    _stop_queue(host);
    host._thumbnail_manual_paths.emplace();
    try {
      detail::scene_watch_stop();
    } catch (const std::exception& e) {
      detail::log_err("Thumbnail scene watcher stop failed: ", e);
    }
    try {
      detail::render_watch_stop();
    } catch (const std::exception& e) {
      detail::log_err("Max render watcher stop failed: ", e);
    }
  }

  template <class Host>
  static void _clear_visible_previews(Host& host) {
    for (auto& [handle, card] : host._camera_cards) {
      if (card) card->set_preview(QString());
    }
    if (host.preview) host.preview->set_placeholder();
  }

  template <class Host>
  static void pause_for_batch(Host& host) {
    const bool running =
        (host._thumb_timer && host._thumb_timer->isActive()) || (host._idle_timer && host._idle_timer->isActive());
    host._thumbnail_paused_for_batch = detail::flag(host._thumbnail_paused_for_batch, false) || running;
    _stop_queue(host);
  }

  template <class Host>
  static void resume_after_batch(Host& host) {
    if (!detail::flag(host._thumbnail_paused_for_batch, false)) return;
    host._thumbnail_paused_for_batch = false;
    if (_batch_blocked(host) || !can_auto_capture(host) || host._thumbnail_queue.empty() ||
        detail::number(host._thumb_attempted, 0) >= host.THUMB_MAX_) {
      return;
    }
    if (detail::flag(host._user_active, false)) {
      if (host._idle_timer) host._idle_timer->start();
    } else if (host._thumb_timer) {
      host._thumb_timer->start();
    }
    note_max_look(host);
  }

  // ---- test renders on the big preview
  template <class Host>
  static std::string _test_render_folder(const Host& host) {
    std::string root = detail::text(host._thumbnail_cache_root);
    if (root.empty()) {
      const std::string temp = detail::text(host.temp_dir);
      root = detail::absolute(temp.empty() ? "." : temp);
    }
    return root + "/test_render";
  }

  template <class Host>
  static std::optional<Json> test_render_entry(Host& host, Handle handle) {
    if (!host._test_renders || !host._test_renders->contains(handle)) return _kept_test_render(host, handle);
    const Json entry = host._test_renders->at(handle);
    const std::optional<std::string> present = detail::test_render_key(handle);
    const Json noted = orx::get(entry, "key");
    const bool exists = detail::is_file(text_form(orx::get(entry, "path")));
    if (!present && exists) return std::nullopt;  // cannot be compared now: neither shown nor dropped
    const bool same = present ? (noted.is_string() && noted.get<std::string>() == *present) : noted.is_null();
    if (same && exists) return entry;
    host._test_renders->erase(handle);
    orvex_log::_info("test render dropped: handle=" + std::to_string(handle) + (same ? " file gone" : " key changed"));
    return std::nullopt;
  }

  template <class Host>
  static std::optional<Json> _kept_test_render(Host& host, std::optional<Handle> handle) {
    if (!handle) return std::nullopt;
    try {
      const std::string folder = _test_render_folder(host);
      const Json stamp = detail::kept_stamp(folder);
      if (!orx::truthy(stamp)) return std::nullopt;
      std::pair<Json, std::optional<ScopeKey>> mark{stamp, host._thumbnail_scope_identity};
      if (host._test_kept_tried && host._test_kept_tried->contains(*handle) &&
          host._test_kept_tried->at(*handle) == mark) {
        return std::nullopt;
      }
      bool settled = false;
      std::optional<Json> entry = detail::kept_entry(*handle, folder, stamp, settled);
      if (settled) {
        if (!host._test_kept_tried) host._test_kept_tried.emplace();
        (*host._test_kept_tried)[*handle] = std::move(mark);
      }
      if (!entry) return std::nullopt;
      if (!host._test_renders) host._test_renders.emplace();
      (*host._test_renders)[*handle] = *entry;
      orvex_log::_info("test render taken again from an earlier window / session: handle=" + std::to_string(*handle) +
                       " file=" + detail::base_name(text_form((*entry)["path"])));
      return entry;
    } catch (const std::exception& e) {
      orvex_log::_dbg(std::string("Kept test render lookup failed: ") + e.what());
      return std::nullopt;
    }
  }

  template <class Host>
  static void note_test_render(Host& host, Handle handle, const std::string& path, const Json& seconds,
                               const std::string& by = "") {
    const std::optional<std::string> key = detail::test_render_key(handle);
    Json entry = Json::object();
    entry["path"] = path;
    entry["key"] = key ? Json(*key) : Json();
    entry["when"] = detail::local_clock_text();
    entry["seconds"] = seconds;
    if (!by.empty()) entry["by"] = by;
    if (!host._test_renders) host._test_renders.emplace();
    (*host._test_renders)[handle] = entry;
    try {
      detail::set_test_render_by(path, by);
    } catch (const std::exception& e) {
      orvex_log::_dbg(std::string("Test render mark not set: ") + e.what());
    }
    try {
      detail::keep_test_render(handle, path, entry["key"], seconds, by);
    } catch (const std::exception& e) {
      orvex_log::_dbg(std::string("Test render not noted for later: ") + e.what());
    }
    show_test_render(host, handle);
  }

  template <class Host>
  static void drop_test_render(Host& host, Handle handle) {
    if (host._test_renders) host._test_renders->erase(handle);
    try {
      detail::forget_test_render(handle, _test_render_folder(host));
    } catch (const std::exception& e) {
      orvex_log::_dbg(std::string("Kept test render not forgotten: ") + e.what());
    }
    show_test_render(host, handle);
  }

  template <class Host>
  static bool show_test_render(Host& host, Handle handle) {
    if (!host.preview) return false;
    if (host._selected_cam_handle != handle) return false;
    const std::optional<Json> entry = test_render_entry(host, handle);
    if (!entry) {
      host.preview->clear_render();
      return false;
    }
    return host.preview->set_render(QString::fromStdString(text_form((*entry)["path"])),
                                    QString::fromStdString(detail::render_label(*entry)));
  }

  // ---- host thumbnail capture
  static std::string capture_thumbnail(Handle handle, const std::string& temp_dir, bool fit_f10 = false) {
    return detail::capture_thumbnail(handle, temp_dir, fit_f10);
  }
  static Json capture_thumbnail_result(Handle handle, const std::string& temp_dir, bool fit_f10 = false) {
    const std::string path = capture_thumbnail(handle, temp_dir, fit_f10);
    return _OperationResultAdapter::capture(path, detail::capture_last_result());
  }
  static std::string capture_active(Handle handle, const std::string& temp_dir) {
    return detail::capture_active(handle, temp_dir);
  }
  static Json _failed_capture(const char* code, bool scene_safe, const std::string& error);

  template <class Host>
  static Json capture_result_for_host(Host& host, Handle handle, bool manual = true, bool background = false,
                                      bool fit_f10 = false) {
    if (detail::flag(host._thumbnail_recovery_locked, false)) {
      return _failed_capture("ORX-RST-004", false, "Viewport recovery is required before another capture");
    }
    const std::string dir = _capture_dir(host, manual);
    if (dir.empty()) return _failed_capture("ORX-CAP-002", true, "Thumbnail cache scope is unavailable");
    if (background) host._thumb_attempted = detail::number(host._thumb_attempted, 0) + 1;
    Json result;
    try {
      result = capture_thumbnail_result(handle, dir, fit_f10);
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("ORX-CAP-002 Thumbnail capture failed: ") + e.what());
      result = _failed_capture("ORX-CAP-002", true, e.what());
    }
    if (orx::get(result, "scene_safe", true) != false) return result;
    _unsafe_restore(host, handle, detail::card_name(host, handle), background);
    return result;
  }

  template <class Host>
  static std::string capture_for_host(Host& host, Handle handle, bool manual = true) {
    const Json result = capture_result_for_host(host, handle, manual);
    return orx::get(result, "ok") == true ? text_form(orx::get(result, "value")) : std::string();
  }

  template <class Host>
  static std::string capture_active_for_host(Host& host, Handle handle, bool manual = true) {
    if (detail::flag(host._thumbnail_recovery_locked, false)) return {};
    const std::string dir = _capture_dir(host, manual);
    const std::string path = dir.empty() ? std::string() : capture_active(handle, dir);
    Json diagnostics = Json::object();
    if (!dir.empty()) {
      try {
        diagnostics = detail::capture_last_result();
      } catch (const std::exception&) {
        diagnostics = Json::object();
      }
    }
    if (orx::get(diagnostics, "viewport_restore_ok") == false) {
      _unsafe_restore(host, handle, detail::card_name(host, handle));
      return {};
    }
    if (!path.empty() && detail::flag(host._thumbnail_watcher_trusted, false)) {
      mark_stale(host, handle, false);
      persist(host, handle, path);
    }
    return path;
  }

  // The user's recapture of one camera; true when its thumbnail was updated.
  template <class Host>
  static bool update_thumbnail(Host& host, Handle handle, const Json& camera) {
    host._hero_capture_gen = detail::number(host._hero_capture_gen, 0) + 1;
    if constexpr (requires { host.center_show_viewport(handle); }) {
      host.center_show_viewport(handle);
    } else {
      drop_test_render(host, handle);
    }
    dequeue(host, handle);
    const Json result = capture_result_for_host(host, handle, true);
    std::string name = text_form(orx::get(camera, "name"));
    if (name.empty()) name = "Camera";
    if (orx::get(result, "ok") != true) {
      std::string code = text_form(orx::get(result, "code"));
      if (code.empty()) code = "ORX-CAP-002";
      orvex_log::_err(code + " Update Preview failed for camera " + std::to_string(handle) + ": " +
                      detail::joined_errors(result));
      const bool safe = orx::get(result, "scene_safe", true) != false;
      host.show_status(detail::cam_text(safe ? "status_thumb_failed" : "status_thumb_restore_failed", name));
      return false;
    }
    const std::string path = text_form(orx::get(result, "value"));
    const bool trusted = detail::flag(host._thumbnail_watcher_trusted, false);
    if (!trusted) {
      if (!host._thumbnail_manual_paths) host._thumbnail_manual_paths.emplace();
      (*host._thumbnail_manual_paths)[handle] = {detail::number(host._refresh_gen, 0), path};
    }
    if (auto* card = detail::card_of(host._camera_cards, handle)) card->set_preview(QString::fromStdString(path));
    mark_stale(host, handle, false);
    if (trusted) persist(host, handle, path);
    if (host._selected_cam_handle == handle && host.preview) {
      std::string cls = text_form(orx::get(camera, "class"));
      if (cls.empty()) cls = "Camera";
      host.preview->set_item(QString::fromStdString(path), QString::fromStdString(cls));
      mark_hero(host, handle);
    }
    host.show_status(detail::cam_text("status_thumb_updated", name));
    return true;
  }

  template <class Host>
  static void _unsafe_restore(Host& host, Handle handle, const std::string& camera_name, bool background = false) {
    host._thumbnail_recovery_locked = true;
    _stop_queue(host);
    host._thumbnail_queue.clear();
    host.show_status(detail::cam_text(
        background ? "status_thumb_background_restore_failed" : "status_thumb_restore_failed", camera_name));
    try {
      host._sync_active_camera_indicator();
    } catch (const std::exception&) {
      // the dialog's widgets are already gone
    }
    orvex_log::_err("ORX-RST-004 Thumbnail automation stopped for camera " + std::to_string(handle));
  }

  // ---- fresh thumbnails and the selected camera's preview
  template <class Host>
  static void note_fresh(Host& host, Handle handle, const std::string& path) {
    if (path.empty() || !detail::is_file(path)) return;
    if (!detail::flag(host._thumbnail_watcher_trusted, true)) {
      if (!host._thumbnail_manual_paths) host._thumbnail_manual_paths.emplace();
      (*host._thumbnail_manual_paths)[handle] = {detail::number(host._refresh_gen, 0), path};
    }
    mark_stale(host, handle, preview_on());
    dequeue(host, handle);
    auto* card = detail::card_of(host._camera_cards, handle);
    if (card) card->set_preview(QString::fromStdString(path));
    if (host._selected_cam_handle == handle) {
      host._hero_capture_gen = detail::number(host._hero_capture_gen, 0) + 1;
      std::string cls = card ? text_form(orx::get(card->_payload, "class")) : std::string();
      if (cls.empty()) cls = "Camera";
      if (host.preview) host.preview->set_item(QString::fromStdString(path), QString::fromStdString(cls));
      mark_hero(host, handle);
    }
    persist(host, handle, path);
  }

  template <class Host>
  static bool refresh_selected(Host& host, Handle handle, const std::optional<Json>& camera = std::nullopt) {
    if (_batch_blocked(host) || detail::flag(host._thumbnail_recovery_locked, false)) {
      mark_hero(host, handle);
      return false;
    }
    const long long generation = detail::number(host._hero_capture_gen, 0) + 1;
    host._hero_capture_gen = generation;
    mark_hero(host, handle, true);
    defer(context_of(host), HERO_DELAY_MS, [h = &host, handle, generation, camera] {
      if (detail::number(h->_hero_capture_gen, -1) != generation) return;
      if (h->_selected_cam_handle != handle) return;
      _capture_selected(*h, handle, camera);
    });
    return true;
  }

  template <class Host>
  static bool _capture_selected(Host& host, Handle handle, const std::optional<Json>& = std::nullopt) {
    if (_batch_blocked(host) || !detail::card_of(host._camera_cards, handle)) {
      mark_hero(host, handle);
      return false;
    }
    const Json result = capture_result_for_host(host, handle, true);
    const std::string path = text_form(orx::get(result, "value"));
    if (orx::get(result, "ok") == true && !path.empty()) {
      note_fresh(host, handle, path);
      return true;
    }
    std::string code = text_form(orx::get(result, "code"));
    if (code.empty()) code = "ORX-CAP-002";
    orvex_log::_err(code + " Preview capture failed for camera " + std::to_string(handle) + ": " +
                    detail::joined_errors(result));
    if (host.preview && host.preview->has_image()) mark_stale(host, handle);
    mark_hero(host, handle);
    return false;
  }

  // ---- idle recapture of the selected camera
  template <class Host>
  static bool recapture_when_idle(Host& host, std::optional<Handle> handle) {
    if (!handle || host._selected_cam_handle != handle) return false;
    mark_stale(host, *handle);
    mark_hero(host, *handle);
    const long long generation = detail::number(host._hero_capture_gen, 0) + 1;
    host._hero_capture_gen = generation;
    note_max_look(host);
    _schedule_recapture_check(host, *handle, generation, 0);
    return true;
  }

  template <class Host>
  static void _schedule_recapture_check(Host& host, Handle handle, long long generation, int attempt) {
    defer(context_of(host), IDLE_RECAPTURE_MS, [h = &host, handle, generation, attempt] {
      if (detail::number(h->_hero_capture_gen, -1) != generation) return;
      if (h->_selected_cam_handle != handle) return;
      if (_batch_blocked(*h) || detail::flag(h->_thumbnail_recovery_locked, false)) return;
      if (max_quiet(*h)) {
        _capture_selected(*h, handle);
      } else if (attempt < IDLE_RECAPTURE_TRIES) {
        _schedule_recapture_check(*h, handle, generation, attempt + 1);
      }
    });
  }

  // ---- background queue
  template <class Host>
  static bool enqueue(Host& host, Handle handle, bool front = false) {
    if (!ensure_scene_scope(host) || !can_auto_capture(host)) return false;
    const long long generation = detail::number(host._thumbnail_scope_generation, 0);
    if (detail::number(host._thumbnail_queue_generation, generation) != generation) {
      host._thumbnail_queue.clear();
      host._thumbnail_queue_generation = generation;
    }
    dequeue(host, handle);
    auto entry = _entry_for(host, handle);
    if (front) {
      host._thumbnail_queue.insert(host._thumbnail_queue.begin(), entry);
    } else {
      host._thumbnail_queue.push_back(entry);
    }
    return true;
  }

  // One step of the background queue, run by the dialog's 600 ms thumbnail timer.
  template <class Host>
  static void process_next(Host& host) {
    if (detail::esc_down()) return;
    if (host._thumbs_job) {
      if (host._thumb_timer) host._thumb_timer->stop();
      return;
    }
    if (_batch_blocked(host)) {
      pause_for_batch(host);
      return;
    }
    if (!ensure_scene_scope(host) || !can_auto_capture(host)) {
      _stop_queue(host);
      host._thumbnail_queue.clear();
      return;
    }
    const long long generation = detail::number(host._thumbnail_scope_generation, 0);
    if (detail::number(host._thumbnail_queue_generation, generation) != generation) {
      _stop_queue(host);
      host._thumbnail_queue.clear();
      host._thumbnail_queue_generation = generation;
      return;
    }
    if (host._thumbnail_queue.empty()) {
      if (host._thumb_timer) host._thumb_timer->stop();
      orvex_log::_dbg("Thumbnail queue complete (" + std::to_string(detail::number(host._thumb_succeeded, 0)) +
                      " captured, " + std::to_string(detail::number(host._thumb_attempted, 0)) + " attempted)");
      return;
    }
    if (detail::number(host._thumb_attempted, 0) >= host.THUMB_MAX_) {
      if (host._thumb_timer) host._thumb_timer->stop();
      orvex_log::_dbg("Thumbnail queue stopped: reached max cap (" + std::to_string(host.THUMB_MAX_) + ")");
      return;
    }
    if (!host._user_active && !max_quiet(host)) host._user_active = true;
    if (host._user_active) {
      if (host._thumb_timer) host._thumb_timer->stop();
      orvex_log::_dbg("Thumbnail queue paused: user active (" + std::to_string(host._thumbnail_queue.size()) +
                      " remaining)");
      if (host._idle_timer) host._idle_timer->start();
      note_max_look(host);
      return;
    }
    const auto [item_generation, handle] = _item_parts(host, host._thumbnail_queue.front());
    host._thumbnail_queue.erase(host._thumbnail_queue.begin());
    if (item_generation != generation) return;
    auto* card = detail::card_of(host._camera_cards, handle);
    if (!card) return;
    const std::string cached = cache_path_for_host(host, handle);
    const bool selected = host._selected_cam_handle == handle;
    const bool selected_stale = selected && is_stale(host, handle);
    const bool cached_exists = !cached.empty() && detail::is_file(cached);
    const auto show_on_hero = [&](const std::string& path) {
      std::string cls = text_form(orx::get(card->_payload, "class"));
      if (cls.empty()) cls = "Camera";
      if (host.preview) host.preview->set_item(QString::fromStdString(path), QString::fromStdString(cls));
      mark_hero(host, handle);
    };
    if (cached_exists && !selected_stale) {
      card->set_preview(QString::fromStdString(cached));
      if (selected) show_on_hero(cached);
      return;
    }
    const bool fit = detail::needs_fit(handle);
    const Json result = capture_result_for_host(host, handle, false, true, fit);
    if (orx::get(result, "ok") != true) {
      if (orx::get(result, "scene_safe", true) == false) return;
      if (selected_stale && cached_exists) {
        mark_hero(host, handle);
        return;
      }
      card->set_preview(QString());
      if (selected && host.preview) host.preview->set_placeholder();
      return;
    }
    const std::string path = text_form(orx::get(result, "value"));
    if (path.empty() || !(card = detail::card_of(host._camera_cards, handle))) return;
    card->set_preview(QString::fromStdString(path));
    mark_stale(host, handle, fit || preview_on());
    if (!fit) persist(host, handle, path);
    host._thumb_succeeded = detail::number(host._thumb_succeeded, 0) + 1;
    host._thumb_rendered = host._thumb_rendered + 1;
    if (selected) show_on_hero(path);
    orvex_log::_dbg("BG captured #" + std::to_string(detail::number(host._thumb_succeeded, 0)) + ": handle=" +
                    std::to_string(handle) + " (" + std::to_string(host._thumbnail_queue.size()) + " left)");
  }

  template <class Host>
  static std::vector<Handle> visible_handles(Host& host) {
    return host.visible_card_handles();
  }

  template <class Host>
  static void reprioritize(Host& host) {
    if (host._thumbnail_queue.empty()) return;
    const std::vector<Handle> order = host.ordered_card_handles();
    if (order.empty()) return;
    const std::vector<Handle> visible = host._get_visible_handles();
    if (visible.empty()) return;
    std::optional<std::size_t> first;
    for (Handle h : visible) {
      const auto it = std::find(order.begin(), order.end(), h);
      if (it != order.end()) first = std::min(first.value_or(order.size()), std::size_t(it - order.begin()));
    }
    if (!first) return;
    const std::size_t start = *first >= 2 ? *first - 2 : 0;
    std::vector<Handle> rotated(order.begin() + static_cast<std::ptrdiff_t>(start), order.end());
    rotated.insert(rotated.end(), order.begin(), order.begin() + static_cast<std::ptrdiff_t>(start));
    using Entry = typename std::decay_t<decltype(host._thumbnail_queue)>::value_type;
    std::map<Handle, Entry> by_handle;  // a later entry of one camera wins
    for (const auto& entry : host._thumbnail_queue) by_handle.insert_or_assign(_item_parts(host, entry).second, entry);
    auto fresh = host._thumbnail_queue;
    fresh.clear();
    std::set<Handle> placed;
    for (Handle h : rotated) {
      const auto it = by_handle.find(h);
      if (it != by_handle.end() && placed.insert(h).second) fresh.push_back(it->second);
    }
    if (fresh == host._thumbnail_queue) return;
    host._thumbnail_queue = std::move(fresh);
    orvex_log::_dbg("Queue reprioritized: starting from index " + std::to_string(start) + " (visible: " +
                    std::to_string(visible.size()) + " cameras)");
  }

  // ---- user activity
  template <class Host>
  static void mark_user_active(Host& host) {
    host._user_active = true;
    if (_batch_blocked(host)) {
      pause_for_batch(host);
      return;
    }
    if (host._thumbnail_queue.empty()) return;
    if (host._thumb_timer) host._thumb_timer->stop();
    if (host._idle_timer) host._idle_timer->start();
    note_max_look(host);
  }

  template <class Host>
  static void on_user_idle(Host& host) {
    if (_batch_blocked(host)) {
      pause_for_batch(host);
      return;
    }
    if (host._thumbs_job) return;
    if (!max_quiet(host)) {
      if (host._idle_timer) host._idle_timer->start();
      return;
    }
    host._user_active = false;
    if (!can_auto_capture(host) || host._thumbnail_queue.empty()) return;
    if (host._thumb_timer && host._thumb_timer->isActive()) return;
    if (detail::number(host._thumb_attempted, 0) >= host.THUMB_MAX_) return;
    host._reprioritize_queue();
    orvex_log::_dbg("User idle; resuming thumbnail queue (" + std::to_string(host._thumbnail_queue.size()) +
                    " remaining)");
    if (host._thumb_timer) host._thumb_timer->start();
  }

 private:
  // A queue entry in the form the dialog's queue holds: a pair, or a bare handle.
  template <class Host>
  static auto _entry_for(const Host& host, Handle handle) {
    using Entry = typename std::decay_t<decltype(host._thumbnail_queue)>::value_type;
    if constexpr (std::is_same_v<Entry, Handle>) {
      return handle;
    } else {
      return Entry(_queue_item(host, handle));
    }
  }

  template <class Host>
  static std::string _manual_root_of(const Host& host) {
    std::string root = detail::text(host._thumbnail_cache_root);
    if (root.empty()) root = detail::absolute(detail::text(host.temp_dir));
    std::string session = detail::text(host._thumbnail_session_id);
    if (session.empty()) session = new_id();
    return root + "/" + session + "/manual";
  }

 public:
  // ---- kept thumbnails
  template <class Host>
  static std::string _persist_dir(const Host& host, const std::string& scene_key) {
    return detail::text(host._thumbnail_cache_root) + "/persist/" + scene_key;
  }
  template <class Host>
  static std::string seed_from_persistent(Host& host, Handle handle) {
    if (!detail::flag(host._thumbnail_watcher_trusted, true)) return {};
    return _seed(_persist_dir(host, ""), detail::text(host.temp_dir), handle);
  }
  template <class Host>
  static void persist(Host& host, Handle handle, const std::string& path) {
    if (!detail::flag(host._thumbnail_watcher_trusted, false)) return;
    _keep(_persist_dir(host, ""), handle, path);
  }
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

namespace orvex_host {
class LegacyWidgetView;
}
namespace orvex_updater {
class Job;
}

namespace orvex_controllers {

using Host = orvex_host::LegacyWidgetView;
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
  void _show_result_details(Host& host, const Json& summary, const std::string& operation = "batch") const;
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
  bool stop_test_render(Host& host) const;
  static bool test_stop_esc_only();
  void _test_stop_hint(Host& host) const;
  // The test render's stop, or the batch's cancel request; the stop's answer in the first case.
  std::optional<bool> request_cancel(Host& host) const;

  // ---- runs
  bool handle_test_render(Host& host, const Json& cam = nullptr) const;
  static bool _test_render_checked(Host& host, const Json& cam, const std::string& name, const Json& summary,
                                   const std::string& work);
  void handle_capture(Host& host) const;
  static void _note_batch_renders(Host& host, const Json& summary);
  void handle_render(Host& host) const;
  // The preflight issues worded one per line.
  static std::vector<QString> _issue_lines(const Json& items);

  // ---- locks and the batch actions
  void update_summary(Host& host) const;
  void set_ui_locked(Host& host, bool locked, const std::optional<std::string>& cancel_action = "render") const;
  void set_recovery_locked(Host& host, const Json& summary) const;
  bool _require_preview_restored(Host& host) const;
};

// Test-render file names: the kept image, the work file beside it and the blank copy. The
// safe name is cut (on a code point) so the longest of the three fits MAX_FILE_NAME_BYTES.
struct TestRenderFiles {
  std::string folder, kept, work;
};
TestRenderFiles _test_render_files(Host& host, const std::string& camera_name, Handle handle);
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
  Json refresh(Host& host) const;
  bool start_check(Host& host, bool manual = false);
  bool handle_check(Host& host);
  bool warn_stuck_update(Host& host) const;
  bool handle_download(Host& host);
  bool poll(Host& host);
  bool show_deferred(Host& host);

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

  void save_window_size(Host& host, const std::optional<std::string>& profile = std::nullopt) const;
  bool save_window_place(Host& host) const;
  std::optional<StoredPlace> load_window_place() const;
  std::pair<std::optional<int>, std::optional<int>> load_column_widths(const std::optional<std::string>& profile) const;
  void save_column_widths(const std::optional<std::string>& profile, std::optional<double> list_w,
                          std::optional<double> settings_w) const;
  void clear_window_size(const std::optional<std::string>& profile) const;
  std::pair<int, int> load_window_size(Host& host, const std::optional<std::string>& profile, int default_w,
                                       int default_h) const;
  void save(Host& host) const;
  void load(Host& host) const;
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
