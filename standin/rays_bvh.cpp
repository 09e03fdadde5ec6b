// A bounding-volume hierarchy over the triangles, built with binned surface-area splits: what
// the host's ray grid of one node (or a few) runs on. Nodes hold single-precision bounds widened
// outwards to the next float, so that the double-precision triangle test decides every hit; the
// nearest-hit walk visits the nearer child first and prunes by the best distance so far, and
// the all-hits walk fills the caller's buffer without allocating once it has grown.
#include "standin/rays.h"
#include "standin/rays_p.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define ORX_RAYS_AVX 1
#endif

namespace standin {

namespace {

using namespace rays_detail;

constexpr int BINS = 12;
constexpr std::uint32_t LEAF_MAX = 4;
constexpr int STACK = 96;
constexpr int STACK4 = 160;

struct Node {
  float lo[3], hi[3];
  std::uint32_t first = 0;  // leaf: first triangle in leaf order; inner: the right child
  std::uint16_t count = 0;  // leaf: triangles (inner: 0)
  std::uint16_t axis = 0;   // inner: the split axis (the left child follows the node)
};
static_assert(sizeof(Node) == 32);

// The all-hits walk's tree: the binary tree with every other level folded in, so that a node
// holds up to four children (its grandchildren, or a child that is a leaf) whose boxes are
// tested together. A child box lies inside its parent's, so the folded level's tests would
// pass for every child that passes its own: the walk meets the same leaves in the same order.
struct alignas(64) Node4 {
  float lo[3][4], hi[3][4];  // per axis, per child
  std::uint32_t child[4];    // inner: its index; leaf: its first triangle in leaf order
  std::uint16_t count[4];    // leaf: triangles (inner: 0)
  std::uint32_t used = 0;    // bits of the children present
};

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

// Four triangles of a leaf side by side (structure of arrays), for testing them at once. Lanes
// past a leaf's end hold nothing that a ray can hit (an infinite determinant threshold).
struct alignas(64) Quad {
  double ax[4], ay[4], az[4], e1x[4], e1y[4], e1z[4], e2x[4], e2y[4], e2z[4], eps[4];
};

#ifdef ORX_RAYS_AVX
[[gnu::target("avx"), gnu::always_inline]] inline __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
[[gnu::target("avx"), gnu::always_inline]] inline __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
[[gnu::target("avx"), gnu::always_inline]] inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }

// hit_tri on four triangles at once, operation for operation in the same order (no fused
// multiply-add), so that every lane decides and measures exactly as the one-at-a-time test; the
// lanes hit within `limit` are the set bits of the answer, their distances in `t`.
[[gnu::target("avx")]] inline unsigned hit_quad(const Quad& q, const double o[3], const double d[3], double limit, double t[4]) {
  const __m256d dx = _mm256_set1_pd(d[0]), dy = _mm256_set1_pd(d[1]), dz = _mm256_set1_pd(d[2]);
  const __m256d e1x = _mm256_load_pd(q.e1x), e1y = _mm256_load_pd(q.e1y), e1z = _mm256_load_pd(q.e1z);
  const __m256d e2x = _mm256_load_pd(q.e2x), e2y = _mm256_load_pd(q.e2y), e2z = _mm256_load_pd(q.e2z);
  // p = d × e2; det = e1 · p
  const __m256d px = sub(mul(dy, e2z), mul(dz, e2y)), py = sub(mul(dz, e2x), mul(dx, e2z)),
                pz = sub(mul(dx, e2y), mul(dy, e2x));
  const __m256d det = add(add(mul(e1x, px), mul(e1y, py)), mul(e1z, pz));
  const __m256d abs_det = _mm256_andnot_pd(_mm256_set1_pd(-0.0), det);
  __m256d keep = _mm256_cmp_pd(abs_det, _mm256_load_pd(q.eps), _CMP_GT_OQ);
  if (_mm256_movemask_pd(keep) == 0) return 0;
  const __m256d inv = _mm256_div_pd(_mm256_set1_pd(1.0), det);
  // s = o - a; u = (s · p) / det
  const __m256d sx = sub(_mm256_set1_pd(o[0]), _mm256_load_pd(q.ax)), sy = sub(_mm256_set1_pd(o[1]), _mm256_load_pd(q.ay)),
                sz = sub(_mm256_set1_pd(o[2]), _mm256_load_pd(q.az));
  const __m256d u = mul(add(add(mul(sx, px), mul(sy, py)), mul(sz, pz)), inv);
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  keep = _mm256_andnot_pd(_mm256_or_pd(_mm256_cmp_pd(u, zero, _CMP_LT_OQ), _mm256_cmp_pd(u, one, _CMP_GT_OQ)), keep);
  // q = s × e1; v = (d · q) / det; t = (e2 · q) / det
  const __m256d qx = sub(mul(sy, e1z), mul(sz, e1y)), qy = sub(mul(sz, e1x), mul(sx, e1z)),
                qz = sub(mul(sx, e1y), mul(sy, e1x));
  const __m256d v = mul(add(add(mul(dx, qx), mul(dy, qy)), mul(dz, qz)), inv);
  keep = _mm256_andnot_pd(_mm256_or_pd(_mm256_cmp_pd(v, zero, _CMP_LT_OQ), _mm256_cmp_pd(add(u, v), one, _CMP_GT_OQ)), keep);
  const __m256d tt = mul(add(add(mul(e2x, qx), mul(e2y, qy)), mul(e2z, qz)), inv);
  keep = _mm256_and_pd(keep, _mm256_and_pd(_mm256_cmp_pd(tt, zero, _CMP_GT_OQ), _mm256_cmp_pd(tt, _mm256_set1_pd(limit), _CMP_LE_OQ)));
  _mm256_storeu_pd(t, tt);
  return static_cast<unsigned>(_mm256_movemask_pd(keep));
}

// Ray::hits on a folded node's four children at once, in the same operations and order (the
// minimum and maximum keep std::min's and std::max's answers when one side is NaN); the bits of
// the children met within [0, limit].
[[gnu::target("avx")]] inline unsigned hit_boxes(const Node4& n, const double o[3], const double inv[3], double limit) {
  __m256d near = _mm256_setzero_pd(), far = _mm256_set1_pd(limit);
  for (int a = 0; a < 3; ++a) {
    const __m256d oa = _mm256_set1_pd(o[a]), ia = _mm256_set1_pd(inv[a]);
    const __m256d ta = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm_load_ps(n.lo[a])), oa), ia);
    const __m256d tb = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm_load_ps(n.hi[a])), oa), ia);
    near = _mm256_max_pd(_mm256_min_pd(tb, ta), near);
    far = _mm256_min_pd(_mm256_max_pd(tb, ta), far);
  }
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(near, far, _CMP_LE_OQ))) & n.used;
}

