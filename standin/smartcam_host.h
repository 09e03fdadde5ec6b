// What the smart camera's host side needs of the stand-in beyond the scene model: the scene
// change watch script (`_WATCH_MXS` and its reset text) run natively, the host ray grid with its
// counters, and fault switches for tests. One control record per scene session:
//
//   auto& c = standin::smartcam(sim->scene());
//   c.fail_build.insert(handle);       // buildGrid raises for a grid holding that node
//   c.grid_builds, c.grid_frees, c.grid_tests  // what the plug-in asked of its grids
#pragma once

#include "standin/scene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace standin {

class SimRuntime;
class ScriptDispatcher;

struct SmartCamControl {
  // Ray grid counters: grids built (successful `buildGrid`), freed (`free`), and ray or
  // segment tests run.
  long long grid_builds = 0, grid_frees = 0, grid_tests = 0;
  // A grid freed and then called raises; how many such calls were refused.
  long long freed_grid_calls = 0;
  // `buildGrid` raises for a grid that holds one of these nodes.
  std::set<std::int64_t> fail_build;
  // `getHitNormal` raises.
  bool normal_raises = false;
  // `getPolygonCount` answers this face count for these nodes.
  std::map<std::int64_t, std::int64_t> polygon_count;
  // The watch script raises instead of running.
  bool watch_raises = false;
  // The n-th camera made from now on (1 = the next) raises; 0 for none.
  int camera_fails_in = 0;
  // Writing one of these node properties raises (names in lower case).
  std::set<std::string> prop_write_raises;
};

// The control record of a scene session (made on first use, kept while the scene lives).
SmartCamControl& smartcam(const Scene& scene);

// Attached by Host::create: the watch script and its reset text, `getPolygonCount` with its
// override, `LayerManager.deleteLayerByName`, and the fault hooks. (The ray grid class comes
// with the runtime's rays, `attach_rays`.)
void attach_smartcam(const std::shared_ptr<SimRuntime>& rt, ScriptDispatcher& scripts);

// The facets, each in its own file.
void attach_geo_watch(const std::shared_ptr<SimRuntime>& rt, ScriptDispatcher& scripts);  // geo_watch.cpp
void attach_ray_grid(SimRuntime& rt);                                                     // ray_grid_host.cpp

}  // namespace standin
