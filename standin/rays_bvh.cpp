// A bounding-volume hierarchy over the triangles, built with binned surface-area splits: what
// the host's ray grid of one node (or a few) runs on. Nodes hold single-precision bounds widened
// outwards to the next float, so that the double-precision triangle test decides every hit; the
// nearest-hit walk visits the nearer child first and prunes by the best distance so far, and
// the all-hits walk fills the caller's buffer without allocating once it has grown.
#include "standin/rays.h"
#include "standin/rays_p.h"

#include <array>
#include <cstring>
#include <limits>

namespace standin {

namespace {

using namespace rays_detail;

constexpr int BINS = 12;
constexpr std::uint32_t LEAF_MAX = 4;
constexpr int STACK = 96;

struct Node {
  float lo[3], hi[3];
  std::uint32_t first = 0;  // leaf: first triangle in leaf order; inner: the right child
  std::uint16_t count = 0;  // leaf: triangles (inner: 0)
  std::uint16_t axis = 0;   // inner: the split axis (the left child follows the node)
};
static_assert(sizeof(Node) == 32);

struct Box3 {
  double lo[3]{INFINITY, INFINITY, INFINITY}, hi[3]{-INFINITY, -INFINITY, -INFINITY};
  void grow(const double p[3]) {
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
  }
  void grow(const Box3& b) {
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], b.lo[a]), hi[a] = std::max(hi[a], b.hi[a]);
  }
  double area() const {
    const double x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x < 0 ? 0.0 : 2.0 * (x * y + y * z + z * x);
  }
};

struct Ref {
  Box3 box;
  double c[3];
  std::uint32_t tri;
};

// The ray against a node's box within [0, limit]; the entry distance in `t0`.
struct Ray {
  double o[3], inv[3];
  Ray(const Vec3& origin, const Vec3& d) : o{origin.x, origin.y, origin.z} {
    for (int a = 0; a < 3; ++a) inv[a] = 1.0 / d[a];  // ±inf for a zero component
  }
  // Axis by axis, written out: this runs for every node a ray meets.
  [[gnu::always_inline]] bool hits(const Node& n, double limit, double& t0) const {
    double near = 0.0, far = limit;
    slab(n, 0, near, far);
    slab(n, 1, near, far);
    slab(n, 2, near, far);
    t0 = near;
    return near <= far;
  }
  [[gnu::always_inline]] void slab(const Node& n, int a, double& near, double& far) const {
    const double ta = (static_cast<double>(n.lo[a]) - o[a]) * inv[a];
    const double tb = (static_cast<double>(n.hi[a]) - o[a]) * inv[a];
    // A NaN (the start on a slab face of a zero component) leaves the interval as it is.
    near = std::max(near, std::min(ta, tb));
    far = std::min(far, std::max(ta, tb));
  }
};

class Bvh final : public SceneBase {
 public:
  explicit Bvh(const std::vector<RayMeshInput>& meshes) : SceneBase(meshes) { build(); }

  std::optional<RayHit> intersect(const Vec3& origin, const Vec3& dir, double max_distance) const override {
    Vec3 d;
    if (!unit_direction(dir, d) || !finite(origin) || nodes_.empty()) return std::nullopt;
    const Ray ray(origin, d);
    std::optional<Candidate> best;
    double limit = max_distance;
    std::uint32_t stack[STACK];
    int top = 0;
    std::uint32_t at = 0;
    double t0;
    if (!ray.hits(nodes_[0], limit, t0)) return std::nullopt;
    for (;;) {
      const Node& n = nodes_[at];
      if (n.count > 0) {
        for (std::uint32_t i = n.first, end = n.first + n.count; i < end; ++i) {
          double t;
          if (hit_tri(leaf_[i], origin, d, t) && t <= limit) {
            const Candidate c{t, leaf_index_[i]};
            if (!best || c < *best) best = c, limit = t;
          }
        }
      } else {
        const std::uint32_t l = at + 1, r = n.first;
        double tl, tr;
        const bool hl = ray.hits(nodes_[l], limit, tl), hr = ray.hits(nodes_[r], limit, tr);
        if (hl && hr) {
          const bool left_first = tl <= tr;
          if (top < STACK) stack[top++] = left_first ? r : l;
          at = left_first ? l : r;
          continue;
        }
        if (hl || hr) {
          at = hl ? l : r;
          continue;
        }
      }
      // Next pending node that may still hold a nearer hit.
      bool found = false;
      while (top > 0) {
        const std::uint32_t next = stack[--top];
        if (ray.hits(nodes_[next], limit, t0)) {
          at = next;
          found = true;
          break;
        }
      }
      if (!found) break;
    }
    if (!best) return std::nullopt;
    return make_hit(origin, d, *best);
  }

