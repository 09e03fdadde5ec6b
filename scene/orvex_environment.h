// Environment (HDRI) override per camera.
//
// For now the HDRI file lookup only, which the camera listing uses to flag a camera whose
// environment map is gone.
#pragma once

#include "core/orx_json.h"

#include "foundation/orvex_runtime.h"

#include <optional>
#include <string>
#include <vector>

namespace orvex_environment {

// The camera's HDRI file: the stored "env_hdri_path" when that file exists; else the stored
// "env_hdri_filename" (or the stored path's file name) as the host's map paths find it; none in
// every other case (no host, nothing found, a host failure). Never raises.
std::optional<std::string> resolve_hdri_path(const orx::Json& app_data);

// The family of the host's current renderer: "corona", "vray" or "standard" (also without the
// host, and after an error, which is logged). Never raises.
std::string detect_renderer();

// The environment as the batch run takes it before its first camera and puts it back: the
// environment map, its use flag and the current renderer. Opaque to callers.
struct EnvSnapshot {
  orvex_runtime::HostValue map;
  bool use_map = false;
  orvex_runtime::HostValue renderer;
};
// Raises orvex_errors::SnapshotError ("Environment snapshot failed: " + error) on failure.
EnvSnapshot snapshot_environment();
// Puts the snapshot back with undo off; true when everything is back. Never raises.
bool restore_environment(const std::optional<EnvSnapshot>& snapshot);
// Applies the camera's environment (HDRI) recipe. `EnvOverrideResult`: status ("skipped",
// "applied", "failed"), warnings, errors, post_failed, post.
orx::Json apply_env_override(std::int64_t handle);

// Calls of the three operations above, in order ("snapshot", "restore", "apply <handle>"), so
// tests can see what a run asked of the environment.
std::vector<std::string>& ENV_CALLS_();

}  // namespace orvex_environment
