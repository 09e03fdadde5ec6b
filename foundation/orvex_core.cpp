#include "foundation/orvex_core.h"

#include "core/orx_loader.h"

namespace orvex_core {
namespace {

// The last restore result before any preview was restored.
void make_idle(orx::Json& r) {
  r = orx::Json::object();
  r["status"] = "idle";
  r["restored"] = false;
  r["layers_ok"] = true;
  r["environment_ok"] = true;
  r["errors"] = orx::Json::array();
}

struct State {
  bool HAS_MAX_ = false;  // HAS_MAX as the runtime proxy held it at the facade's load
};

State* load_state() {
  auto* s = new State;  // leaked with the loader's table
  // 1. the runtime proxy (loads it and takes its host flag)
  s->HAS_MAX_ = orvex_runtime::HAS_MAX();
  // 2. the log (chooses its file)
  orvex_log::load();
  // 3. the per-camera record has no load-time state of its own.
  // 4.-10. the scene services load here, in order, as they join the facade.
  // Then, whatever a preview left behind, the facade starts clean (the batch service clears
  // its own state as it loads, right after the facade).
  reset_preview_state();
  return s;
}

State& st() { return orx::loader::state<State>("orvex_core", &load_state); }

}  // namespace

bool HAS_MAX() { return st().HAS_MAX_; }

void load() { (void)st(); }

PreviewState& PREVIEW_STATE_() {
  static PreviewState* table = new PreviewState;
  return *table;
}

orx::Json& PREVIEW_LAST_RESTORE_() {
  static orx::Json* table = [] {
    auto* t = new orx::Json;
    make_idle(*t);
    return t;
  }();
  return *table;
}

void reset_preview_state() {
  PreviewState& s = PREVIEW_STATE_();
  s.active = false;
  s.handle = {};
  s.layers = nullptr;
  s.env = nullptr;
  s.lm = nullptr;
  s.scene = nullptr;
  s.scene_path = nullptr;
  s.touched = nullptr;
  s.vis_only = false;
  s.env_touched = false;

  // The same record refilled in place: readers holding it see the idle result.
  make_idle(PREVIEW_LAST_RESTORE_());
}

}  // namespace orvex_core
