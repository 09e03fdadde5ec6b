// Floor, ceiling and walls measured through the analytic probe.
#include "revirazo/orvex_revirazo.h"
#include "revirazo/tests/analytic_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvex_revirazo {
namespace {

using namespace testing;

// A flat piece at height z over the square of half side `half` (a face seen from both sides).
Shape sheet(Key key, double z, double half = 2000.0) { return box(key, {-half, -half, z}, {half, half, z}); }

TEST(FloorBelow, PicksTheFloorFromTheSurfacesPassed) {
  const Vector p{0, 0, 1500};
  const Vector down_normal{0, std::sqrt(1 - 0.81), -0.9};
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    double max_mm;
    std::optional<double> want;
  } cases[] = {
      {"nothing below", {}, 3000, std::nullopt},
      {"only deeper than the limit", {slab(1, 0, 0, 2500, -600)}, 2000, std::nullopt},
      {"a floor exactly at the limit", {slab(1, 0, 0, 500, 0)}, 1500, 1500.0},
      {"table over a wide floor", {slab(1, 0, 0, 750, 750, 30), slab(2, 0, 0, 2500, 0)}, 3000, 1500.0},
      {"table over a small room floor", {slab(1, 0, 0, 600, 750, 30), slab(2, 0, 0, 1000, 0)}, 3000, 1500.0},
      {"a wide face facing down", {sheet(1, 1200).reports({0, 0, -1}).span_mm(5000), slab(2, 0, 0, 2500, 0)}, 3000, 300.0},
      {"thin slab, nothing further down",
       {sheet(1, 1000, 400).not_face(), sheet(2, 850, 500).reports(down_normal)}, 1200, 500.0},
      {"thin slab over something deeper",
       {sheet(1, 1000, 400).not_face(), sheet(2, 850, 500).reports(down_normal), sheet(3, 0, 400).not_face()}, 1200, 650.0},
      {"no level face at all", {sheet(1, 1000, 400).not_face(), sheet(2, 800, 400).no_normal()}, 1200, 700.0},
  };
  for (const Case& c : cases) {
    AnalyticProbe probe(c.shapes);
    EXPECT_EQ(floor_below(probe, p, c.max_mm), c.want) << c.name;
    EXPECT_LE(probe.rays, 16) << c.name;
    for (const LoggedRay& r : probe.log) {
      EXPECT_EQ(r.direction, (Vector{0, 0, -1}));
      EXPECT_FALSE(r.keep_target);
    }
  }
}

TEST(FloorBelow, TheWalkStopsAfterSixteenSurfaces) {
  std::vector<Shape> sheets;
  for (int i = 0; i < 20; ++i) sheets.push_back(sheet(i, 1400 - 10.0 * i).not_face());
  AnalyticProbe probe(sheets);
  EXPECT_EQ(floor_below(probe, {0, 0, 1500}, 3000), 100.0 + 150.0);  // the 16th surface, the deepest near one
  EXPECT_EQ(probe.rays, 16);
}

TEST(FloorBelow, TargetsDoNotStopTheWalk) {
  AnalyticProbe probe({slab(1, 0, 0, 3000, 900).target(), slab(2, 0, 0, 3000, 0)});
  EXPECT_EQ(floor_below(probe, {0, 0, 1500}, 3000), 1500.0);
}

TEST(CeilingAbove, ClimbsPastLowObstacles) {
  const Vector p{0, 0, 1000};
  std::vector<Shape> eight_low;
  for (int i = 0; i < 8; ++i) eight_low.push_back(sheet(i, 1100 + 100.0 * i));
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    double min_z;
    std::optional<double> want;
  } cases[] = {
      {"open sky", {}, 2000, std::nullopt},
      {"a plain ceiling", {sheet(1, 2700)}, 2000, 1700.0},
      {"a beam below min_z", {box(1, {-100, -100, 1800}, {100, 100, 1900}), sheet(2, 2700)}, 2000, 1700.0},
      {"an obstacle exactly at min_z", {sheet(1, 2000), sheet(2, 2700)}, 2000, 1000.0},
      {"eight low obstacles", eight_low, 5000, std::nullopt},
      {"beyond the search distance", {sheet(1, 7000)}, 2000, std::nullopt},
      {"a target is no ceiling", {sheet(1, 1500).target(), sheet(2, 2700)}, 1200, 1700.0},
  };
  for (const Case& c : cases) {
    AnalyticProbe probe(c.shapes);
    EXPECT_EQ(ceiling_above(probe, p, c.min_z, 5000), c.want) << c.name;
    EXPECT_LE(probe.rays, 8) << c.name;
  }
}

