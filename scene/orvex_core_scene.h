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

// ---- 6. Environment override (orvex_environment) -----------------------------------------
using orvex_environment::resolve_hdri_path;

}  // namespace orvex_core
