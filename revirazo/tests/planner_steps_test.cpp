// The planner object and its step machine: construction, options, refusals, progress,
// snapshots, idle time, the tight pass and the plan result.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvex_revirazo {
namespace {

using namespace testing;

TEST(PlannerObject, OptionsModeRejectsAndProgress) {
  AnalyticProbe probe;
  struct Case {
    orx::Json opts;
    std::string mode;
  } cases[] = {
      {nullptr, "interior"},
      {orx::Json::object(), "interior"},
      {{{"mode", "exterior"}}, "exterior"},
      {{{"mode", "auto"}}, "auto"},
      {{{"mode", "Auto"}}, "interior"},
      {{{"mode", 3}}, "interior"},
  };
  for (const Case& c : cases) {
    Planner p(probe, {0, 0, 0}, {100, 100, 100}, {}, c.opts, [] { return 0.0; });
    EXPECT_TRUE(p.opts.is_object());
    EXPECT_EQ(p._mode_req(), c.mode) << orx::dumps(c.opts);
  }
  int reads = 0;
  Planner p(probe, {0, 0, 0}, {100, 100, 100}, {}, nullptr, [&] { return ++reads, 0.0; });
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(probe.rays, 0);
  EXPECT_EQ(p.progress(), std::pair(0, 0));
  EXPECT_FALSE(p.base());
  p._reject("wall");
  p._reject("no_fit");
  p._reject("wall");
  EXPECT_EQ(orx::dumps(p.why), R"({"wall": 2, "no_fit": 1})");
}

TEST(PlannerObject, StepBeforeBeginIsAProgrammingError) {
  AnalyticProbe probe;
  Planner p(probe, {0, 0, 0}, {100, 100, 100}, {});
  EXPECT_THROW(p.step(), std::logic_error);
}

TEST(PlanSteps, TooSmallAndUnmeasurableBoxesAreRefusedWithoutRays) {
  struct Case {
    Vector bmin, bmax;
    bool refused;
  } cases[] = {
      {{0, 0, 0}, {20, 20, 20}, true},
      {{0, 0, 0}, {30, 30, 30}, false},
      {{0, 0, 0}, {NAN, 500, 500}, true},
      {{0, 0, 0}, {INFINITY, 500, 500}, true},
      {{-INFINITY, 0, 0}, {500, 500, 500}, true},
  };
  for (const Case& c : cases) {
    SofaRoom room;
    AnalyticProbe probe(room.shapes());
    ScriptedPlanner p(probe, c.bmin, c.bmax, {}, nullptr, counting_clock(probe));
    p.evaluate = [](const ShotSpec&, double, const std::vector<double>&) { return std::nullopt; };
    p.begin();
    EXPECT_EQ(p.result.has_value(), c.refused);
    if (!c.refused) continue;
    EXPECT_TRUE(p.step());
    EXPECT_EQ(orx::dumps(to_json(*p.result)), R"({"ok": false, "error": "too_small"})");
    EXPECT_EQ(probe.rays, 0);
    EXPECT_FALSE(p.base());
    EXPECT_EQ(p.progress(), std::pair(0, 0));
  }
}

// A planner over the sofa room whose evaluations are scripted: `found` names the kinds that
// get a shot (outside the tight pass), `tight_found` those that get one in the tight pass.
struct Scripted {
  SofaRoom room;
  AnalyticProbe probe{room.shapes()};
  double now = 0.0;
  ScriptedPlanner p;
  std::set<std::string> found, tight_found;
  explicit Scripted(orx::Json opts = nullptr, Vector bmin = {-1000, 1500, 0}, Vector bmax = {1000, 2400, 800})
      : p(probe, bmin, bmax, {}, opts, [this] { return now; }) {
    p.evaluate = [this](const ShotSpec& sh, double az, const std::vector<double>&) -> std::optional<PlannedShot> {
      now += 0.1;
      const bool ok = p.env.tight ? tight_found.count(sh.name) > 0 : found.count(sh.name) > 0;
      if (!ok) return std::nullopt;
      PlannedShot s = cand(az, 0.5);
      s.name = sh.name;
      if (p.env.tight) s.tight = true;
      return s;
    };
    p.detail_frame = [](const PlannedShot&) { return std::nullopt; };
  }
};

TEST(PlanSteps, TightPassSearchesTheFailedKindsAndProgressGrows) {
  Scripted s;
  s.found = {"hero34"};
  s.tight_found = {"context"};
  std::vector<std::pair<int, int>> progress;
  std::vector<double> budgets;
  s.p.begin();
  progress.push_back(s.p.progress());
  while (!s.p.step()) progress.push_back(s.p.progress());
  progress.push_back(s.p.progress());
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {5, 7}, {6, 7}, {7, 7}}));
  const PlanResult& r = *s.p.result;
  EXPECT_EQ(r.order, (std::vector<std::string>{"hero34", "frontal", "detail", "context"}));
  EXPECT_FALSE(r.shots.shot("frontal"));
  EXPECT_FALSE(r.shots.shot("detail"));
  ASSERT_TRUE(r.shots.shot("context"));
  EXPECT_TRUE(r.shots.shot("context")->tight.value_or(false));
  EXPECT_FALSE(r.shots.shot("hero34")->tight);
  const orx::Json j = to_json(r);
  EXPECT_EQ(orx::dumps(j["shots"]["frontal"]), R"({"error": "no_position", "name": "frontal"})");
  // the tight pass searched frontal and context (not detail), in that order
  std::vector<std::string> tight_names;
  for (const auto& [name, az] : s.p.evaluated) tight_names.push_back(name);
  EXPECT_EQ(tight_names.back(), "context");
  EXPECT_FALSE(s.p.env.tight);
  EXPECT_EQ(s.p.env.plan.budget_s, 2.5);
}

