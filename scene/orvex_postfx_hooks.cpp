// What the post presets reach of the renderer plug-ins: Corona's interface and LightMix
// channel count, V-Ray's frame-buffer layer manager and its LightMix render element.
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "scene/orx_host_truth.h"
#include "scene/orvex_postfx.h"

#include <optional>

namespace orvex_postfx {

using orvex_runtime::rt;

HostValue _corona_fp() { return rt.execute("CoronaRenderer.CoronaFp"); }

HostValue _vray_layer_mgr() { return rt.execute("(vfbControl #getlayermgr)[1]"); }

long long _corona_lightmix_channels() {
  try {
    const HostValue n = rt.execute("CoronaRenderer.CoronaFp.numLightMixChannels()");
    if (n.is_int()) return n.as_int();
    if (n.is_double())
      if (const auto whole = orx::trunc_int(n.as_number())) return *whole;
  } catch (...) {
  }
  return 0;
}

bool _vray_lightmix_rendered() {
  try {
    const HostValue mgr = rt.get("maxOps").get("GetCurRenderElementMgr").call();
    if (mgr.is_none()) return false;
    if (!orx::host_truth(mgr.get("GetElementsActive").call())) return false;
    const HostValue count = mgr.get("NumRenderElements").call();
    // A count that is no number raises, and an unknown answer counts as rendered.
    const auto whole = count.is_int() ? std::optional<long long>(count.as_int()) : orx::trunc_int(count.as_number());
    if (!whole) throw orx::ValueError("render element count is no whole number");
    const long long n = *whole;
    for (long long i = 0; i < n; ++i) {
      const HostValue element = mgr.get("GetRenderElement").call(i);
      const std::string cls = orx::py_lower(rt.call("classOf", element).text());
      if (cls.find("lightmix") != std::string::npos) return true;
    }
    return false;
  } catch (...) {
    return true;
  }
}

}  // namespace orvex_postfx
