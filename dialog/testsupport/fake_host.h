// The test dialog as the list and thumbnail controllers see it: it records the view calls and
// dialog operations they make (progress bar, status line, big preview, camera refreshes, the
// periodic tick, queue reordering), answers the card order and visible cards the test sets, and
// carries a clock that runs deferred steps when the test says so.
#pragma once

#include "dialog/orvex_controllers.h"
#include "dialog/testsupport/test_view_dialog.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dialog_test {

using orx::Json;

// What the big preview was asked to show.
struct HeroRecord {
  int placeholders = 0;
  QString placeholder;  // the kind of the last one
  std::vector<std::string> renders;  // "path | label", or "clear"
  std::vector<std::string> items;    // "path | class"
  std::vector<QString> states;
  bool image = true;  // what `hero_has_image` answers
};

class FakeHost : public TestViewDialog {
 public:
  explicit FakeHost(QWidget* parent = nullptr);

  // The dialog's two thumbnail timers, as the dialog makes them: the queue step every 600 ms,
  // the idle check once after 1000 ms. Neither is connected or started.
  void add_timers();

  // A camera card of this dialog for `handle` (replacing one there).
  orvex_widgets::CameraCard* add_card(Handle handle, const Json& payload);

  // ---- Recorded view calls ----
  std::vector<std::string> bar;  // "show 0/5", "set 2/5", "hide"
  void show_progress(int value, int maximum) override;
  void set_progress(int value, int maximum) override;
  void hide_progress() override;
  std::vector<QString> statuses;
  void show_status(const QString& text) override;

  // ---- The big preview: none until the test makes one ----
  std::optional<HeroRecord> hero;
  bool has_hero() const override { return hero.has_value(); }
  bool hero_has_image() const override { return hero && hero->image; }
  void hero_show_item(const QString& path, const QString& cam_class) override;
  void hero_show_placeholder(const QString& kind) override;
  void hero_set_state(const QString& state) override;
  bool hero_show_render(const QString& path, const QString& label) override;
  void hero_clear_render() override;

  // ---- Cards in layout order and cards in view, as the test sets them ----
  std::vector<Handle> order, visible;
  std::vector<Handle> ordered_card_handles() const override { return order; }
  std::vector<Handle> visible_card_handles() const override { return visible; }

  // ---- Dialog operations ----
  int reprioritized = 0;
  void _reprioritize_queue() override;
  int ticks = 0;
  std::function<void()> on_tick;  // runs inside the tick (a tick may start a newer refresh)
  void _sync_active_camera_indicator() override {
    ++ticks;
    if (on_tick) on_tick();
  }
  std::vector<bool> refreshes;  // force_rebuild of each refresh
  void refresh_cameras(bool force_rebuild) override { refreshes.push_back(force_rebuild); }
  // Each end of a list refresh: "rebuild" or "incremental", " quiet" without publishing, and
  // the number of cameras shown; then the end step runs.
  std::vector<std::string> ends;
  void _finish_refresh_cameras(const std::vector<Json>& cams, std::optional<Handle> old_selected,
                               const std::set<Handle>& new_handles, bool incremental, bool publish_status) override;
};

// Writes a small valid PNG (cards keep only pictures they can read).
void write_png(const std::string& path);

// Deferred steps wait here until `advance` moves the clock past their time; steps scheduled
// while running are run too when they fall inside the same advance.
struct FakeClock {
  struct Step {
    long long due;
    long long order;
    int delay;
    orvex_controllers::Deferred fn;
  };
  long long now = 0;
  long long seq = 0;
  std::vector<Step> pending;

  FakeClock();
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void advance(long long ms);
};

}  // namespace dialog_test
