// Whole plans over analytic scenes with the counting clock: a sofa against a wall, a room too
// small for ordinary shots, a building in the open, and the same plan on a slow probe.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace orvex_revirazo {
namespace {

using namespace testing;

PlanResult plan_of(AnalyticProbe& probe, const Vector& bmin, const Vector& bmax, const orx::Json& opts = nullptr) {
  const std::vector<Sample> samples = surface_samples(probe, bmin, bmax);
  Planner p(probe, bmin, bmax, samples, opts, counting_clock(probe));
  return p.plan();
}

TEST(PlanScene, SofaAgainstTheBackWallGetsFourShotsFacingTheRoom) {
  SofaRoom sofa;
  AnalyticProbe probe(sofa.shapes());
  const PlanResult r = plan_of(probe, sofa.bmin, sofa.bmax);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.front_source, "wall");
  EXPECT_NEAR(r.front.y, -1.0, 1e-9);  // away from the north wall
  EXPECT_EQ(r.order, (std::vector<std::string>{"hero34", "frontal", "detail", "context"}));
  for (const std::string& name : r.order) {
    const PlannedShot* s = r.shots.shot(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_LT(s->eye.y, sofa.bmin.y) << name << " stands in front of the sofa";
    EXPECT_FALSE(s->room_out_mm) << name;
  }
  const double hero = std::fabs(*r.shots.shot("hero34")->az);
  EXPECT_GE(hero, 12.0);
  EXPECT_LE(hero, 68.0);
  EXPECT_EQ(r.shots.shot("detail")->kind, "detail");
  EXPECT_EQ(r.size_mm, (std::array<long long, 3>{2000, 900, 800}));
  EXPECT_FALSE(r.no_floor);
  EXPECT_EQ(r.ms, r.rays);  // one millisecond per ray, and nothing else
}

TEST(PlanScene, SmallRoomOnlyTakesThroughWallOrTightShots) {
  // A 2 m table in a 3 × 3 m room: no eye-level position inside frames it.
  std::vector<Shape> s = room(-1500, 1500, -1500, 1500);
  const Vector bmin{-1000, -400, 0}, bmax{1000, 400, 750};
  s.push_back(box(1, bmin, bmax).target());
  AnalyticProbe probe(s);
  const PlanResult r = plan_of(probe, bmin, bmax);
  ASSERT_TRUE(r.ok);
  int placed = 0;
  for (const char* name : {"hero34", "frontal", "context"}) {
    const PlannedShot* shot = r.shots.shot(name);
    if (!shot) continue;
    ++placed;
    EXPECT_TRUE(shot->through_wall || shot->tight.value_or(false)) << name;
    if (shot->through_wall) {
      EXPECT_TRUE(shot->clip_mm) << name;
    }
  }
  EXPECT_GT(placed, 0);
  EXPECT_GT(r.rejects.value("too_close", 0) + r.rejects.value("tight_close", 0), 0);
}

TEST(PlanScene, BuildingOnASlabPlansTheExteriorShots) {
  const Vector bmin{-5000, -4000, 0}, bmax{5000, 4000, 6000};
  AnalyticProbe probe({slab(900, 0, 0, 100000, 0, 200), box(1, bmin, bmax).target()});
  const PlanResult r = plan_of(probe, bmin, bmax, {{"mode", "auto"}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.mode, "exterior");
  EXPECT_TRUE(r.mode_auto);
  ASSERT_TRUE(r.detect);
  EXPECT_FALSE(r.detect->roof);
  EXPECT_EQ(r.detect->walls, 0);
  EXPECT_EQ(r.order, (std::vector<std::string>{"hero34", "frontal", "aerial", "street"}));
  const PlannedShot* aerial = r.shots.shot("aerial");
  const PlannedShot* street = r.shots.shot("street");
  ASSERT_NE(aerial, nullptr);
  ASSERT_NE(street, nullptr);
  EXPECT_EQ(aerial->kind, "aerial");
  EXPECT_GT(aerial->eye.z, bmax.z);
  EXPECT_EQ(street->eye_z_mm, 1600);
  EXPECT_FALSE(r.clip);
  EXPECT_FALSE(r.no_floor);
}

// A probe that takes real time per ray: plans must not depend on it.
class SlowProbe : public AnalyticProbe {
 public:
  using AnalyticProbe::AnalyticProbe;
  std::optional<Hit> first(const Vector& o, const Vector& d, double max_mm, bool keep_target) override {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    return AnalyticProbe::first(o, d, max_mm, keep_target);
  }
};

TEST(PlanScene, APlanIsTheSameOnASlowProbe) {
  SofaRoom sofa;
  AnalyticProbe sampler(sofa.shapes()), fast(sofa.shapes());
  SlowProbe slow(sofa.shapes());
  const std::vector<Sample> samples = surface_samples(sampler, sofa.bmin, sofa.bmax);
  Planner a(fast, sofa.bmin, sofa.bmax, samples, nullptr, counting_clock(fast));
  Planner b(slow, sofa.bmin, sofa.bmax, samples, nullptr, counting_clock(slow));
  const std::string ja = orx::dumps(to_json(a.plan()));
  // Driven step by step with idle time between the steps, as the dialog's timer does.
  b.begin();
  while (!b.step()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ja, orx::dumps(to_json(*b.result)));
  EXPECT_EQ(orx::dumps(to_json(a.alternatives())), orx::dumps(to_json(b.alternatives())));
}

}  // namespace
}  // namespace orvex_revirazo
