// Eye height, fill limit, room and sky, ground and sight lines, clearance and lens shift.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

using namespace testing;

struct LimitRig {
  AnalyticProbe probe;
  Planner p;
  explicit LimitRig(std::vector<Shape> shapes = {}, Vector bmin = {-500, -500, 0}, Vector bmax = {500, 500, 800})
      : probe(std::move(shapes)), p(probe, bmin, bmax, {}) {
    p.env.plan = PLAN;
    p.env.floor_z = 0.0;
    p.env.ceil_z = 2700.0;
    p.env.tall = 1000.0;
    p.env.c = {(bmin.x + bmax.x) / 2, (bmin.y + bmax.y) / 2, (bmin.z + bmax.z) / 2};
    p.env.corners = bbox_corners(bmin, bmax);
  }
};

TEST(EyeHeight, Rules) {
  const ShotSpec hero = PLAN.shots[0], context = PLAN.shots[3];
  struct Case {
    const char* what;
    double height;
    ShotSpec spec;
    std::optional<double> fixed;
    double eye;
  } cases[] = {
      {"low table", 800, hero, std::nullopt, 1100},
      {"exactly tall", 1000, hero, std::nullopt, 1500},
      {"exactly low_mm", 600, hero, std::nullopt, 1100},
      {"300 mm subject", 300, hero, std::nullopt, 750},
      {"100 mm subject", 100, hero, std::nullopt, 600},
      {"context keeps its height", 100, context, std::nullopt, 1500},
      {"fixed", 800, hero, 1650.0, 1650},
      {"fixed 0 is ignored", 800, hero, 0.0, 1100},
      {"fixed above the ceiling margin", 800, hero, 2600.0, 2550},
  };
  for (const Case& c : cases) {
    LimitRig rig({}, {-500, -500, 0}, {500, 500, c.height});
    ShotSpec s = c.spec;
    s.eye_fixed_mm = c.fixed;
    EXPECT_EQ(rig.p._eye_z(s), c.eye) << c.what;
  }
}

TEST(FillLimit, ByPassAndSpec) {
  LimitRig rig;
  ShotSpec hero = PLAN.shots[0], context = PLAN.shots[3];
  EXPECT_EQ(rig.p._max_fill(hero), 0.85);
  EXPECT_EQ(rig.p._max_fill(context), 0.55);
  hero.max_fill = 0.0;
  EXPECT_EQ(rig.p._max_fill(hero), 0.0);
  rig.p.env.tight = true;
  EXPECT_EQ(rig.p._max_fill(hero), 0.98);
  EXPECT_EQ(rig.p._max_fill(context), 0.98);
  rig.p.env.tight = false;
  EXPECT_TRUE(rig.p._frame_ok(FrameExtent{0.55, true, 0}, context));
  EXPECT_FALSE(rig.p._frame_ok(FrameExtent{0.551, true, 0}, context));
  EXPECT_FALSE(rig.p._frame_ok(FrameExtent{0.1, false, 0}, context));
  EXPECT_FALSE(rig.p._frame_ok(std::nullopt, context));
}

TEST(RoomTests, IndoorsAndOutdoors) {
  LimitRig rig(room(-3000, 3000, -3000, 3000));
  rig.p.env.has_roof = true;
  EXPECT_TRUE(rig.p._indoors({0, 0, 1500}));
  EXPECT_FALSE(rig.p._indoors({5000, 0, 1500}));  // no floor under it
  rig.p.env.floor_found = false;
  rig.p.env.has_roof = false;
  EXPECT_TRUE(rig.p._indoors({5000, 0, 1500}));
  LimitRig tall(room(-3000, 3000, -3000, 3000, 9000));
  tall.p.env.has_roof = true;
  EXPECT_FALSE(tall.p._indoors({0, 0, 500}));  // the roof is 8500 mm up, out of reach
  Plan ext = PLAN;
  ext.overlay(PLAN_EXT);
  rig.p.env.plan = ext;
  EXPECT_FALSE(rig.p._outdoors({0, 0, 1500}));
  EXPECT_TRUE(rig.p._outdoors({5000, 0, 1500}));
}

