// Measuring: the subject's room, interior or exterior, the shot list from the options, and the
// exterior ground, facades and front.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvex_revirazo {
namespace {

using namespace testing;

struct Measured {
  AnalyticProbe probe;
  Planner p;
  Measured(std::vector<Shape> shapes, const Vector& bmin, const Vector& bmax)
      : probe(std::move(shapes)), p(probe, bmin, bmax, {}) {
    p._measure(PLAN);
  }
};

TEST(Measure, SofaAgainstTheNorthWall) {
  SofaRoom sofa;
  Measured m(sofa.shapes(), sofa.bmin, sofa.bmax);
  const PlanEnv& e = m.p.env;
  EXPECT_EQ(e.floor_z, 0.0);
  EXPECT_EQ(e.ceil_z, 2700.0);
  EXPECT_TRUE(*e.floor_found);
  EXPECT_TRUE(e.has_roof);
  EXPECT_EQ(e.against, (std::vector<int>{0, 5, 0, 0}));
  EXPECT_NEAR(e.front.y, -1.0, 1e-12);
  EXPECT_EQ(e.front_source, "wall");
  EXPECT_EQ(e.tall, 1000.0);
  EXPECT_FALSE(e.ext);
  EXPECT_NEAR(*e.walls[3], 4450.0, 1e-6);  // from the centre to the south wall
  EXPECT_LE(m.probe.rays, 76);
}

TEST(Measure, FloorCeilingAndWallRing) {
  struct Case {
    const char* what;
    std::vector<Shape> extra;
    bool ceiling;
    double bmax_z;
    double ceil_z;
    bool roof;
  } cases[] = {
      {"no ceiling", {}, false, 800, 2700, false},
      {"a low slab is passed", {slab(50, 0, 0, 2000, 1600, 10)}, true, 800, 2700, true},
      {"only a low slab", {slab(50, 0, 0, 2000, 1400, 10)}, false, 800, 2700, false},
      {"a tall subject", {}, true, 2500, 2700, true},
  };
  for (const Case& c : cases) {
    std::vector<Shape> s = room(-3000, 3000, -2500, 2500, 2700, c.ceiling);
    for (const Shape& x : c.extra) s.push_back(x);
    const Vector bmin{-300, -300, 0}, bmax{300, 300, c.bmax_z};
    s.push_back(box(1, bmin, bmax).target());
    Measured m(s, bmin, bmax);
    EXPECT_EQ(m.p.env.ceil_z, c.ceil_z) << c.what;
    EXPECT_EQ(m.p.env.has_roof, c.roof) << c.what;
    EXPECT_EQ(m.p.env.floor_z, 0.0) << c.what;
    // The ring of wall rays stands at most 500 mm above the floor.
    const auto ring = std::find_if(m.probe.log.begin(), m.probe.log.end(),
                                   [](const LoggedRay& r) { return r.direction == Vector{1, 0, 0}; });
    ASSERT_NE(ring, m.probe.log.end());
    EXPECT_EQ(ring->origin.z, std::min(c.bmax_z / 2.0, 500.0)) << c.what;
  }
}

TEST(Measure, FrontFromFreeDistancesWhenNoSideQualifies) {
  // A corridor: walls close on both long sides, open ends of different length.
  std::vector<Shape> s = room(-6000, 9000, -800, 800);
  const Vector bmin{-400, -400, 0}, bmax{400, 400, 900};
  s.push_back(box(1, bmin, bmax).target());
  Measured m(s, bmin, bmax);
  EXPECT_EQ(m.p.env.against[1], 5);
  EXPECT_EQ(m.p.env.against[3], 5);
  EXPECT_EQ(m.p.env.front_source, "free");
  EXPECT_NEAR(m.p.env.front.x, 1.0, 1e-12);  // the longer end, 9000 mm
  // Two of five rays close to a wall are not enough.
  std::vector<Shape> s2 = room(-3000, 3000, -2500, 2500);
  s2.push_back(box(7, {-3000, 1000, 0}, {-80, 1100, 2700}));  // a wall piece behind half the subject
  s2.push_back(box(1, bmin, {400, 400, 900}).target());
  Measured m2(s2, bmin, {400, 400, 900});
  EXPECT_EQ(m2.p.env.against[1], 0);
}

TEST(DetectMode, RoofWallsAndSize) {
  const auto wall_box = [](Key k, Vector lo, Vector hi) { return box(k, lo, hi); };
  struct Case {
    const char* what;
    Vector bmin, bmax;
    std::vector<Shape> shapes;
    bool roof;
    std::optional<int> walls;
    std::string mode;
  } cases[] = {
      {"under a flat ceiling", {-500, -500, 0}, {500, 500, 800},
       {slab(90, 0, 0, 20000, 0), slab(91, 0, 0, 3000, 3000, 100)}, true, std::nullopt, "interior"},
      {"a pergola slat with open sky", {-500, -500, 0}, {500, 500, 800},
       {slab(90, 0, 0, 20000, 0), slab(91, 0, 0, 3000, 1500, 50)}, false, 0, "exterior"},
      {"a car with walls on three sides", {-2000, -900, 0}, {2000, 900, 1500},
       {slab(90, 0, 0, 30000, 0), wall_box(92, {8000, -9000, 0}, {8100, 9000, 4000}),
        wall_box(93, {-8100, -9000, 0}, {-8000, 9000, 4000}), wall_box(94, {-9000, 8000, 0}, {9000, 8100, 4000})},
       false, 3, "interior"},
      {"a house with walls on three sides", {-5000, -4000, 0}, {5000, 4000, 8000},
       {slab(90, 0, 0, 30000, 0), wall_box(92, {12000, -14000, 0}, {12100, 14000, 4000}),
        wall_box(93, {-12100, -14000, 0}, {-12000, 14000, 4000}), wall_box(94, {-14000, 12000, 0}, {14000, 12100, 4000})},
       false, 3, "exterior"},
      {"a long building walled in", {-10000, -3000, 0}, {10000, 3000, 8000},
       {slab(90, 0, 0, 30000, 0), wall_box(92, {14000, -14000, 0}, {14100, 14000, 4000}),
        wall_box(93, {-14100, -14000, 0}, {-14000, 14000, 4000}), wall_box(94, {-14000, 12000, 0}, {14000, 12100, 4000}),
        wall_box(95, {-14000, -12100, 0}, {14000, -12000, 4000})},
       false, 4, "exterior"},
      {"a ramp is no wall, 0.35 is", {-2000, -900, 0}, {2000, 900, 1500},
       {slab(90, 0, 0, 30000, 0), wall_box(92, {8000, -9000, 0}, {8100, 9000, 4000}).reports({-0.866, 0, 0.5}),
        wall_box(93, {-8100, -9000, 0}, {-8000, 9000, 4000}).reports({std::sqrt(1 - 0.35 * 0.35), 0, 0.35}),
        wall_box(94, {-9000, 8000, 0}, {9000, 8100, 4000})},
       false, 2, "exterior"},
  };
  for (const Case& c : cases) {
    std::vector<Shape> shapes = c.shapes;
    shapes.push_back(box(1, c.bmin, c.bmax).target());
    AnalyticProbe probe(shapes);
    Planner p(probe, c.bmin, c.bmax, {});
    p._measure(PLAN);
    const long long before = probe.rays;
    EXPECT_EQ(p._detect_mode(PLAN), c.mode) << c.what;
    EXPECT_LE(probe.rays - before, 12) << c.what;
    EXPECT_EQ(p.env.detect->roof, c.roof) << c.what;
    EXPECT_EQ(p.env.detect->walls, c.walls) << c.what;
  }
  AnalyticProbe probe;
  Planner p(probe, {0, 0, 0}, {2500.5, 100, 100}, {});
  p._detect_mode(PLAN);
  EXPECT_EQ(p.env.detect->wide_mm, 2500.0);
  Planner q(probe, {0, 0, 0}, {2501.5, 100, 100}, {});
  q._detect_mode(PLAN);
  EXPECT_EQ(q.env.detect->wide_mm, 2502.0);
  // Eight stacked shelves under the roof height: no ninth probe.
  std::vector<Shape> stack;
  for (int i = 0; i < 9; ++i) stack.push_back(slab(60 + i, 0, 0, 1000, 900 + 100 * i, 10));
  AnalyticProbe sp(stack);
  Planner s(sp, {-100, -100, 0}, {100, 100, 800}, {});
  EXPECT_FALSE(s._solid_above({0, 0, 805}, 1900, 12000));
  EXPECT_EQ(sp.rays, 8);
}

TEST(AdjustShots, OptionsReshapeTheList) {
  auto tries = [](const ShotSpec& s) {
    std::vector<std::pair<double, bool>> out;
    for (const ShotTry& t : tries_of(s)) out.emplace_back(t.lens, t.clip);
    return out;
  };
  Plan ext = PLAN;
  ext.overlay(PLAN_EXT);
  EXPECT_EQ(Planner::_adjust(ext, orx::Json::object()).size(), 4u);
  EXPECT_EQ(Planner::_adjust(ext, {{"aerial", false}}).size(), 3u);
  EXPECT_EQ(Planner::_adjust(ext, {{"aerial", 0}}).size(), 4u);

  const auto eye = Planner::_adjust(ext, {{"eye_mm", 1650}});
  EXPECT_EQ(eye[0].eye_fixed_mm, 1650.0);
  EXPECT_FALSE(eye[2].eye_fixed_mm);  // aerial
  EXPECT_EQ(eye[3].eye_fixed_mm, 1650.0);
  for (const ShotSpec& s : Planner::_adjust(PLAN, {{"eye_mm", 0}})) EXPECT_FALSE(s.eye_fixed_mm);
  const auto ieye = Planner::_adjust(PLAN, {{"eye_mm", 1650}});
  EXPECT_FALSE(ieye[2].eye_fixed_mm);  // detail
  EXPECT_EQ(ieye[3].eye_fixed_mm, 1650.0);

  using T = std::vector<std::pair<double, bool>>;
  struct Case {
    double lens;
    std::size_t spec;
    T want;
    bool has_tries;
  } cases[] = {
      {24, 0, {{24, false}, {24, true}, {35, false}, {35, true}, {16, false}}, true},
      {35.3, 0, {{35, false}, {35, true}, {24, false}, {24, true}, {16, false}}, true},
      {35.5, 0, {{35.5, false}, {35, false}, {24, false}, {35, true}, {24, true}, {16, false}}, true},
      {50, 0, {{50, false}, {35, false}, {24, false}, {35, true}, {24, true}, {16, false}}, true},
      {50, 3, {{24, false}, {24, true}, {16, false}}, false},
      {50, 2, {{50, false}, {85, false}, {35, false}}, true},
  };
  for (const Case& c : cases) {
    const auto out = Planner::_adjust(PLAN, {{"lens", c.lens}});
    EXPECT_EQ(tries(out[c.spec]), c.want) << c.lens;
    EXPECT_EQ(out[c.spec].tries.has_value(), c.has_tries) << c.lens;
  }
  EXPECT_FALSE(PLAN.shots[0].tries);
}

class CameraProbe : public AnalyticProbe {
 public:
  using AnalyticProbe::AnalyticProbe;
  std::vector<std::pair<Vector, Vector>> cams;
  bool fail = false;
  std::vector<std::pair<Vector, Vector>> cameras() override {
    if (fail) throw std::runtime_error("camera list");
    return cams;
  }
};

TEST(MeasureExterior, GroundFacadesAndFront) {
  const Vector bmin{-5000, -4000, 0}, bmax{5000, 4000, 6000};
  struct Case {
    const char* what;
    double ground_z;
    double floor_z;
  } cases[] = {
      {"level ground", 0, 0},
      {"ground on a pedestal below", -2000, -2000},
      {"ground exactly 300 above", 300, 300},
      {"ground 310 above is not trusted", 310, 0},
  };
  for (const Case& c : cases) {
    CameraProbe probe({slab(90, 0, 0, 100000, c.ground_z, 200), box(1, bmin, bmax).target()});
    Planner p(probe, bmin, bmax, {});
    p._measure(PLAN);
    Plan ext = PLAN;
    ext.overlay(PLAN_EXT);
    p._measure_ext(ext);
    EXPECT_EQ(p.env.floor_z, c.floor_z) << c.what;
    EXPECT_EQ(p.env.ceil_z, c.floor_z + 1000000.0);
    EXPECT_TRUE(p.env.ext);
    EXPECT_EQ(p.env.max_d, 300000.0);
    EXPECT_EQ(p.env.front_source, "free");
    EXPECT_NEAR(p.env.front.x, 1.0, 1e-12);  // all free: the first axis
  }
  // Facades turned by 30 degrees from the samples' normals.
  std::vector<Sample> samples;
  for (int i = 0; i < 10; ++i) samples.push_back({{0, 0, 0}, {std::cos(radians(30)), std::sin(radians(30)), 0}});
  samples.push_back({{0, 0, 0}, {0, 0, 1}});
  CameraProbe probe({box(1, bmin, bmax).target()});
  Planner p(probe, bmin, bmax, samples);
  p._measure(PLAN);
  p._measure_ext(PLAN);
  EXPECT_NEAR(p.env.axes[0].x, std::cos(radians(30)), 1e-12);
  EXPECT_NEAR(p.env.axes[1].x, std::cos(radians(120)), 1e-12);
}

TEST(MeasureExterior, CameraVotes) {
  const Vector bmin{-1000, -1000, 0}, bmax{1000, 1000, 1000};
  const std::vector<Vector> axes{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  struct Case {
    const char* what;
    std::pair<Vector, Vector> cam;
    std::vector<int> votes;
  } cases[] = {
      {"in front of side 0", {{5000, 0, 500}, {-1, 0, 0}}, {1, 0, 0, 0}},
      {"inside the footprint", {{500, 0, 500}, {-1, 0, 0}}, {0, 0, 0, 0}},
      {"on the footprint's edge", {{1000, 0, 500}, {-1, 0, 0}}, {0, 0, 0, 0}},
      {"exactly max_d away", {{10000, 0, 500}, {-1, 0, 0}}, {1, 0, 0, 0}},
      {"beyond max_d", {{10000.5, 0, 500}, {-1, 0, 0}}, {0, 0, 0, 0}},
      {"looking down steeply", {{5000, 0, 500}, {-0.7, 0, -0.72}}, {0, 0, 0, 0}},
      {"looking away", {{5000, 0, 500}, {1, 0, 0}}, {0, 0, 0, 0}},
      {"diagonal votes the lower index", {{5000, 5000, 500}, {-1, -1, 0}}, {1, 0, 0, 0}},
      {"from the back side", {{-5000, 0, 500}, {1, 0, 0}}, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    CameraProbe probe;
    probe.cams = {c.cam};
    Planner p(probe, bmin, bmax, {});
    p.env.c = {0, 0, 500};
    EXPECT_EQ(p._camera_votes(axes, 10000.0), c.votes) << c.what;
  }
  CameraProbe probe;
  probe.cams = {{{-5000, 0, 500}, {1, 0, 0}}};
  Planner p(probe, bmin, bmax, {});
  p._measure(PLAN);
  p._measure_ext(PLAN);
  EXPECT_EQ(p.env.front_source, "cameras");
  EXPECT_NEAR(p.env.front.x, -1.0, 1e-12);
  probe.fail = true;
  p._measure_ext(PLAN);
  EXPECT_EQ(p.env.front_source, "free");
}

}  // namespace
}  // namespace orvex_revirazo
