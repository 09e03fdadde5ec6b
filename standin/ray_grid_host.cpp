// The host's ray grid, `RayMeshGridIntersect`, over the stand-in's scene:
//   g = RayMeshGridIntersect(); g.Initialize(cells); g.addNode(node); g.buildGrid()
//   g.intersectRay(p, dir, doubleSided) / g.intersectSegment(p1, p2, doubleSided) -> hit count
//   g.getClosestHit() -> index (from 1; 0 without hits), g.getHitDist(i), g.getHitNormal(i),
//   g.getHitFace(i) (from 1); g.free()
// The cell count is taken and kept; the grid itself is a bounding-volume hierarchy over the
// nodes' triangles. Distances are in system units from the test's start point; with doubleSided false only faces
// turned towards the ray count. A grid meshes its nodes as they are when `buildGrid` runs. A
// test reuses the grid's hit buffer, so it allocates nothing once the buffer has grown; a freed
// grid raises on every call. The scene's control record counts builds, frees and tests and holds
// the switches that make a build fail or the normal raise.
#include "standin/rays.h"
#include "standin/runtime.h"
#include "standin/runtime_args.h"
#include "standin/smartcam_host.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

struct GridState {
  std::weak_ptr<Scene> scene;
  int cells = 0;
  std::vector<std::int64_t> nodes;
  std::unique_ptr<RayScene> rays;
  // The latest test: its hits as the structure found them, and where it started. Hit 1 is the
  // closest; the others are put in order (nearest first) only when one of them is asked for.
  RayTally tally;
  Vec3 origin, dir;
  bool in_order = false;
  bool freed = false;
};

bool double_sided(const HostValue& v) { return !(v.is_bool() && !v.as_bool()); }

SmartCamControl& control(GridState& g) { return smartcam(*lock_session(g.scene)); }

void live(GridState& g, std::string_view fn) {
  if (!g.freed) return;
  ++control(g).freed_grid_calls;
  throw HostError("-- Runtime error: " + std::string(fn) + " called on a freed RayMeshGridIntersect");
}

// The hits' order: nearer first, then by node and face (equal distances happen on shared edges).
bool before(const GridState& g, const RayTally::Hit& a, const RayTally::Hit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  const RayHit ra = g.rays->record(g.origin, g.dir, a), rb = g.rays->record(g.origin, g.dir, b);
  return ra.node < rb.node || (ra.node == rb.node && ra.triangle < rb.triangle);
}

std::int64_t test(GridState& g, const Vec3& origin, const Vec3& dir, double limit, bool both_sides, std::string_view fn) {
  live(g, fn);
  ++control(g).grid_tests;
  g.tally.hits.clear();
  g.in_order = false;
  if (!g.rays) return 0;
  g.origin = origin;
  g.dir = dir;
  g.rays->tally(origin, dir, limit, g.tally);
  std::vector<RayTally::Hit>& hits = g.tally.hits;
  if (!both_sides)
    std::erase_if(hits, [&](const RayTally::Hit& h) { return !(dot(g.rays->normal(h), dir) < 0.0); });
  if (hits.empty()) return 0;
  // The closest goes first (a swap: no allocation, and no full sort for a count).
  std::size_t closest = 0;
  for (std::size_t i = 1; i < hits.size(); ++i)
    if (before(g, hits[i], hits[closest])) closest = i;
  std::swap(hits[0], hits[closest]);
  g.tally.closest = 0;
  return static_cast<std::int64_t>(hits.size());
}

const RayTally::Hit& hit_arg(GridState& g, const HostValue& v, std::string_view fn) {
  live(g, fn);
  if (!v.is_number()) need(fn, "a hit index", v);
  const double i = v.as_number();
  std::vector<RayTally::Hit>& hits = g.tally.hits;
  if (!(i >= 1 && i <= static_cast<double>(hits.size())) || i != std::floor(i))
    throw HostError("-- Runtime error: " + std::string(fn) + " index out of range: " + v.text());
  if (i > 1 && !g.in_order) {
    // In place: no allocation.
    std::sort(hits.begin() + 1, hits.end(), [&](const RayTally::Hit& a, const RayTally::Hit& b) { return before(g, a, b); });
    g.in_order = true;
  }
  return hits[static_cast<std::size_t>(i) - 1];
}

