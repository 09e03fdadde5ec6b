// The scene's environment state taken before a change and put back afterwards, with the
// renderer's post presets.
#include "scene/orvex_environment.h"

#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_environment_p.h"
#include "scene/orx_host_undo_off.h"

namespace orvex_environment {

using orvex_renderer_base::find_prop;
using orvex_renderer_base::put_prop;
using orvex_runtime::rt;

EnvSnapshot snapshot_environment() {
  EnvSnapshot snap{{"renderer", detect_renderer()}};
  if (!orvex_runtime::HAS_MAX()) return snap;
  try {
    put_prop(snap, "env_map", rt.get("environmentMap"));
    put_prop(snap, "use_env_map", orvex_renderer_base::truthy(rt.get("useEnvironmentMap")));
    const HostValue renderer_obj = rt.get("renderers").get("current");
    put_prop(snap, "renderer_obj", renderer_obj);
    if (const auto* adapter = _adapter(find_prop(snap, "renderer")->as_string())) adapter->snapshot_renderer(renderer_obj, snap);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-SNP-001 snapshot_environment failed: ") + e.what());
    std::throw_with_nested(orvex_errors::SnapshotError(std::string("Environment snapshot failed: ") + e.what()));
  }
  return snap;
}

bool _restore_post_safely() {
  try {
    orx::HostUndoOff undo_off;
    post_restore(detect_renderer());
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-RST-002 restore_environment: post preset not put back: ") + e.what());
    return false;
  }
}

bool restore_environment(const std::optional<EnvSnapshot>& snapshot) {
  if (!orvex_runtime::HAS_MAX() || !snapshot || snapshot->empty()) return false;
  try {
    const HostValue* renderer = find_prop(*snapshot, "renderer");
    const std::string family = renderer && renderer->is_string() ? renderer->as_string() : std::string();
    {
      orx::HostUndoOff undo_off;
      if (const HostValue* v = find_prop(*snapshot, "env_map")) rt.set("environmentMap", *v);
      if (const HostValue* v = find_prop(*snapshot, "use_env_map")) rt.set("useEnvironmentMap", *v);
      if (const auto* adapter = _adapter(family)) {
        const HostValue* kept = find_prop(*snapshot, "renderer_obj");
        HostValue renderer_obj = kept ? *kept : HostValue();
        if (renderer_obj.is_none()) {
          if (detect_renderer() == family) renderer_obj = rt.get("renderers").get("current");
          else
            orvex_log::_err("restore_environment: renderer changed since snapshot (" + family + "); adapter slots skipped");
        }
        if (!renderer_obj.is_none()) adapter->restore_renderer(renderer_obj, *snapshot);
      }
    }
    const bool post_ok = _restore_post_safely();
    try {
      rt.call("completeRedraw");
    } catch (const std::exception&) {
    }
    return post_ok;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("restore_environment failed: ") + e.what());
    _restore_post_safely();
    return false;
  }
}

}  // namespace orvex_environment
