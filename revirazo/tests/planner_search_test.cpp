// The search of one shot kind, candidate evaluation and ranking, with scripted candidates.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

using namespace testing;

const ShotSpec& spec_of(const std::vector<ShotSpec>& shots, const std::string& name) {
  for (const ShotSpec& s : shots)
    if (s.name == name) return s;
  throw std::runtime_error(name);
}

struct SearchRig {
  AnalyticProbe probe;
  double now = 0.0;
  ScriptedPlanner p{probe, {-500, -500, 0}, {500, 500, 800}, {}, nullptr, [this] { return now; }};
  std::map<double, PlannedShot> script;  // az -> candidate; others give none
  SearchRig() {
    p.env.plan = PLAN;
    p.evaluate = [this](const ShotSpec&, double az, const std::vector<double>&) -> std::optional<PlannedShot> {
      const auto it = script.find(az);
      if (it == script.end()) return std::nullopt;
      return it->second;
    };
  }
  std::vector<double> azs() const {
    std::vector<double> out;
    for (const auto& [name, az] : p.evaluated) out.push_back(az);
    return out;
  }
};

TEST(ShotSearch, EvaluationOrderPerKind) {
  struct Case {
    const char* name;
    bool ext;
    std::vector<double> order;
  } cases[] = {
      {"hero34", false, {40, 30, -40, -30, 50, 20, -50, -20, 60, -60}},
      {"frontal", false, {0, 5, -5}},
      {"detail", false, {35, -35, 20, -20, 50, -50, 65, -65}},
      {"context", false, {45, -45, 30, 60, -30, -60, 20, -20, 75, -75}},
      {"aerial", true, {45, -45, 35, 55, -35, -55, 25, 65, -25, -65}},
      {"street", true, {30, -30, 20, 40, -20, -40, 50, -50}},
  };
  for (const Case& c : cases) {
    SearchRig rig;
    const ShotSpec& spec = spec_of(c.ext ? PLAN_EXT.shots : PLAN.shots, c.name);
    EXPECT_FALSE(rig.p._search(spec, {}));
    EXPECT_EQ(rig.azs(), c.order) << c.name;
  }
}

TEST(ShotSearch, BudgetFloorAndEdgeCases) {
  ShotSpec hero = PLAN.shots[0];
  {  // deadline passed at the start: the two nearest azimuths, no refinement
    SearchRig rig;
    rig.now = 10.0;
    rig.script[40] = cand(40, 0.7);
    EXPECT_EQ(*rig.p._search(hero, {})->az, 40.0);
    EXPECT_EQ(rig.azs(), (std::vector<double>{40, 30}));
  }
  {  // nones count as tries and are not recorded
    SearchRig rig;
    rig.now = 10.0;
    EXPECT_FALSE(rig.p._search(hero, {}));
    EXPECT_EQ(rig.azs().size(), 2u);
    EXPECT_TRUE(rig.p.env.cands.empty());
  }
  {  // the budget edge: exactly at the deadline still evaluates
    SearchRig rig;
    rig.p.evaluate = [&](const ShotSpec&, double, const std::vector<double>&) {
      rig.now += 1.25;
      return std::nullopt;
    };
    rig.p._search(hero, {});
    EXPECT_EQ(rig.azs().size(), 3u);  // at 0, 1.25, 2.5 (= deadline); 3.75 is later
  }
  {
    SearchRig rig;
    ShotSpec empty = hero;
    empty.az = {};
    EXPECT_FALSE(rig.p._search(empty, {}));
    EXPECT_TRUE(rig.azs().empty());
    ShotSpec zero = hero;
    zero.az = {0};
    zero.pref = 0;
    rig.p._search(zero, {});
    EXPECT_EQ(rig.azs(), (std::vector<double>{0}));
  }
}

