// A tree of axis-aligned boxes for the first half of a ray query: which boxes a ray segment
// passes through, and where it enters each.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace orvex_revirazo {

namespace {

using Flat = std::array<double, 6>;

bool finite_box(const Flat& b) {
  return std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); });
}

// The inverse direction per axis, or none (0 with `para` set) when the ray runs parallel to
// that axis's faces.
struct Slab {
  double o[3], inv[3];
  bool para[3];
  double lim;
  Slab(const Vector& origin, const Vector& d, double lim_) : lim(lim_) {
    for (int k = 0; k < 3; ++k) {
      o[k] = origin[k];
      para[k] = !(std::fabs(d[k]) > 1e-12);
      inv[k] = para[k] ? 0.0 : 1.0 / d[k];
    }
  }
  // The entry distance into box b, or -1.0 for a miss. A segment that only touches the box
  // reaches it; a ray in a face's plane counts as inside.
  double test(const Flat& b) const {
    double t0 = 0.0, t1 = lim;
    for (int k = 0; k < 3; ++k) {
      if (para[k]) {
        if (o[k] < b[static_cast<std::size_t>(k)] || o[k] > b[static_cast<std::size_t>(k + 3)]) return -1.0;
        continue;
      }
      double a = (b[static_cast<std::size_t>(k)] - o[k]) * inv[k], c = (b[static_cast<std::size_t>(k + 3)] - o[k]) * inv[k];
      if (a > c) std::swap(a, c);
      if (a > t0) t0 = a;
      if (c < t1) t1 = c;
      if (t0 > t1) return -1.0;
    }
    return t0;
  }
  // The same answer for a box of finite coordinates when no axis is parallel: every slab then
  // gives two finite distances, so the per-axis branches fold into minimum and maximum (the
  // early exit of `test` changes nothing, since t0 only grows and t1 only shrinks).
  bool oblique() const { return !para[0] && !para[1] && !para[2]; }
  double test_finite(const Flat& b) const {
    double t0 = 0.0, t1 = lim;
    for (std::size_t k = 0; k < 3; ++k) {
      const double a = (b[k] - o[k]) * inv[k], c = (b[k + 3] - o[k]) * inv[k];
      const double lo = c < a ? c : a, hi = a < c ? c : a;
      t0 = lo > t0 ? lo : t0;
      t1 = hi < t1 ? hi : t1;
    }
    return t0 > t1 ? -1.0 : t0;
  }
};