// A convex room of four vertical walls 2000 mm from the origin, turned by `turn` degrees.
std::vector<Shape> room(double turn, double height = 2700.0) {
  std::vector<Shape> walls;
  for (int i = 0; i < 4; ++i) {
    const Vector n = rot_z({-1, 0, 0}, turn + 90.0 * i);  // facing into the room
    walls.push_back(plane(10 + i, mul(n, -2000.0), n, {-9000, -9000, 0}, {9000, 9000, height}));
  }
  return walls;
}

TEST(WallsAround, TurnedRoomGivesItsAngleAndFreeAxes) {
  AnalyticProbe probe(room(30.0));
  const RoomWalls w = walls_around(probe, {0, 0, 1000}, 2700);
  EXPECT_EQ(w.wall_hits.size(), 16u);
  EXPECT_EQ(w.room_angle, 0.5235987755982988);
  ASSERT_EQ(w.axes.size(), 4u);
  ASSERT_EQ(w.walls.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const double a = w.room_angle + i * std::numbers::pi / 2.0;
    EXPECT_EQ(w.axes[static_cast<std::size_t>(i)], (Vector{std::cos(a), std::sin(a), 0.0}));
    EXPECT_NEAR(*w.walls[static_cast<std::size_t>(i)], 2000.0, 1e-6);
  }
  EXPECT_EQ(probe.rays, 36);
}

TEST(WallsAround, NoWallsStillMeasuresTheFourAxes) {
  AnalyticProbe probe;
  const RoomWalls w = walls_around(probe, {0, 0, 1000}, 2700, 1600.0);
  EXPECT_TRUE(w.wall_hits.empty());
  EXPECT_EQ(w.room_angle, 0.0);
  EXPECT_EQ(w.axes[0], (Vector{1, 0, 0}));
  EXPECT_EQ(w.axes[1].y, 1.0);
  EXPECT_EQ(w.axes[2].x, -1.0);
  EXPECT_EQ(w.axes[3].y, -1.0);
  EXPECT_EQ(w.walls, std::vector<std::optional<double>>(4));
  EXPECT_EQ(probe.rays, 20);
  // The free distances start at free_z above the centre.
  for (std::size_t i = probe.log.size() - 4; i < probe.log.size(); ++i) {
    EXPECT_EQ(probe.log[i].origin, (Vector{0, 0, 1600}));
    EXPECT_EQ(probe.log[i].max_mm, 20000.0);
  }
}

TEST(WallsAround, WhatCountsAsAWall) {
  const Vector pc{0, 0, 1000};
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    double ceil_z;
    std::size_t hits;
  } cases[] = {
      // A cabinet in front of the wall: the ray one wall height higher meets the wall instead.
      {"low cabinet in a tall room", {box(1, {1500, -9000, 0}, {1600, 9000, 1000}), box(2, {3000, -9000, 0}, {3100, 9000, 2700})}, 2700, 0},
      {"full wall in a tall room", {box(2, {3000, -9000, 0}, {3100, 9000, 2700})}, 2700, 7},
      // Low room: the object's height decides; exactly WALL_MIN_MM passes.
      {"low room, wall of 1200", {box(1, {2000, -9000, 0}, {2100, 9000, 1200})}, 2200, 7},
      {"low room, wall of 1199", {box(1, {2000, -9000, 0}, {2100, 9000, 1200}).height_mm(1199)}, 2200, 0},
      {"not a face", {box(1, {2000, -9000, 0}, {2100, 9000, 2700}).not_face()}, 2200, 0},
      {"no normal", {box(1, {2000, -9000, 0}, {2100, 9000, 2700}).no_normal()}, 2200, 0},
      {"a steep slope is no wall", {box(1, {2000, -9000, 0}, {2100, 9000, 2700}).reports({0.5, 0, 0.8})}, 2200, 0},
      {"a target is no wall", {box(1, {2000, -9000, 0}, {2100, 9000, 2700}).target()}, 2200, 0},
  };
  for (const Case& c : cases) {
    AnalyticProbe probe(c.shapes);
    const RoomWalls w = walls_around(probe, pc, c.ceil_z);
    EXPECT_EQ(w.wall_hits.size(), c.hits) << c.name;
    EXPECT_LE(probe.rays, 36) << c.name;
  }
  // The boundary of the tall test: a second ray is cast only with 30 mm to spare under the ceiling.
  AnalyticProbe tall({box(2, {3000, -9000, 0}, {3100, 9000, 2700})});
  walls_around(tall, pc, 1000 + WALL_MIN_MM + 30.0);
  EXPECT_EQ(tall.rays, 16 + 7 + 4);
  AnalyticProbe low({box(2, {3000, -9000, 0}, {3100, 9000, 2700})});
  walls_around(low, pc, 1000 + WALL_MIN_MM + 29.9);
  EXPECT_EQ(low.rays, 16 + 4);
}

}  // namespace
}  // namespace orvex_revirazo