HostValue make_grid(std::weak_ptr<Scene> scene) {
  auto g = std::make_shared<GridState>();
  g->scene = std::move(scene);
  auto obj = std::make_shared<MemberObject>("RayMeshGridIntersect");
  obj->function("Initialize", [g](const HostArgs& a) -> HostValue {
        live(*g, "Initialize");
        const HostValue c = arg(a, 0);
        if (!c.is_number() || !std::isfinite(c.as_number())) need("Initialize", "a cell count", c);
        g->cells = static_cast<int>(std::clamp(c.as_number(), 1.0, 256.0));
        return true;
      })
      .function("addNode", [g](const HostArgs& a) -> HostValue {
        live(*g, "addNode");
        auto s = lock_session(g->scene);
        auto n = s->node_of(arg(a, 0));
        if (!n || n->deleted) need("addNode", "a scene node", arg(a, 0));
        g->nodes.push_back(n->handle);
        return true;
      })
      .function("buildGrid", [g](const HostArgs&) -> HostValue {
        live(*g, "buildGrid");
        auto s = lock_session(g->scene);
        SmartCamControl& c = smartcam(*s);
        for (std::int64_t h : g->nodes)
          if (c.fail_build.count(h)) throw HostError("-- Runtime error: buildGrid failed (test switch)");
        // Nothing added means an empty grid, not every node of the scene.
        g->rays = make_bvh_rays(g->nodes.empty() ? std::vector<RayMeshInput>{} : scene_ray_inputs(*s, g->nodes));
        g->tally.hits.clear();
        ++c.grid_builds;
        return true;
      })
      .function("intersectRay", [g](const HostArgs& a) -> HostValue {
        return test(*g, to_vec3(arg(a, 0)), to_vec3(arg(a, 1)), RAY_NO_LIMIT, double_sided(arg(a, 2)), "intersectRay");
      })
      .function("intersectSegment", [g](const HostArgs& a) -> HostValue {
        const Vec3 p1 = to_vec3(arg(a, 0)), p2 = to_vec3(arg(a, 1));
        return test(*g, p1, p2 - p1, length(p2 - p1), double_sided(arg(a, 2)), "intersectSegment");
      })
      .function("getClosestHit", [g](const HostArgs&) -> HostValue {
        live(*g, "getClosestHit");
        return static_cast<std::int64_t>(g->tally.hits.empty() ? 0 : 1);
      })
      .function("getHitDist", [g](const HostArgs& a) -> HostValue { return hit_arg(*g, arg(a, 0), "getHitDist").distance; })
      .function("getHitNormal", [g](const HostArgs& a) -> HostValue {
        const RayTally::Hit& h = hit_arg(*g, arg(a, 0), "getHitNormal");
        if (control(*g).normal_raises) throw HostError("-- Runtime error: getHitNormal failed (test switch)");
        return make_point3(g->rays->normal(h));
      })
      .function("getHitFace", [g](const HostArgs& a) -> HostValue {
        return static_cast<std::int64_t>(g->rays->record(g->origin, g->dir, hit_arg(*g, arg(a, 0), "getHitFace")).triangle + 1);
      })
      .function("free", [g](const HostArgs&) -> HostValue {
        live(*g, "free");
        g->rays.reset();
        g->nodes.clear();
        g->tally = {};
        g->freed = true;
        ++control(*g).grid_frees;
        return true;
      });
  return HostValue(obj);
}

}  // namespace

void attach_ray_grid(SimRuntime& rt) {
  std::weak_ptr<Scene> w = rt.scene_ptr();
  rt.define_class("RayMeshGridIntersect",
                  make_class("RayMeshGridIntersect", "ReferenceTarget", [w](const HostArgs&) { return make_grid(w); }));
}

}  // namespace standin