TEST(ShotSearch, BestCandidateAndRefinement) {
  ShotSpec hero = PLAN.shots[0];
  {  // equal scores keep the first; low visibility is recorded but never best
    SearchRig rig;
    rig.script[40] = cand(40, 0.6);
    rig.script[30] = cand(30, 0.6);
    rig.script[-40] = cand(-40, 0.9, true);
    const auto best = rig.p._search(hero, {});
    EXPECT_EQ(*best->az, 40.0);
    EXPECT_EQ(rig.p.env.cands["hero34"].size(), 3u);
    EXPECT_EQ(rig.azs().back(), 48.0);  // refined around 40: 32 then 48
  }
  {
    SearchRig rig;
    rig.script[40] = cand(40, 0.9, true);
    EXPECT_FALSE(rig.p._search(hero, {}));
  }
  const ShotSpec frontal = PLAN.shots[1];
  struct Case {
    std::map<double, double> scores;
    std::vector<double> order;
  } cases[] = {
      {{{5, 0.7}}, {0, 5, -5, -3}},                       // 13 is past the limit 8
      {{{5, 0.7}, {-3, 0.8}}, {0, 5, -5, -3, 5}},          // second step from the new best
      {{{0, 0.7}}, {0, 5, -5, -8, 8}},
      {{{0, 0.7}, {-8, 0.8}}, {0, 5, -5, -8, 0}},
  };
  for (const Case& c : cases) {
    SearchRig rig;
    for (const auto& [az, score] : c.scores) rig.script[az] = cand(az, score);
    rig.p._search(frontal, {});
    EXPECT_EQ(rig.azs(), c.order);
  }
}

TEST(ShotSearch, RankAndMainOk) {
  EXPECT_GT(Planner::_rank(cand(0, 0.2)), Planner::_rank(cand(0, 0.9, true)));
  EXPECT_GT(Planner::_rank(cand(0, 0.5)), Planner::_rank(cand(0, 0.4)));
  EXPECT_FALSE(Planner::_main_ok(std::nullopt));
  EXPECT_FALSE(Planner::_main_ok(cand(0, 0.9, true)));
  EXPECT_TRUE(Planner::_main_ok(cand(0, 0.1)));
}

// Evaluation with scripted placement, sight and foreground.
struct EvalRig {
  AnalyticProbe probe;
  ScriptedPlanner p{probe, {-500, -500, 0}, {500, 500, 800}, {}, nullptr, [] { return 0.0; }};
  double vis = 1.0, depth = 0.5, centre = 0.0, edge = 0.0, lens = 35.0, dist = 2500.0;
  bool through_wall = false, tight = false;
  EvalRig() {
    p.env.plan = PLAN;
    p.env.c = {0, 0, 400};
    p.env.front = {1, 0, 0};
    p.env.axes = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    p.env.walls = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    p.place = [this](const ShotSpec&, const Vector& d) -> std::optional<PlannedShot> {
      PlannedShot s;
      s.kind = "level";
      s.lens_mm = lens;
      s.aspect = 16.0 / 9.0;
      s.eye = add(p.env.c, mul(d, dist));
      s.margin_mm = 500.0;
      s.through_wall = through_wall;
      if (tight) s.tight = true;
      return s;
    };
    p.look = [this](const PlannedShot&, bool, bool) { return std::pair(vis, depth); };
    p.foreground = [this](const PlannedShot&) { return std::pair(centre, edge); };
  }
  std::optional<PlannedShot> eval(double az, std::vector<double> used = {}, const std::string& name = "hero34") {
    ShotSpec sh = PLAN.shots[0];
    sh.name = name;
    return p._evaluate(sh, az, used);
  }
  double base(double az, bool near) const { return *cam_score(vis, depth, az, 35.0, 500.0, near, VIS_CLEAR); }
};

TEST(ShotEvaluation, NearUsedFlag) {
  struct Case {
    std::vector<double> used;
    std::string name;
    bool near;
  } cases[] = {
      {{}, "hero34", false},        {{49.9}, "hero34", true},   {{50.0}, "hero34", false},
      {{10.0}, "hero34", false},    {{30.0}, "frontal", false}, {{350.0}, "hero34", false},
  };
  for (const Case& c : cases) {
    EvalRig rig;
    const double az = c.used.size() && c.used[0] == 350.0 ? -10.0 : 30.0;
    const auto s = rig.eval(az, c.used, c.name);
    ASSERT_TRUE(s);
    const double want = *cam_score(1.0, 0.5, az, 35.0, 500.0, c.near);
    EXPECT_EQ(*s->score, round_half_even(want, 3)) << c.name;
  }
}

