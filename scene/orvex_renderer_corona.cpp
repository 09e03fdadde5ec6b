#include "scene/orvex_renderer_corona.h"

namespace orvex_renderer_corona {

bool vfb_regions_on(const orvex_runtime::HostValue& renderer) {
  try {
    if (!renderer.has("system_vfbRegions_enabled") || !renderer.has("system_vfbRegions")) return false;
    const auto on = renderer.get("system_vfbRegions_enabled");
    if (!(on.is_bool() && on.as_bool())) return false;
    const auto regions = renderer.get("system_vfbRegions");
    return regions.is_array() && !regions.as_array().empty();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orvex_renderer_corona
