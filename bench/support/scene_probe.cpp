#include "bench/support/scene_probe.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace orx_bench {

namespace rv = orvex_revirazo;

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

rv::Vector vec(const standin::Vec3& v) { return {v.x, v.y, v.z}; }
standin::Vec3 vec3(const rv::Vector& v) { return {v.x, v.y, v.z}; }

}  // namespace

double SceneProbe::big_mm_for(const std::vector<rv::Box>& boxes) {
  // The index's default (3 m) suits a room. On a site hundreds of metres across nearly every
  // tree, car and lamp is larger than that, and boxes kept out of the tree are tested one by
  // one on every ray; there only what spans a tenth of the scene stays out.
  if (boxes.empty()) return 3000.0;
  rv::Vector lo = boxes[0].bmin, hi = boxes[0].bmax;
  for (const rv::Box& b : boxes) {
    lo = {std::min(lo.x, b.bmin.x), std::min(lo.y, b.bmin.y), std::min(lo.z, b.bmin.z)};
    hi = {std::max(hi.x, b.bmax.x), std::max(hi.y, b.bmax.y), std::max(hi.z, b.bmax.z)};
  }
  return std::max(3000.0, std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) / 10.0);
}

SceneProbe::SceneProbe(const std::vector<standin::RayMeshInput>& meshes, const std::vector<std::int64_t>& selected) {
  const std::unordered_set<std::int64_t> targets(selected.begin(), selected.end());
  std::vector<rv::Box> boxes;
  auto t0 = std::chrono::steady_clock::now();
  for (const standin::RayMeshInput& in : meshes) {
    Object obj;
    obj.handle = in.node;
    obj.rays = standin::make_grid_rays({in});
    const std::optional<standin::Bounds> b = obj.rays->bounding_box(in.node);
    if (!b) continue;  // no triangles: nothing to hit
    obj.height_mm = b->max.z - b->min.z;
    obj.span_mm = std::max(b->max.x - b->min.x, b->max.y - b->min.y);
    obj.selected = targets.count(in.node) > 0;
    boxes.push_back({vec(b->min), vec(b->max)});
    objects_.push_back(std::move(obj));
  }
  grid_build_ms = ms_since(t0);
  t0 = std::chrono::steady_clock::now();
  index_ = std::make_unique<rv::BoxIndex>(boxes, big_mm_for(boxes));
  index_build_ms = ms_since(t0);
}

std::optional<rv::Hit> SceneProbe::cast(const rv::Vector& o, const rv::Vector& dir, double max_mm, Counts counts) {
  ++rays;
  const rv::Vector d = rv::unit(dir);
  if (!(max_mm > 0.0) || rv::length(d) < 0.5) return std::nullopt;
  const standin::Vec3 origin = vec3(o), direction = vec3(d);
  std::optional<standin::RayHit> best;
  std::size_t best_obj = 0;
  index_->first_hit(o, d, max_mm, [&](int i, double lim) -> std::optional<double> {
    const Object& obj = objects_[static_cast<std::size_t>(i)];
    if ((counts == Counts::AllButTargets && obj.selected) || (counts == Counts::TargetsOnly && !obj.selected))
      return std::nullopt;
    std::optional<standin::RayHit> h = obj.rays->intersect(origin, direction, lim);
    if (!h) return std::nullopt;
    // first_hit keeps a hit at or within the limit; keep its record by the same rule.
    if (h->distance <= lim) best = h, best_obj = static_cast<std::size_t>(i);
    return h->distance;
  });
  if (!best) return std::nullopt;
  const Object& obj = objects_[best_obj];
  return rv::Hit{best->distance, rv::add(o, rv::mul(d, best->distance)), vec(best->normal), obj.height_mm, obj.selected,
                 true, obj.span_mm, obj.handle};
}

std::optional<rv::Hit> SceneProbe::first(const rv::Vector& origin, const rv::Vector& direction, double max_mm,
                                         bool keep_target) {
  return cast(origin, direction, max_mm, keep_target ? Counts::Everything : Counts::AllButTargets);
}

std::optional<rv::Hit> SceneProbe::first_on_target(const rv::Vector& origin, const rv::Vector& direction,
                                                   double max_mm) {
  return cast(origin, direction, max_mm, Counts::TargetsOnly);
}

}  // namespace orx_bench
