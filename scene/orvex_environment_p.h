// The environment's calls into the camera post presets.
#pragma once

#include "core/orx_json.h"

#include <cstdint>
#include <string>

namespace orvex_environment {

// The camera's post and LightMix presets into the current renderer: a `PostOverrideResult`
// (status, applied, warnings, errors). Raises when the post override itself fails.
orx::Json post_apply(std::int64_t handle, const std::string& renderer_name);
// The renderer's own post presets back; raises when they cannot be put back.
void post_restore(const std::string& renderer_name);

}  // namespace orvex_environment
