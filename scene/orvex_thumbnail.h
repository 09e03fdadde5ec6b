// Thumbnails: clean captures of a camera's view from the viewport (as an image file or as the
// camera's PNG thumbnail), the outcome of the last capture and the thumbnail width cap, the
// keys that tell whether a stored picture is still current, the scene watch that tells that
// another scene took the open one's place, and the registry of kept test renders.
//
// A capture takes the active viewport for the length of the call, applies the camera's own hide
// list, and puts every viewport and scene setting it changed back; a capture whose put-back
// failed gives no picture. Everything runs on the host's main thread.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_thumbnail {

using orvex_runtime::HostValue;
using orx::Json;

// ---------------------------------------------------------------------------------------------
// Capture result and width cap

inline constexpr int CAPTURE_MAX_W_MIN = 800;
inline constexpr int CAPTURE_MAX_W_MAX = 1600;

struct CaptureResult {
  bool capture_ok = false;
  bool viewport_restore_ok = true;
  std::vector<std::string> errors;
};

void _reset_capture_result();
CaptureResult capture_last_result();
// The cap after clamping `width` (a number, or a text of a whole decimal number); the cap
// unchanged for anything else, non-finite and out-of-range numbers included.
int set_capture_max_width(const Json& width);
int capture_max_width();

// ---------------------------------------------------------------------------------------------
// Clean camera grab and viewport capture

// Render Setup fit mode: while on, the grab keeps the scene's render size.
bool grab_fit_f10();
// Writes the camera's frame of the active viewport to `out_path`; (viewport width, height).
// Raises on a failed grab, and "Viewport display settings restore failed" when a setting could
// not be put back.
std::pair<int, int> _clean_camera_grab(const HostValue& cam, const std::string& out_path);
std::optional<bool> _save_flag();
void _put_save_flag(std::optional<bool> was);
// `out_path` when written, checked and the viewport put back; else "".
std::string capture_camera_viewport(std::int64_t handle, const std::string& out_path);
bool _esc_stop();

// ---------------------------------------------------------------------------------------------
// Camera thumbnails

// `temp_dir`/"orx_thumb_<handle>.png" when this call wrote it, else "". `max_width` none: the cap.
std::string capture_camera_thumbnail(std::int64_t handle, const std::string& temp_dir,
                                     std::optional<int> max_width = std::nullopt);
std::string capture_active_viewport_thumbnail(std::int64_t handle, const std::string& temp_dir,
                                              std::optional<int> max_width = std::nullopt);
std::string capture_camera_thumbnail_in_f10(std::int64_t handle, const std::string& temp_dir,
                                            std::optional<int> max_width = std::nullopt);
// A grab's image file made the thumbnail: decoded, scaled down to `max_width` when wider,
// written as PNG to `tmp_png` and moved over `thumb`. Empty text when done (`size` then holds
// the thumbnail's size), else the problem; a failed move raises.
std::string _convert_grab(const std::string& grab, const std::string& tmp_png, const std::string& thumb, int max_width,
                          std::pair<int, int>* size = nullptr);

// ---------------------------------------------------------------------------------------------
// Thumbnail scene watch

inline constexpr const char* THUMBNAIL_SCENE_CALLBACK_ID_ = "VLM_Orvex_ThumbnailSceneScope";
inline constexpr std::array<const char*, 3> THUMBNAIL_SCENE_EVENTS{"systemPostNew", "systemPostReset",
                                                                    "filePostOpenProcessFinalized"};

// The host's callback: raises the scene epoch, whatever it is passed.
void _thumbnail_scene_watch_bump(const orvex_runtime::HostArgs& ignored = {});
long long _thumbnail_scene_watch_epoch();
bool _thumbnail_scene_watch_active();
// "MOCK" without the host, "UNSAVED" for a scene never saved, else the canonical path of the
// scene file; none when the host could not be read.
std::optional<std::string> _thumbnail_scene_identity();
bool _thumbnail_scene_watch_start();
bool _thumbnail_scene_watch_stop();

// ---------------------------------------------------------------------------------------------
// View signatures and test-render keys

inline constexpr int GRAB_VERSION = 2;
inline constexpr int KEY_LENGTH = 20;
extern const std::array<const char*, 25> VIEW_PROPS_;
extern const std::array<const char*, 6> RECIPE_KEY_PREFIXES_;

// The first 20 hex digits of the SHA-256 of the parts joined with "|".
std::string view_key(const std::vector<std::string>& parts);
// A record value as its literal text (Python's repr of the value).
std::string literal_text(const Json& value);
// Class, render width and height (as decimal texts), twelve placement texts, property entries.
// Raises on a failure other than an unreadable property.
std::vector<std::string> _view_parts(const HostValue& cam);
// The canonical path of the open scene file; empty for a scene never saved. Raises on a host
// failure.
std::string scene_file_identity();
// (scene key, view key); none without the host, for an unsaved scene or a missing camera.
std::optional<std::pair<std::string, std::string>> camera_thumbnail_signature(std::int64_t handle);
std::string camera_view_sig(std::int64_t handle);
std::optional<std::string> camera_test_render_key(std::int64_t handle);
std::optional<std::string> camera_test_render_view(std::int64_t handle);
bool camera_needs_temp_f10(std::int64_t handle);

// ---------------------------------------------------------------------------------------------
// Kept test renders

inline constexpr const char* TEST_KEPT_FILE = "kept.json";
inline constexpr int TEST_KEPT_MAX = 300;
inline constexpr double KEPT_REWRITE_SLACK = 5.0;  // seconds an image may be newer than its note

void set_test_render_by(const std::string& path, const std::string& by = "");
std::string test_render_by(const std::string& path);
std::string test_render_word(const std::string& path, const std::string& test = "ai_file_test",
                             const std::string& taken = "ai_file_max");
// "%H:%M" for a moment of today, else "%d/%m %H:%M" (local time); no number counts as 0.
std::string test_render_time(const Json& epoch);
// [modification time in ns, size] of <folder>/kept.json, or 0 when it cannot be examined (or
// is a symbolic link, which is never followed).
Json test_kept_stamp(const std::string& folder);
bool keep_test_render(std::int64_t handle, const std::string& path, const std::string& key, const Json& seconds = 0,
                      std::optional<double> now = std::nullopt, const std::string& by = "");
// (the found render {path, key, at, seconds[, by]} or none, settled).
std::pair<std::optional<Json>, bool> kept_test_render(std::int64_t handle, const std::string& folder);
bool forget_test_render(std::int64_t handle, const std::string& folder);
std::string _test_scene_file();
std::string _test_camera_name(std::int64_t handle);
// The registry's entries (objects only); empty when it is missing or unreadable.
Json _test_kept_items(const std::string& folder);

}  // namespace orvex_thumbnail
