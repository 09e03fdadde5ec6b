// Deferred steps, and the look at the user's input and the host viewport that lets background
// captures wait while the user works.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "core/orx_numbers.h"
#include "foundation/orvex_runtime.h"
#include "platform/orx_platform_folders.h"
#include "platform/orx_platform_keys.h"

#include <QTimer>

namespace orvex_controllers {

namespace {

Scheduler& test_scheduler() {
  static Scheduler s;
  return s;
}

}  // namespace

void defer(QObject* context, int ms, Deferred fn) {
  QPointer<QObject> guard(context);
  Deferred guarded = [guard, fn = std::move(fn)]() noexcept {
    if (!guard) return;  // the dialog is gone: nothing of it may be touched
    try {
      fn();
    } catch (const std::exception& e) {
      orvex_log::_quiet("orvex_controllers.defer", e);
    } catch (...) {
    }
  };
  if (test_scheduler()) {
    test_scheduler()(ms, std::move(guarded));
  } else if (context) {
    QTimer::singleShot(ms, context, std::move(guarded));
  }
}

void set_scheduler_for_tests(Scheduler scheduler) { test_scheduler() = std::move(scheduler); }

bool ThumbnailController::_input_held() {
  if (orx::platform::os_profile() != orx::platform::OsProfile::windows) return false;
  try {
    auto& kb = orx::platform::keyboard();
    const auto held = [&kb](int vk) { return (kb.async_state(vk) & orx::platform::KEY_HELD) != 0; };
    // Mouse buttons (left, right, middle, two extra); 3 (cancel) and 7 (unassigned) are no input.
    for (int vk : {1, 2, 4, 5, 6}) {
      if (held(vk)) return true;
    }
    for (int vk = 8; vk <= 254; ++vk) {
      if (held(vk)) return true;
    }
  } catch (const std::exception&) {
    // An unreadable key state counts as nothing held.
  }
  return false;
}

ViewportLook ThumbnailController::_max_look() {
  ViewportLook look;
  look.input_held = _input_held();
  if (!orvex_runtime::HAS_MAX()) return look;
  try {
    const auto tm = orvex_runtime::rt.get("viewport").get("getTM").call();
    std::vector<double> values;
    values.reserve(12);
    for (const char* row : {"row1", "row2", "row3", "row4"}) {
      const auto r = tm.get(row);
      for (const char* axis : {"x", "y", "z"}) values.push_back(orx::py_round(r.get(axis).as_number(), 3));
    }
    look.transform = std::move(values);
  } catch (const std::exception&) {
    // An unreadable transform stays absent.
  }
  return look;
}

QObject* context_of(View& host) { return dynamic_cast<QObject*>(&host); }

long long _ProgressContract::begin(View& host, const QString& mode, long long total) {
  const long long generation = host._progress_generation.value_or(0) + 1;
  host._progress_generation = generation;
  host._progress_mode = mode;
  host.show_progress(0, clamp_int(std::max(0LL, total)));
  return generation;
}

bool _ProgressContract::_matches(const View& host, const QString& mode, long long generation) {
  if (host._progress_mode.value_or(QStringLiteral("idle")) != mode) return false;
  return host._progress_generation.value_or(-1) == generation;
}

bool _ProgressContract::update(View& host, const QString& mode, long long generation, long long processed,
                               long long total) {
  if (!_matches(host, mode, generation)) return false;
  total = std::max(0LL, total);
  processed = std::clamp(processed, 0LL, total);
  host.set_progress(clamp_int(processed), clamp_int(total));
  return true;
}

bool _ProgressContract::finish(View& host, const QString& mode, long long generation, int delay_ms) {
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

}  // namespace orvex_controllers
