// What the stand-in's ray structures share: triangles prepared for Möller–Trumbore, the
// nearest-hit order, and the scene base that prepares the triangles and the node bounds.
#pragma once

#include "standin/rays.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace standin::rays_detail {

// A world triangle ready for Möller–Trumbore: corner a and the two edges from it.
struct Tri {
  Vec3 a, e1, e2;
  double det_eps = 0.0;  // below this |det| the ray runs in the triangle's plane
  std::uint32_t source = 0;  // index into the node list
  int triangle = 0;
};

struct Candidate {
  double t;
  std::uint32_t index;  // position in the triangle store: the tie-break
  bool operator<(const Candidate& o) const { return t < o.t || (t == o.t && index < o.index); }
};

// Möller–Trumbore against a prepared triangle, faces of both sides; `d` is unit length.
[[gnu::always_inline]] inline bool hit_tri(const Tri& tri, const Vec3& o, const Vec3& d, double& t_out) {
  const Vec3 p = cross(d, tri.e2);
  const double det = dot(tri.e1, p);
  if (!(std::fabs(det) > tri.det_eps)) return false;
  const double inv = 1.0 / det;
  const Vec3 s = o - tri.a;
  const double u = dot(s, p) * inv;
  if (u < 0.0 || u > 1.0) return false;
  const Vec3 q = cross(s, tri.e1);
  const double v = dot(d, q) * inv;
  if (v < 0.0 || u + v > 1.0) return false;
  const double t = dot(tri.e2, q) * inv;
  if (!(t > 0.0)) return false;
  t_out = t;
  return true;
}

inline bool valid_indices(const std::array<int, 3>& t, std::size_t n) {
  for (int i : t)
    if (i < 0 || static_cast<std::size_t>(i) >= n) return false;
  return true;
}

inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool unit_direction(const Vec3& dir, Vec3& out) {
  const double len = length(dir);
  if (!(len > 0.0) || !std::isfinite(len)) return false;
  out = dir / len;
  return true;
}

// What both implementations share: the prepared triangles and the per-node bounds.
class SceneBase : public RayScene {
 public:
  explicit SceneBase(const std::vector<RayMeshInput>& meshes) {
    std::size_t total = 0;
    for (const RayMeshInput& in : meshes) total += in.mesh.triangles.size();
    tris_.reserve(total);
    for (const RayMeshInput& in : meshes) {
      const std::uint32_t source = static_cast<std::uint32_t>(nodes_.size());
      nodes_.push_back(in.node);
      std::optional<Bounds>& nb = node_bounds_[in.node];
      std::vector<Vec3> world;
      world.reserve(in.mesh.vertices.size());
      for (const Vec3& v : in.mesh.vertices) world.push_back(in.transform.apply_point(v));
      // A mirroring transform turns the faces inside out; the host keeps them facing outwards
      // (as `snapshotAsMesh` gives them), so the winding is turned back.
      const bool mirrored = in.transform.determinant() < 0.0;
      for (std::size_t i = 0; i < in.mesh.triangles.size(); ++i) {
        const auto& t = in.mesh.triangles[i];
        if (!valid_indices(t, world.size())) continue;
        const Vec3& a = world[static_cast<std::size_t>(t[0])];
        const Vec3& b = world[static_cast<std::size_t>(t[mirrored ? 2 : 1])];
        const Vec3& c = world[static_cast<std::size_t>(t[mirrored ? 1 : 2])];
        if (!finite(a) || !finite(b) || !finite(c)) continue;
        Tri tri{a, b - a, c - a, 0.0, source, static_cast<int>(i)};
        tri.det_eps = 1e-12 * length(tri.e1) * length(tri.e2);
        tris_.push_back(tri);
        for (const Vec3* p : {&a, &b, &c}) grow(nb, *p), grow(all_, *p);
      }
    }
  }

  std::optional<Bounds> bounding_box(std::int64_t node) const override {
    auto it = node_bounds_.find(node);
    if (it == node_bounds_.end() || !it->second) return std::nullopt;
    return it->second;
  }
  std::optional<Bounds> scene_bounds() const override { return all_; }
  std::size_t triangle_count() const override { return tris_.size(); }

  std::vector<RayHit> intersect_all(const Vec3& origin, const Vec3& dir, double max_distance) const override {
    Vec3 d;
    if (!unit_direction(dir, d)) return {};
    std::vector<Candidate> found;
    candidates(origin, d, max_distance, found);
    return hits_from(origin, d, found);
  }

  // Nearest first; the key is the triangle's place in the store.
  void tally(const Vec3& origin, const Vec3& dir, double max_distance, RayTally& out) const override {
    out.hits.clear();
    out.closest = 0;
    Vec3 d;
    if (!unit_direction(dir, d)) return;
    std::vector<Candidate> found;
    candidates(origin, d, max_distance, found);
    sort_unique(found);
    for (const Candidate& c : found) out.hits.push_back({c.t, c.index});
  }

  RayHit record(const Vec3& origin, const Vec3& dir, const RayTally::Hit& hit) const override {
    Vec3 d;
    unit_direction(dir, d);
    return make_hit(origin, d, {hit.distance, hit.key});
  }

  Vec3 normal(const RayTally::Hit& hit) const override {
    const Tri& tri = tris_[hit.key];
    return normalize(cross(tri.e1, tri.e2));
  }

 protected:
  RayHit make_hit(const Vec3& o, const Vec3& d, const Candidate& c) const {
    const Tri& tri = tris_[c.index];
    RayHit h;
    h.distance = c.t;
    h.point = o + d * c.t;
    h.normal = normalize(cross(tri.e1, tri.e2));
    h.node = nodes_[tri.source];
    h.triangle = tri.triangle;
    return h;
  }

  // Every hit within max_distance as (t, place in the store), in any order and possibly more
  // than once; `d` is unit length. This one tests every triangle.
  virtual void candidates(const Vec3& o, const Vec3& d, double max_distance, std::vector<Candidate>& found) const {
    double t;
    for (std::uint32_t i = 0; i < tris_.size(); ++i)
      if (hit_tri(tris_[i], o, d, t) && t <= max_distance) found.push_back({t, i});
  }

  static void sort_unique(std::vector<Candidate>& found) {
    std::sort(found.begin(), found.end());
    // A triangle met from two grid cells appears twice with the same t: keep one.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Candidate& x, const Candidate& y) { return x.index == y.index; }),
                found.end());
  }

  std::vector<RayHit> hits_from(const Vec3& o, const Vec3& d, std::vector<Candidate>& found) const {
    sort_unique(found);
    std::vector<RayHit> out;
    out.reserve(found.size());
    for (const Candidate& c : found) out.push_back(make_hit(o, d, c));
    return out;
  }

  // The points are finite, so plain comparisons serve (no library call per coordinate).
  static void grow(std::optional<Bounds>& b, const Vec3& p) {
    if (!b) {
      b = Bounds{p, p};
      return;
    }
    Vec3& lo = b->min;
    Vec3& hi = b->max;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }

  std::vector<Tri> tris_;
  std::vector<std::int64_t> nodes_;
  std::unordered_map<std::int64_t, std::optional<Bounds>> node_bounds_;
  std::optional<Bounds> all_;
};

}  // namespace standin::rays_detail
