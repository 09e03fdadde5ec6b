// Ray queries against the world triangle meshes of scene nodes: what the host's ray grid
// answers (number of hits along a ray or a segment, the closest one, its distance and normal)
// and the nodes' bounding boxes.
//
// Two implementations behind one interface: a brute-force Möller–Trumbore scan (the reference)
// and uniform grids, one per node, under a bounding-volume tree over the nodes (the one to use).
// Both count faces from both sides, report distances along the normalised direction in scene
// units, and give the face normal of the hit triangle as its winding makes it (counter-clockwise
// seen from outside; a mirroring transform's faces are turned back to face outwards, as the
// host's world meshes are), unflipped. Among hits at the same distance the earlier triangle
// (input order) comes first, so both agree on ties.
//
// Queries are const and may run from several threads at once.
#pragma once

#include "standin/math.h"
#include "standin/mesh.h"
#include "standin/mesh_gen.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace standin {

class Scene;
class SimRuntime;

struct RayHit {
  double distance = 0.0;  // from the ray's origin, in scene units
  Vec3 point;             // world position of the hit
  Vec3 normal;            // unit face normal of the hit triangle (world)
  std::int64_t node = 0;  // handle of the node the triangle belongs to
  int triangle = 0;       // index of the triangle within that node's mesh
};

// One node's geometry for ray queries: its mesh and the transform that places it in the world.
struct RayMeshInput {
  std::int64_t node = 0;
  Mesh mesh;
  Matrix3 transform;
};

inline constexpr double RAY_NO_LIMIT = std::numeric_limits<double>::infinity();

// The hits of one test as a ray grid keeps them: per hit its distance and its triangle (a key
// that `record` turns into the full hit), in the order the scene finds them, and which of them
// is the nearest (the first found among equally near ones). Point, normal and node are worked
// out only for the hits a caller asks about.
struct RayTally {
  struct Hit {
    double distance;    // from the ray's origin along the normalised direction, in scene units
    std::uint32_t key;  // the triangle, for `RayScene::record`
  };
  std::vector<Hit> hits;
  std::size_t closest = 0;  // index into `hits`; 0 when there are none
};

class RayScene {
 public:
  virtual ~RayScene() = default;
  // The nearest hit along origin + t·dir for 0 < t ≤ max_distance, t measured along the
  // normalised direction (dir need not be unit length); none for a zero or non-finite direction.
  virtual std::optional<RayHit> intersect(const Vec3& origin, const Vec3& dir,
                                          double max_distance = RAY_NO_LIMIT) const = 0;
  // Every hit along the ray within max_distance, nearest first.
  virtual std::vector<RayHit> intersect_all(const Vec3& origin, const Vec3& dir,
                                            double max_distance = RAY_NO_LIMIT) const = 0;
  // Every hit within max_distance into `out`, which is cleared first and keeps its capacity
  // (a caller that reuses one buffer allocates nothing per query); in no particular order.
  virtual void collect(const Vec3& origin, const Vec3& dir, double max_distance, std::vector<RayHit>& out) const {
    out = intersect_all(origin, dir, max_distance);
  }
  // Every hit within max_distance into `out` (cleared first, capacity kept), as `collect` finds
  // them and in its order, without building their records.
  virtual void tally(const Vec3& origin, const Vec3& dir, double max_distance, RayTally& out) const = 0;
  // The full record of a hit that `tally` found for the same origin and direction.
  virtual RayHit record(const Vec3& origin, const Vec3& dir, const RayTally::Hit& hit) const = 0;
  // Its normal alone (the record's), which is all a caller of the host grid asks of most hits.
  virtual Vec3 normal(const RayTally::Hit& hit) const = 0;
  // Hits between two points (the far end included, the start not), nearest to `from` first.
  std::vector<RayHit> intersect_segment(const Vec3& from, const Vec3& to) const;
  // World bounds of a node's mesh; none for a node without triangles or unknown to the scene.
  virtual std::optional<Bounds> bounding_box(std::int64_t node) const = 0;
  // World bounds of everything; none for an empty scene.
  virtual std::optional<Bounds> scene_bounds() const = 0;
  virtual std::size_t triangle_count() const = 0;
};

// The reference: every triangle tested for every ray.
std::unique_ptr<RayScene> make_brute_force_rays(const std::vector<RayMeshInput>& meshes);

// A uniform grid per node over that node's bounds, and a tree over the nodes' bounds.
// `cells_per_axis` > 0 fixes each grid's cells along each axis (clamped to 1..256); 0 chooses
// them from the node's triangle count and shape (at most 64 per axis).
std::unique_ptr<RayScene> make_grid_rays(const std::vector<RayMeshInput>& meshes, int cells_per_axis = 0);

// A bounding-volume hierarchy over all triangles (binned surface-area splits): the host ray
// grid's structure, fast to build and to query, with `collect` free of allocation.
std::unique_ptr<RayScene> make_bvh_rays(const std::vector<RayMeshInput>& meshes);

// Möller–Trumbore, faces of both sides: the distance t along `dir` (not normalised) at which
// the ray meets triangle a-b-c, or none.
std::optional<double> ray_triangle(const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b, const Vec3& c);

// ---------------------------------------------------------------------------------------------
// The stand-in's scene (rays_host.cpp).

// The geometry nodes of a scene as ray inputs: the listed handles (live geometry nodes with a
// mesh; others are skipped), or every geometry node when `nodes` is empty.
std::vector<RayMeshInput> scene_ray_inputs(const Scene& scene, const std::vector<std::int64_t>& nodes = {});

// Adds the host's ray grid class to the runtime:
//   g = RayMeshGridIntersect(); g.Initialize(cells); g.addNode(node); g.buildGrid()
//   g.intersectRay(p, dir, doubleSided) / g.intersectSegment(p1, p2, doubleSided) -> hit count
//   g.getClosestHit() -> index (from 1; 0 without hits), g.getHitDist(i), g.getHitNormal(i),
//   g.getHitFace(i) (from 1); g.free()
// Distances are in system units from the test's start point. With doubleSided false only faces
// turned towards the ray count. A grid meshes its nodes as they are when `buildGrid` runs.
void attach_rays(SimRuntime& runtime);

}  // namespace standin
