// Ray queries (grid against the brute-force reference) and the primitive mesh generators.
#include "standin/mesh_gen.h"
#include "standin/rays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

namespace standin {
namespace {

Vec3 random_unit(std::mt19937_64& rng) {
  std::normal_distribution<double> n(0.0, 1.0);
  for (;;) {
    const Vec3 v{n(rng), n(rng), n(rng)};
    if (length(v) > 1e-6) return normalize(v);
  }
}

// ---------------------------------------------------------------------------------------------
// Möller–Trumbore on one triangle

TEST(RayTriangle, Cases) {
  const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
  struct Case {
    const char* what;
    Vec3 origin, dir;
    std::optional<double> t;
  };
  const Case cases[] = {
      {"front face", {0.25, 0.25, 2}, {0, 0, -1}, 2.0},
      {"back face counts too", {0.25, 0.25, -3}, {0, 0, 1}, 3.0},
      {"t scales with the direction's length", {0.25, 0.25, 2}, {0, 0, -2}, 1.0},
      {"outside the triangle", {0.8, 0.8, 2}, {0, 0, -1}, std::nullopt},
      {"on an edge", {0.5, 0.0, 1}, {0, 0, -1}, 1.0},
      {"on a corner", {1.0, 0.0, 1}, {0, 0, -1}, 1.0},
      {"behind the origin", {0.25, 0.25, 2}, {0, 0, 1}, std::nullopt},
      {"parallel, in the plane", {-1, 0.25, 0}, {1, 0, 0}, std::nullopt},
      {"parallel, above the plane", {-1, 0.25, 1}, {1, 0, 0}, std::nullopt},
  };
  for (const Case& k : cases) {
    const auto t = ray_triangle(k.origin, k.dir, a, b, c);
    ASSERT_EQ(t.has_value(), k.t.has_value()) << k.what;
    if (t) {
      EXPECT_NEAR(*t, *k.t, 1e-12) << k.what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A fixture of three boxes on the X axis: hits, segments, a start inside, ties.

class ThreeBoxes : public ::testing::TestWithParam<bool> {  // param: grid (true) or brute force
 protected:
  void SetUp() override {
    // Boxes 2 wide along X centred at x = 0, 10, 20; each stands on z = -1 and is 2 high.
    for (int i = 0; i < 3; ++i)
      input.push_back({100 + i, make_box(2, 2, 2), Matrix3::translation({10.0 * i, 0, -1})});
    rays = GetParam() ? make_grid_rays(input) : make_brute_force_rays(input);
  }
  std::vector<RayMeshInput> input;
  std::unique_ptr<RayScene> rays;
};

TEST_P(ThreeBoxes, NearestHitAndAllHits) {
  const auto hit = rays->intersect({-5, 0.1, 0.2}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.0, 1e-12);
  EXPECT_EQ(hit->node, 100);
  EXPECT_NEAR(hit->normal.x, -1.0, 1e-12);  // the face's own normal, pointing back at the ray
  EXPECT_NEAR(hit->point.x, -1.0, 1e-12);

  const auto all = rays->intersect_all({-5, 0.1, 0.2}, {3, 0, 0});  // length of dir does not matter
  ASSERT_EQ(all.size(), 6u);
  const double expected[] = {4, 6, 14, 16, 24, 26};
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i].distance, expected[i], 1e-12);
  EXPECT_EQ(all[2].node, 101);
  EXPECT_GT(all[1].normal.x, 0.9);  // leaving the first box through its +X face

  EXPECT_EQ(rays->intersect_all({-5, 0.1, 0.2}, {1, 0, 0}, 15.0).size(), 3u);
  EXPECT_FALSE(rays->intersect({-5, 5, 0}, {1, 0, 0}));
  EXPECT_FALSE(rays->intersect({-5, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(rays->intersect({-5, 0, 0}, {-1, 0, 0}));
}

TEST_P(ThreeBoxes, StartInsideABoxMeetsItsFarSide) {
  const auto hit = rays->intersect({10, 0.3, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, 101);
  EXPECT_NEAR(hit->distance, 1.0, 1e-12);
  EXPECT_EQ(rays->intersect_all({10, 0.3, 0}, {1, 0, 0}).size(), 3u);
}

TEST_P(ThreeBoxes, Segments) {
  EXPECT_EQ(rays->intersect_segment({-5, 0.1, 0.2}, {5, 0.1, 0.2}).size(), 2u);
  EXPECT_EQ(rays->intersect_segment({-5, 0.1, 0.2}, {12, 0.1, 0.2}).size(), 4u);
  // The far end lying on a face counts; a segment between the boxes meets nothing.
  EXPECT_EQ(rays->intersect_segment({-5, 0.1, 0.2}, {-1, 0.1, 0.2}).size(), 1u);
  EXPECT_TRUE(rays->intersect_segment({2, 0.1, 0.2}, {8, 0.1, 0.2}).empty());
}

TEST_P(ThreeBoxes, TieOnASharedEdgeGoesToTheEarlierTriangle) {
  // Straight down onto the diagonal of the first box's top face: both of its triangles are hit
  // at the same distance.
  const auto all = rays->intersect_all({0.5, 0.5, 5}, {0, 0, -1});
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0].distance, all[1].distance);
  EXPECT_LT(all[0].triangle, all[1].triangle);
  const auto hit = rays->intersect({0.5, 0.5, 5}, {0, 0, -1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->triangle, all[0].triangle);
}

TEST_P(ThreeBoxes, BoundingBoxes) {
  for (const auto& in : input) {
    const auto b = rays->bounding_box(in.node);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, *mesh_bounds(in.mesh, in.transform));
  }
  const auto b = rays->bounding_box(101);
  EXPECT_EQ(b->min, Vec3(9, -1, -1));
  EXPECT_EQ(b->max, Vec3(11, 1, 1));
  EXPECT_FALSE(rays->bounding_box(7));
  EXPECT_EQ(rays->scene_bounds()->min, Vec3(-1, -1, -1));
  EXPECT_EQ(rays->scene_bounds()->max, Vec3(21, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Rays, ThreeBoxes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Grid" : "BruteForce"; });

// ---------------------------------------------------------------------------------------------
// The grid against the reference on random rays through a cluttered scene.

std::vector<RayMeshInput> clutter(std::uint64_t seed, int objects) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> pos(-50, 50), size(0.5, 12), angle(0, 360);
  std::vector<RayMeshInput> out;
  // A large floor and a thin wall: triangles that span many cells.
  out.push_back({1, make_plane(120, 120, 3, 3), Matrix3::translation({0, 0, -40})});
  out.push_back({2, make_box(100, 0.2, 60), Matrix3::rotation_z(17) * Matrix3::translation({5, 0, -40})});
  for (int i = 0; i < objects; ++i) {
    Mesh m;
    switch (i % 3) {
      case 0: m = make_box(size(rng), size(rng), size(rng)); break;
      case 1: m = make_sphere(size(rng) / 2, 8 + i % 12); break;
      default: m = make_cylinder(size(rng) / 3, size(rng), 6 + i % 16); break;
    }
    const Matrix3 t = Matrix3::rotation_x(angle(rng)) * Matrix3::rotation_z(angle(rng)) *
                      Matrix3::translation({pos(rng), pos(rng), pos(rng) * 0.6});
    out.push_back({10 + i, std::move(m), t});
  }
  return out;
}

void expect_same(const std::optional<RayHit>& ref, const std::optional<RayHit>& got, int ray) {
  ASSERT_EQ(ref.has_value(), got.has_value()) << "ray " << ray;
  if (!ref) return;
  EXPECT_EQ(ref->distance, got->distance) << "ray " << ray;
  EXPECT_EQ(ref->node, got->node) << "ray " << ray;
  EXPECT_EQ(ref->triangle, got->triangle) << "ray " << ray;
  EXPECT_EQ(ref->normal, got->normal) << "ray " << ray;
}

TEST(RayGrid, AgreesWithBruteForceOnRandomRays) {
  const auto input = clutter(7, 60);
  const auto brute = make_brute_force_rays(input);
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> pos(-70, 70), limit(1, 120);
  for (int cells : {0, 1, 7, 64, -1}) {  // -1: the bounding-volume hierarchy
    SCOPED_TRACE(cells < 0 ? std::string("hierarchy") : "cells per axis " + std::to_string(cells));
    const auto grid = cells < 0 ? make_bvh_rays(input) : make_grid_rays(input, cells);
    std::vector<RayHit> buffer;
    ASSERT_EQ(grid->triangle_count(), brute->triangle_count());
    int hits = 0;
    for (int r = 0; r < 3000; ++r) {
      // Origins inside and outside the scene; some rays axis-aligned (they run along cell walls).
      const Vec3 o{pos(rng), pos(rng), pos(rng)};
      Vec3 d = random_unit(rng);
      if (r % 10 == 0) d = Vec3{0, 0, r % 20 == 0 ? 1.0 : -1.0};
      const auto ref = brute->intersect(o, d);
      hits += ref.has_value();
      expect_same(ref, grid->intersect(o, d), r);
      const double lim = limit(rng);
      expect_same(brute->intersect(o, d, lim), grid->intersect(o, d, lim), r);
      if (r % 5 == 0) {
        const auto ra = brute->intersect_all(o, d), ga = grid->intersect_all(o, d);
        ASSERT_EQ(ra.size(), ga.size()) << "ray " << r;
        for (std::size_t i = 0; i < ra.size(); ++i) {
          EXPECT_EQ(ra[i].distance, ga[i].distance);
          EXPECT_EQ(ra[i].triangle, ga[i].triangle);
        }
        // The buffer form finds the same hit records, in any order.
        grid->collect(o, d, RAY_NO_LIMIT, buffer);
        ASSERT_EQ(buffer.size(), ra.size()) << "ray " << r;
        const auto order = [](const RayHit& x, const RayHit& y) {
          return std::tie(x.distance, x.node, x.triangle) < std::tie(y.distance, y.node, y.triangle);
        };
        std::vector<RayHit> want = brute->intersect_all(o, d);
        std::sort(want.begin(), want.end(), order);
        std::sort(buffer.begin(), buffer.end(), order);
        for (std::size_t i = 0; i < want.size(); ++i) {
          EXPECT_EQ(want[i].distance, buffer[i].distance) << "ray " << r;
          EXPECT_EQ(want[i].node, buffer[i].node) << "ray " << r;
          EXPECT_EQ(want[i].triangle, buffer[i].triangle) << "ray " << r;
          EXPECT_EQ(want[i].normal, buffer[i].normal) << "ray " << r;
          EXPECT_EQ(want[i].point, buffer[i].point) << "ray " << r;
        }
      }
    }
    EXPECT_GT(hits, 600);  // the fixture is not mostly empty space
  }
}

// The lean all-hits form of every structure: the hits `collect` finds, in its order for the
// hierarchy (nearest first for the others), with the first of the nearest marked and records
// made on demand that equal the collected ones.
TEST(RayTally, SameHitsAsTheRecords) {
  const auto input = clutter(7, 60);
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind == 0 ? "brute force" : kind == 1 ? "grid" : "hierarchy");
    const auto rays = kind == 0 ? make_brute_force_rays(input) : kind == 1 ? make_grid_rays(input) : make_bvh_rays(input);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> pos(-70, 70);
    RayTally tally;
    std::vector<RayHit> records;
    int several = 0;
    for (int r = 0; r < 400; ++r) {
      const Vec3 o{pos(rng), pos(rng), pos(rng)};
      const Vec3 dir = random_unit(rng) * 3.0;  // any length
      const double limit = r % 3 == 0 ? 40.0 : RAY_NO_LIMIT;
      rays->tally(o, dir, limit, tally);
      if (kind == 2) rays->collect(o, dir, limit, records);
      else records = rays->intersect_all(o, dir, limit);
      ASSERT_EQ(tally.hits.size(), records.size()) << "ray " << r;
      several += records.size() > 2;
      for (std::size_t i = 0; i < records.size(); ++i) {
        const RayHit h = rays->record(o, dir, tally.hits[i]);
        EXPECT_EQ(tally.hits[i].distance, records[i].distance) << "ray " << r;
        EXPECT_EQ(h.distance, records[i].distance) << "ray " << r;
        EXPECT_EQ(h.point, records[i].point) << "ray " << r;
        EXPECT_EQ(h.normal, records[i].normal) << "ray " << r;
        EXPECT_EQ(rays->normal(tally.hits[i]), records[i].normal) << "ray " << r;
        EXPECT_EQ(h.node, records[i].node) << "ray " << r;
        EXPECT_EQ(h.triangle, records[i].triangle) << "ray " << r;
      }
      if (records.empty()) continue;
      std::size_t first_nearest = 0;
      for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i].distance < records[first_nearest].distance) first_nearest = i;
      EXPECT_EQ(tally.closest, first_nearest) << "ray " << r;
    }
    EXPECT_GT(several, 15);  // rays that cross several objects
  }
  // Nothing for a zero or non-finite direction or start; the buffer is cleared.
  const auto bvh = make_bvh_rays(input);
  RayTally tally;
  tally.hits.push_back({1.0, 0});
  bvh->tally({0, 0, 0}, {0, 0, 0}, RAY_NO_LIMIT, tally);
  EXPECT_TRUE(tally.hits.empty());
  bvh->tally({NAN, 0, 0}, {0, 0, 1}, RAY_NO_LIMIT, tally);
  EXPECT_TRUE(tally.hits.empty());
}

// The hierarchy's hit order, pinned. Callers take the first of the nearest hits in this order
// as the closest, so a change to the tree or its walk would change which of two equally near
// faces (a shared edge) they report: such a change has to be deliberate.
TEST(RayTally, HierarchyWalkOrderIsPinned) {
  const auto bvh = make_bvh_rays(clutter(7, 60));
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> pos(-70, 70);
  std::vector<RayHit> hits;
  std::uint64_t digest = 14695981039346656037ull;
  const auto mix = [&](std::uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
  for (int r = 0; r < 2000; ++r) {
    const Vec3 o{pos(rng), pos(rng), pos(rng)};
    const Vec3 d = r % 10 == 0 ? Vec3{0, 0, -1} : random_unit(rng);
    bvh->collect(o, d, r % 3 == 0 ? 60.0 : RAY_NO_LIMIT, hits);
    mix(hits.size());
    for (const RayHit& h : hits) mix(static_cast<std::uint64_t>(h.node) << 32 | static_cast<std::uint32_t>(h.triangle));
  }
  EXPECT_EQ(digest, 0x5b610f07ecf9d815ull);
}

TEST(RayGrid, FlatAndEmptyScenes) {
  const std::vector<RayMeshInput> flat{{5, make_plane(10, 10, 4, 4), {}}};
  const auto grid = make_grid_rays(flat);
  const auto hit = grid->intersect({1, 1, 3}, {0, 0, -1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.0, 1e-12);
  EXPECT_NEAR(hit->normal.z, 1.0, 1e-12);
  EXPECT_FALSE(grid->intersect({1, 1, 3}, {1, 0, 0}));
  // A ray lying in the plane finds nothing (no grazing hits).
  EXPECT_FALSE(grid->intersect({-20, 0.3, 0}, {1, 0, 0}));

  const auto empty = make_grid_rays({});
  EXPECT_FALSE(empty->intersect({0, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(empty->scene_bounds());
  EXPECT_EQ(empty->triangle_count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Primitive meshes: closed, facing out, the host's sizes and pivots.

TEST(MeshGen, ClosedConvexPrimitivesFaceOutwards) {
  struct Case {
    const char* what;
    Mesh mesh;
    Vec3 inside;
  };
  const Case cases[] = {
      {"box", make_box(4, 6, 2), {0.1, 0.2, 1.0}},
      {"mirrored box", make_box(4, -6, 2), {0.1, 0.2, 1.0}},
      {"sphere", make_sphere(3, 16), {0.1, -0.2, 0.3}},
      {"cylinder", make_cylinder(2, 5, 12), {0.1, 0.2, 2.5}},
      {"upside-down cylinder", make_cylinder(2, -5, 12), {0.1, 0.2, -2.5}},
  };
  std::mt19937_64 rng(3);
  for (const Case& k : cases) {
    const auto rays = make_brute_force_rays({{1, k.mesh, {}}});
    for (int i = 0; i < 300; ++i) {
      const Vec3 d = random_unit(rng);
      const auto all = rays->intersect_all(k.inside, d);
      // From inside a closed convex solid every ray leaves through exactly one face, which faces it.
      ASSERT_EQ(all.size(), 1u) << k.what;
      EXPECT_GT(dot(all[0].normal, d), 0.0) << k.what;
    }
  }
}

TEST(MeshGen, SizesAndPivots) {
  EXPECT_EQ(*mesh_bounds(make_box(4, 6, 2)), (Bounds{{-3, -2, 0}, {3, 2, 2}}));  // length Y, width X
  EXPECT_EQ(*mesh_bounds(make_plane(4, 6)), (Bounds{{-3, -2, 0}, {3, 2, 0}}));
  const auto cyl = *mesh_bounds(make_cylinder(2, 5, 4));
  EXPECT_NEAR(cyl.max.x, 2, 1e-12);
  EXPECT_EQ(cyl.min.z, 0);
  EXPECT_EQ(cyl.max.z, 5);
  const auto sph = *mesh_bounds(make_sphere(3, 8));
  EXPECT_EQ(sph.min.z, -3);
  EXPECT_EQ(sph.max.z, 3);
  EXPECT_EQ(make_plane(1, 1, 3, 2).triangles.size(), 12u);
  EXPECT_EQ(make_box(1, 1, 1).triangles.size(), 12u);
  EXPECT_FALSE(mesh_bounds(Mesh{}));
  // A plane faces +Z.
  EXPECT_NEAR(face_normal(make_plane(2, 2), 0).z, 1.0, 1e-12);
}

TEST(MeshGen, TransformedAndAppend) {
  Mesh m = make_box(2, 2, 2);
  const Matrix3 mirror({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0});
  const Mesh t = transformed(m, mirror);
  EXPECT_EQ(*mesh_bounds(t), (Bounds{{4, -1, 0}, {6, 1, 2}}));
  // Still facing out after the mirror.
  const auto rays = make_brute_force_rays({{1, t, {}}});
  const auto hit = rays->intersect({5, 0, 1}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_GT(hit->normal.x, 0.9);

  Mesh both = m;
  append(both, t);
  EXPECT_EQ(both.triangles.size(), 24u);
  EXPECT_EQ(both.vertices.size(), 48u);
  EXPECT_EQ(*mesh_bounds(both), (Bounds{{-1, -1, 0}, {6, 1, 2}}));
}

TEST(MeshGen, BadIndicesAreSkipped) {
  Mesh bad = make_box(2, 2, 2);
  bad.triangles.push_back({0, 1, 999});
  bad.triangles.push_back({-1, 1, 2});
  const auto rays = make_grid_rays({{1, bad, {}}});
  EXPECT_EQ(rays->triangle_count(), 12u);
  EXPECT_EQ(*mesh_bounds(bad), (Bounds{{-1, -1, 0}, {1, 1, 2}}));
}

}  // namespace
}  // namespace standin

// ---------------------------------------------------------------------------------------------
// The host's ray grid object over the stand-in's scene, reached as the plug-in reaches it.

#include "standin/raster.h"
#include "standin/scene.h"
#include "standin/tests/fixture.h"

namespace standin_test {
namespace {

using standin::Matrix3;

class RayGridObject : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::attach_raster(scene());  // primitive meshes
    standin::attach_rays(sim->runtime());
    // Rays below run off the faces' diagonals, so each face is met once.
    near_box = scene().create_node("Box", "Near", Matrix3::translation({0, 1000, 0}));  // 100 cube
    far_box = scene().create_node("Box", "Far", Matrix3::translation({0, 3000, 0}));
  }
  HostValue grid_of(std::initializer_list<std::shared_ptr<standin::Node>> nodes, int cells = 10) {
    const HostValue g = rt.call("RayMeshGridIntersect");
    g.get("Initialize").call(cells);
    for (const auto& n : nodes) g.get("addNode").call(node_value(n));
    g.get("buildGrid").call();
    return g;
  }
  static HostValue p3(double x, double y, double z) { return standin::make_point3({x, y, z}); }
  std::shared_ptr<standin::Node> near_box, far_box;
};

TEST_F(RayGridObject, RayAndSegmentTests) {
  const HostValue g = grid_of({near_box, far_box});
  EXPECT_EQ(g.get("intersectRay").call(p3(10, 0, 30), p3(0, 2, 0), true).as_int(), 4);
  const HostValue closest = g.get("getClosestHit").call();
  EXPECT_EQ(closest.as_int(), 1);
  EXPECT_NEAR(g.get("getHitDist").call(closest).as_number(), 950.0, 1e-9);  // system units, not along dir
  const HostValue n = g.get("getHitNormal").call(closest);
  EXPECT_NEAR(n.get("y").as_number(), -1.0, 1e-12);
  EXPECT_GE(g.get("getHitFace").call(closest).as_int(), 1);
  // Only faces turned towards the ray when single-sided: the two near sides.
  EXPECT_EQ(g.get("intersectRay").call(p3(10, 0, 30), p3(0, 1, 0), false).as_int(), 2);
  EXPECT_EQ(g.get("intersectSegment").call(p3(10, 0, 30), p3(10, 2000, 30), true).as_int(), 2);
  EXPECT_EQ(g.get("intersectSegment").call(p3(10, 1100, 30), p3(10, 2900, 30), true).as_int(), 0);
  EXPECT_EQ(g.get("getClosestHit").call().as_int(), 0);
  EXPECT_THROW(g.get("getHitDist").call(1), standin::HostError);

  // Distances stay in system units whatever the units are.
  scene().set_units("inches", 1.0);
  g.get("intersectRay").call(p3(10, 0, 30), p3(0, 1, 0), true);
  EXPECT_NEAR(g.get("getHitDist").call(1).as_number(), 950.0, 1e-9);
  // A mirrored node's faces still face outwards: single-sided, the near side is met first.
  scene().set_transform(*near_box, Matrix3({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1000, 0}));
  const HostValue m = grid_of({near_box});
  EXPECT_EQ(m.get("intersectRay").call(p3(10, 0, 30), p3(0, 1, 0), false).as_int(), 1);
  EXPECT_NEAR(m.get("getHitDist").call(1).as_number(), 950.0, 1e-9);
  EXPECT_NEAR(m.get("getHitNormal").call(1).get("y").as_number(), -1.0, 1e-12);
}

TEST_F(RayGridObject, HitsComeNearestFirstAndTiesByFace) {
  const HostValue g = grid_of({near_box, far_box});
  // Straight down the near box's top diagonal: its two top faces at the same distance.
  const HostValue start = p3(20, 1020, 500), down = p3(0, 0, -1);
  ASSERT_EQ(g.get("intersectRay").call(start, down, true).as_int(), 4);
  EXPECT_EQ(g.get("getClosestHit").call().as_int(), 1);
  const auto dist = [&](int i) { return g.get("getHitDist").call(i).as_number(); };
  const auto face = [&](int i) { return g.get("getHitFace").call(i).as_int(); };
  EXPECT_NEAR(dist(1), 400.0, 1e-9);
  EXPECT_EQ(dist(1), dist(2));
  EXPECT_LT(face(1), face(2));
  EXPECT_EQ(dist(3), dist(4));
  EXPECT_LT(face(3), face(4));
  EXPECT_NEAR(dist(4), 500.0, 1e-9);
  // Asking for later hits first leaves the closest where it was.
  ASSERT_EQ(g.get("intersectRay").call(start, down, true).as_int(), 4);
  EXPECT_NEAR(dist(4), 500.0, 1e-9);
  EXPECT_NEAR(dist(1), 400.0, 1e-9);
  EXPECT_NEAR(g.get("getHitNormal").call(1).get("z").as_number(), 1.0, 1e-12);
  EXPECT_NEAR(g.get("getHitNormal").call(3).get("z").as_number(), -1.0, 1e-12);
  // Single-sided from below: only the bottom faces, turned towards the ray.
  ASSERT_EQ(g.get("intersectRay").call(p3(20, 1020, -500), p3(0, 0, 1), false).as_int(), 2);
  EXPECT_EQ(g.get("getClosestHit").call().as_int(), 1);
  EXPECT_NEAR(dist(1), 500.0, 1e-9);
  EXPECT_NEAR(g.get("getHitNormal").call(2).get("z").as_number(), -1.0, 1e-12);
}

TEST_F(RayGridObject, AGridSeesOnlyItsNodesAsTheyWereWhenBuilt) {
  const HostValue g = grid_of({far_box});
  EXPECT_EQ(g.get("intersectRay").call(p3(10, 0, 30), p3(0, 1, 0), true).as_int(), 2);
  EXPECT_NEAR(g.get("getHitDist").call(1).as_number(), 2950.0, 1e-9);
  scene().set_transform(*far_box, Matrix3::translation({0, 5000, 0}));
  EXPECT_NEAR((g.get("intersectRay").call(p3(10, 0, 30), p3(0, 1, 0), true), g.get("getHitDist").call(1).as_number()),
              2950.0, 1e-9);
  g.get("buildGrid").call();
  g.get("intersectRay").call(p3(10, 0, 30), p3(0, 1, 0), true);
  EXPECT_NEAR(g.get("getHitDist").call(1).as_number(), 4950.0, 1e-9);
  // Nodes that are not scene nodes are refused.
  EXPECT_THROW(g.get("addNode").call(7), standin::HostError);
  // A freed grid refuses every call, as the host's does.
  g.get("free").call();
  EXPECT_THROW(g.get("intersectRay").call(p3(10, 0, 30), p3(0, 1, 0), true), standin::HostError);
}

TEST_F(RayGridObject, SceneInputsMatchNodeBounds) {
  const auto inputs = standin::scene_ray_inputs(scene());
  ASSERT_EQ(inputs.size(), 2u);
  const auto rays = standin::make_grid_rays(inputs);
  for (const auto& n : {near_box, far_box}) {
    const auto [lo, hi] = scene().bounds(*n);
    const auto b = rays->bounding_box(n->handle);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->min, lo);
    EXPECT_EQ(b->max, hi);
  }
  EXPECT_EQ(standin::scene_ray_inputs(scene(), {far_box->handle, 999}).size(), 1u);
}

}  // namespace
}  // namespace standin_test
