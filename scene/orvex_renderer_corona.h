// The Corona renderer adapter, as far as the batch checks need it.
#pragma once

#include "foundation/orvex_runtime.h"

namespace orvex_renderer_corona {

// True when the renderer has Corona's frame-buffer region switch on and its region list holds
// a partial region; false otherwise, for a renderer without those properties, and on any host
// error.
bool vfb_regions_on(const orvex_runtime::HostValue& renderer);

}  // namespace orvex_renderer_corona