bool have_avx() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}
#endif

// A direction made unit length, and its reciprocals for the box tests.
struct Direction {
  Vec3 given, d;
  double inv[3];
  bool ok;  // false for a zero or non-finite direction
};

// Callers test one direction against the grids of several nodes in turn, and a small grid's
// walk is short beside the square root and six divisions that lead into it: the latest
// direction is kept, per thread, and reused when it comes again bit for bit.
const Direction& direction_of(const Vec3& dir) {
  thread_local Direction last{{NAN, NAN, NAN}, {}, {}, false};
  if (std::memcmp(&last.given, &dir, sizeof(Vec3)) != 0) {
    last.given = dir;
    last.ok = unit_direction(dir, last.d);
    for (int a = 0; a < 3; ++a) last.inv[a] = 1.0 / last.d[a];  // ±inf for a zero component
  }
  return last;
}

// The ray against a node's box within [0, limit]; the entry distance in `t0`.
struct Ray {
  double o[3], inv[3];
  Ray(const Vec3& origin, const Vec3& d) : o{origin.x, origin.y, origin.z} {
    for (int a = 0; a < 3; ++a) inv[a] = 1.0 / d[a];  // ±inf for a zero component
  }
  Ray(const Vec3& origin, const Direction& dir)
      : o{origin.x, origin.y, origin.z}, inv{dir.inv[0], dir.inv[1], dir.inv[2]} {}
  // Axis by axis, written out: this runs for every node a ray meets.
  [[gnu::always_inline]] bool hits(const Node& n, double limit, double& t0) const {
    double near = 0.0, far = limit;
    slab(n, 0, near, far);
    slab(n, 1, near, far);
    slab(n, 2, near, far);
    t0 = near;
    return near <= far;
  }
  // The same test on each child of a folded node: the bits of those met.
  unsigned hits(const Node4& n, double limit) const {
    unsigned out = 0;
    for (int k = 0; k < 4; ++k) {
      double near = 0.0, far = limit;
      for (int a = 0; a < 3; ++a) slab(n.lo[a][k], n.hi[a][k], a, near, far);
      if (near <= far) out |= 1u << k;
    }
    return out & n.used;
  }
  [[gnu::always_inline]] void slab(const Node& n, int a, double& near, double& far) const {
    slab(n.lo[a], n.hi[a], a, near, far);
  }
  [[gnu::always_inline]] void slab(float lo, float hi, int a, double& near, double& far) const {
    const double ta = (static_cast<double>(lo) - o[a]) * inv[a];
    const double tb = (static_cast<double>(hi) - o[a]) * inv[a];
    // A NaN (the start on a slab face of a zero component) leaves the interval as it is.
    near = std::max(near, std::min(ta, tb));
    far = std::min(far, std::max(ta, tb));
  }
};

