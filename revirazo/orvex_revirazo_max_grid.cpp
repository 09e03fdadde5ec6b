// The host's ray grid reached through `rt`: one typed helper whose calls the probe makes in
// the order of its first-hit query.
#include "revirazo/orvex_revirazo_max_p.h"

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;

namespace {

class HostGrid : public RayGrid {
 public:
  HostGrid() : obj_(rt.call("RayMeshGridIntersect")), point3_(rt.get("point3")) {
    intersect_ray_ = obj_.get("intersectRay");
    intersect_segment_ = obj_.get("intersectSegment");
    closest_ = obj_.get("getClosestHit");
    dist_ = obj_.get("getHitDist");
    normal_ = obj_.get("getHitNormal");
  }
  void initialize(int cells) override { obj_.get("Initialize").call(cells); }
  void add_node(const HostValue& node) override { obj_.get("addNode").call(node); }
  void build() override { obj_.get("buildGrid").call(); }
  void free() override { obj_.get("free").call(); }
  long long intersect_ray(const Vector& p, const Vector& dir) override {
    return count(intersect_ray_.call(point(p), point(dir), true));
  }
  long long intersect_segment(const Vector& p1, const Vector& p2) override {
    return count(intersect_segment_.call(point(p1), point(p2), true));
  }
  long long closest_hit() override { return whole(closest_.call(), "hit index"); }
  double hit_dist(long long index) override { return num(dist_.call(index)); }
  Vector hit_normal(long long index) override { return vec_mul(normal_.call(index), 1.0); }

 private:
  HostValue point(const Vector& v) const { return point3_.call(v.x, v.y, v.z); }
  // A result that is not a true value counts as no hit.
  static long long count(const HostValue& v) {
    if (!v.is_number()) return 0;
    return v.is_int() ? v.as_int() : (v.as_number() > 0.0 ? 1 : 0);
  }

  HostValue obj_, point3_;
  HostValue intersect_ray_, intersect_segment_, closest_, dist_, normal_;
};

}  // namespace

std::shared_ptr<RayGrid> host_grid() { return std::make_shared<HostGrid>(); }

}  // namespace orvex_revirazo_max
