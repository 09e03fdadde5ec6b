// The seeded generator and the surface samples of the targets.
#include "revirazo/orvex_revirazo.h"
#include "revirazo/tests/analytic_probe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

using namespace testing;

// First draws of the reference generator (Python's `random`) for these seeds.
TEST(SeededRandom, MatchesTheReferenceGenerator) {
  Random r(11);
  const double want[] = {0.4523795535098186, 0.559772386080496, 0.9242105840237294, 0.4656500700997733,
                         0.5078412730622711};
  for (double w : want) EXPECT_EQ(r.random(), w);
  Random words(11);
  for (std::uint32_t w : {1942955373u, 3718334796u, 2404204071u, 3680198571u}) EXPECT_EQ(words.next32(), w);
  EXPECT_EQ(Random(-11).random(), 0.4523795535098186);         // the key is |seed|
  EXPECT_EQ(Random(0).random(), 0.8444218515250481);           // the single word 0
  EXPECT_EQ(Random(4294967301).random(), 0.15727238718789782); // 2^32 + 5: two words
  Random u(11);
  EXPECT_EQ(u.uniform(-0.3, 1.0), 0.2880934195627642);
  EXPECT_EQ(u.uniform(0.0, 2.0 * 3.141592653589793), 3.5171536315858307);
}

const Vector LO{0, 0, 0}, HI{1000, 2000, 500};

TEST(SurfaceSamples, RaysStartOnTheSphereWithTheReferenceDraws) {
  AnalyticProbe probe;
  EXPECT_TRUE(surface_samples(probe, LO, HI).empty());
  ASSERT_EQ(probe.rays, 900);  // every ray missed: exactly `rays` queries
  const struct {
    Vector eye, target;
  } want[] = {{{-698.7794678138923, 527.3516855711906, 637.6711595038125}, {924.2105840237293, 931.3001401995466, 253.92063653113556}},
              {{975.8537261143749, 2093.226114183385, 873.8408964681187}, {511.9086390418055, 1259.7654404336038, 396.4884362599763}}};
  for (int k = 0; k < 2; ++k) {
    const LoggedRay& r = probe.log[static_cast<std::size_t>(k)];
    EXPECT_EQ(r.origin, want[k].eye);
    EXPECT_EQ(r.direction, unit(sub(want[k].target, want[k].eye)));
    EXPECT_EQ(r.max_mm, 2.0 * 1345.64392373896);
    EXPECT_EQ(r.op, "first_on_target");
  }
  // Same seed, same rays; another seed, other rays.
  AnalyticProbe again, other;
  surface_samples(again, LO, HI);
  surface_samples(other, LO, HI, 300, 900, 12);
  EXPECT_EQ(again.log[5].origin, probe.log[5].origin);
  EXPECT_NE(other.log[0].origin, probe.log[0].origin);
}

TEST(SurfaceSamples, CountsAndEarlyEnds) {
  const Shape target = box(1, LO, HI).target();
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    int keep, rays;
    std::size_t samples;
    std::optional<std::int64_t> queries;  // exact count when known
  } cases[] = {
      {"no rays", {target}, 300, 0, 0, 0},
      {"keep 0 casts nothing", {target}, 0, 900, 0, 0},
      {"negative keep casts nothing", {target}, -3, 900, 0, 0},
      {"keep 1 stops at the first sample", {target}, 1, 900, 1, std::nullopt},
      {"keep reached", {target}, 40, 900, 40, std::nullopt},
      {"hits never selected", {box(2, LO, HI)}, 300, 900, 0, 900},
      {"target without normals", {box(1, LO, HI).target().no_normal()}, 300, 50, 0, 50},
      {"a normal but no face", {box(1, LO, HI).target().not_face()}, 10, 900, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    AnalyticProbe probe(c.shapes);
    const auto s = surface_samples(probe, LO, HI, c.keep, c.rays);
    EXPECT_EQ(s.size(), c.samples) << c.name;
    EXPECT_LE(probe.rays, std::max(c.rays, 0)) << c.name;
    if (c.queries) {
      EXPECT_EQ(probe.rays, *c.queries) << c.name;
    }
  }
  // With keep 1 the ray that found the sample is the last one cast.
  AnalyticProbe probe({target});
  surface_samples(probe, LO, HI, 1);
  const LoggedRay last = probe.log.back();
  EXPECT_TRUE(probe.first_on_target(last.origin, last.direction, last.max_mm));
}

TEST(SurfaceSamples, HiddenTargetsNeedFirstOnTarget) {
  // A shell 50 mm around the target hides it from every start.
  const std::vector<Shape> scene{box(2, {-50, -50, -50}, {1050, 2050, 550}), box(1, LO, HI).target()};
  AnalyticProbe fallback(scene, false), direct(scene, true);
  EXPECT_TRUE(surface_samples(fallback, LO, HI).empty());
  EXPECT_EQ(fallback.rays, 900);
  for (const LoggedRay& r : fallback.log) {
    EXPECT_EQ(r.op, "first");
    EXPECT_TRUE(r.keep_target);
  }
  const auto found = surface_samples(direct, LO, HI);
  EXPECT_EQ(found.size(), 300u);
  for (const Sample& s : found) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(s.point[k], LO[k] - 1e-9);
      EXPECT_LE(s.point[k], HI[k] + 1e-9);
    }
  }
}

TEST(SurfaceSamples, NormalsFaceTheRayStart) {
  // Outward box normals already face the ray; a normal reported downward everywhere is turned
  // up on the top face (rays come from above) and kept on the bottom face.
  AnalyticProbe probe({box(1, LO, HI).target()});
  for (const Sample& s : surface_samples(probe, LO, HI)) EXPECT_NEAR(length(s.normal), 1.0, 1e-12);
  AnalyticProbe down({box(1, LO, HI).target().reports({0, 0, -5})});
  int top = 0, bottom = 0;
  for (const Sample& s : surface_samples(down, LO, HI)) {
    if (std::fabs(s.point.z - HI.z) < 1e-6) {
      EXPECT_EQ(s.normal, (Vector{0, 0, 1}));
      ++top;
    } else if (std::fabs(s.point.z - LO.z) < 1e-6) {
      EXPECT_EQ(s.normal, (Vector{0, 0, -1}));
      ++bottom;
    } else {
      EXPECT_EQ(std::fabs(s.normal.z), 1.0);
    }
  }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
  AnalyticProbe flat({box(1, LO, HI).target().reports({0, 0, 0})});
  for (const Sample& s : surface_samples(flat, LO, HI, 20)) EXPECT_EQ(s.normal, (Vector{0, 0, 0}));
}

TEST(SurfaceSamples, ZeroSizedBoxAimsAtItsPoint) {
  const Vector p{100, 200, 300};
  AnalyticProbe probe;
  surface_samples(probe, p, p, 300, 50);
  for (const LoggedRay& r : probe.log) {
    EXPECT_NEAR(length(sub(r.origin, p)), 200.0, 1e-9);
    EXPECT_EQ(r.max_mm, 400.0);
    EXPECT_NEAR(length(sub(add(r.origin, mul(r.direction, 200.0)), p)), 0.0, 1e-9);
  }
}

}  // namespace
}  // namespace orvex_revirazo