class Bvh final : public SceneBase {
 public:
  explicit Bvh(const std::vector<RayMeshInput>& meshes) : SceneBase(meshes) {
#ifdef ORX_RAYS_AVX
    wide_ = have_avx();
#endif
    build();
  }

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
          if (hit_tri(leaf_tri(i), origin, d, t) && t <= limit) {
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
    const Direction u = direction_of(dir);
    if (!u.ok || !finite(origin)) return {};
    std::vector<Candidate> found;
    walk_all(origin, u, max_distance, [&](std::uint32_t leaf, double t) { found.push_back({t, leaf_index_[leaf]}); });
    return hits_from(origin, u.d, found);
  }

  void collect(const Vec3& origin, const Vec3& dir, double max_distance, std::vector<RayHit>& out) const override {
    out.clear();
    const Direction u = direction_of(dir);
    if (!u.ok || !finite(origin)) return;
    walk_all(origin, u, max_distance, [&](std::uint32_t leaf, double t) { out.push_back(leaf_hit(origin, u.d, t, leaf)); });
  }

  // The key is the leaf position; walk order, the nearest being the first minimum met.
  void tally(const Vec3& origin, const Vec3& dir, double max_distance, RayTally& out) const override {
    out.hits.clear();
    out.closest = 0;
    const Direction& u = direction_of(dir);
    if (!u.ok || !finite(origin)) return;
    double best = RAY_NO_LIMIT;
    walk_all(origin, u, max_distance, [&](std::uint32_t leaf, double t) {
      if (t < best) best = t, out.closest = out.hits.size();
      out.hits.push_back({t, leaf});
    });
  }

  RayHit record(const Vec3& origin, const Vec3& dir, const RayTally::Hit& hit) const override {
    return leaf_hit(origin, direction_of(dir).d, hit.distance, hit.key);
  }

  Vec3 normal(const RayTally::Hit& hit) const override { return leaf_normal_[hit.key]; }

 private:
  // make_hit's record, with the unit normal worked out once at build time.
  RayHit leaf_hit(const Vec3& origin, const Vec3& d, double t, std::uint32_t leaf) const {
    const LeafInfo& tri = leaf_info_[leaf];
    RayHit h;
    h.distance = t;
    h.point = origin + d * t;
    h.normal = leaf_normal_[leaf];
    h.node = SceneBase::nodes_[tri.source];
    h.triangle = tri.triangle;
    return h;
  }

  // Calls found(leaf position, t) for every hit, leaf by leaf in the binary tree's depth-first
  // order (nearer child or not, the left one first); the leaf position indexes quads_ (by
  // four), leaf_info_, leaf_index_ and leaf_normal_.
  template <class Found>
  void walk_all(const Vec3& origin, const Direction& u, double limit, Found&& found) const {
#ifdef ORX_RAYS_AVX
    if (wide_) return walk_wide(origin, u, limit, found);
#endif
    walk<false>(origin, u, limit, found);
  }

#ifdef ORX_RAYS_AVX
  // The walk compiled whole for the vector unit, so that the box and triangle tests are inlined
  // and the ray's broadcast values stay in registers from node to node.
  template <class Found>
  [[gnu::target("avx"), gnu::flatten]] void walk_wide(const Vec3& origin, const Direction& u, double limit, Found& found) const {
    walk<true>(origin, u, limit, found);
  }
#endif

