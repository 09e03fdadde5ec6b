// The core facade with its scene services: what foundation/orvex_core.h offers, and the names
// the scene services add to `orvex_core` (the facade lives below the scene folder and cannot
// name them itself). Callers above the scene folder include this header and reach the scene
// only through `orvex_core::...`.
//
// As in the facade itself, every name is a using-declaration: it IS the service's function or
// constant, and a name a service does not offer fails the build.
#pragma once

#include "foundation/orvex_core.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_environment.h"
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
using orvex_viewport::esc_down;

// ---- 6. Environment override (orvex_environment) -----------------------------------------
using orvex_environment::resolve_hdri_path;

// ---- 7. Visibility per camera (orvex_visibility) -----------------------------------------
using orvex_visibility::get_all_layers;
using orvex_visibility::snapshot_layers;
using orvex_visibility::restore_layers;
using orvex_visibility::apply_vis_override;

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

}  // namespace orvex_core
