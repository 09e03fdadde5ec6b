// The per-camera environment (HDRI) override: which renderer family the scene renders with,
// where a camera's HDRI file is, which adapter serves the family, the environment texmap with
// its process-wide cache, the scene's environment snapshot and its restore (with the post
// presets), and the apply of one camera's environment recipe.
//
// Without the host every operation still answers (see each one); nothing is cached then.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"
#include "scene/orvex_renderer_base.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace orvex_environment {

using orvex_renderer_base::HostValue;
using orvex_renderer_base::TexmapInfo;

// "corona", "vray" or "standard" (every other renderer, no host, and a class that cannot be
// read, which is logged). Never raises.
std::string detect_renderer();

// The camera's HDRI file: the stored "env_hdri_path" when that file exists; else the stored
// "env_hdri_filename" (or the stored path's file name, either separator) as the host's map
// folders find it; none in every other case. Never raises.
std::optional<std::string> resolve_hdri_path(const orx::Json& app_data);

// The adapter of exactly "vray" or "corona"; null for every other family.
const orvex_renderer_base::RendererAdapter* _adapter(const std::string& renderer_name);

// ---- texmaps ------------------------------------------------------------------------------

// Cache key: family, the path in the form the system compares paths (on Windows lower-cased
// with "/" as "\"; on other systems as it is), rotation and intensity rounded to 4 decimals
// (none counts as 0).
using TexmapKey = std::tuple<std::string, std::string, double, double>;
TexmapKey _texmap_key(const std::string& renderer_name, const std::string& hdri_path, const HostValue& rotation,
                      const HostValue& intensity);
// Texmaps built in the host since load; emptied whole when an 18th entry would go in.
std::map<TexmapKey, TexmapInfo>& TEXMAP_CACHE_();

// The environment texmap for the HDRI: a live cached one (a copy of the record with its own
// warnings), else one built by the family's adapter or the plain bitmap fallback. The build's
// failures reach the caller; nothing is cached then.
TexmapInfo build_env_texmap(const std::string& renderer_name, const std::string& hdri_path, const HostValue& rotation,
                            const HostValue& intensity);
inline TexmapInfo _build_env_texmap(const std::string& renderer_name, const std::string& hdri_path,
                                    const HostValue& rotation, const HostValue& intensity) {
  return build_env_texmap(renderer_name, hdri_path, rotation, intensity);
}
// `set_first_prop` of the adapter base under the name the core facade exports.
inline std::optional<std::string> _set_first_prop(const HostValue& obj, const std::vector<std::string>& candidates,
                                                  const HostValue& value) {
  return orvex_renderer_base::set_first_prop(obj, candidates, value);
}

// ---- snapshot and restore -----------------------------------------------------------------

// `EnvSnapshot`: "renderer" (family), and with the host "env_map", "use_env_map",
// "renderer_obj" and the adapter's slots. Live host references, memory only.
using EnvSnapshot = orvex_renderer_base::PropMap;

// Raises orvex_errors::SnapshotError ("Environment snapshot failed: " + message) when the
// host refuses a read; no partial record.
EnvSnapshot snapshot_environment();
// Puts the snapshot back with undo recording off, then the post presets; true when
// everything was put back. False without the host or for a none or empty snapshot (nothing
// touched). Never raises. The snapshot may be restored more than once.
bool restore_environment(const std::optional<EnvSnapshot>& snapshot);
// Puts the renderer's own post presets back; true when done. Never raises.
bool _restore_post_safely();

// ---- apply --------------------------------------------------------------------------------

using SnapshotFn = std::function<EnvSnapshot()>;
using RestoreFn = std::function<bool(const std::optional<EnvSnapshot>&)>;

// `EnvOverrideResult` of the camera's environment recipe alone: status ("skipped", "applied",
// "warning", "failed"), applied, missing_hdri, hdri, warnings, errors, texmap. A failed apply
// is rolled back from its own snapshot. Never raises. Empty functions mean
// snapshot_environment / restore_environment.
orx::Json _apply_env_only(std::int64_t handle, const SnapshotFn& snapshot_fn = {}, const RestoreFn& restore_fn = {});
// The environment recipe, then the camera's post presets (`post`, and `post_failed` when
// they failed). Never raises.
orx::Json apply_env_override(std::int64_t handle, const SnapshotFn& snapshot_fn = {}, const RestoreFn& restore_fn = {});

}  // namespace orvex_environment
