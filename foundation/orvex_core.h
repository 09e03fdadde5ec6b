// The core facade: the one surface through which the user interface reaches the scene, and
// the meeting point of the scene services.
//
// Every re-exported name is a using-declaration, so it IS the owner's function, constant or
// table (same address, same object), and a name its owner does not offer fails the build:
// there is no partial facade. The facade catches no errors; what a service raises reaches the
// caller unchanged.
//
// Names join in the order in which the facade loads their components:
//   1. orvex_runtime   2. orvex_log   3. orvex_appdata
//   4. orvex_camera    5. orvex_viewport   6. orvex_environment (with _environment_service)
//   7. orvex_visibility   8. orvex_recipe (with _recipe_service)   9. orvex_batch (with _batch_service)
//  10. orvex_thumbnail (its batch_capture as _batch_capture_impl)  11. the facade's own operations
// The scene services (4.-10.) stand above this folder, so their names join the facade in
// scene/orvex_core_scene.h, which reopens this namespace; callers above the scene folder
// include that header. A service reaches the facade only while one of its operations runs,
// never from its own load step, so loading the facade (which loads the services) never cycles.
#pragma once

#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "core/orx_json.h"

namespace orvex_core {

// ---- 1. Host runtime proxy --------------------------------------------------------------
using orvex_runtime::rt;
// The host flag as the runtime proxy held it when the facade loaded (it never changes after).
// Loads the facade on first use.
bool HAS_MAX();

// ---- 2. Log -----------------------------------------------------------------------------
using orvex_log::_write_log;
using orvex_log::_dbg;
using orvex_log::_err;
using orvex_log::log_session_banner;

// ---- 3. Per-camera record ---------------------------------------------------------------
using orvex_appdata::APP_DATA_CHUNK;
using orvex_appdata::_get_app_data;
using orvex_appdata::_set_app_data;

// ---- 4.-10. Scene services: their using-declarations are in scene/orvex_core_scene.h. -----

// ---- 11. Own operations -----------------------------------------------------------------
// They join with the services they wire, each taking exactly its own arguments:
//   batch_capture(out_path, out_format, use_subfolder) -> _batch_capture_impl with the facade's
//     get_scene_cameras, _build_batch_output_plan, _normalize_batch_format and
//     capture_camera_viewport, and no progress callback;
//   apply_env_override(handle) -> the environment service's, with the facade's
//     snapshot_environment and restore_environment;
//   preview_apply(handle) -> the recipe service's, the whole recipe (never visibility alone);
//   preview_restore() -> the recipe service's.

// ---- Shared state tables ----------------------------------------------------------------
// The batch render's and the recipe preview's state, read by the user interface through the
// facade. Each table exists once per process and is changed member by member, never replaced
// (the tables cannot be assigned), so a reader holding the reference always sees the current
// state. The batch and recipe services own them; the facade holds them until those services
// are part of the build, and then names the owners' tables here instead.

struct BatchState {
  bool running = false;
  bool cancel = false;

  BatchState() = default;
  BatchState(const BatchState&) = delete;
  BatchState& operator=(const BatchState&) = delete;
};

// The live recipe preview.
struct PreviewState {
  bool active = false;
  orvex_runtime::HostValue handle;  // camera node of the preview; none when there is none
  orx::Json layers;                 // layer states before the preview; null when none
  orx::Json env;                    // environment before the preview; null when none
  orx::Json lm;                     // LightMix preset before the preview; null when none
  orx::Json scene;                  // token of the scene the preview belongs to; null when none
  orx::Json scene_path;             // path of that scene; null when none
  orx::Json touched;                // what the preview changed; null when none
  bool vis_only = false;
  bool env_touched = false;

  PreviewState() = default;
  PreviewState(const PreviewState&) = delete;
  PreviewState& operator=(const PreviewState&) = delete;
};

// `_BATCH_STATE`: running and cancel, both off at start.
BatchState& BATCH_STATE_();
// `_PREVIEW_STATE`.
PreviewState& PREVIEW_STATE_();
// `_PREVIEW_LAST_RESTORE`: the last restore result record {status, restored, layers_ok,
// environment_ok, errors}; status "idle" until a preview is restored.
orx::Json& PREVIEW_LAST_RESTORE_();

// Running and cancel off, in place.
void reset_batch_state();
// No preview recorded and the last restore result idle, in place.
void reset_preview_state();

// ---- Load step --------------------------------------------------------------------------
// Loads the facade unless it is loaded: its sources in order, then the preview reset and the
// batch reset, so right after every load no preview is recorded, the last restore result is
// idle and no batch is marked running or cancelled. A source that fails to load fails the
// facade's load (and the next use tries again).
void load();

}  // namespace orvex_core
