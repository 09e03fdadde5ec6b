#include "scene/orvex_environment_p.h"

#include "scene/orvex_postfx.h"

namespace orvex_environment {

orx::Json post_apply(std::int64_t handle, const std::string& renderer_name) {
  return orvex_postfx::apply_post_override(handle, renderer_name);
}

void post_restore(const std::string& renderer_name) { orvex_postfx::restore_post(renderer_name); }

}  // namespace orvex_environment
