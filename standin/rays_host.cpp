// The stand-in scene's geometry as ray inputs; the host's ray grid class is ray_grid_host.cpp.
#include "standin/rays.h"
#include "standin/runtime.h"
#include "standin/scene.h"
#include "standin/smartcam_host.h"

#include <cmath>

namespace standin {

std::vector<RayMeshInput> scene_ray_inputs(const Scene& scene, const std::vector<std::int64_t>& nodes) {
  std::vector<RayMeshInput> out;
  auto add = [&](const Node& n) {
    if (n.deleted || !n.is(SUPER_GEOMETRY) || n.mesh.empty()) return;
    out.push_back({n.handle, n.mesh, n.transform});
  };
  if (nodes.empty()) {
    for (const auto& n : scene.nodes()) add(*n);
  } else {
    for (std::int64_t h : nodes)
      if (auto n = scene.node(h)) add(*n);
  }
  return out;
}

void attach_rays(SimRuntime& rt) { attach_ray_grid(rt); }

}  // namespace standin
