// The host's ray grid (`RayMeshGridIntersect`) over the stand-in's scene.
#include "standin/rays.h"
#include "standin/runtime.h"
#include "standin/scene.h"

#include <cmath>

namespace standin {

namespace {

struct GridState {
  std::weak_ptr<Scene> scene;
  int cells = 0;
  std::vector<std::int64_t> nodes;
  std::unique_ptr<RayScene> rays;
  std::vector<RayHit> hits;  // of the latest test, nearest first
};

bool double_sided(const HostValue& v) { return !(v.is_bool() && !v.as_bool()); }

std::int64_t test(GridState& g, const Vec3& origin, const Vec3& dir, double limit, bool both_sides) {
  g.hits.clear();
  if (!g.rays) return 0;
  for (RayHit& h : g.rays->intersect_all(origin, dir, limit))
    if (both_sides || dot(h.normal, dir) < 0.0) g.hits.push_back(h);
  return static_cast<std::int64_t>(g.hits.size());
}

const RayHit& hit_arg(const GridState& g, const HostValue& v, std::string_view fn) {
  if (!v.is_number()) need(fn, "a hit index", v);
  const double i = v.as_number();
  if (!(i >= 1 && i <= static_cast<double>(g.hits.size())) || i != std::floor(i))
    throw HostError("-- Runtime error: " + std::string(fn) + " index out of range: " + v.text());
  return g.hits[static_cast<std::size_t>(i) - 1];
}

HostValue make_grid(std::weak_ptr<Scene> scene) {
  auto g = std::make_shared<GridState>();
  g->scene = std::move(scene);
  auto obj = std::make_shared<MemberObject>("RayMeshGridIntersect");
  obj->function("Initialize", [g](const HostArgs& a) -> HostValue {
        const HostValue c = arg(a, 0);
        if (!c.is_number() || !std::isfinite(c.as_number())) need("Initialize", "a cell count", c);
        g->cells = std::clamp(static_cast<int>(c.as_number()), 1, 256);
        return true;
      })
      .function("addNode", [g](const HostArgs& a) -> HostValue {
        auto s = lock_session(g->scene);
        auto n = s->node_of(arg(a, 0));
        if (!n || n->deleted) need("addNode", "a scene node", arg(a, 0));
        g->nodes.push_back(n->handle);
        return true;
      })
      .function("buildGrid", [g](const HostArgs&) -> HostValue {
        auto s = lock_session(g->scene);
        // Nothing added means an empty grid, not every node of the scene.
        g->rays = make_grid_rays(g->nodes.empty() ? std::vector<RayMeshInput>{} : scene_ray_inputs(*s, g->nodes), g->cells);
        g->hits.clear();
        return true;
      })
      .function("intersectRay", [g](const HostArgs& a) -> HostValue {
        return test(*g, to_vec3(arg(a, 0)), to_vec3(arg(a, 1)), RAY_NO_LIMIT, double_sided(arg(a, 2)));
      })
      .function("intersectSegment", [g](const HostArgs& a) -> HostValue {
        const Vec3 p1 = to_vec3(arg(a, 0)), p2 = to_vec3(arg(a, 1));
        return test(*g, p1, p2 - p1, length(p2 - p1), double_sided(arg(a, 2)));
      })
      .function("getClosestHit", [g](const HostArgs&) -> HostValue {
        return static_cast<std::int64_t>(g->hits.empty() ? 0 : 1);
      })
      .function("getHitDist", [g](const HostArgs& a) -> HostValue { return hit_arg(*g, arg(a, 0), "getHitDist").distance; })
      .function("getHitNormal", [g](const HostArgs& a) -> HostValue { return make_point3(hit_arg(*g, arg(a, 0), "getHitNormal").normal); })
      .function("getHitFace", [g](const HostArgs& a) -> HostValue {
        return static_cast<std::int64_t>(hit_arg(*g, arg(a, 0), "getHitFace").triangle + 1);
      })
      .function("free", [g](const HostArgs&) -> HostValue {
        g->rays.reset();
        g->nodes.clear();
        g->hits.clear();
        return true;
      });
  return HostValue(obj);
}

}  // namespace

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

void attach_rays(SimRuntime& rt) {
  std::weak_ptr<Scene> w = rt.scene_ptr();
  rt.define_class("RayMeshGridIntersect",
                  make_class("RayMeshGridIntersect", "ReferenceTarget", [w](const HostArgs&) { return make_grid(w); }));
}

}  // namespace standin
