// A ray probe over the stand-in's world meshes (millimetres), for the benchmarks and the
// planner demo: one box index over the objects' boxes picks the candidates of a ray, and the
// stand-in's per-object triangle grids answer them nearest first. Selected objects are the
// targets: transparent unless a ray keeps them, and alone for `first_on_target`.
#pragma once

#include "revirazo/orvex_revirazo.h"
#include "standin/rays.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orx_bench {

class SceneProbe : public orvex_revirazo::Probe {
 public:
  SceneProbe(const std::vector<standin::RayMeshInput>& meshes, const std::vector<std::int64_t>& selected);

  std::optional<orvex_revirazo::Hit> first(const orvex_revirazo::Vector& origin, const orvex_revirazo::Vector& direction,
                                           double max_mm, bool keep_target = false) override;
  bool offers_first_on_target() const override { return true; }
  std::optional<orvex_revirazo::Hit> first_on_target(const orvex_revirazo::Vector& origin,
                                                     const orvex_revirazo::Vector& direction, double max_mm) override;

  const orvex_revirazo::BoxIndex& index() const { return *index_; }
  // The size above which an object's box stays out of the index's tree, for these boxes.
  static double big_mm_for(const std::vector<orvex_revirazo::Box>& boxes);
  double grid_build_ms = 0.0;   // the objects' triangle grids
  double index_build_ms = 0.0;  // the box index over their boxes

 private:
  struct Object {
    std::int64_t handle = 0;
    std::unique_ptr<standin::RayScene> rays;
    double height_mm = 0.0, span_mm = 0.0;
    bool selected = false;
  };
  enum class Counts { Everything, AllButTargets, TargetsOnly };
  std::optional<orvex_revirazo::Hit> cast(const orvex_revirazo::Vector& o, const orvex_revirazo::Vector& dir,
                                          double max_mm, Counts counts);

  std::vector<Object> objects_;
  std::unique_ptr<orvex_revirazo::BoxIndex> index_;
};

}  // namespace orx_bench
