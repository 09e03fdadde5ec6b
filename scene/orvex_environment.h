// Environment (HDRI) override per camera.
//
// For now the HDRI file lookup only, which the camera listing uses to flag a camera whose
// environment map is gone.
#pragma once

#include "core/orx_json.h"

#include <optional>
#include <string>

namespace orvex_environment {

// The camera's HDRI file: the stored "env_hdri_path" when that file exists; else the stored
// "env_hdri_filename" (or the stored path's file name) as the host's map paths find it; none in
// every other case (no host, nothing found, a host failure). Never raises.
std::optional<std::string> resolve_hdri_path(const orx::Json& app_data);

}  // namespace orvex_environment
