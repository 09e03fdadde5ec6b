// Inside the viewport utilities: the module's load-time state and small host helpers.
#pragma once

#include "scene/orvex_viewport.h"

#include <string>

namespace orvex_viewport::detail {

struct State {
  bool grid_initialized = false;
  ViewportOverlayState overlay;
  std::vector<QPointer<QObject>> esc_watch;
};
State& st();

// The live node of a handle; none when there is no node or it was deleted.
HostValue live_node(std::int64_t handle);

}  // namespace orvex_viewport::detail