Flat bounds_of(const std::vector<Flat>& boxes, const int* ids, std::size_t count) {
  Flat b{INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
  for (std::size_t n = 0; n < count; ++n) {
    const Flat& x = boxes[static_cast<std::size_t>(ids[n])];
    for (std::size_t k = 0; k < 3; ++k) {
      b[k] = std::min(b[k], x[k]);
      b[k + 3] = std::max(b[k + 3], x[k + 3]);
    }
  }
  return b;
}

double half_area(const Flat& b) {
  const double x = b[3] - b[0], y = b[4] - b[1], z = b[5] - b[2];
  return x * y + y * z + z * x;
}

// Below this depth every split is the cheapest by surface area; from it on, halves, so the
// tree stays shallow whatever the boxes (the walk's stack relies on that).
constexpr int SAH_DEPTH = 40;

// A binary tree over ids[begin, end) (reordered in place) in the layout of BoxIndex::Node, down
// to one box per leaf, its leaves' members appended to `leaf`; answers the subtree's node.
int sah_build(const std::vector<Flat>& boxes, std::vector<int>& ids, std::size_t begin, std::size_t end, int depth,
              std::vector<BoxIndex::Node>& tree, std::vector<int>& leaf) {
  const std::size_t count = end - begin;
  const int self = static_cast<int>(tree.size());
  tree.emplace_back();
  tree.back().bounds = bounds_of(boxes, ids.data() + begin, count);
  if (count <= 1) {
    tree.back().first = static_cast<int>(leaf.size());
    tree.back().count = static_cast<int>(count);
    leaf.insert(leaf.end(), ids.begin() + static_cast<std::ptrdiff_t>(begin), ids.begin() + static_cast<std::ptrdiff_t>(end));
    return self;
  }
  const auto by_centre = [&](std::size_t axis) {
    std::sort(ids.begin() + static_cast<std::ptrdiff_t>(begin), ids.begin() + static_cast<std::ptrdiff_t>(end), [&](int a, int b) {
      const Flat& x = boxes[static_cast<std::size_t>(a)];
      const Flat& y = boxes[static_cast<std::size_t>(b)];
      const double cx = x[axis] + x[axis + 3], cy = y[axis] + y[axis + 3];
      return cx < cy || (cx == cy && a < b);
    });
  };
  std::size_t best_axis = 0, best_cut = count / 2;
  if (depth < SAH_DEPTH) {
    double best_cost = INFINITY;
    std::vector<double> right(count);
    for (std::size_t axis = 0; axis < 3; ++axis) {
      by_centre(axis);
      Flat r{INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
      for (std::size_t n = count; n-- > 1;) {
        const Flat& x = boxes[static_cast<std::size_t>(ids[begin + n])];
        for (std::size_t k = 0; k < 3; ++k) r[k] = std::min(r[k], x[k]), r[k + 3] = std::max(r[k + 3], x[k + 3]);
        right[n] = half_area(r) * static_cast<double>(count - n);
      }
      Flat l{INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
      for (std::size_t n = 1; n < count; ++n) {
        const Flat& x = boxes[static_cast<std::size_t>(ids[begin + n - 1])];
        for (std::size_t k = 0; k < 3; ++k) l[k] = std::min(l[k], x[k]), l[k + 3] = std::max(l[k + 3], x[k + 3]);
        const double cost = half_area(l) * static_cast<double>(n) + right[n];
        if (cost < best_cost) best_cost = cost, best_axis = axis, best_cut = n;
      }
    }
  } else {
    const Flat& b = tree.back().bounds;
    for (std::size_t k = 1; k < 3; ++k)
      if (b[k + 3] - b[k] > b[best_axis + 3] - b[best_axis]) best_axis = k;
  }
  by_centre(best_axis);
  const int left = sah_build(boxes, ids, begin, begin + best_cut, depth + 1, tree, leaf);
  const int right = sah_build(boxes, ids, begin + best_cut, end, depth + 1, tree, leaf);
  tree[static_cast<std::size_t>(self)].left = left;
  tree[static_cast<std::size_t>(self)].right = right;
  return self;
}

}  // namespace

BoxIndex::BoxIndex(const std::vector<Box>& in, double big_mm) {
  boxes.reserve(in.size());
  std::vector<int> small;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Box& b = in[i];
    boxes.push_back({b.bmin.x, b.bmin.y, b.bmin.z, b.bmax.x, b.bmax.y, b.bmax.z});
    const double extent = std::max({b.bmax.x - b.bmin.x, b.bmax.y - b.bmin.y, b.bmax.z - b.bmin.z});
    // A box with a coordinate that is not a finite number cannot be ordered by the split:
    // it is tested on every query like a big box, and the caller's exact test decides.
    if (extent > big_mm || !finite_box(boxes.back())) big.push_back(static_cast<int>(i));
    else small.push_back(static_cast<int>(i));
  }
  std::vector<int> finite;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
    if (finite_box(boxes[static_cast<std::size_t>(i)])) finite.push_back(i);
  for (int i : big)
    if (!finite_box(boxes[static_cast<std::size_t>(i)])) big_loose_.push_back(i);
  if (!small.empty()) {
    nodes.reserve(small.size() / 2 + 1);
    _build(std::move(small));
  }
  // The finite big boxes go into nodes of their own when they are few.
  std::vector<int> in_tree, flat;
  for (int i : finite) {
    const Flat& b = boxes[static_cast<std::size_t>(i)];
    (std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]}) > big_mm ? flat : in_tree).push_back(i);
  }
  if (flat.size() > static_cast<std::size_t>(FLAT_NODES * LANES)) {
    in_tree = finite;
    flat.clear();
  }
  if (!in_tree.empty()) {
    std::vector<Node> tree;
    std::vector<int> ids;
    sah_build(boxes, in_tree, 0, in_tree.size(), 0, tree, ids);
    wide_.reserve(tree.size() / 4 + 1 + flat.size() / LANES + 1);
    _wide(tree, ids, 0);
    tree_ = true;
  }
  flat_first_ = static_cast<int>(wide_.size());
  for (std::size_t first = 0; first < flat.size(); first += LANES) {
    Wide& w = wide_.emplace_back();
    const int count = static_cast<int>(std::min<std::size_t>(LANES, flat.size() - first));
    for (int j = 0; j < LANES; ++j) {
      // Unused lanes repeat the first one; their bit is never set.
      const int id = flat[first + static_cast<std::size_t>(j < count ? j : 0)];
      const Flat& b = boxes[static_cast<std::size_t>(id)];
      for (int k = 0; k < 3; ++k) {
        w.lo[k][j] = b[static_cast<std::size_t>(k)];
        w.hi[k][j] = b[static_cast<std::size_t>(k + 3)];
      }
      w.ref[j] = id;
    }
    w.lanes = w.box_lanes = (1u << count) - 1u;
    ++flat_nodes_;
  }
}

