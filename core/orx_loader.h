// Module loading: each module's load step (its load-time state) runs once, on first use.
//
// A module keeps its state behind `orx::loader::state<State>("orvex_x", &load)`. The first
// call runs `load` (which may itself ensure the modules it reads at load time); later calls
// return the same state. A load that throws leaves the module unloaded, so the next use
// tries again; using a module from inside its own load fails with LoadError. Module state
// is never destroyed (workers may still log while the process exits).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orx::loader {

using LoadFn = void* (*)();

void* ensure(std::string_view name, LoadFn load);

template <class S>
S& state(std::string_view name, S* (*load)()) {
  return *static_cast<S*>(ensure(name, reinterpret_cast<LoadFn>(load)));
}

bool is_loaded(std::string_view name);

// Names of the modules whose load step finished, in that order.
std::vector<std::string> load_log();

// Forget every module's state (kept aside, never destroyed), so a test can change the
// environment or the host registry and load again.
void reset_for_tests();

}  // namespace orx::loader
