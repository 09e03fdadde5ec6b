// Scene cameras: the scene's cameras as `CameraRecord`s, the camera the viewport shows and
// switching a viewport to a camera, a new camera's exposure taken from the scene, and the
// per-camera settings kept on the camera nodes (output size, group, note, batch mark, guide,
// lens and exposure values) and on the scene's root node (group colours).
//
// Cameras are named by their integer node handles; an operation that acts on one looks the
// node up again and treats a missing or deleted node as nothing to do. Every operation that
// touches the host tests `HAS_MAX` first and answers without the host with its simulated or
// empty result. Setters answer a tri-state: no value without the host, false when the camera
// is missing or the write failed, true when written (callers treat no value like false).
// No failure reaches a caller unless an operation says so.
//
// Records (`CameraRecord`, `AdvancedSettings`, the scene data record) are orx::Json objects.
// Values the user interface may pass in any form (sizes as numbers or text, a batch mark, a
// guide name, an advanced setting's value) are taken as orx::Json.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_camera {

using orvex_runtime::HostValue;
using orx::Json;

// The plug-in's own scene nodes (its preview camera ...) carry this name prefix; listings and
// the exposure reference skip them.
inline constexpr std::string_view ORVEX_NODE_PREFIX = "__Orvex_";

// ---------------------------------------------------------------------------------------------
// Group name and note cleaning (pure)

inline constexpr int GROUP_NAME_MAX = 60;   // characters
inline constexpr int NOTE_MAX_CHARS = 2000;  // characters

// The record's "group": white space runs become one blank, ends trimmed, cut to 60 characters.
// The empty text for no record, no key, a false value or anything that fails.
std::string camera_group_name(const Json& app_data);
// The record's "note": line ends made "\n", trailing white space removed, cut to 2000
// characters. The empty text as above.
std::string camera_note_text(const Json& app_data);

// ---------------------------------------------------------------------------------------------
// Lens and shutter conversions

// 1 / seconds when that is a number above 0 (and finite), else `fallback` as a number (a
// fallback that is no number raises).
double _physical_shutter_seconds_to_ui(const Json& seconds, const Json& fallback = 50.0);
// 1 / denominator; raises ValueError "Physical camera shutter denominator must be > 0" for 0 or
// less, and for a denominator that is not finite (which would store 0 s or no number).
double _physical_shutter_ui_to_seconds(const Json& denominator);
// Focal length (mm) of a field of view (degrees): the host's `cameraFOV.FOVtoMM` when present,
// else 43.27 / (2 tan(fov / 2)). Raises for no number and for 0 degrees (division by zero).
double _standard_fov_to_mm(const Json& fov);
// Field of view (degrees) of a focal length: raises "Camera focal length must be > 0" for 0 or
// less (before the host is asked) and for a length that is not finite; then the host's
// `cameraFOV.MMtoFOV`, else 2 atan(43.27 / (2 mm)) in degrees.
double _standard_mm_to_fov(const Json& mm);
// The field of view of a focal length when strictly between 0 and 180 degrees; none otherwise
// or on any failure. Never raises.
std::optional<double> focal_to_horizontal_fov(const Json& mm);

// ---------------------------------------------------------------------------------------------
// Scene camera list

// `get_scene_cameras()`: one CameraRecord per listed camera, in the host's camera order:
//   name, handle, class, aspect, resolution, checked, focal_length, guide, group, note, _appdata
// `_appdata` is a copy of the stored per-camera record with the derived keys `_appdata_corrupt`,
// `_appdata_error_code`, `_env_missing`, `_vis_count` and `_vis_missing`. Without the host: the
// three simulated cameras "Virtual_Camera_01" .. "_03" (name, handle, class, aspect, _appdata).
// Never raises.
Json get_scene_cameras();
// Copies of the scan issues {"camera", "error"} of the latest listing with the host.
Json last_camera_scan_issues();
// The scan issues of the latest listing, kept in place (emptied, never replaced, by each listing).
Json& LAST_SCAN_ISSUES_();
// The handle of the scene node of that name (the host's own name matching), or none.
std::optional<std::int64_t> get_camera_handle_by_name(std::string_view cam_name);
// One record, or none for a deleted node or a camera target; failures reach the caller.
std::optional<Json> _read_scene_camera(const HostValue& cam);
// The node's name, or "Camera #" + (index + 1) when it cannot be read. Never raises.
std::string _safe_node_name(const HostValue& cam, std::size_t index);
// The camera's HDRI file through the core facade's resolver, or none.
std::optional<std::string> _resolve_hdri_path(const Json& app_data);

