#include "standin/rays.h"
#include "standin/rays_p.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace standin {

namespace {

using namespace rays_detail;

// ---------------------------------------------------------------------------------------------

class BruteForce final : public SceneBase {
 public:
  using SceneBase::SceneBase;

  std::optional<RayHit> intersect(const Vec3& origin, const Vec3& dir, double max_distance) const override {
    Vec3 d;
    if (!unit_direction(dir, d)) return std::nullopt;
    std::optional<Candidate> best;
    double t;
    for (std::uint32_t i = 0; i < tris_.size(); ++i)
      if (hit_tri(tris_[i], origin, d, t) && t <= max_distance) {
        const Candidate c{t, i};
        if (!best || c < *best) best = c;
      }
    if (!best) return std::nullopt;
    return make_hit(origin, d, *best);
  }
};

// ---------------------------------------------------------------------------------------------
// Two levels: a bounding-volume tree over the nodes, and a uniform grid per node. Each cell of
// a node's grid lists the triangles whose bounds (and plane) touch it; a ray walks the cells
// it crosses in order (Amanatides & Woo) and stops once the nearest hit lies inside the cells
// already walked. Per-node grids keep a huge ground plane or one heavy mesh from spoiling the
// cells of everything else, as one grid over the whole scene would.

// Where a ray meets an axis-aligned box: [t0, t1] within [0, limit]; false when it misses.
struct RayBox {
  Vec3 o, d;
  double inv[3];
  RayBox(const Vec3& origin, const Vec3& dir) : o(origin), d(dir) {
    for (int a = 0; a < 3; ++a) inv[a] = dir[a] != 0.0 ? 1.0 / dir[a] : 0.0;
  }
  bool hits(const double lo[3], const double hi[3], double limit, double& t0, double& t1) const {
    t0 = 0.0;
    t1 = limit;
    for (int a = 0; a < 3; ++a) {
      if (d[a] == 0.0) {
        if (o[a] < lo[a] || o[a] > hi[a]) return false;
        continue;
      }
      double ta = (lo[a] - o[a]) * inv[a], tb = (hi[a] - o[a]) * inv[a];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    return true;
  }
};

struct NodeGrid {
  double lo[3]{}, hi[3]{}, cell[3]{1, 1, 1}, inv_cell[3]{1, 1, 1};
  int n[3]{1, 1, 1};
  std::vector<std::uint32_t> start, items;  // items: indices into the triangle store

  int clamp_cell(int axis, int i) const { return std::clamp(i, 0, n[axis] - 1); }
  std::uint32_t index(int x, int y, int z) const { return static_cast<std::uint32_t>((z * n[1] + y) * n[0] + x); }

  // Calls visit(cell, t where the ray leaves it) for each cell the ray crosses within
  // [t_in, t_out], in order, until visit answers false.
  template <class Visit>
  void walk(const RayBox& ray, double t_in, double t_out, Visit&& visit) const {
    if (start.size() == 2) {  // a single cell
      visit(0u, t_out);
      return;
    }
    const Vec3& o = ray.o;
    const Vec3& d = ray.d;
    const Vec3 p = o + d * t_in;
    int c[3], step[3];
    double t_max[3], t_delta[3];
    for (int a = 0; a < 3; ++a) {
      c[a] = clamp_cell(a, static_cast<int>(std::clamp(std::floor((p[a] - lo[a]) * inv_cell[a]), -1.0, double(n[a]))));
      if (d[a] > 0.0) {
        step[a] = 1;
        t_max[a] = (lo[a] + (c[a] + 1) * cell[a] - o[a]) / d[a];
        t_delta[a] = cell[a] / d[a];
      } else if (d[a] < 0.0) {
        step[a] = -1;
        t_max[a] = (lo[a] + c[a] * cell[a] - o[a]) / d[a];
        t_delta[a] = -cell[a] / d[a];
      } else {
        step[a] = 0;
        t_max[a] = RAY_NO_LIMIT;
        t_delta[a] = RAY_NO_LIMIT;
      }
    }
    for (;;) {
      const int a = t_max[0] < t_max[1] ? (t_max[0] < t_max[2] ? 0 : 2) : (t_max[1] < t_max[2] ? 1 : 2);
      const double exit = std::min(t_max[a], t_out);
      if (!visit(index(c[0], c[1], c[2]), exit)) return;
      if (t_max[a] > t_out) return;
      c[a] += step[a];
      if (c[a] < 0 || c[a] >= n[a]) return;
      t_max[a] += t_delta[a];
    }
  }
};

struct BvhNode {
  double lo[3], hi[3];
  int left = -1, right = -1;   // children, or -1 for a leaf
  int first = 0, count = 0;    // leaf: a range of `order_`
};

class Grid final : public SceneBase {
 public:
  Grid(const std::vector<RayMeshInput>& meshes, int cells_per_axis) : SceneBase(meshes) {
    build_grids(cells_per_axis);
    build_tree();
  }

