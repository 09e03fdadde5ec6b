// The environment snapshot, its restore and a camera's HDRI recipe, as far as the batch run
// needs them: the environment map and its use flag, kept and put back as they were.
#include "scene/orvex_environment.h"

#include "foundation/orvex_appdata.h"
#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orx_host_undo_off.h"

namespace orvex_environment {

using orvex_runtime::HostValue;
using orvex_runtime::rt;

std::vector<std::string>& ENV_CALLS_() {
  static auto* calls = new std::vector<std::string>;
  return *calls;
}

EnvSnapshot snapshot_environment() {
  ENV_CALLS_().push_back("snapshot");
  EnvSnapshot s;
  try {
    s.map = rt.get("environmentMap");
    const HostValue use = rt.get("useEnvironmentMap");
    s.use_map = use.is_bool() && use.as_bool();
    s.renderer = rt.get("renderers").get("current");
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-SNP-001 snapshot_environment failed: ") + e.what());
    throw orvex_errors::SnapshotError(std::string("Environment snapshot failed: ") + e.what());
  }
  return s;
}

bool restore_environment(const std::optional<EnvSnapshot>& snapshot) {
  ENV_CALLS_().push_back("restore");
  if (!orvex_runtime::HAS_MAX() || !snapshot) return false;
  try {
    orx::HostUndoOff undo_off;
    rt.set("environmentMap", snapshot->map);
    rt.set("useEnvironmentMap", snapshot->use_map);
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("restore_environment failed: ") + e.what());
    return false;
  }
}

orx::Json apply_env_override(std::int64_t handle) {
  ENV_CALLS_().push_back("apply " + std::to_string(handle));
  orx::Json out = {{"status", "skipped"}, {"warnings", orx::Json::array()}, {"errors", orx::Json::array()},
                   {"post_failed", false}, {"post", nullptr}};
  try {
    const HostValue cam = rt.call("getAnimByHandle", handle);
    if (cam.is_none()) return out;
    const orx::Json data = orvex_appdata::_get_app_data(cam);
    if (!orx::truthy(orx::get(data, "env_override"))) return out;
    const auto path = resolve_hdri_path(data);
    if (!path) {
      out["status"] = "failed";
      out["errors"].push_back("HDRI file not found");
      return out;
    }
    const HostValue map = rt.call("Bitmaptexture", orvex_runtime::kw("filename", *path));
    rt.set("environmentMap", map);
    rt.set("useEnvironmentMap", true);
    out["status"] = "applied";
  } catch (const std::exception& e) {
    out["status"] = "failed";
    out["errors"].push_back(e.what());
  }
  return out;
}

}  // namespace orvex_environment