  std::vector<RayHit> intersect_all(const Vec3& origin, const Vec3& dir, double max_distance) const override {
    Vec3 d;
    if (!unit_direction(dir, d) || !finite(origin)) return {};
    std::vector<Candidate> found;
    walk_all(origin, d, max_distance, [&](std::uint32_t leaf, double t) { found.push_back({t, leaf_index_[leaf]}); });
    return hits_from(origin, d, found);
  }

  void collect(const Vec3& origin, const Vec3& dir, double max_distance, std::vector<RayHit>& out) const override {
    out.clear();
    Vec3 d;
    if (!unit_direction(dir, d) || !finite(origin)) return;
    walk_all(origin, d, max_distance, [&](std::uint32_t leaf, double t) {
      // make_hit's record, with the unit normal worked out once at build time.
      const Tri& tri = leaf_[leaf];
      RayHit& h = out.emplace_back();
      h.distance = t;
      h.point = origin + d * t;
      h.normal = leaf_normal_[leaf];
      h.node = SceneBase::nodes_[tri.source];
      h.triangle = tri.triangle;
    });
  }

 private:
  // Calls found(leaf position, t) for every hit; the leaf position indexes leaf_, leaf_index_
  // and leaf_normal_.
  template <class Found>
  void walk_all(const Vec3& origin, const Vec3& d, double limit, Found&& found) const {
    if (nodes_.empty()) return;
    const Ray ray(origin, d);
    double t0;
    if (!ray.hits(nodes_[0], limit, t0)) return;
    // Children are tested before they are entered, so only boxes the ray meets are stacked, one
    // per level at most: the build's trees stay far shallower than the stack but for degenerate
    // input, where the guard keeps the stack in bounds as the nearest-hit walk's does.
    std::uint32_t stack[STACK];
    int top = 0;
    std::uint32_t at = 0;
    for (;;) {
      const Node& n = nodes_[at];
      if (n.count > 0) {
        for (std::uint32_t i = n.first, end = n.first + n.count; i < end; ++i) {
          double t;
          if (hit_tri(leaf_[i], origin, d, t) && t <= limit) found(i, t);
        }
      } else {
        const std::uint32_t l = at + 1, r = n.first;
        double tl, tr;
        const bool hl = ray.hits(nodes_[l], limit, tl), hr = ray.hits(nodes_[r], limit, tr);
        if (hl) {
          if (hr && top < STACK) stack[top++] = r;
          at = l;
          continue;
        }
        if (hr) {
          at = r;
          continue;
        }
      }
      if (top == 0) return;
      at = stack[--top];
    }
  }

  void build() {
    const std::size_t n = tris_.size();
    if (n == 0) return;
    std::vector<Ref> refs(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const Tri& t = tris_[i];
      const Vec3 b = t.a + t.e1, c = t.a + t.e2;
      Ref& r = refs[i];
      for (const Vec3* p : {&t.a, &b, &c}) {
        const double q[3] = {p->x, p->y, p->z};
        r.box.grow(q);
      }
      for (int a = 0; a < 3; ++a) r.c[a] = 0.5 * (r.box.lo[a] + r.box.hi[a]);
      r.tri = i;
    }
    nodes_.reserve(2 * n / LEAF_MAX + 1);
    leaf_.reserve(n);
    leaf_index_.reserve(n);
    leaf_normal_.reserve(n);
    split(refs, 0, static_cast<std::uint32_t>(n), 0);
  }

  static void store_bounds(Node& node, const Box3& b) {
    for (int a = 0; a < 3; ++a) {
      node.lo[a] = std::nextafter(static_cast<float>(b.lo[a]), -std::numeric_limits<float>::infinity());
      node.hi[a] = std::nextafter(static_cast<float>(b.hi[a]), std::numeric_limits<float>::infinity());
    }
  }