TEST(PlanSteps, TightPassRunsOnItsOwnBudgetAndRestoresTheRunWhenASearchRaises) {
  Scripted s;
  s.p.evaluate = [&](const ShotSpec& sh, double, const std::vector<double>&) -> std::optional<PlannedShot> {
    if (s.p.env.tight) {
      EXPECT_EQ(s.p.env.plan.budget_s, 1.2);
      EXPECT_EQ(s.p.env.t0, *s.p._tight_t0);
      if (sh.name == "context") throw std::runtime_error("probe lost");
    }
    return std::nullopt;
  };
  s.p.begin();
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(s.p.step());  // measure, 4 kinds, tight decision
  EXPECT_FALSE(s.p.step());                              // tight hero34
  EXPECT_FALSE(s.p.step());                              // tight frontal; context raises next
  EXPECT_THROW(s.p.step(), std::runtime_error);
  EXPECT_FALSE(s.p.env.tight);
  EXPECT_EQ(s.p.env.plan.budget_s, 2.5);
  EXPECT_EQ(s.p.env.t0, s.p._t0);
  EXPECT_FALSE(s.p.result);
  EXPECT_THROW(s.p.step(), std::logic_error);  // the failed step is gone; the run cannot go on
}

TEST(PlanSteps, ExteriorRunsHaveNoTightPass) {
  Scripted s(orx::Json{{"mode", "exterior"}});
  s.p.begin();
  int calls = 1;
  while (!s.p.step()) ++calls;
  EXPECT_EQ(calls, 6);  // measure, four kinds, and the tight decision finishes the plan
  EXPECT_EQ(s.p.progress(), std::pair(5, 5));
  EXPECT_EQ(s.p.result->mode, "exterior");
  EXPECT_FALSE(s.p.result->no_floor);
}

TEST(PlanSteps, IdleTimeBetweenStepsCountsNowhere) {
  Scripted busy, idle;
  busy.found = idle.found = {"hero34", "frontal", "detail", "context"};
  busy.p.plan();
  idle.p.begin();
  idle.now += 5.0;
  while (!idle.p.step()) idle.now += 5.0;
  // Every evaluation costs 0.1 s of the run's 2.5 s: the same searches, whatever the gaps.
  EXPECT_EQ(idle.p.evaluated, busy.p.evaluated);
  EXPECT_LT(busy.p.evaluated.size(), 39u);  // the budget did bind
  EXPECT_EQ(idle.p.result->ms, busy.p.result->ms);
  EXPECT_EQ(idle.p.result->ms, static_cast<long long>(busy.now * 1000.0));
}