TEST(LensShift, LimitTightCornersAndTarget) {
  LimitRig rig;
  ShotSpec s = PLAN.shots[0];
  rig.p.env.shift = 0.5;
  rig.p.env.shift_ok = true;
  EXPECT_EQ(rig.p._shift_limit(s), 0.5);
  s.max_shift = -1.0;
  EXPECT_EQ(rig.p._shift_limit(s), -1.0);
  rig.p.env.tight = true;
  EXPECT_EQ(rig.p._shift_limit(s), 1.0);
  rig.p.env.shift_ok = false;
  rig.p.env.shift = 0.0;
  EXPECT_EQ(rig.p._shift_limit(s), 0.0);
  rig.p.env.tight = false;

  const std::vector<Vector> flat = rig.p._tight_corners({0, -1, 0});
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(flat[i].y, rig.p.env.corners[i].y < 0 ? 0.0 : 500.0);
  LimitRig edge({}, {-500, 0, 0}, {500, 1000, 800});
  edge.p.env.c = {0, 0, 400};  // corners at y = 0 lie on the plane: unchanged
  EXPECT_EQ(edge.p._tight_corners({0, -1, 0})[0], edge.p.env.corners[0]);

  struct Case {
    double s, shift, drop;
  } cases[] = {{0.5, 0.5, 144.64}, {0.004, 0.0, 0.0}, {0.005, 0.005, 1.446}, {-0.3, -0.3, -86.79}};
  for (const Case& c : cases) {
    PlannedShot shot;
    shot.lens_mm = 35;
    shot.aspect = 16.0 / 9.0;
    Planner::_with_shift(shot, {0, 0, 1500}, {1, 0, 0}, c.s);
    EXPECT_EQ(*shot.shift, c.shift);
    EXPECT_NEAR(1500 - shot.target.z, c.drop, 0.01);
    EXPECT_EQ(shot.target.x, 1000.0);
  }
}

TEST(GroundAndSight, GroundSearch) {
  Plan ext = PLAN;
  ext.overlay(PLAN_EXT);
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    std::optional<double> ground;
  } cases[] = {
      {"flat ground", {slab(90, 0, 0, 5000, 0)}, 0.0},
      {"a table top is passed", {slab(91, 0, 0, 500, 750), slab(90, 0, 0, 5000, 0)}, 0.0},
      {"a steep roof is passed", {slab(91, 0, 0, 5000, 3000).reports({0.87, 0, 0.49}), slab(90, 0, 0, 5000, 0)}, 0.0},
      {"exactly the slope limit", {slab(91, 0, 0, 5000, 3000).reports({0.866, 0, 0.5}), slab(90, 0, 0, 5000, 0)}, 3000.0},
      {"exactly the span limit", {slab(91, 0, 0, 1250, 3000), slab(90, 0, 0, 5000, 0)}, 3000.0},
      {"only the subject's own roof", {box(1, {-3000, -3000, 0}, {3000, 3000, 4000}).target()}, 4000.0},
      {"nothing", {}, std::nullopt},
      {"six small surfaces", {slab(91, 0, 0, 100, 6000), slab(92, 0, 0, 100, 5000), slab(93, 0, 0, 100, 4000),
                              slab(94, 0, 0, 100, 3000), slab(95, 0, 0, 100, 2000), slab(96, 0, 0, 100, 1000),
                              slab(90, 0, 0, 5000, 0)}, std::nullopt},
  };
  for (const Case& c : cases) {
    LimitRig rig(c.shapes);
    rig.p.env.plan = ext;
    EXPECT_EQ(rig.p._ground_at(0, 0), c.ground) << c.what;
  }
  // Ground missing under the camera and at 0.85 of its distance, found at 0.7.
  LimitRig rig({box(90, {2000, -500, -200}, {7500, 500, 0}).span_mm(9000)});
  rig.p.env.plan = ext;
  rig.p.env.c = {0, 0, 400};
  rig.p.env.floor_z = -50;
  EXPECT_EQ(rig.p._ground_for({1, 0, 0}, 10000, 500), std::pair(0.0, false));
  EXPECT_EQ(rig.p._ground_for({1, 0, 0}, 1000, 500), std::pair(-50.0, false));  // 850 is inside half + 500
}

TEST(GroundAndSight, SightLineAndClearance) {
  // A wall across the line of sight, x = wall, for an eye at x = 10000.
  for (const auto& [wall, blocked] : {std::pair(9000.0, true), std::pair(5250.0, false), std::pair(5260.0, true)}) {
    LimitRig rig({box(7, {wall - 100, -3000, 0}, {wall, 3000, 3000})});
    rig.p.env.c = {0, 0, 400};
    // dd 10000, half 500: a wall counts when it stands less than (10000 - 500) / 2 from the eye.
    const auto t = rig.p._sight({10000, 0, 500}, 10000, 500);  // a level sight line
    EXPECT_EQ(t.has_value(), blocked) << wall;
  }
  LimitRig roofed({box(7, {8000, -3000, 0}, {9000, 3000, 3000}).reports({0.6, 0, 0.8})});
  roofed.p.env.c = {0, 0, 400};
  EXPECT_FALSE(roofed.p._sight({10000, 0, 1500}, 10000, 500));  // a sloped face is no wall
  LimitRig near;
  near.p.env.c = {0, 0, 400};
  EXPECT_FALSE(near.p._sight({0.5, 0, 1500}, 10000, 500));

  for (const auto& [gap, clear] : {std::pair(200.0, true), std::pair(199.0, false)}) {
    LimitRig rig({box(7, {gap, -3000, 0}, {gap + 100, 3000, 3000})});
    EXPECT_EQ(rig.p._clear({0, 0, 1500}, {-1, 0, 0}), clear);  // the wall is behind the camera
    EXPECT_TRUE(rig.p._clear({0, 0, 1500}, {1, 0, 0}));        // in front it never counts
  }
}

}  // namespace
}  // namespace orvex_revirazo
