#include "scene/orvex_environment.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"

namespace orvex_environment {

using orvex_runtime::rt;

std::string detect_renderer() {
  if (!orvex_runtime::HAS_MAX()) return "standard";
  try {
    const std::string cls = orx::py_lower(rt.call("classOf", rt.get("renderers").get("current")).text());
    if (cls.find("corona") != std::string::npos) return "corona";
    if (cls.find("vray") != std::string::npos || cls.find("v_ray") != std::string::npos) return "vray";
    return "standard";
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("detect_renderer failed: ") + e.what());
    return "standard";
  }
}

}  // namespace orvex_environment
