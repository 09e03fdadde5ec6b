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
// The recipe preview's tables (`_PREVIEW_STATE`, `_PREVIEW_LAST_RESTORE`) belong to the recipe
// service and the batch state (`_BATCH_STATE`) to the batch service; both stand above this
// folder, so the facade names them in scene/orvex_core_scene.h. The batch service clears its
// state as it loads, right after this facade.

// The recipe service's preview reset, which every load of the facade runs. The recipe service
// sets it once, before any load (a function set by the higher module, so this folder never
// names it); none set: no preview can exist, and there is nothing to reset.
void set_preview_reset_hook(void (*reset)());

// ---- Load step --------------------------------------------------------------------------
// Loads the facade unless it is loaded: its sources in order, then the preview reset, so right
// after every load no preview is recorded and the last restore result is idle. A source that
// fails to load fails the facade's load (and the next use tries again).
void load();

}  // namespace orvex_core
