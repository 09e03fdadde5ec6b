// Renderer post presets of a camera: the post-processing and LightMix preset files a camera
// carries in its recipe (Corona ".conf", V-Ray ".vfbl" and ".lightmix"), read, recognised,
// checked and stored whole; the renderer hooks that reach Corona's and V-Ray's frame buffers;
// and the override that puts a camera's presets into the current renderer and later puts the
// renderer's own settings back, never into another scene or renderer.
//
// Corona settings travel as files in the post work folder: a folder of this user's own (0700,
// owner checked) with one subfolder per process, opened without following links, so no other
// user can plant or take over a file the renderer loads. V-Ray's frame-buffer layer tree
// travels as JSON text. Everything runs on the host's main thread.
#pragma once

#include "core/orx_error.h"
#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvex_postfx {

using orvex_runtime::HostValue;
using orx::Json;

// ---------------------------------------------------------------------------------------------
// Tables

// Lower-case file extension -> renderer.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> EXTENSIONS{
    {{".conf", "corona"}, {".vfbl", "vray"}, {".lightmix", "vray"}}};
inline constexpr std::array<std::string_view, 2> KINDS{"post", "lightmix"};
inline constexpr std::array<std::string_view, 6> APPDATA_KEYS{"post_override", "post_renderer", "post_name",
                                                              "post_data",     "post_lm_name",  "post_lm_data"};
inline constexpr long long MAX_PRESET_BYTES = 524288;
inline constexpr std::string_view LIGHTMIX_LAYER_CLASS = "chaos.ref.lightmix";
// Text encodings a preset file is read with, first that decodes the whole file wins.
inline constexpr std::array<std::string_view, 3> ENCODINGS{"utf-8-sig", "utf-16", "cp1252"};

// A preset text or file that is no preset this module knows; what() is the message users see.
class PresetError : public orx::ValueError {
 public:
  using orx::ValueError::ValueError;
};

// `PostPresetInfo`: a read preset file.
struct PostPresetInfo {
  std::string renderer;  // "corona" or "vray"
  std::string kind;      // "post" or "lightmix"
  std::string name;      // file name, no folder
  std::string data;      // decoded text
};

// `CameraPostPreset`: a camera's presets as its record holds them.
struct CameraPostPreset {
  bool on = false;
  std::string renderer, post_name, post_data, lm_name, lm_data;
};

// ---------------------------------------------------------------------------------------------
// Preset files and records

// (renderer, kind) of a preset text; only the extension of `name` counts. PresetError.
std::pair<std::string, std::string> classify_text(std::string_view name, std::string_view text);
// Size, then decoding, then type and content. PresetError, or orx::OSError for file access.
PostPresetInfo read_preset_file(const std::string& path);
// The decoded text of a preset file's bytes, or no value when no encoding reads them whole.
// UTF-16 without a byte-order mark is tried only when the bytes hold a NUL, so a Windows-1252
// text of even length is not read as UTF-16 garbage.
std::optional<std::string> decode_preset_bytes(std::string_view bytes);
// Refuses a stored preset that is too large or does not classify as its slot. PresetError.
void check_preset(const CameraPostPreset& preset);
CameraPostPreset camera_preset(const Json& app_data);
bool has_preset(const Json& app_data);
bool needs_render_elements(const Json& app_data);
// The recipe-key update that stores a read preset; another renderer's presets are emptied.
Json config_for(const PostPresetInfo& preset_info, const Json& current);
// The update that removes one slot ("lightmix", anything else: the post slot).
Json clear_config(std::string_view kind, const Json& current);
// Copies the LightMix preset's members into every LightMix layer of a V-Ray layer tree:
// (tree text, whether a LightMix layer was found). JSON errors as orx::JsonDecodeError,
// a structure that cannot be walked as orx::TypeError.
std::pair<std::string, bool> merge_vray_lightmix(std::string_view tree_json, std::string_view lightmix_json);

// The post work folder's file of that name; the folder exists afterwards. `tag` is a plain
// file name. orx::OSError when the folder cannot be made or is not this user's own.
std::string _temp_path(std::string_view tag);
// Writes `text` (UTF-8, line ends unchanged) to the work file `tag`; its path.
std::string _write_temp(std::string_view tag, std::string_view text);
// The file's text: UTF-8 (byte-order mark skipped, bad bytes as U+FFFD), line ends as LF.
std::string _read_temp(const std::string& path);
// The path as a MAXScript verbatim literal: @"path" with its double quotes removed.
std::string _mxs_path(std::string_view path);

// ---------------------------------------------------------------------------------------------
// Renderer hooks

// Corona's function-publishing interface; the host's error when Corona is missing.
HostValue _corona_fp();
// V-Ray's frame-buffer layer manager; the host's error when V-Ray is missing.
HostValue _vray_layer_mgr();
// Corona's LightMix channel count; 0 on any failure.
long long _corona_lightmix_channels();
// Whether render elements are on with a LightMix element among them; true when unknown.
bool _vray_lightmix_rendered();

// ---------------------------------------------------------------------------------------------
// Override, snapshot and restore

using SceneToken = std::optional<std::pair<std::string, Json>>;

// `_STATE`: what the override changed, one record per process.
struct PostState {
  bool applied = false;
  Json snapshot;     // `PostSnapshot` taken before the first apply; null for none
  SceneToken scene;  // scene token at snapshot time
};
PostState& STATE_();

// `PostOverrideResult`: {status, applied, name, lightmix, warnings, errors}. Never raises.
Json apply_post_override(std::int64_t handle, std::string_view renderer_name);
// Puts the snapshot back, or drops it when the scene or renderer changed; true. Raises when
// the renderer refuses the saved state (the snapshot is kept for another try).
bool restore_post(const std::optional<std::string>& current_renderer = std::nullopt);
// `PostSnapshot`: {renderer, post[, lightmix]} for Corona, {renderer, layers} for V-Ray, an
// empty record otherwise or without the host. Host and file failures raise, also when Corona
// wrote no settings file.
Json snapshot_post(std::string_view renderer_name);
void _take_snapshot(std::string_view renderer_name);
bool preset_applied();
// Forgets what was applied without touching the renderer.
void forget_applied();
// Runs a Corona load command on a file; raises when Corona refuses it.
HostValue _corona_call(std::string_view command, const std::string& path);
// The recipe module's scene token; none when it cannot be read.
SceneToken _scene_token();

}  // namespace orvex_postfx