int BoxIndex::_wide(const std::vector<Node>& tree, const std::vector<int>& ids, int node) {
  const int w = static_cast<int>(wide_.size());
  wide_.emplace_back();
  // Up to LANES lanes: starting from the node itself, the lane with the largest surface that is
  // not a single box gives way to its two children.
  std::array<int, LANES> kids{node};
  int count = 1;
  while (count < LANES) {
    int widest = -1;
    double area = -1.0;
    for (int j = 0; j < count; ++j) {
      const Node& n = tree[static_cast<std::size_t>(kids[static_cast<std::size_t>(j)])];
      if (!n.leaf() && half_area(n.bounds) > area) widest = j, area = half_area(n.bounds);
    }
    if (widest < 0) break;
    const Node& n = tree[static_cast<std::size_t>(kids[static_cast<std::size_t>(widest)])];
    kids[static_cast<std::size_t>(widest)] = n.left;
    kids[static_cast<std::size_t>(count++)] = n.right;
  }
  std::array<int, LANES> ref{};
  unsigned box_lanes = 0;
  for (int j = 0; j < count; ++j) {
    const Node& n = tree[static_cast<std::size_t>(kids[static_cast<std::size_t>(j)])];
    if (n.leaf()) {
      ref[static_cast<std::size_t>(j)] = ids[static_cast<std::size_t>(n.first)];
      box_lanes |= 1u << j;
    } else {
      ref[static_cast<std::size_t>(j)] = _wide(tree, ids, kids[static_cast<std::size_t>(j)]);  // may move wide_, never tree
    }
  }
  Wide& out = wide_[static_cast<std::size_t>(w)];
  out.lanes = (1u << count) - 1u;
  out.box_lanes = box_lanes;
  for (int j = 0; j < LANES; ++j) {
    // Unused lanes repeat the first one; their bit is never set.
    const Flat& b = tree[static_cast<std::size_t>(kids[static_cast<std::size_t>(j < count ? j : 0)])].bounds;
    for (int k = 0; k < 3; ++k) {
      out.lo[k][j] = b[static_cast<std::size_t>(k)];
      out.hi[k][j] = b[static_cast<std::size_t>(k + 3)];
    }
    out.ref[j] = ref[static_cast<std::size_t>(j)];
  }
  return w;
}

int BoxIndex::_build(std::vector<int> ids) {
  Flat bounds;
  for (int k = 0; k < 3; ++k) {
    double lo = boxes[static_cast<std::size_t>(ids[0])][static_cast<std::size_t>(k)];
    double hi = boxes[static_cast<std::size_t>(ids[0])][static_cast<std::size_t>(k + 3)];
    for (int i : ids) {
      lo = std::min(lo, boxes[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
      hi = std::max(hi, boxes[static_cast<std::size_t>(i)][static_cast<std::size_t>(k + 3)]);
    }
    bounds[static_cast<std::size_t>(k)] = lo;
    bounds[static_cast<std::size_t>(k + 3)] = hi;
  }
  const int n = static_cast<int>(nodes.size());
  nodes.emplace_back();
  if (ids.size() <= static_cast<std::size_t>(LEAF)) {
    Node& leaf = nodes[static_cast<std::size_t>(n)];
    leaf.bounds = bounds;
    leaf.first = static_cast<int>(leaf_ids.size());
    leaf.count = static_cast<int>(ids.size());
    leaf_ids.insert(leaf_ids.end(), ids.begin(), ids.end());
    return n;
  }
  // The widest axis; on equal extents the lower axis wins.
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (bounds[static_cast<std::size_t>(k + 3)] - bounds[static_cast<std::size_t>(k)] >
        bounds[static_cast<std::size_t>(axis + 3)] - bounds[static_cast<std::size_t>(axis)])
      axis = k;
  const auto key = [&](int i) {
    const Flat& b = boxes[static_cast<std::size_t>(i)];
    return b[static_cast<std::size_t>(axis)] + b[static_cast<std::size_t>(axis + 3)];
  };
  std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return key(a) < key(b); });
  const std::size_t h = ids.size() / 2;
  const int left = _build(std::vector<int>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(h)));
  const int right = _build(std::vector<int>(ids.begin() + static_cast<std::ptrdiff_t>(h), ids.end()));
  Node& inner = nodes[static_cast<std::size_t>(n)];
  inner.bounds = bounds;
  inner.left = left;
  inner.right = right;
  inner.axis = axis;
  return n;
}

