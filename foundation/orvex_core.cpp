#include "foundation/orvex_core.h"

#include "core/orx_loader.h"

namespace orvex_core {
namespace {

// Constant-initialised, so a hook set while static objects are made is never overwritten.
void (*preview_reset_hook)() = nullptr;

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
  if (preview_reset_hook) preview_reset_hook();
  return s;
}

State& st() { return orx::loader::state<State>("orvex_core", &load_state); }

}  // namespace

bool HAS_MAX() { return st().HAS_MAX_; }

void load() { (void)st(); }

void set_preview_reset_hook(void (*reset)()) { preview_reset_hook = reset; }

}  // namespace orvex_core
