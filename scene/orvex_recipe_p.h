// Inside orvex_recipe: helpers its files share. Not for other modules.
#pragma once

#include "scene/orvex_recipe.h"

#include <exception>
#include <string>
#include <string_view>

namespace orvex_recipe::detail {

// The live node of the handle, or none (no node, or a deleted one).
HostValue live_node(std::int64_t handle);
// The last component of a path under Windows rules: after the last "\" or "/", else after a
// drive colon.
std::string win_basename(std::string_view path);
std::string failure_text(const std::exception& e);

}  // namespace orvex_recipe::detail