  template <bool Wide, class Found>
  void walk(const Vec3& origin, const Direction& u, double limit, Found& found) const {
    if (nodes_.empty()) return;
    const Vec3& d = u.d;
    const Ray ray(origin, u);
    // A root with children needs no test of its own: a child's box lies inside it, so any child
    // the ray meets would pass it too.
    double t0;
    if (nodes_[0].count > 0 && !ray.hits(nodes_[0], limit, t0)) return;
    [[maybe_unused]] const double o[3] = {origin.x, origin.y, origin.z}, dd[3] = {d.x, d.y, d.z};
    // Only children whose boxes the ray meets are stacked, three per level at most: the build's
    // trees stay far shallower than the stack but for degenerate input, where the guard keeps
    // the stack in bounds as the nearest-hit walk's does. A pending child is one word (written
    // and read whole): a leaf's first triangle with its count above, or a folded node's index
    // with a zero count.
    const auto leaf_of = [](std::uint64_t p) { return static_cast<std::uint32_t>(p >> 32); };
    std::uint64_t stack[STACK4];
    int top = 0;
    // A tree beyond the caches (a mesh of a million triangles) waits on memory at every node:
    // there each child's first line is requested before the boxes are tested, and the walk
    // reaches it sooner than after the test. A small tree stays in cache and would only pay
    // for the requests.
    const bool big = quads_.size() * sizeof(Quad) > (1u << 20);
    std::uint64_t at = nodes_[0].count > 0 ? pending(nodes_[0].first, nodes_[0].count) : 0;
    for (;;) {
      if (const std::uint32_t count = leaf_of(at)) {
        const std::uint32_t first = static_cast<std::uint32_t>(at), end = first + count;
#ifdef ORX_RAYS_AVX
        if constexpr (Wide) {
          // Leaves start on a quad: lanes past the end are padding that nothing hits.
          for (std::uint32_t i = first; i < end; i += 4) {
            double t[4];
            for (unsigned m = hit_quad(quads_[i / 4], o, dd, limit, t); m != 0; m &= m - 1) {
              const int lane = std::countr_zero(m);
              found(i + static_cast<std::uint32_t>(lane), t[lane]);
            }
          }
        } else
#endif
          for (std::uint32_t i = first; i < end; ++i) {
            double t;
            if (hit_tri(leaf_tri(i), origin, d, t) && t <= limit) found(i, t);
          }
      } else {
        const Node4& n = nodes4_[static_cast<std::uint32_t>(at)];
        if (big)
          for (unsigned k = 0; k < 4; ++k)
            if (n.used >> k & 1u) {
              if (n.count[k] > 0) __builtin_prefetch(&quads_[n.child[k] / 4]);
              else __builtin_prefetch(&nodes4_[n.child[k]]);
            }
#ifdef ORX_RAYS_AVX
        unsigned m;
        if constexpr (Wide) m = hit_boxes(n, ray.o, ray.inv, limit);
        else m = ray.hits(n, limit);
#else
        unsigned m = ray.hits(n, limit);
#endif
        if (m != 0) {
          if (top + 3 > STACK4) m &= 0u - m;  // only the first child
          // The first child is taken now; the others are pushed last to first, so that they
          // are taken first to last.
          const int k0 = std::countr_zero(m);
          for (m &= m - 1; m != 0;) {
            const int k = 31 - std::countl_zero(m);
            m &= ~(1u << k);
            stack[top++] = pending(n.child[k], n.count[k]);
            // Fetched while the earlier children are walked: in a large tree most nodes and
            // leaves are not in cache.
            if (n.count[k] > 0) prefetch_lines(&quads_[n.child[k] / 4]);
            else prefetch_lines(&nodes4_[n.child[k]]);
          }
          at = pending(n.child[k0], n.count[k0]);
          continue;
        }
      }
      if (top == 0) return;
      at = stack[--top];
    }
  }

  // Every cache line of a node or a quad: the hardware fetches one line, or two, per request.
  template <class T>
  static void prefetch_lines(const T* p) {
    const char* c = reinterpret_cast<const char*>(p);
    for (std::size_t l = 0; l < sizeof(T); l += 64) __builtin_prefetch(c + l);
  }

