// Camera recipes: the per-camera overrides (environment map, hide list, LightMix file, renderer
// post presets) kept as keys of the camera's data record, the preview that puts one camera's
// recipe into the open scene and takes it out again, the guard that keeps a preview out of
// saved scene files, and the token that names the open scene so that a snapshot is never put
// back into another one.
//
// Cameras are named by node handle; every operation looks the node up again and treats a
// handle without a live node as a missing camera (not logged). Without the host each operation
// answers its simulated result. Everything runs on the host's main thread.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_visibility.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace orvex_recipe {

using orvex_runtime::HostValue;
using orx::Json;

// ---------------------------------------------------------------------------------------------
// Recipe record and store

// `_RECIPE_DEFAULTS`: the 19 recipe keys in their order, with their defaults.
const Json& RECIPE_DEFAULTS_();

// A full recipe from a stored record (missing keys take their defaults, other keys are left
// out, the two layer lists become fresh lists). `data` may be null or no record.
Json _normalized_recipe(const Json& data);

// The writers answer true (written), false (nothing written: missing camera, refused or failed
// write) or no value (host-less: nothing written, not a failure).
using SaveResult = std::optional<bool>;

// Stores the given keys as they are; `env_hdri_filename` is derived from `env_hdri_path` when
// the config carries a path but no file name.
SaveResult save_env_config(std::int64_t handle, const Json& config);
// `hidden_layers`: a list of layer names; `override_` no value: on exactly when the list is
// not empty. Writes the switch, the names and their layer ids together.
SaveResult save_vis_config(std::int64_t handle, const Json& hidden_layers,
                           std::optional<bool> override_ = std::nullopt);
// An empty or null path clears the three LightMix keys.
SaveResult save_lm_config(std::int64_t handle, const Json& preset_path);
// Stores the members of `update` whose key begins with "post_"; others are dropped.
SaveResult save_post_config(std::int64_t handle, const Json& update);
// Writes every recipe key of the source onto the destination (defaults where the source has
// none), then copies the object hide references. A source record that cannot be read is
// refused, so a destination is never reset by a damaged source.
bool copy_recipe(std::int64_t src_handle, std::int64_t dst_handle);
// The camera's whole data record as stored; an empty record for a missing camera or without
// the host. Never raises.
Json get_camera_appdata(std::int64_t handle);

// ---------------------------------------------------------------------------------------------
// Scene token

// ("epoch", n) while the thumbnail scene watch is registered, else ("path", identity); none
// when the scene cannot be named. Equal tokens name the same scene.
using SceneToken = std::optional<std::pair<std::string, Json>>;
SceneToken _scene_token();

// ---------------------------------------------------------------------------------------------
// Recipe preview

// `_PREVIEW_STATE`: the preview in force. One table per process, changed member by member.
struct PreviewState {
  bool active = false;
  std::optional<std::int64_t> handle;  // camera whose recipe is shown
  std::optional<orvex_visibility::LayerSnapshot> layers;  // layer states before the preview
  std::optional<orvex_environment::EnvSnapshot> env;      // environment before the preview
  Json lm;  // LightMix state before the preview: the post override keeps its own, so none here
  SceneToken scene;                       // token of the scene the preview belongs to
  std::optional<std::string> scene_path;  // identity of that scene file
  std::optional<std::set<std::string>> touched;  // layers the preview may have changed
  bool vis_only = false;
  bool env_touched = false;

  PreviewState() = default;
  PreviewState(const PreviewState&) = delete;
  PreviewState& operator=(const PreviewState&) = delete;
};

PreviewState& PREVIEW_STATE_();
// `_PREVIEW_LAST_RESTORE`: {status, restored, layers_ok, environment_ok, errors}.
Json& PREVIEW_LAST_RESTORE_();

// `PreviewApplyResult`: {vis, env}. A failing snapshot or host call raises.
Json preview_apply(std::int64_t handle, bool vis_only = false);
bool preview_restore();
void preview_abandon();
void reset_preview_state();
bool preview_is_active();
std::optional<std::int64_t> preview_active_handle();
bool preview_is_vis_only();
Json preview_last_restore_result();
orvex_visibility::LayerSnapshot _touched_snapshot();
void _note_touched();

// ---------------------------------------------------------------------------------------------
// Save guard and scene identity

inline constexpr const char* PREVIEW_SAVE_CALLBACK_ID_ = "VLM_Orvex_PreviewSaveGuard";

// `_PREVIEW_SAVE`.
struct PreviewSave {
  std::optional<std::int64_t> handle;  // camera taken off for a save in progress
  bool installed = false;
  std::optional<std::string> notice;  // "save_restore_failed" / "save_reapply_failed"
  bool vis_only = false;
};
PreviewSave& PREVIEW_SAVE_();

void _save_guard_install();
void _save_guard_remove();
void _preview_pre_save();
void _preview_post_save();
std::optional<std::string> preview_take_save_notice();
bool _preview_scene_changed();
bool preview_scene_changed();
bool preview_discard_if_scene_changed();

// Loads the module (and the core facade) unless loaded; the preview starts idle.
void load();

}  // namespace orvex_recipe
