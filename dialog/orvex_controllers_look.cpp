// Deferred steps, and the look at the user's input and the host viewport that lets background
// captures wait while the user works.
#include "dialog/orvex_controllers.h"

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

}  // namespace orvex_controllers
