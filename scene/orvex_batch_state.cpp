// The batch state, the module's load step, and stopping a run in progress.
#include "scene/orvex_batch.h"

#include "core/orx_loader.h"
#include "core/orx_text.h"
#include "foundation/orvex_core.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "platform/orx_platform_desktop.h"
#include "platform/orx_registry.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_viewport.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <thread>

namespace orvex_batch {

using orvex_log::_dbg;
using orvex_runtime::HostValue;
using orvex_runtime::rt;

const std::set<std::string, std::less<>> BATCH_FORMATS_{"jpg", "jpeg", "png", "tif", "tiff", "exr", "bmp", "tga", "hdr"};

const std::set<std::string, std::less<>> WINDOWS_RESERVED_ = [] {
  std::set<std::string, std::less<>> s{"CON", "PRN", "AUX", "NUL"};
  for (char d = '1'; d <= '9'; ++d) {
    s.insert(std::string("COM") + d);
    s.insert(std::string("LPT") + d);
  }
  return s;
}();

const std::map<std::string, std::vector<std::string>, std::less<>> TEST_STOP_COMMANDS{
    {"corona", {"CoronaRenderer.CoronaFp.stopRender()", "CoronaRenderer.stopRender()"}}};

namespace {

BatchState& batch_table() {
  static auto* table = new BatchState;  // created once, never replaced or destroyed
  return *table;
}

struct Loaded {};

Loaded* load_module() {
  // The facade is this module's first reader; loading it first keeps the order in which the
  // two clear the run state the same whichever of them is used first.
  orvex_core::load();
  reset_batch_state();
  return new Loaded;
}

}  // namespace

void load() { (void)orx::loader::state<Loaded>("orvex_batch", &load_module); }

BatchState& BATCH_STATE_() {
  load();
  return batch_table();
}

TestStop& TEST_STOP_() {
  static auto* table = new TestStop;
  return *table;
}

bool batch_is_running() { return BATCH_STATE_().running; }

void batch_cancel() { BATCH_STATE_().cancel = true; }

void reset_batch_state() {
  BatchState& s = batch_table();
  s.running = false;
  s.cancel = false;
}

bool _esc_key(bool down) {
  try {
    auto& keys = orx::platform::key_sender();
    const unsigned scan = keys.scan_code(VK_ESCAPE);
    keys.send(VK_ESCAPE, scan, !down);
    return true;
  } catch (const std::exception& e) {
    _dbg(std::string("test_render_stop: Esc key not sent: ") + e.what());
    return false;
  }
}

void _esc_release() {
  // Test and clear in one step: the hold timer's thread and the Qt timer may both get here.
  if (TEST_STOP_().esc_down.exchange(false)) _esc_key(false);
}

bool _esc_tap() {
  try {
    const std::string exe = orx::py_lower(orx::platform::ModuleInfo::exe_name());
    if (exe.rfind("3dsmax", 0) != 0) return false;
    if (orx::platform::desktop_windows().foreground_pid() != orx::platform::current_pid()) {
      _dbg("test_render_stop: another program is in front, Esc not sent");
      return false;
    }
  } catch (const std::exception& e) {
    _dbg(std::string("test_render_stop: foreground window unreadable: ") + e.what());
    return false;
  }
  if (!_esc_key(true)) return false;
  TEST_STOP_().esc_down = true;
  try {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::duration<double>(ESC_HOLD_SECONDS));
      _esc_release();
    }).detach();
  } catch (const std::exception&) {
    _esc_release();
  }
  try {
    if (auto* app = QCoreApplication::instance())
      QTimer::singleShot(static_cast<int>(ESC_HOLD_SECONDS * 1000), app, []() noexcept { _esc_release(); });
  } catch (...) {
  }
  return true;
}

void _esc_run(bool on) {
  if (!on) _esc_release();
  try {
    orvex_viewport::esc_render_run(on);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("esc_render_run(") + (on ? "True" : "False") + ") failed: " + e.what());
  }
}

namespace {

// A stop command's answer that means "stopping": no value, true, or the integer 0.
bool accepted(const HostValue& v) {
  if (v.is_none()) return true;
  if (v.is_bool()) return v.as_bool();
  return v.is_int() && v.as_int() == 0;
}

}  // namespace

std::string test_render_stop() {
  BatchState& state = BATCH_STATE_();
  if (!state.running) return "";
  state.cancel = true;
  TestStop& stop = TEST_STOP_();
  stop.asked = true;
  if (!orvex_runtime::HAS_MAX()) return "flag";
  if (stop.esc_sent) return "again";
  std::string family;
  try {
    family = orvex_environment::detect_renderer();
  } catch (const std::exception& e) {
    _dbg(std::string("test_render_stop: renderer unknown: ") + e.what());
    return "flag";
  }
  if (auto it = TEST_STOP_COMMANDS.find(family); it != TEST_STOP_COMMANDS.end()) {
    for (const std::string& cmd : it->second) {
      HostValue v;
      try {
        v = rt.execute(cmd);
      } catch (const std::exception& e) {
        _dbg("test_render_stop: " + cmd + " failed: " + e.what());
        continue;
      }
      if (accepted(v)) {
        _dbg("test_render_stop: " + cmd + " accepted");
        return family;
      }
      _dbg("test_render_stop: " + cmd + " refused (" + v.text() + ")");
    }
  }
  if (!_esc_tap()) return "flag";
  stop.esc_sent = true;
  _dbg("test_render_stop: Esc pressed for the renderer");
  return "esc";
}

}  // namespace orvex_batch