  std::optional<RayHit> intersect(const Vec3& origin, const Vec3& dir, double max_distance) const override {
    Vec3 d;
    if (!unit_direction(dir, d) || tree_.empty()) return std::nullopt;
    const RayBox ray(origin, d);
    std::optional<Candidate> best;
    auto limit = [&] { return best ? std::min(best->t, max_distance) : max_distance; };
    visit_nodes(ray, limit, [&](std::uint32_t source, double t0, double t1) {
      const NodeGrid& g = grids_[source];
      g.walk(ray, t0, t1, [&](std::uint32_t cell, double cell_exit) {
        double t;
        for (std::uint32_t k = g.start[cell]; k < g.start[cell + 1]; ++k) {
          const std::uint32_t i = g.items[k];
          if (hit_tri(tris_[i], origin, d, t) && t <= max_distance) {
            const Candidate c{t, i};
            if (!best || c < *best) best = c;
          }
        }
        // Every point nearer than this cell's far side lies in a cell already walked.
        return !(best && best->t <= cell_exit);
      });
    });
    if (!best) return std::nullopt;
    return make_hit(origin, d, *best);
  }

 private:
  void candidates(const Vec3& origin, const Vec3& d, double max_distance, std::vector<Candidate>& found) const override {
    if (tree_.empty()) return;
    const RayBox ray(origin, d);
    visit_nodes(ray, [&] { return max_distance; }, [&](std::uint32_t source, double t0, double t1) {
      const NodeGrid& g = grids_[source];
      g.walk(ray, t0, t1, [&](std::uint32_t cell, double) {
        double t;
        for (std::uint32_t k = g.start[cell]; k < g.start[cell + 1]; ++k) {
          const std::uint32_t i = g.items[k];
          if (hit_tri(tris_[i], origin, d, t) && t <= max_distance) found.push_back({t, i});
        }
        return true;
      });
    });
  }

  // Walks the tree nearest box first; calls leaf(source, t0, t1) for each node grid the ray
  // enters before limit() (which may shrink as hits are found).
  template <class Limit, class Leaf>
  void visit_nodes(const RayBox& ray, Limit&& limit, Leaf&& leaf) const {
    struct Item {
      int node;
      double t;
    };
    Item stack[128];
    int top = 0;
    double t0, t1;
    if (!ray.hits(tree_[0].lo, tree_[0].hi, limit(), t0, t1)) return;
    stack[top++] = {0, t0};
    while (top > 0) {
      const Item it = stack[--top];
      if (it.t > limit()) continue;
      const BvhNode& n = tree_[static_cast<std::size_t>(it.node)];
      if (n.left < 0) {
        for (int k = n.first; k < n.first + n.count; ++k) {
          const std::uint32_t source = order_[static_cast<std::size_t>(k)];
          const NodeGrid& g = grids_[source];
          if (ray.hits(g.lo, g.hi, limit(), t0, t1)) leaf(source, t0, t1);
        }
        continue;
      }
      double la, lb, ra, rb;
      const bool hl = ray.hits(tree_[static_cast<std::size_t>(n.left)].lo, tree_[static_cast<std::size_t>(n.left)].hi, limit(), la, lb);
      const bool hr = ray.hits(tree_[static_cast<std::size_t>(n.right)].lo, tree_[static_cast<std::size_t>(n.right)].hi, limit(), ra, rb);
      // Push the farther child first so that the nearer one is walked first.
      if (hl && hr) {
        if (la <= ra) {
          stack[top++] = {n.right, ra};
          stack[top++] = {n.left, la};
        } else {
          stack[top++] = {n.left, la};
          stack[top++] = {n.right, ra};
        }
      } else if (hl) {
        stack[top++] = {n.left, la};
      } else if (hr) {
        stack[top++] = {n.right, ra};
      }
    }
  }