TEST(ShotEvaluation, PenaltiesAndRejects) {
  struct Case {
    const char* what;
    std::function<void(EvalRig&)> set;
    std::optional<double> penalty;  // none: rejected
    const char* reject;
  } cases[] = {
      {"clean", [](EvalRig&) {}, 0.0, nullptr},
      {"centre at the limit", [](EvalRig& r) { r.centre = 0.5; }, 0.3 * 0.5, nullptr},
      {"centre above the limit", [](EvalRig& r) { r.centre = 0.51; }, std::nullopt, "blocked"},
      {"edge within its allowance", [](EvalRig& r) { r.edge = 0.5; }, 0.0, nullptr},
      {"edge 0.9", [](EvalRig& r) { r.edge = 0.9; }, 0.3 * (0.9 - 0.5), nullptr},
      {"through a wall", [](EvalRig& r) { r.through_wall = true; }, 0.05, nullptr},
      {"tight pass", [](EvalRig& r) { r.tight = true; }, 0.08, nullptr},
      {"lens exactly 20", [](EvalRig& r) { r.lens = 20.0; }, 0.0, nullptr},
      {"wide lens", [](EvalRig& r) { r.lens = 16.0; }, 0.1, nullptr},
      {"visibility at the line", [](EvalRig& r) { r.vis = 0.5; }, 0.0, nullptr},
      {"interior low visibility", [](EvalRig& r) { r.vis = 0.49; }, std::nullopt, "low_vis"},
  };
  for (const Case& c : cases) {
    EvalRig rig;
    c.set(rig);
    const auto s = rig.eval(30.0);
    EXPECT_EQ(s.has_value(), c.penalty.has_value()) << c.what;
    if (!s) {
      EXPECT_EQ(rig.p.why.value(c.reject, 0), 1) << c.what;
      continue;
    }
    EXPECT_EQ(*s->score, round_half_even(rig.base(30.0, false) - *c.penalty, 3)) << c.what;
    EXPECT_EQ(s->low_vis.has_value(), false) << c.what;
    EXPECT_EQ(*s->blocked, std::pair(round_half_even(rig.centre, 2), round_half_even(rig.edge, 2)));
    EXPECT_EQ(*s->name, "hero34");
    EXPECT_EQ(*s->az, 30.0);
  }
}

TEST(ShotEvaluation, ExteriorLowVisibilityIsKeptAndMarked) {
  for (const auto& [vis, kept] : {std::pair(0.3, true), std::pair(0.2, false)}) {
    EvalRig rig;
    rig.p.env.plan.overlay(PLAN_EXT);
    rig.p.env.ext = true;
    rig.vis = vis;
    const auto s = rig.eval(30.0);
    EXPECT_EQ(s.has_value(), kept);
    if (s) {
      EXPECT_TRUE(s->low_vis.value_or(false));
    }
  }
}

TEST(ShotEvaluation, RoomOutAndSubjectDistance) {
  struct Case {
    double wall;            // free distance along +x (the camera's side at az 0)
    int against;
    double dist;
    std::optional<double> out;
  } cases[] = {
      {-500.0, 0, 2500.0, 3000.0},  // 3000 beyond: full penalty
      {2500.0, 0, 2500.0, std::nullopt},
      {1000.0, 2, 2500.0, std::nullopt},  // the subject stands against that wall
      {2000.0, 0, 2500.5, 500.0},
  };
  for (const Case& c : cases) {
    EvalRig rig;
    rig.dist = c.dist;
    rig.p.env.walls[0] = c.wall;
    rig.p.env.against = {c.against, 0, 0, 0};
    const auto s = rig.eval(0.0, {}, "frontal");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->room_out_mm, c.out);
    const double pen = c.out ? 0.25 * std::min(*c.out / 1500.0, 1.0) : 0.0;
    EXPECT_NEAR(*s->score, rig.base(0.0, false) - pen, 0.0006);
  }
  EvalRig rig;
  for (const auto& [dist, want] : {std::pair(2500.5, 2500.0), std::pair(2501.5, 2502.0)}) {
    rig.dist = dist;
    EXPECT_EQ(rig.eval(0.0)->subject_mm, want);
  }
  rig.p.env.walls[0] = -3000.0;
  rig.through_wall = true;
  EXPECT_FALSE(rig.eval(0.0)->room_out_mm);
  rig.through_wall = false;
  rig.p.env.ext = true;
  EXPECT_FALSE(rig.eval(0.0)->room_out_mm);
}

}  // namespace
}  // namespace orvex_revirazo
