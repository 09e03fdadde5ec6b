// A tree of axis-aligned boxes for the first half of a ray query: which boxes a ray segment
// passes through, and where it enters each.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>
#include <cmath>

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

// A binary tree over ids[begin, end) (reordered in place) in the layout of BoxIndex::Node,
// its leaves' members appended to `leaf`; answers the subtree's node.
int sah_build(const std::vector<Flat>& boxes, std::vector<int>& ids, std::size_t begin, std::size_t end, int depth,
              std::vector<BoxIndex::Node>& tree, std::vector<int>& leaf) {
  const std::size_t count = end - begin;
  const int self = static_cast<int>(tree.size());
  tree.emplace_back();
  tree.back().bounds = bounds_of(boxes, ids.data() + begin, count);
  if (count <= static_cast<std::size_t>(BoxIndex::LEAF)) {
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
  if (!finite.empty()) {
    std::vector<Node> tree;
    std::vector<int> ids;
    sah_build(boxes, finite, 0, finite.size(), 0, tree, ids);
    quads_.reserve(tree.size() / 2 + 1);
    _quad(tree, ids, 0);
  }
}

int BoxIndex::_quad(const std::vector<Node>& tree, const std::vector<int>& ids, int node) {
  const int q = static_cast<int>(quads_.size());
  quads_.emplace_back();
  const Node& n = tree[static_cast<std::size_t>(node)];
  std::array<const Flat*, 4> lane{};
  std::array<int, 4> ref{};
  int count = 0;
  if (n.leaf()) {
    for (int k = n.first; k < n.first + n.count; ++k) {
      const int id = ids[static_cast<std::size_t>(k)];
      ref[static_cast<std::size_t>(count)] = id;
      lane[static_cast<std::size_t>(count++)] = &boxes[static_cast<std::size_t>(id)];
    }
  } else {
    // The grandchildren take the place of an inner child, so one quad spans two levels.
    std::array<int, 4> kids{};
    for (int c : {n.left, n.right}) {
      const Node& child = tree[static_cast<std::size_t>(c)];
      if (child.leaf()) {
        kids[static_cast<std::size_t>(count++)] = c;
      } else {
        kids[static_cast<std::size_t>(count++)] = child.left;
        kids[static_cast<std::size_t>(count++)] = child.right;
      }
    }
    for (int j = 0; j < count; ++j) {
      const int kid = kids[static_cast<std::size_t>(j)];
      lane[static_cast<std::size_t>(j)] = &tree[static_cast<std::size_t>(kid)].bounds;
      ref[static_cast<std::size_t>(j)] = _quad(tree, ids, kid);  // may move quads_, never tree
    }
  }
  Quad& out = quads_[static_cast<std::size_t>(q)];
  out.n = count;
  out.leaf = n.leaf();
  for (int j = 0; j < 4; ++j) {
    // Unused lanes repeat the first one; the walk reads only the first n.
    const Flat& b = *lane[static_cast<std::size_t>(j < count ? j : 0)];
    for (int k = 0; k < 3; ++k) {
      out.lo[k][j] = b[static_cast<std::size_t>(k)];
      out.hi[k][j] = b[static_cast<std::size_t>(k + 3)];
    }
    out.ref[j] = ref[static_cast<std::size_t>(j)];
  }
  return q;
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
    // Every finite box takes the branch-free test, four at a time.
    one_by_one(big_loose_);
    if (!quads_.empty()) _collect_quads(out, slab);
  } else {
    one_by_one(big);
    if (!nodes.empty()) _collect(out, [&](const Flat& b) { return slab.test(b); });
  }
  // Every box appears once, so (t, i) orders them completely, whatever order they were found in.
  std::sort(out.begin(), out.end());
}

template <class SlabT>
void BoxIndex::_collect_quads(std::vector<std::pair<double, int>>& out, const SlabT& slab) const {
  // Each quad spans two levels of the tree (about log4 of the box count deep) and adds at most
  // three entries net: 128 covers any int-indexed list.
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Quad& q = quads_[static_cast<std::size_t>(stack[--top])];
    // Lane by lane the very arithmetic of Slab::test_finite, so every entry distance is the same.
    double t0[4] = {0.0, 0.0, 0.0, 0.0}, t1[4] = {slab.lim, slab.lim, slab.lim, slab.lim};
    for (int k = 0; k < 3; ++k) {
      const double o = slab.o[k], inv = slab.inv[k];
      for (int j = 0; j < 4; ++j) {
        const double a = (q.lo[k][j] - o) * inv, c = (q.hi[k][j] - o) * inv;
        const double lo = c < a ? c : a, hi = a < c ? c : a;
        t0[j] = lo > t0[j] ? lo : t0[j];
        t1[j] = hi < t1[j] ? hi : t1[j];
      }
    }
    for (int j = q.n - 1; j >= 0; --j) {
      if (t0[j] > t1[j]) continue;
      if (q.leaf) out.push_back({t0[j], q.ref[j]});
      else stack[top++] = q.ref[j];
    }
  }
}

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