TEST(PlanSteps, SamplesAreCappedAndThinned) {
  struct Case {
    int given;
    std::vector<int> kept;
  } cases[] = {
      {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
      {500, {0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168, 180, 192, 204, 216, 228, 240, 252, 264, 276}},
  };
  for (const Case& c : cases) {
    SofaRoom room;
    AnalyticProbe probe(room.shapes());
    std::vector<Sample> samples;
    for (int i = 0; i < c.given; ++i) samples.push_back({{static_cast<double>(i), 0, 0}, {0, 0, i == 0 ? 0.0 : 2.0}});
    ScriptedPlanner p(probe, room.bmin, room.bmax, samples, nullptr, [] { return 0.0; });
    p.evaluate = [](const ShotSpec&, double, const std::vector<double>&) { return std::nullopt; };
    p.begin();
    p.step();
    std::vector<int> kept;
    for (const Sample& s : p.env.samples) kept.push_back(static_cast<int>(s.point.x));
    EXPECT_EQ(kept, c.kept) << c.given;
    EXPECT_EQ(p.env.samples[0].normal, (Vector{0, 0, 0}));
    EXPECT_EQ(p.env.samples[1].normal, (Vector{0, 0, 1}));
  }
}

TEST(PlanSteps, FrontTurnClipAndShiftOptions) {
  struct Case {
    orx::Json opts;
    int turn;
    Vector front;
    bool clip;
    double max_shift;
  } cases[] = {
      {nullptr, 0, {0, -1, 0}, true, 0.5},
      {{{"front", "up"}}, 0, {0, -1, 0}, true, 0.5},
      {{{"front", "back"}}, 2, {0, 1, 0}, true, 0.5},
      {{{"front", "left"}}, 3, {-1, 0, 0}, true, 0.5},
      {{{"front", "right"}}, 1, {1, 0, 0}, true, 0.5},
      {{{"clip", false}, {"shift", false}}, 0, {0, -1, 0}, false, 0.0},
  };
  for (const Case& c : cases) {
    Scripted s(c.opts);
    const PlanResult r = s.p.plan();
    EXPECT_EQ(r.front_turn, c.turn) << orx::dumps(c.opts);
    EXPECT_NEAR(r.front.x, c.front.x, 1e-9) << orx::dumps(c.opts);
    EXPECT_NEAR(r.front.y, c.front.y, 1e-9) << orx::dumps(c.opts);
    EXPECT_NEAR(r.front_plan->y, -1.0, 1e-9);
    EXPECT_EQ(r.clip, c.clip);
    EXPECT_EQ(r.max_shift, c.max_shift);
  }
}

TEST(PlanSteps, SnapshotsAreTakenOverOnlyForTheSameModeAndSubject) {
  Scripted first(orx::Json{{"mode", "auto"}});
  first.p.plan();
  ASSERT_TRUE(first.p.base());
  const PlanBase snap = *first.p.base();
  EXPECT_EQ(snap.mode_req, "auto");
  struct Case {
    orx::Json opts;
    Vector bmax;
    bool reused;
  } cases[] = {
      {{{"mode", "auto"}}, {1000, 2400, 800}, true},
      {{{"mode", "interior"}}, {1000, 2400, 800}, false},
      {{{"mode", "auto"}}, {1000, 2400, 900}, false},  // another subject
  };
  for (const Case& c : cases) {
    Scripted s(c.opts, {-1000, 1500, 0}, c.bmax);
    const PlanResult r = s.p.plan(snap);
    EXPECT_EQ(r.measure_reused, c.reused) << orx::dumps(c.opts);
    EXPECT_EQ(r.rays == 0, c.reused);  // the scripted searches cast none
    EXPECT_EQ(r.mode_auto, c.opts["mode"] == "auto");
  }
}

TEST(PlanSteps, SizeIsRoundedHalfToEven) {
  for (const auto& [width, want] : {std::pair(1234.5, 1234LL), std::pair(1235.5, 1236LL)}) {
    Scripted s(nullptr, {-1000, 1500, 0}, {-1000 + width, 2400, 800});
    EXPECT_EQ(s.p.plan().size_mm[0], want);
  }
}

}  // namespace
}  // namespace orvex_revirazo