// ---------------------------------------------------------------------------------------------
// Active camera and viewport switching

std::optional<std::int64_t> get_active_camera_handle();
// The active viewport's camera; else the camera of another camera viewport: `prefer` when it is
// on screen, else the first one found. None without the host or when no camera is on screen.
std::optional<std::int64_t> get_displayed_camera_handle(std::optional<std::int64_t> prefer = std::nullopt);
// Whether a view type names the camera view ("view_camera", leading "#"s and letter case aside).
bool _is_camera_view(const HostValue& value);
// Makes the first camera viewport active unless the active one is a camera view; its index.
std::optional<std::int64_t> _activate_camera_viewport();
// Shows the camera in the active viewport (selecting it, turning safe frames on, preferring a
// camera viewport over the user's own view, as asked) and redraws.
void select_camera(std::int64_t handle, bool select_node = true, bool safe_frame = true, bool prefer_camera_view = false);

// ---------------------------------------------------------------------------------------------
// Exposure matching

using PropTable = std::map<std::string, std::vector<std::string>, std::less<>>;
// Class text -> the properties copied, in copy order ("Physical" 13, "VRayPhysicalCamera" 16,
// "CoronaCam" 27).
extern const PropTable EXPOSURE_PROPS;
// Properties whose value is a host object that is duplicated, copied after the others.
extern const PropTable EXPOSURE_COPY_PROPS;

// A camera of that class to copy from: the active viewport's camera when usable, else the first
// usable camera of the scene; none when there is none or the class takes no part.
HostValue exposure_reference(std::string_view cam_class, const std::vector<std::int64_t>& exclude = {});
// Copies the exposure settings of `src` onto `dst` (same class only); the names written, in
// first-pass order.
std::vector<std::string> copy_exposure(const HostValue& src, const HostValue& dst);
// Copies the exposure of the scene's reference camera onto `node`; the reference's name or "".
std::string take_scene_exposure(const HostValue& node);

// ---------------------------------------------------------------------------------------------
// Camera resolution

inline constexpr long long MAX_RENDER_SIDE = 32768;
using Size = std::pair<long long, long long>;
inline constexpr Size DEFAULT_RENDER_SIZE{1920, 1080};

// Stores {"width", "height"} as integers on the camera and, with `sync_render`, copies them to
// the render size when the camera is the active viewport's. Sizes are stored unchecked.
std::optional<bool> _set_camera_resolution_impl(std::int64_t handle, const Json& width, const Json& height,
                                                bool sync_render);
std::optional<bool> set_camera_resolution(std::int64_t handle, const Json& width, const Json& height);
std::optional<bool> _save_camera_resolution(std::int64_t handle, const Json& width, const Json& height);
// Copies the size into the render size when the camera is the active viewport's.
void _sync_render_resolution(std::int64_t handle, const Json& width, const Json& height);

// A pair of integers 1 .. MAX_RENDER_SIDE from a two-item list, or none.
std::optional<Size> _valid_size(const Json& value);
// Render Setup's size when valid, else 1920 x 1080.
Size get_render_resolution();
// The camera's stored size when valid, else the render size.
Size get_camera_resolution(std::int64_t handle);

// ---------------------------------------------------------------------------------------------
// Groups, notes, batch marks, guides; the scene data record

inline constexpr std::array<std::string_view, 8> GROUP_COLOR_KEYS{"red",  "orange", "yellow", "green",
                                                                  "cyan", "blue",   "purple", "pink"};
// Application-data slot of the scene data record on the root node.
inline constexpr long long SCENE_APPDATA_CHUNK = 1067354738;  // 0x3F9E8A72

std::optional<bool> set_camera_group(std::int64_t handle, const Json& group_name);
std::optional<bool> set_camera_note(std::int64_t handle, const Json& text);
std::optional<bool> set_camera_batch_status(std::int64_t handle, const Json& is_checked);
std::optional<bool> set_camera_guide(std::int64_t handle, const Json& guide_name);