std::optional<std::vector<int>> BoxIndex::members(const Node& n) const {
  if (!n.leaf()) return std::nullopt;
  return std::vector<int>(leaf_ids.begin() + n.first, leaf_ids.begin() + n.first + n.count);
}

std::vector<std::pair<double, int>> BoxIndex::reached(const Vector& o, const Vector& d, double lim) const {
  std::vector<std::pair<double, int>> out;
  reached(o, d, lim, out);
  return out;
}

namespace {

using Walker = BoxIndex::Walker;

Walker widest_walker() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const Walker widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                       __builtin_cpu_supports("popcnt")
                                   ? Walker::Avx512
                               : __builtin_cpu_supports("avx2")  ? Walker::Avx2
                                                                 : Walker::Portable;
  return widest;
#else
  return Walker::Portable;
#endif
}

std::atomic<Walker> g_walker{Walker::Widest};

}  // namespace

bool BoxIndex::use_walker(Walker walker) {
  const Walker widest = widest_walker();
  if (walker > widest) return false;
  g_walker.store(walker, std::memory_order_relaxed);
  return true;
}

void BoxIndex::reached(const Vector& o, const Vector& d, double lim, std::vector<std::pair<double, int>>& out) const {
  const Slab slab(o, d, lim);
  out.clear();
  const auto one_by_one = [&](const std::vector<int>& ids) {
    for (int i : ids) {
      const double t = slab.test(boxes[static_cast<std::size_t>(i)]);
      if (t >= 0) out.push_back({t, i});
    }
  };
  if (slab.oblique()) {
    // Every finite box takes the branch-free test, a node's lanes at a time.
    one_by_one(big_loose_);
    if (!wide_.empty()) {
      Walker walker = g_walker.load(std::memory_order_relaxed);
      if (walker == Walker::Widest) walker = widest_walker();
      if (walker == Walker::Avx512) _walk_avx512(slab.o, slab.inv, lim, out);
      else if (walker == Walker::Avx2) _walk_avx2(slab.o, slab.inv, lim, out);
      else _walk_portable(slab.o, slab.inv, lim, out);
    }
  } else {
    one_by_one(big);
    if (!nodes.empty()) _collect(out, [&](const Flat& b) { return slab.test(b); });
  }
  // Every box appears once, so (t, i) orders them completely, whatever order they were found in.
  // The lists are short (a few boxes per ray): insertion sort, the long ones std::sort.
  if (out.size() > 24) {
    std::sort(out.begin(), out.end());
    return;
  }
  for (std::size_t n = 1; n < out.size(); ++n) {
    const std::pair<double, int> x = out[n];
    std::size_t m = n;
    for (; m > 0 && x < out[m - 1]; --m) out[m] = out[m - 1];
    out[m] = x;
  }
}

namespace {

using Pair = std::pair<double, int>;

// The walk's bookkeeping, shared by the portable and the vector node tests: a stack of nodes to
// open and a buffer of the boxes found.
template <int LANES>
struct Walk {
  // Each node spans at least one level of a binary tree at most SAH_DEPTH + 32 levels deep and
  // adds at most LANES - 1 entries net; the walk starts with the tree's root.
  static constexpr int STACK = (LANES - 1) * (SAH_DEPTH + 34) + 1;
  static constexpr std::size_t BUF = 256;
  // All three arrays are left uninitialised: only what the walk wrote is read. The found boxes'
  // distances and indices have room for a whole node's lanes past the end.
  int stack[STACK];
  int top = 0;
  alignas(64) double found_t[BUF + LANES];
  alignas(64) int found_i[BUF + LANES];
  std::size_t count = 0;
  std::vector<Pair>& out;