  // Builds the subtree over refs[begin, end) and returns its node index.
  std::uint32_t split(std::vector<Ref>& refs, std::uint32_t begin, std::uint32_t end, int depth) {
    const std::uint32_t self = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    Box3 bounds, centres;
    for (std::uint32_t i = begin; i < end; ++i) bounds.grow(refs[i].box), centres.grow(refs[i].c);
    store_bounds(nodes_[self], bounds);
    const std::uint32_t count = end - begin;
    auto make_leaf = [&] {
      Node& node = nodes_[self];
      node.first = static_cast<std::uint32_t>(leaf_.size());
      node.count = static_cast<std::uint16_t>(count);
      for (std::uint32_t i = begin; i < end; ++i) {
        const Tri& tri = tris_[refs[i].tri];
        leaf_.push_back(tri);
        leaf_index_.push_back(refs[i].tri);
        leaf_normal_.push_back(normalize(cross(tri.e1, tri.e2)));
      }
      return self;
    };
    if (count <= LEAF_MAX || depth >= STACK / 2 - 2) {
      if (count <= 0xffff) return make_leaf();
    }

    // Binned surface-area costs along each axis.
    int best_axis = -1, best_bin = 0;
    double best_cost = static_cast<double>(count) * bounds.area();
    for (int a = 0; a < 3; ++a) {
      const double extent = centres.hi[a] - centres.lo[a];
      if (!(extent > 0.0)) continue;
      const double scale = BINS / extent;
      Box3 bin_box[BINS];
      std::uint32_t bin_n[BINS] = {};
      for (std::uint32_t i = begin; i < end; ++i) {
        const int b = std::min(BINS - 1, static_cast<int>((refs[i].c[a] - centres.lo[a]) * scale));
        bin_box[b].grow(refs[i].box);
        ++bin_n[b];
      }
      double right_area[BINS];
      std::uint32_t right_n[BINS];
      Box3 acc;
      std::uint32_t k = 0;
      for (int b = BINS - 1; b > 0; --b) {
        acc.grow(bin_box[b]);
        k += bin_n[b];
        right_area[b] = acc.area();
        right_n[b] = k;
      }
      Box3 left;
      std::uint32_t m = 0;
      for (int b = 0; b < BINS - 1; ++b) {
        left.grow(bin_box[b]);
        m += bin_n[b];
        if (m == 0 || right_n[b + 1] == 0) continue;
        const double cost = m * left.area() + right_n[b + 1] * right_area[b + 1] + 0.125 * bounds.area() * count;
        if (cost < best_cost) best_cost = cost, best_axis = a, best_bin = b;
      }
    }

    std::uint32_t mid;
    int axis = best_axis;
    if (axis >= 0) {
      const double scale = BINS / (centres.hi[axis] - centres.lo[axis]);
      Ref* p = std::partition(refs.data() + begin, refs.data() + end, [&](const Ref& r) {
        return std::min(BINS - 1, static_cast<int>((r.c[axis] - centres.lo[axis]) * scale)) <= best_bin;
      });
      mid = static_cast<std::uint32_t>(p - refs.data());
    } else {
      if (count <= LEAF_MAX * 2 && count <= 0xffff) return make_leaf();
      // No split pays: halve along the widest axis of the centres (or by order when they coincide).
      axis = 0;
      for (int a = 1; a < 3; ++a)
        if (centres.hi[a] - centres.lo[a] > centres.hi[axis] - centres.lo[axis]) axis = a;
      mid = begin + count / 2;
      std::nth_element(refs.begin() + begin, refs.begin() + mid, refs.begin() + end,
                       [axis](const Ref& x, const Ref& y) { return x.c[axis] < y.c[axis]; });
    }
    if (mid == begin || mid == end) mid = begin + count / 2;
    split(refs, begin, mid, depth + 1);
    const std::uint32_t right = split(refs, mid, end, depth + 1);
    nodes_[self].first = right;
    nodes_[self].count = 0;
    nodes_[self].axis = static_cast<std::uint16_t>(axis);
    return self;
  }

  std::vector<Node> nodes_;
  std::vector<Tri> leaf_;                 // the triangles in leaf order
  std::vector<std::uint32_t> leaf_index_;  // their places in the triangle store (the tie order)
  std::vector<Vec3> leaf_normal_;          // their unit normals
};

}  // namespace

std::unique_ptr<RayScene> make_bvh_rays(const std::vector<RayMeshInput>& meshes) { return std::make_unique<Bvh>(meshes); }

}  // namespace standin