// (root node or none, the scene data object or none while writes are blocked). Every writer
// changes only its own key of the object and writes the whole object back.
std::pair<HostValue, std::optional<Json>> _scene_data_state();
// Cleaned group name -> colour key, valid keys only; empty when there is no record.
Json group_colors();
// Sets (a valid key), clears (anything else) or, with `rename_to`, carries a group's colour.
std::optional<bool> set_group_color(const Json& group_name, const Json& color_key, const Json& rename_to = nullptr);

// ---------------------------------------------------------------------------------------------
// Advanced physical camera settings

inline constexpr const char* SET_PROPERTY_UNDO_LABEL = "Orvex: Set Camera Property";

// focal_length, fstop, iso, shutter, class, dofEnable, clipOn, nearClip, farClip (defaults
// 35.0, 8.0, 100.0, 50.0, "", false, false, 0.0, 1000.0), then has_target and dofSupported
// when the camera was found. Never raises.
Json get_camera_advanced_settings(std::int64_t handle);
// Writes one key to the camera's host property inside one named undo step; true also when the
// key or the class has nothing to write.
std::optional<bool> set_camera_advanced_setting(std::int64_t handle, std::string_view key, const Json& val);

}  // namespace orvex_camera

// =============================================================================================
// Camera edits: creation from the active view, rename, auto-rename, duplicate and delete. Each
// edit is one named undo step of the host; the scene is checked afterwards.

namespace orvex_camera {

// Undo labels of the edits.
inline constexpr const char* CREATE_UNDO_LABEL = "Create Camera from View";
inline constexpr const char* RENAME_UNDO_LABEL = "Rename Camera";
inline constexpr const char* AUTO_RENAME_UNDO_LABEL = "Auto Rename Camera";
inline constexpr const char* DUPLICATE_UNDO_LABEL = "Duplicate Camera";
inline constexpr const char* DELETE_UNDO_LABEL = "Delete Camera";
inline constexpr double DUPLICATE_OFFSET = 50.0;

// The class asked for by a camera type index: 0 Freecamera, 1 Physical, 2 CoronaCam,
// 3 VRayPhysicalCamera, anything else Freecamera.
std::string requested_camera_class(long long cam_type_idx);

// The creation script: five fixed pieces around four inserted values (type index, base name,
// "1"/"0" for the layer switch, layer name), the two names escaped for a string literal.
extern const std::array<std::string_view, 5> CREATE_SCRIPT_PIECES_;
// A text as the inside of a MAXScript string literal: backslashes doubled, then quotes escaped.
std::string mxs_escape(std::string_view text);
std::string _create_camera_script(long long cam_type_idx, std::string_view base_name, bool use_layer,
                                  std::string_view layer_name);

// SceneOpResult with data {name, handle, requested_type, actual_type, fallback}. Never raises.
Json _create_camera_from_active_view_result(long long cam_type_idx = 0, bool use_layer = true,
                                            std::string_view layer_name = "VLM__CAMERAS",
                                            std::string_view base_name = "Orvex_");
// (ok, name) or (false, message).
std::pair<bool, std::string> create_camera_from_active_view(long long cam_type_idx = 0, bool use_layer = true,
                                                            std::string_view layer_name = "VLM__CAMERAS",
                                                            std::string_view base_name = "Orvex_");

// SceneOpResult with data {handle, name}.
Json _rename_camera_result(std::int64_t handle, std::string_view new_name);
void rename_camera(std::int64_t handle, std::string_view new_name);
// The new name; false (as a value) when the camera is unavailable or the rename failed; none
// without the host.
Json auto_rename_camera(std::int64_t handle, std::string_view aspect_str);
// The name without a trailing "_<n><sep><m>" size suffix (separators "x", ":" and U+00D7).
std::string _strip_size_suffix(std::string_view name);
// (true, copy name) or (false, message).
std::pair<bool, std::string> duplicate_camera(std::int64_t handle, double offset_x = DUPLICATE_OFFSET);
// SceneOpResult with data {handle, camera_deleted, target_deleted}.
Json _delete_camera_result(std::int64_t handle);
bool delete_camera(std::int64_t handle);

}  // namespace orvex_camera
