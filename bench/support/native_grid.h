// Ray grids for the host probe without the scripting runtime in between: the stand-in's
// structure answered by direct calls, to measure the probe's own cost beside Embree; and a
// wrapper that counts the grid calls a probe makes, to price one call through the runtime.
#pragma once

#include "revirazo/orvex_revirazo_max.h"
#include "standin/rays.h"
#include "standin/scene.h"

#include <memory>

namespace orx_bench {

// Grids over the nodes of `scene`, built from its meshes as they are at `build`.
orvex_revirazo_max::GridMaker native_grids(std::shared_ptr<standin::Scene> scene);

// Grids from `inner` whose calls (tests and reads) are counted in `calls`.
orvex_revirazo_max::GridMaker counted_grids(orvex_revirazo_max::GridMaker inner, long long* calls);

}  // namespace orx_bench