  // Only the tree's root goes on the stack: the nodes of big boxes are known before the walk and
  // are tested in a plain loop ahead of it.
  Walk(std::vector<Pair>& out_, bool tree) : out(out_) {
    if (tree) stack[top++] = 0;
  }
  // `hit`: bit j set when lane j is used and the segment meets its box. Branches over the hit
  // lanes let the processor run ahead into the next node; writing every lane and advancing by
  // the hit bits measured slower (the next node then waits for every lane's test).
  void take(const double* t, const int* ref, unsigned hit, unsigned box_lanes) {
    for (unsigned m = hit; m; m &= m - 1) {
      const int j = __builtin_ctz(m);
      if ((box_lanes >> j) & 1u) found_t[count] = t[j], found_i[count++] = ref[j];
      else stack[top++] = ref[j];
    }
    if (count > BUF - LANES) flush();
  }
  void flush() {
    const std::size_t at = out.size();
    out.resize(at + count);
    for (std::size_t n = 0; n < count; ++n) out[at + n] = {found_t[n], found_i[n]};
    count = 0;
  }
};

}  // namespace

void BoxIndex::_walk_portable(const double o[3], const double inv[3], double lim, std::vector<Pair>& out) const {
  Walk<LANES> w(out, tree_);
  double t0[LANES];
  // Lane by lane the very arithmetic of Slab::test_finite, so every entry distance is the same.
  const auto test = [&](const Wide& q) {
    double t1[LANES];
    for (int j = 0; j < LANES; ++j) t0[j] = 0.0, t1[j] = lim;
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < LANES; ++j) {
        const double a = (q.lo[k][j] - o[k]) * inv[k], c = (q.hi[k][j] - o[k]) * inv[k];
        const double lo = c < a ? c : a, hi = a < c ? c : a;
        t0[j] = lo > t0[j] ? lo : t0[j];
        t1[j] = hi < t1[j] ? hi : t1[j];
      }
    }
    unsigned hit = 0;
    for (int j = 0; j < LANES; ++j) hit |= static_cast<unsigned>(!(t0[j] > t1[j])) << j;
    return hit & q.lanes;
  };
  for (int n = flat_first_; n < flat_first_ + flat_nodes_; ++n) {
    const Wide& q = wide_[static_cast<std::size_t>(n)];
    w.take(t0, q.ref, test(q), q.box_lanes);
  }
  while (w.top > 0) {
    const Wide& q = wide_[static_cast<std::size_t>(w.stack[--w.top])];
    w.take(t0, q.ref, test(q), q.box_lanes);
  }
  w.flush();
}

// The same walk with vector instructions. Each is the lane-wise form of the portable expression
// beside it (minpd/maxpd pick as `<`/`>` do, the second operand on ties and on NaN), and nothing
// is fused, so every distance is bit for bit the portable one. The axis loops are unrolled on
// request: at -O2 GCC keeps them rolled, a third of the walk's instructions.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void BoxIndex::_walk_avx2(const double o[3], const double inv[3], double lim,
                                                         std::vector<Pair>& out) const {
  Walk<LANES> w(out, tree_);
  const __m256d org[3] = {_mm256_set1_pd(o[0]), _mm256_set1_pd(o[1]), _mm256_set1_pd(o[2])};
  const __m256d rcp[3] = {_mm256_set1_pd(inv[0]), _mm256_set1_pd(inv[1]), _mm256_set1_pd(inv[2])};
  const __m256d zero = _mm256_setzero_pd(), limit = _mm256_set1_pd(lim);
  alignas(32) double t[LANES];
  const auto test = [&](const Wide& q) __attribute__((target("avx2"))) {
    unsigned miss = 0;
#pragma GCC unroll 2
    for (int h = 0; h < LANES; h += 4) {
      __m256d t0 = zero, t1 = limit;
#pragma GCC unroll 3
      for (int k = 0; k < 3; ++k) {
        const __m256d a = _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(q.lo[k] + h), org[k]), rcp[k]);
        const __m256d c = _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(q.hi[k] + h), org[k]), rcp[k]);
        t0 = _mm256_max_pd(_mm256_min_pd(c, a), t0);  // lo = c < a ? c : a; t0 = lo > t0 ? lo : t0
        t1 = _mm256_min_pd(_mm256_max_pd(c, a), t1);  // hi = c > a ? c : a; t1 = hi < t1 ? hi : t1
      }
      miss |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(t0, t1, _CMP_GT_OQ))) << h;
      _mm256_store_pd(t + h, t0);
    }
    return ~miss & q.lanes;
  };
  for (int n = flat_first_; n < flat_first_ + flat_nodes_; ++n) {
    const Wide& q = wide_[static_cast<std::size_t>(n)];
    w.take(t, q.ref, test(q), q.box_lanes);
  }
  while (w.top > 0) {
    const Wide& q = wide_[static_cast<std::size_t>(w.stack[--w.top])];
    w.take(t, q.ref, test(q), q.box_lanes);
  }
  w.flush();
}

