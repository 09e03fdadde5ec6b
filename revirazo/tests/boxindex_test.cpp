// The box index: its node layout, its answers against a brute-force slab scan, and first_hit.
#include "revirazo/orvex_revirazo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace orvex_revirazo {
namespace {

using Reached = std::vector<std::pair<double, int>>;

Box cube(double x, double y, double z, double side) { return {{x, y, z}, {x + side, y + side, z + side}}; }

TEST(BoxIndex, EmptyAndBigBoxes) {
  const BoxIndex none({});
  EXPECT_TRUE(none.boxes.empty() && none.big.empty() && none.nodes.empty());
  EXPECT_TRUE(none.reached({0, 0, 0}, {1, 0, 0}, 1000).empty());
  EXPECT_FALSE(none.first_hit({0, 0, 0}, {1, 0, 0}, 1000, [](int, double) { return std::optional<double>(1.0); }));

  const BoxIndex big(std::vector<Box>{{{0, 0, 0}, {3001, 10, 10}}});
  EXPECT_EQ(big.big, std::vector<int>{0});
  EXPECT_TRUE(big.nodes.empty());
  EXPECT_EQ(big.reached({-10, 5, 5}, {1, 0, 0}, 100), (Reached{{10.0, 0}}));
  const BoxIndex edge(std::vector<Box>{{{0, 0, 0}, {3000, 10, 10}}});
  EXPECT_TRUE(edge.big.empty());
  EXPECT_EQ(edge.nodes.size(), 1u);
  EXPECT_EQ(BoxIndex(std::vector<Box>{{{0, 0, 0}, {3001, 10, 10}}}, 5000).big.size(), 0u);
}

TEST(BoxIndex, NodeLayoutForFourAndFiveBoxes) {
  const BoxIndex four({cube(300, 0, 0, 50), cube(0, 0, 0, 50), cube(200, 0, 0, 50), cube(100, 0, 0, 50)});
  ASSERT_EQ(four.nodes.size(), 1u);
  EXPECT_EQ(four.members(four.nodes[0]), (std::vector<int>{0, 1, 2, 3}));  // in input order
  EXPECT_EQ(four.nodes[0].bounds, (std::array<double, 6>{0, 0, 0, 350, 50, 50}));

  // Centres along x: 300, 0, 400, 100, 200. Split on x (the widest axis): [1, 3] | [4, 0, 2].
  const BoxIndex five({cube(300, 0, 0, 50), cube(0, 0, 0, 50), cube(400, 0, 0, 50), cube(100, 0, 0, 50), cube(200, 0, 0, 50)});
  ASSERT_EQ(five.nodes.size(), 3u);
  const BoxIndex::Node& root = five.nodes[0];
  EXPECT_EQ(root.bounds, (std::array<double, 6>{0, 0, 0, 450, 50, 50}));
  EXPECT_FALSE(five.members(root));
  EXPECT_EQ(root.left, 1);
  EXPECT_EQ(root.right, 2);
  EXPECT_EQ(root.axis, 0);
  EXPECT_EQ(five.members(five.nodes[1]), (std::vector<int>{1, 3}));
  EXPECT_EQ(five.members(five.nodes[2]), (std::vector<int>{4, 0, 2}));
  for (int n : {1, 2}) {
    const BoxIndex::Node& leaf = five.nodes[static_cast<std::size_t>(n)];
    EXPECT_EQ(leaf.left, 0);
    EXPECT_EQ(leaf.right, 0);
    EXPECT_EQ(leaf.axis, 0);
  }
  EXPECT_EQ(five.nodes[1].bounds, (std::array<double, 6>{0, 0, 0, 150, 50, 50}));
}

TEST(BoxIndex, SplitAxisAndStableOrder) {
  // Equal extents on x and y: x wins. Equal centres keep their input order.
  const BoxIndex tie({cube(0, 0, 0, 10), cube(0, 90, 0, 10), cube(90, 0, 0, 10), cube(0, 0, 0, 10), cube(90, 90, 0, 10)});
  EXPECT_EQ(tie.nodes[0].axis, 0);
  EXPECT_EQ(tie.members(tie.nodes[1]), (std::vector<int>{0, 1}));
  EXPECT_EQ(tie.members(tie.nodes[2]), (std::vector<int>{3, 2, 4}));
  const BoxIndex tall({cube(0, 0, 0, 10), cube(0, 0, 500, 10), cube(0, 0, 100, 10), cube(0, 0, 300, 10), cube(0, 0, 200, 10)});
  EXPECT_EQ(tall.nodes[0].axis, 2);
  EXPECT_EQ(tall.members(tall.nodes[1]), (std::vector<int>{0, 2}));
}

TEST(BoxIndex, ReachedCases) {
  const BoxIndex two({{{0, 0, 0}, {100, 100, 100}}, {{500, 0, 0}, {600, 100, 100}}});
  struct Case {
    const char* name;
    Vector o, d;
    double lim;
    Reached want;
  } cases[] = {
      {"both ahead", {-100, 50, 50}, {1, 0, 0}, 1000, {{100.0, 0}, {600.0, 1}}},
      {"limit short of the second", {-100, 50, 50}, {1, 0, 0}, 550, {{100.0, 0}}},
      {"near face exactly at the limit", {-100, 50, 50}, {1, 0, 0}, 600, {{100.0, 0}, {600.0, 1}}},
      {"origin inside", {50, 50, 50}, {1, 0, 0}, 1000, {{0.0, 0}, {450.0, 1}}},
      {"boxes behind", {700, 50, 50}, {1, 0, 0}, 1000, {}},
      {"in the plane of a face", {100, -50, 50}, {0, 1, 0}, 1000, {{50.0, 0}}},
      {"just off the face", {100.001, -50, 50}, {0, 1, 0}, 1000, {}},
      {"unnormalised direction counts in its length", {-100, 50, 50}, {2, 0, 0}, 1000, {{50.0, 0}, {300.0, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(two.reached(c.o, c.d, c.lim), c.want) << c.name;
  const BoxIndex same({{{0, 0, 0}, {10, 10, 10}}, {{0, 20, 0}, {10, 30, 10}}, {{0, 0, 0}, {10, 30, 10}}});
  EXPECT_EQ(same.reached({-10, 5, 5}, {1, 0, 0}, 100), (Reached{{10.0, 0}, {10.0, 2}}));
}

TEST(BoxIndex, FirstHitKeepsTheNearestAcceptedHit) {
  std::vector<Box> boxes;
  for (int i = 0; i < 8; ++i) boxes.push_back(cube(1000.0 + 1000.0 * i, -10, -10, 20));
  boxes[3] = cube(100, -10, -10, 20);
  boxes[5] = cube(150, -10, -10, 20);
  const BoxIndex index(boxes);
  std::vector<std::pair<int, double>> calls;
  const auto both200 = index.first_hit({0, 0, 0}, {1, 0, 0}, 5000, [&](int i, double lim) -> std::optional<double> {
    calls.push_back({i, lim});
    return 200.0;
  });
  EXPECT_EQ(both200, (std::pair<double, int>{200.0, 5}));  // a later hit at the same distance replaces the best
  EXPECT_EQ(calls, (std::vector<std::pair<int, double>>{{3, 5000.0}, {5, 200.0}}));  // then stops: box 0 starts at 1000
  EXPECT_FALSE(index.first_hit({0, 0, 0}, {1, 0, 0}, 5000, [](int, double) { return std::optional<double>(); }));
  // A result beyond the current limit is ignored; one exactly at the initial limit is accepted.
  const auto far = index.first_hit({0, 0, 0}, {1, 0, 0}, 500, [](int i, double) { return std::optional<double>(i == 3 ? 900.0 : 500.0); });
  EXPECT_EQ(far, (std::pair<double, int>{500.0, 5}));
}

// ---------------------------------------------------------------------------------------------
// Against a brute-force scan written out here on its own, through every walk the processor has.

// The list of every available walk of oblique rays (the same for the others); they must agree.
Reached reached_by_every_walk(const BoxIndex& index, const Vector& o, const Vector& d, double lim) {
  Reached first;
  bool any = false;
  for (const BoxIndex::Walker w : {BoxIndex::Walker::Portable, BoxIndex::Walker::Avx2, BoxIndex::Walker::Avx512}) {
    if (!BoxIndex::use_walker(w)) continue;
    Reached got = index.reached(o, d, lim);
    if (!any) first = std::move(got), any = true;
    else EXPECT_EQ(got, first) << "walk " << static_cast<int>(w);
  }
  BoxIndex::use_walker(BoxIndex::Walker::Widest);
  return first;
}

double slab_entry(const Box& b, const Vector& o, const Vector& d, double lim) {
  double t0 = 0.0, t1 = lim;
  const double lo[3] = {b.bmin.x, b.bmin.y, b.bmin.z}, hi[3] = {b.bmax.x, b.bmax.y, b.bmax.z};
  for (int k = 0; k < 3; ++k) {
    if (!(std::fabs(d[k]) > 1e-12)) {
      if (o[k] < lo[k] || o[k] > hi[k]) return -1.0;
      continue;
    }
    const double inv = 1.0 / d[k];
    double a = (lo[k] - o[k]) * inv, c = (hi[k] - o[k]) * inv;
    if (a > c) std::swap(a, c);
    if (a > t0) t0 = a;
    if (c < t1) t1 = c;
    if (t0 > t1) return -1.0;
  }
  return t0;
}

Reached brute_force(const std::vector<Box>& boxes, const Vector& o, const Vector& d, double lim) {
  Reached want;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    const double t = slab_entry(boxes[static_cast<std::size_t>(i)], o, d, lim);
    if (t >= 0) want.push_back({t, i});
  }
  std::sort(want.begin(), want.end());
  return want;
}

TEST(BoxIndex, AgreesWithBruteForceOnRandomRaysAndBoxes) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(-10000, 10000), size(1, 2500), unit_d(-1, 1), pick(0, 1);
  std::vector<Box> boxes;
  for (int i = 0; i < 2000; ++i) {
    const Vector lo{pos(rng), pos(rng), pos(rng) * 0.3};
    Box b{lo, {lo.x + size(rng), lo.y + size(rng), lo.z + size(rng) * (pick(rng) < 0.05 ? 3 : 1)}};
    const double r = pick(rng);
    if (r < 0.01) b.bmin.y = NAN;
    else if (r < 0.02) b.bmax.z = INFINITY;
    else if (r < 0.03) b.bmin.x = -INFINITY;
    boxes.push_back(b);
  }
  const BoxIndex index(boxes);
  int nonfinite = 0;
  for (const Box& b : boxes) nonfinite += !(std::isfinite(b.bmin.x) && std::isfinite(b.bmin.y) && std::isfinite(b.bmax.z));
  EXPECT_GT(nonfinite, 0);
  for (int i = 0; i < 2000; ++i) {
    const Box& b = boxes[static_cast<std::size_t>(i)];
    if (!std::isfinite(b.bmin.y) || !std::isfinite(b.bmax.z) || !std::isfinite(b.bmin.x)) {
      EXPECT_TRUE(std::count(index.big.begin(), index.big.end(), i)) << i;
    }
  }

  std::size_t total = 0;
  for (int r = 0; r < 10000; ++r) {
    const Vector o{pos(rng), pos(rng), pos(rng) * 0.3};
    Vector d{unit_d(rng), unit_d(rng), unit_d(rng)};
    if (r % 50 == 0) d.y = 0.0;  // rays in the planes of faces
    if (r % 97 == 0) d = {0, 0, unit_d(rng)};
    const double lim = r % 10 == 0 ? 1e9 : 20000.0 * pick(rng);
    const Reached want = brute_force(boxes, o, d, lim);
    const Reached got = reached_by_every_walk(index, o, d, lim);
    ASSERT_EQ(got, want) << "ray " << r;
    total += got.size();
  }
  EXPECT_GT(total, 10000u);
}

// Oblique rays along lattice diagonals pass exactly through box edges and corners, where a
// four-at-a-time walk could round differently from the one-box test.
TEST(BoxIndex, AgreesWithBruteForceWhereDiagonalRaysGrazeEdgesAndCorners) {
  std::vector<Box> boxes;
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 6; ++y)
      for (int z = 0; z < 3; ++z) {
        const Vector lo{x * 100.0, y * 100.0, z * 100.0};
        boxes.push_back({lo, {lo.x + 50.0 + x * 10.0, lo.y + 100.0, lo.z + 50.0}});
      }
  boxes.push_back({{-100, -100, -100}, {4000, 700, 400}});  // a big one, outside the tree
  const BoxIndex index(boxes);
  ASSERT_EQ(index.big.size(), 1u);
  const std::vector<Vector> dirs = {{1, 1, 1}, {1, 1, 0.5}, {-1, 1, 2}, {3, -2, 1}, {1, 1e-9, 1}, {-1, -1, -1}};
  int rays = 0;
  std::size_t total = 0;
  for (int ox = -1; ox <= 6; ++ox)
    for (int oy = -1; oy <= 6; ++oy)
      for (const Vector& d : dirs)
        for (const double lim : {150.0, 1e6}) {
          const Vector o{ox * 50.0, oy * 100.0, 50.0};
          const Reached want = brute_force(boxes, o, d, lim);
          ASSERT_EQ(reached_by_every_walk(index, o, d, lim), want) << "ray " << rays;
          ++rays;
          total += want.size();
        }
  EXPECT_GT(total, 2000u);
}

// Boxes nested one in the next, and many identical boxes, make the surface-area split lopsided
// or useless: the tree must still stay shallow enough to walk and find every box.
TEST(BoxIndex, AgreesWithBruteForceOnNestedAndIdenticalBoxes) {
  std::vector<Box> boxes;
  for (int i = 0; i < 600; ++i) boxes.push_back({{-1.0 * i, -0.5 * i, -2.0 * i}, {1.0 * i + 1, 0.5 * i + 1, 1.0 * i + 1}});
  for (int i = 0; i < 200; ++i) boxes.push_back({{700, 700, 700}, {710, 710, 710}});
  const BoxIndex index(boxes, 1e9);
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> pos(-800, 800), unit_d(-1, 1);
  for (int r = 0; r < 300; ++r) {
    const Vector o{pos(rng), pos(rng), pos(rng)};
    const Vector d = r % 2 ? Vector{unit_d(rng), unit_d(rng), unit_d(rng)} : sub({705, 705, 705}, o);
    ASSERT_EQ(reached_by_every_walk(index, o, d, 5000), brute_force(boxes, o, d, 5000)) << "ray " << r;
  }
}

// Every box count up to three levels of wide nodes: lanes left unused, lanes holding boxes beside
// lanes holding nodes, a root that is a single box. With a low big_mm the big boxes get nodes of
// their own beside the tree, make up the whole index, or (past 64 of them) join the tree again.
TEST(BoxIndex, AgreesWithBruteForceForEveryBoxCountUpToThreeLevels) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> pos(-1000, 1000), size(1, 400), unit_d(-1, 1);
  std::size_t total = 0;
  for (int count = 1; count <= 80; ++count) {
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) {
      const Vector lo{pos(rng), pos(rng), pos(rng)};
      boxes.push_back({lo, {lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)}});
    }
    for (const double big_mm : {3000.0, 250.0, 0.0}) {
      const BoxIndex index(boxes, big_mm);
      for (int r = 0; r < 40; ++r) {
        const Vector o{pos(rng), pos(rng), pos(rng)};
        const Vector d = r % 2 ? Vector{unit_d(rng), unit_d(rng), unit_d(rng)} : sub(boxes[static_cast<std::size_t>(r) % boxes.size()].bmin, o);
        const Reached want = brute_force(boxes, o, d, 1e6);
        ASSERT_EQ(reached_by_every_walk(index, o, d, 1e6), want) << count << " boxes, big_mm " << big_mm << ", ray " << r;
        total += want.size();
      }
    }
  }
  EXPECT_GT(total, 6000u);
}

}  // namespace
}  // namespace orvex_revirazo