  static std::uint64_t pending(std::uint32_t at, std::uint32_t count) { return static_cast<std::uint64_t>(count) << 32 | at; }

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
    quads_.reserve(n / 2 + 1);
    leaf_info_.reserve(n + n / 2 + 4);
    leaf_index_.reserve(n);
    leaf_normal_.reserve(n);
    split(refs, 0, static_cast<std::uint32_t>(n), 0);
    if (nodes_[0].count == 0) {
      nodes4_.reserve(nodes_.size() / 3 + 1);
      fold(0);
    }
  }

  static void store_bounds(Node& node, const Box3& b) {
    for (int a = 0; a < 3; ++a) {
      node.lo[a] = std::nextafter(static_cast<float>(b.lo[a]), -std::numeric_limits<float>::infinity());
      node.hi[a] = std::nextafter(static_cast<float>(b.hi[a]), std::numeric_limits<float>::infinity());
    }
  }

  // Appends a triangle in leaf order: its lane of the current quad, and what its records need.
  void put_leaf_tri(const Tri& t) {
    const std::size_t l = leaf_info_.size() % 4;
    if (l == 0) quads_.emplace_back();
    Quad& q = quads_.back();
    q.ax[l] = t.a.x, q.ay[l] = t.a.y, q.az[l] = t.a.z;
    q.e1x[l] = t.e1.x, q.e1y[l] = t.e1.y, q.e1z[l] = t.e1.z;
    q.e2x[l] = t.e2.x, q.e2y[l] = t.e2.y, q.e2z[l] = t.e2.z;
    q.eps[l] = t.det_eps;
    leaf_info_.push_back({t.source, t.triangle});
  }

  // The triangle at a leaf position, for the one-at-a-time test.
  Tri leaf_tri(std::uint32_t i) const {
    const Quad& q = quads_[i / 4];
    const std::uint32_t l = i % 4;
    return {{q.ax[l], q.ay[l], q.az[l]}, {q.e1x[l], q.e1y[l], q.e1z[l]}, {q.e2x[l], q.e2y[l], q.e2z[l]}, q.eps[l], 0, 0};
  }

  // The folded node of binary inner node `b` and those below it; returns its index.
  std::uint32_t fold(std::uint32_t b) {
    const std::uint32_t self = static_cast<std::uint32_t>(nodes4_.size());
    nodes4_.emplace_back();
    std::uint32_t kids[4];
    int k = 0;
    for (const std::uint32_t c : {b + 1, nodes_[b].first}) {
      if (nodes_[c].count > 0) {
        kids[k++] = c;
      } else {
        kids[k++] = c + 1;
        kids[k++] = nodes_[c].first;
      }
    }
    for (int i = 0; i < k; ++i) {
      const Node& c = nodes_[kids[i]];
      const std::uint32_t child = c.count > 0 ? c.first : fold(kids[i]);
      Node4& n = nodes4_[self];
      for (int a = 0; a < 3; ++a) n.lo[a][i] = c.lo[a], n.hi[a][i] = c.hi[a];
      n.child[i] = child;
      n.count[i] = c.count;
      n.used |= 1u << i;
    }
    return self;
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
      node.first = static_cast<std::uint32_t>(leaf_info_.size());
      node.count = static_cast<std::uint16_t>(count);
      for (std::uint32_t i = begin; i < end; ++i) {
        const Tri& tri = tris_[refs[i].tri];
        put_leaf_tri(tri);
        leaf_index_.push_back(refs[i].tri);
        leaf_normal_.push_back(normalize(cross(tri.e1, tri.e2)));
      }
      // The next leaf starts on a quad; the padding never hits (its threshold is infinite).
      while (leaf_info_.size() % 4 != 0) {
        Tri pad{};
        pad.det_eps = std::numeric_limits<double>::infinity();
        put_leaf_tri(pad);
        leaf_index_.push_back(0);
        leaf_normal_.push_back({});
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
  struct LeafInfo {
    std::uint32_t source;  // index into the node list
    int triangle;          // within that node's mesh
  };
  std::vector<Quad> quads_;                // the triangles in leaf order, four by four
  std::vector<LeafInfo> leaf_info_;        // their nodes and faces
  std::vector<std::uint32_t> leaf_index_;  // their places in the triangle store (the tie order)
  std::vector<Vec3> leaf_normal_;          // their unit normals
  std::vector<Node4> nodes4_;              // the tree folded for the all-hits walk
  bool wide_ = false;                      // test four triangles at once
};

}  // namespace

std::unique_ptr<RayScene> make_bvh_rays(const std::vector<RayMeshInput>& meshes) { return std::make_unique<Bvh>(meshes); }

}  // namespace standin