// GCC's own AVX-512 min/max wrappers start from an undefined register and trip its
// maybe-uninitialized check once inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512vl,popcnt"))) void BoxIndex::_walk_avx512(const double o[3], const double inv[3], double lim,
                                                              std::vector<Pair>& out) const {
  static_assert(LANES == 8);
  Walk<LANES> w(out, tree_);
  const __m512d org[3] = {_mm512_set1_pd(o[0]), _mm512_set1_pd(o[1]), _mm512_set1_pd(o[2])};
  const __m512d rcp[3] = {_mm512_set1_pd(inv[0]), _mm512_set1_pd(inv[1]), _mm512_set1_pd(inv[2])};
  const __m512d zero = _mm512_setzero_pd(), limit = _mm512_set1_pd(lim);
  // The node's lanes tested; the boxes hit go out without a branch (their lanes packed together,
  // all eight written and the count advanced). Answers the node lanes hit.
  const auto test = [&](const Wide& q) __attribute__((target("avx512f,avx512vl,popcnt"))) {
    __m512d t0 = zero, t1 = limit;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
      const __m512d a = _mm512_mul_pd(_mm512_sub_pd(_mm512_load_pd(q.lo[k]), org[k]), rcp[k]);
      const __m512d c = _mm512_mul_pd(_mm512_sub_pd(_mm512_load_pd(q.hi[k]), org[k]), rcp[k]);
      t0 = _mm512_max_pd(_mm512_min_pd(c, a), t0);
      t1 = _mm512_min_pd(_mm512_max_pd(c, a), t1);
    }
    const unsigned hit = ~static_cast<unsigned>(_mm512_cmp_pd_mask(t0, t1, _CMP_GT_OQ)) & q.lanes;
    const __mmask8 boxes = static_cast<__mmask8>(hit & q.box_lanes);
    const __m256i refs = _mm256_load_si256(reinterpret_cast<const __m256i*>(q.ref));
    _mm512_storeu_pd(w.found_t + w.count, _mm512_maskz_compress_pd(boxes, t0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w.found_i + w.count), _mm256_maskz_compress_epi32(boxes, refs));
    w.count += static_cast<std::size_t>(__builtin_popcount(boxes));
    if (w.count > w.BUF - LANES) w.flush();
    return hit & ~q.box_lanes;
  };
  for (int n = flat_first_; n < flat_first_ + flat_nodes_; ++n) test(wide_[static_cast<std::size_t>(n)]);
  while (w.top > 0) {
    // The nodes hit are pushed one by one as in the other walks: packing them onto the stack like
    // the boxes measured a third slower (the next node's address then waits for this node's test).
    const Wide& q = wide_[static_cast<std::size_t>(w.stack[--w.top])];
    for (unsigned m = test(q); m; m &= m - 1) w.stack[w.top++] = q.ref[__builtin_ctz(m)];
  }
  w.flush();
}
#pragma GCC diagnostic pop
#else
void BoxIndex::_walk_avx2(const double o[3], const double inv[3], double lim, std::vector<Pair>& out) const {
  _walk_portable(o, inv, lim, out);
}
void BoxIndex::_walk_avx512(const double o[3], const double inv[3], double lim, std::vector<Pair>& out) const {
  _walk_portable(o, inv, lim, out);
}
#endif

template <class Test>
void BoxIndex::_collect(std::vector<std::pair<double, int>>& out, Test&& test) const {
  // An explicit stack, no early exit: every node whose bounds the segment meets is opened.
  // The median split halves each level, so the stack never holds more than about
  // log2(box count) + 2 entries: 64 covers any int-indexed list.
  int stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes[static_cast<std::size_t>(stack[--top])];
    if (test(n.bounds) < 0) continue;
    if (n.leaf()) {
      for (int k = n.first; k < n.first + n.count; ++k) {
        const int i = leaf_ids[static_cast<std::size_t>(k)];
        const double t = test(boxes[static_cast<std::size_t>(i)]);
        if (t >= 0) out.push_back({t, i});
      }
      continue;
    }
    stack[top++] = n.left;  // the right child is taken first
    stack[top++] = n.right;
  }
}

}  // namespace orvex_revirazo
