#include "bench/support/native_grid.h"

namespace orx_bench {

namespace rm = orvex_revirazo_max;
using orvex_revirazo::Vector;

namespace {

standin::Vec3 v3(const Vector& v) { return {v.x, v.y, v.z}; }

class NativeGrid : public rm::RayGrid {
 public:
  explicit NativeGrid(std::shared_ptr<standin::Scene> scene) : scene_(std::move(scene)) {}
  void initialize(int) override {}
  void add_node(const rm::HostValue& node) override { nodes_.push_back(node.as_node()->handle()); }
  void build() override { rays_ = standin::make_bvh_rays(standin::scene_ray_inputs(*scene_, nodes_)); }
  void free() override {
    rays_.reset();
    tally_.hits.clear();
  }
  long long intersect_ray(const Vector& p, const Vector& dir) override { return test(p, dir, standin::RAY_NO_LIMIT); }
  long long intersect_segment(const Vector& p1, const Vector& p2) override {
    const standin::Vec3 d = v3(p2) - v3(p1);
    return test(p1, {d.x, d.y, d.z}, standin::length(d));
  }
  long long closest_hit() override { return tally_.hits.empty() ? 0 : static_cast<long long>(tally_.closest) + 1; }
  double hit_dist(long long i) override { return hit(i).distance; }
  Vector hit_normal(long long i) override {
    const standin::Vec3 n = rays_->normal(hit(i));
    return {n.x, n.y, n.z};
  }

 private:
  long long test(const Vector& p, const Vector& d, double limit) {
    rays_->tally(v3(p), v3(d), limit, tally_);
    return static_cast<long long>(tally_.hits.size());
  }
  const standin::RayTally::Hit& hit(long long i) const { return tally_.hits.at(static_cast<std::size_t>(i - 1)); }

  std::shared_ptr<standin::Scene> scene_;
  std::vector<std::int64_t> nodes_;
  std::unique_ptr<standin::RayScene> rays_;
  standin::RayTally tally_;  // of the latest test
};

class Counted : public rm::RayGrid {
 public:
  Counted(std::shared_ptr<rm::RayGrid> g, long long* calls) : g_(std::move(g)), calls_(calls) {}
  void initialize(int c) override { g_->initialize(c); }
  void add_node(const rm::HostValue& n) override { g_->add_node(n); }
  void build() override { g_->build(); }
  void free() override { g_->free(); }
  long long intersect_ray(const Vector& p, const Vector& d) override { return ++*calls_, g_->intersect_ray(p, d); }
  long long intersect_segment(const Vector& a, const Vector& b) override { return ++*calls_, g_->intersect_segment(a, b); }
  long long closest_hit() override { return ++*calls_, g_->closest_hit(); }
  double hit_dist(long long i) override { return ++*calls_, g_->hit_dist(i); }
  Vector hit_normal(long long i) override { return ++*calls_, g_->hit_normal(i); }

 private:
  std::shared_ptr<rm::RayGrid> g_;
  long long* calls_;
};

}  // namespace

rm::GridMaker native_grids(std::shared_ptr<standin::Scene> scene) {
  return [scene] { return std::make_shared<NativeGrid>(scene); };
}

rm::GridMaker counted_grids(rm::GridMaker inner, long long* calls) {
  return [inner, calls] { return std::make_shared<Counted>(inner(), calls); };
}

}  // namespace orx_bench