  void build_grids(int cells_per_axis) {
    // The triangles of each input are contiguous in the store.
    std::vector<std::uint32_t> first(nodes_.size() + 1, 0);
    for (const Tri& t : tris_) ++first[t.source + 1];
    for (std::size_t i = 0; i < nodes_.size(); ++i) first[i + 1] += first[i];
    grids_.resize(nodes_.size());
    for (std::uint32_t src = 0; src < nodes_.size(); ++src)
      if (first[src + 1] > first[src]) build_grid(grids_[src], first[src], first[src + 1], cells_per_axis);
  }

  void build_grid(NodeGrid& g, std::uint32_t begin, std::uint32_t end, int cells_per_axis) {
    Vec3 mn = tris_[begin].a, mx = tris_[begin].a;
    for (std::uint32_t i = begin; i < end; ++i) {
      const Tri& t = tris_[i];
      for (const Vec3& p : {t.a, t.a + t.e1, t.a + t.e2}) mn = min_of(mn, p), mx = max_of(mx, p);
    }
    const Vec3 raw = mx - mn;
    const double biggest = std::max({raw.x, raw.y, raw.z, 1e-9});
    // Pad the box so that no triangle sits exactly on its outer faces, and give flat meshes
    // some thickness.
    const double pad = biggest * 1e-6 + 1e-9;
    double ext[3];
    for (int a = 0; a < 3; ++a) {
      g.lo[a] = mn[a] - pad;
      g.hi[a] = mx[a] + pad;
      ext[a] = g.hi[a] - g.lo[a];
    }
    const std::uint32_t count = end - begin;
    if (cells_per_axis > 0) {
      const int c = std::clamp(cells_per_axis, 1, 256);
      g.n[0] = g.n[1] = g.n[2] = c;
    } else if (count <= 16) {
      g.n[0] = g.n[1] = g.n[2] = 1;  // a box or a quad: one cell
    } else {
      // About two cells per triangle, shaped like the mesh; thin axes get at least one cell.
      const double floor_ext = biggest * 1e-3;
      const double ex = std::max(ext[0], floor_ext), ey = std::max(ext[1], floor_ext), ez = std::max(ext[2], floor_ext);
      const double h = std::cbrt(ex * ey * ez / (2.0 * count));
      for (int a = 0; a < 3; ++a) g.n[a] = std::clamp(static_cast<int>(std::ceil(std::max(ext[a], floor_ext) / h)), 1, 64);
    }
    for (int a = 0; a < 3; ++a) {
      g.cell[a] = ext[a] / g.n[a];
      g.inv_cell[a] = 1.0 / g.cell[a];
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // (cell, triangle)
    pairs.reserve(count * 2);
    for (std::uint32_t i = begin; i < end; ++i) {
      const Tri& t = tris_[i];
      const Vec3 b = t.a + t.e1, c = t.a + t.e2;
      const Vec3 tmn = min_of(t.a, min_of(b, c)), tmx = max_of(t.a, max_of(b, c));
      int i0[3], i1[3];
      for (int a = 0; a < 3; ++a) {
        const double slack = g.cell[a] * 1e-7;
        i0[a] = g.clamp_cell(a, static_cast<int>(std::floor((tmn[a] - slack - g.lo[a]) * g.inv_cell[a])));
        i1[a] = g.clamp_cell(a, static_cast<int>(std::floor((tmx[a] + slack - g.lo[a]) * g.inv_cell[a])));
      }
      const Vec3 nrm = cross(t.e1, t.e2);
      const bool many = (i1[0] > i0[0]) + (i1[1] > i0[1]) + (i1[2] > i0[2]) >= 2;
      const double reach = 0.5 * (g.cell[0] * std::fabs(nrm.x) + g.cell[1] * std::fabs(nrm.y) + g.cell[2] * std::fabs(nrm.z));
      for (int z = i0[2]; z <= i1[2]; ++z)
        for (int y = i0[1]; y <= i1[1]; ++y)
          for (int x = i0[0]; x <= i1[0]; ++x) {
            if (many) {
              // Leave out cells the triangle's plane does not cross (with a generous margin).
              const Vec3 centre{g.lo[0] + (x + 0.5) * g.cell[0], g.lo[1] + (y + 0.5) * g.cell[1], g.lo[2] + (z + 0.5) * g.cell[2]};
              if (std::fabs(dot(nrm, centre - t.a)) > reach * (1.0 + 1e-6) + 1e-12 * length(nrm) * biggest) continue;
            }
            pairs.emplace_back(g.index(x, y, z), i);
          }
    }
    const std::size_t cells = static_cast<std::size_t>(g.n[0]) * g.n[1] * g.n[2];
    g.start.assign(cells + 1, 0);
    for (const auto& p : pairs) ++g.start[p.first + 1];
    for (std::size_t c = 0; c < cells; ++c) g.start[c + 1] += g.start[c];
    g.items.resize(pairs.size());
    std::vector<std::uint32_t> fill(g.start.begin(), g.start.end() - 1);
    // Pairs were made in triangle order, so every cell lists its triangles in ascending order.
    for (const auto& p : pairs) g.items[fill[p.first]++] = p.second;
  }

  void build_tree() {
    for (std::uint32_t s = 0; s < grids_.size(); ++s)
      if (!grids_[s].start.empty()) order_.push_back(s);
    if (order_.empty()) return;
    tree_.reserve(order_.size() * 2);
    build_node(0, static_cast<int>(order_.size()), 0);
  }

  int build_node(int first, int count, int depth) {
    const int id = static_cast<int>(tree_.size());
    tree_.push_back({});
    BvhNode n;
    double cmin[3], cmax[3];
    for (int a = 0; a < 3; ++a) {
      n.lo[a] = cmin[a] = RAY_NO_LIMIT;
      n.hi[a] = cmax[a] = -RAY_NO_LIMIT;
    }
    for (int k = first; k < first + count; ++k) {
      const NodeGrid& g = grids_[order_[static_cast<std::size_t>(k)]];
      for (int a = 0; a < 3; ++a) {
        n.lo[a] = std::min(n.lo[a], g.lo[a]);
        n.hi[a] = std::max(n.hi[a], g.hi[a]);
        const double c = 0.5 * (g.lo[a] + g.hi[a]);
        cmin[a] = std::min(cmin[a], c);
        cmax[a] = std::max(cmax[a], c);
      }
    }
    // Leaves of up to two nodes; the depth cap keeps the traversal stack bounded.
    if (count <= 2 || depth >= 60) {
      n.first = first;
      n.count = count;
      tree_[static_cast<std::size_t>(id)] = n;
      return id;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (cmax[a] - cmin[a] > cmax[axis] - cmin[axis]) axis = a;
    const int mid = first + count / 2;
    std::nth_element(order_.begin() + first, order_.begin() + mid, order_.begin() + first + count,
                     [&](std::uint32_t x, std::uint32_t y) {
                       return grids_[x].lo[axis] + grids_[x].hi[axis] < grids_[y].lo[axis] + grids_[y].hi[axis];
                     });
    n.left = build_node(first, mid - first, depth + 1);
    n.right = build_node(mid, first + count - mid, depth + 1);
    tree_[static_cast<std::size_t>(id)] = n;
    return id;
  }

  std::vector<NodeGrid> grids_;     // per input mesh (empty for meshes without triangles)
  std::vector<std::uint32_t> order_;  // inputs with triangles, in tree order
  std::vector<BvhNode> tree_;
};

}  // namespace

std::vector<RayHit> RayScene::intersect_segment(const Vec3& from, const Vec3& to) const {
  const Vec3 d = to - from;
  return intersect_all(from, d, length(d));
}

std::unique_ptr<RayScene> make_brute_force_rays(const std::vector<RayMeshInput>& meshes) {
  return std::make_unique<BruteForce>(meshes);
}

std::unique_ptr<RayScene> make_grid_rays(const std::vector<RayMeshInput>& meshes, int cells_per_axis) {
  return std::make_unique<Grid>(meshes, cells_per_axis);
}

std::optional<double> ray_triangle(const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b, const Vec3& c) {
  Tri tri{a, b - a, c - a, 0.0, 0, 0};
  tri.det_eps = 1e-12 * length(tri.e1) * length(tri.e2) * length(dir);
  double t;
  if (!hit_tri(tri, origin, dir, t)) return std::nullopt;
  return t;
}

}  // namespace standin
