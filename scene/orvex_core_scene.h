// The core facade with its scene services: what foundation/orvex_core.h offers, and the names
// the scene services add to `orvex_core` (the facade lives below the scene folder and cannot
// name them itself). Callers above the scene folder include this header and reach the scene
// only through `orvex_core::...`.
//
// As in the facade itself, every name is a using-declaration: it IS the service's function or
// constant, and a name a service does not offer fails the build.
#pragma once

#include "foundation/orvex_core.h"
#include "scene/orvex_batch.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_recipe.h"
#include "scene/orvex_thumbnail.h"
#include "scene/orvex_viewport.h"
#include "scene/orvex_visibility.h"

namespace orvex_core {

// ---- 4. Scene cameras (orvex_camera) ----------------------------------------------------
// Not here: _set_camera_resolution_impl (the setters' shared body), and _scene_data_state and
// SCENE_APPDATA_CHUNK, which the AI project store takes from orvex_camera directly.
using orvex_camera::get_scene_cameras;
using orvex_camera::last_camera_scan_issues;
using orvex_camera::get_camera_handle_by_name;
using orvex_camera::get_active_camera_handle;
using orvex_camera::get_displayed_camera_handle;
using orvex_camera::select_camera;
using orvex_camera::set_camera_resolution;
using orvex_camera::_save_camera_resolution;
using orvex_camera::_sync_render_resolution;
using orvex_camera::set_camera_group;
using orvex_camera::camera_group_name;
using orvex_camera::GROUP_NAME_MAX;
using orvex_camera::group_colors;
using orvex_camera::set_group_color;
using orvex_camera::GROUP_COLOR_KEYS;
using orvex_camera::set_camera_note;
using orvex_camera::camera_note_text;
using orvex_camera::NOTE_MAX_CHARS;
using orvex_camera::set_camera_batch_status;
using orvex_camera::set_camera_guide;
using orvex_camera::_physical_shutter_seconds_to_ui;
using orvex_camera::_physical_shutter_ui_to_seconds;
using orvex_camera::_standard_fov_to_mm;
using orvex_camera::_standard_mm_to_fov;
using orvex_camera::focal_to_horizontal_fov;
using orvex_camera::get_camera_advanced_settings;
using orvex_camera::set_camera_advanced_setting;
using orvex_camera::create_camera_from_active_view;
using orvex_camera::_create_camera_from_active_view_result;
using orvex_camera::auto_rename_camera;
using orvex_camera::duplicate_camera;
using orvex_camera::get_camera_resolution;
using orvex_camera::get_render_resolution;
using orvex_camera::rename_camera;
using orvex_camera::_rename_camera_result;
using orvex_camera::delete_camera;
using orvex_camera::_delete_camera_result;

// ---- 5. Viewport utilities (orvex_viewport) ------------------------------------------------
using orvex_viewport::update_viewport_overlay;
using orvex_viewport::_snapshot_viewport_state;
using orvex_viewport::_restore_viewport_state;
using orvex_viewport::calculate_safe_frame_crop;
using orvex_viewport::auto_level_camera;
using orvex_viewport::two_point_state;
using orvex_viewport::watch_undo;
using orvex_viewport::look_axis_plan;
using orvex_viewport::look_along_axis;
using orvex_viewport::esc_interrupt;
using orvex_viewport::esc_down;
using orvex_viewport::esc_watch;
using orvex_viewport::esc_render_run;
using orvex_viewport::cleanup;
using orvex_viewport::_get_safe_frame_enabled;
using orvex_viewport::_set_safe_frame_enabled;
using orvex_viewport::toggle_safe_frame;

// ---- 6. Environment override (orvex_environment) -----------------------------------------
using orvex_environment::resolve_hdri_path;
using orvex_environment::detect_renderer;
using orvex_environment::snapshot_environment;
using orvex_environment::restore_environment;
using orvex_environment::_build_env_texmap;
using orvex_environment::_set_first_prop;

// ---- 7. Visibility per camera (orvex_visibility) -----------------------------------------
using orvex_visibility::get_all_layers;
using orvex_visibility::snapshot_layers;
using orvex_visibility::restore_layers;
using orvex_visibility::apply_vis_override;

// ---- 8. Recipes (orvex_recipe, `_recipe_service`) ------------------------------------------
// `_PREVIEW_STATE` and `_PREVIEW_LAST_RESTORE` are the recipe service's own tables, shared by
// reference; every load of the facade resets them (orvex_core::set_preview_reset_hook).
using orvex_recipe::RECIPE_DEFAULTS_;
using orvex_recipe::_normalized_recipe;
using orvex_recipe::save_env_config;
using orvex_recipe::save_vis_config;
using orvex_recipe::save_lm_config;
using orvex_recipe::save_post_config;
using orvex_recipe::copy_recipe;
using orvex_recipe::get_camera_appdata;
using orvex_recipe::PreviewState;
using orvex_recipe::PREVIEW_STATE_;
using orvex_recipe::PREVIEW_LAST_RESTORE_;
using orvex_recipe::preview_abandon;
using orvex_recipe::reset_preview_state;
using orvex_recipe::preview_is_active;
using orvex_recipe::preview_active_handle;
using orvex_recipe::preview_is_vis_only;
using orvex_recipe::preview_last_restore_result;
using orvex_recipe::preview_take_save_notice;
using orvex_recipe::preview_scene_changed;
using orvex_recipe::preview_discard_if_scene_changed;

// ---- 9. Batch rendering (orvex_batch, `_batch_service`) -------------------------------------
// `_BATCH_STATE` is the batch service's own table, shared by reference.
using orvex_batch::BatchState;
using orvex_batch::BATCH_STATE_;
using orvex_batch::reset_batch_state;
using orvex_batch::batch_cancel;
using orvex_batch::batch_is_running;
using orvex_batch::_sanitize_filename;
using orvex_batch::_normalize_batch_format;
using orvex_batch::_build_batch_output_plan;
using orvex_batch::batch_output_conflicts;
using orvex_batch::batch_preflight;
using orvex_batch::default_resolution_note;
using orvex_batch::resolve_default_resolution;
using orvex_batch::set_batch_default_resolution;
using orvex_batch::test_render_stop;
using orvex_batch::batch_render_v2;
using orvex_batch::test_render;

// ---- 10. Thumbnails (orvex_thumbnail) -----------------------------------------------------
using orvex_thumbnail::_thumbnail_scene_watch_start;
using orvex_thumbnail::_thumbnail_scene_watch_stop;
using orvex_thumbnail::_thumbnail_scene_watch_epoch;
using orvex_thumbnail::_thumbnail_scene_watch_active;
using orvex_thumbnail::_thumbnail_scene_identity;
using orvex_thumbnail::capture_camera_viewport;
using orvex_thumbnail::capture_last_result;
using orvex_thumbnail::capture_active_viewport_thumbnail;
using orvex_thumbnail::capture_camera_thumbnail;
using orvex_thumbnail::capture_camera_thumbnail_in_f10;
using orvex_thumbnail::set_capture_max_width;
using orvex_thumbnail::keep_test_render;
using orvex_thumbnail::kept_test_render;
using orvex_thumbnail::forget_test_render;
using orvex_thumbnail::test_kept_stamp;
using orvex_thumbnail::camera_thumbnail_signature;
using orvex_thumbnail::camera_needs_temp_f10;
using orvex_thumbnail::camera_test_render_key;

// ---- 11. The facade's own operations -----------------------------------------------------
// The quick export: the thumbnail module's batch capture with the facade's camera listing,
// output plan, format normaliser and viewport capture, and no progress callback.
inline orx::Json batch_capture(const orx::Json& out_path, const orx::Json& out_format, bool use_subfolder) {
  return orvex_thumbnail::batch_capture(out_path, out_format, use_subfolder);
}

// The recipe preview of the whole recipe (never visibility alone), and its restore.
inline orx::Json preview_apply(std::int64_t handle) { return orvex_recipe::preview_apply(handle, false); }
inline bool preview_restore() { return orvex_recipe::preview_restore(); }
// A camera's environment override with the facade's environment snapshot and restore.
inline orx::Json apply_env_override(std::int64_t handle) {
  return orvex_environment::apply_env_override(handle, snapshot_environment, restore_environment);
}

}  // namespace orvex_core
