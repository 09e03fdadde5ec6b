// A small stand-in for the main dialog: the fields the controllers read and write, recorders
// for the view calls they make, and a clock that runs deferred steps when the test says so.
#pragma once

#include "dialog/orvex_controllers.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ctl_test {

using namespace orvex_controllers;

// A card or big preview that records what it was asked to show.
struct FakeCard : QObject {
  Json _payload = Json::object();
  std::vector<QString> previews;
  void set_preview(const QString& path) { previews.push_back(path); }
};
struct FakePreview : QObject {
  int placeholders = 0;
  void set_placeholder() { ++placeholders; }
  std::vector<std::string> renders;  // "path | label", or "clear"
  bool set_render(const QString& path, const QString& label) {
    renders.push_back(path.toStdString() + " | " + label.toStdString());
    return true;
  }
  void clear_render() { renders.push_back("clear"); }
  std::vector<std::string> items;  // "path | class"
  void set_item(const QString& path, const QString& cls) {
    items.push_back(path.toStdString() + " | " + cls.toStdString());
  }
  bool image = true;
  bool has_image() const { return image; }
  std::vector<QString> states;
  void set_state(const QString& state) { states.push_back(state); }
};

struct FakeHost : QObject {
  // progress
  std::optional<long long> _progress_generation;
  std::optional<QString> _progress_mode;
  std::vector<std::string> bar;  // "show 0/5", "set 2/5", "hide"
  void show_progress(int v, int m) { bar.push_back("show " + std::to_string(v) + "/" + std::to_string(m)); }
  void set_progress(int v, int m) { bar.push_back("set " + std::to_string(v) + "/" + std::to_string(m)); }
  void hide_progress() { bar.push_back("hide"); }

  // thumbnails
  bool _batch_ui_locked = false;
  bool _batch_recovery_locked = false;
  QPointer<QTimer> _thumb_timer;
  QPointer<QTimer> _idle_timer;
  std::optional<bool> _thumbnail_watcher_trusted;
  std::optional<bool> _thumbnail_recovery_locked;
  std::optional<std::set<Handle>> _thumb_stale;
  std::vector<ThumbnailQueueItem> _thumbnail_queue;
  std::optional<long long> _thumbnail_scope_generation;
  std::optional<ViewportLook> _thumb_last_look;
  std::optional<std::string> _thumbnail_cache_root;
  std::string temp_dir;

  // scope and lifecycle
  std::optional<std::string> _thumbnail_session_id;
  std::optional<ScopeKey> _thumbnail_scope_identity;
  std::optional<long long> _thumbnail_queue_generation;
  std::optional<bool> _thumbnail_scene_refresh_pending;
  std::optional<std::string> _thumbnail_identity_override;
  std::optional<std::string> _thumbnail_manual_root;
  std::optional<std::map<Handle, std::pair<long long, std::string>>> _thumbnail_manual_paths;
  std::optional<long long> _thumb_attempted, _thumb_succeeded;
  int _thumb_rendered = 0;
  std::optional<long long> _hero_capture_gen;
  std::optional<std::string> _thumbs_job;
  bool _thumbnail_paused_for_batch = false;
  bool _user_active = false;
  bool _camera_list_loading = false;
  int _refresh_gen = 0;
  int THUMB_MAX_ = 30;
  std::map<Handle, QPointer<FakeCard>> _camera_cards;
  std::optional<Handle> _selected_cam_handle;
  std::optional<std::map<Handle, Json>> _test_renders;
  std::optional<std::map<Handle, std::pair<Json, std::optional<ScopeKey>>>> _test_kept_tried;
  QPointer<FakePreview> preview;
  std::vector<Handle> order, visible;  // cards in layout order, cards in view
  std::vector<Handle> ordered_card_handles() const { return order; }
  std::vector<Handle> visible_card_handles() const { return visible; }
  std::vector<Handle> _get_visible_handles() { return ThumbnailController::visible_handles(*this); }
  int reprioritized = 0;
  void _reprioritize_queue() {
    ++reprioritized;
    ThumbnailController::reprioritize(*this);
  }
  std::vector<QString> statuses;
  void show_status(const QString& text) { statuses.push_back(text); }
  int ticks = 0;
  void _sync_active_camera_indicator() { ++ticks; }
  std::vector<bool> refreshes;
  void refresh_cameras(bool force_rebuild) { refreshes.push_back(force_rebuild); }
};

// Deferred steps wait here until `advance` moves the clock past their time; steps scheduled
// while running are run too when they fall inside the same advance.
struct FakeClock {
  struct Step {
    long long due;
    long long order;
    int delay;
    Deferred fn;
  };
  long long now = 0;
  long long seq = 0;
  std::vector<Step> pending;

  FakeClock() {
    set_scheduler_for_tests([this](int ms, Deferred fn) { pending.push_back({now + ms, seq++, ms, std::move(fn)}); });
  }
  ~FakeClock() { set_scheduler_for_tests({}); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void advance(long long ms) {
    const long long until = now + ms;
    for (;;) {
      auto next = std::min_element(pending.begin(), pending.end(), [](const Step& a, const Step& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
      });
      if (next == pending.end() || next->due > until) break;
      Step step = std::move(*next);
      pending.erase(next);
      now = step.due;
      step.fn();
    }
    now = until;
  }
};

}  // namespace ctl_test
