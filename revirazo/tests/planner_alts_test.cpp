// Alternatives and extra shots of a finished plan: rescoring, variants, checks, ordering,
// the budget and `more`.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

using namespace testing;

PlannedShot named(const std::string& name, double az, double score, bool low = false) {
  PlannedShot s = cand(az, score, low);
  s.name = name;
  s.eye = {3000.0 * std::cos(radians(az)), 3000.0 * std::sin(radians(az)), 1500};
  s.eye_z_mm = 1500;
  return s;
}

// A finished interior plan whose evaluations are scripted by (name, az).
struct AltRig {
  AnalyticProbe probe;
  double now = 0.0;
  ScriptedPlanner p{probe, {-500, -500, 0}, {500, 500, 800}, {}, nullptr, [this] { return now; }};
  std::function<std::optional<PlannedShot>(const ShotSpec&, double)> script;
  AltRig() {
    p.env.plan = PLAN;
    p.env.shots_spec = PLAN.shots;
    p.env.c = {0, 0, 400};
    p.env.floor_z = 0.0;
    p.result = PlanResult{};
    p.result->ok = true;
    for (const ShotSpec& s : PLAN.shots) p.result->shots.put(s.name, std::nullopt);
    p.evaluate = [this](const ShotSpec& sh, double az, const std::vector<double>&) -> std::optional<PlannedShot> {
      return script ? script(sh, az) : std::nullopt;
    };
    p.detail_frame = [](const PlannedShot&) { return std::nullopt; };
  }
  void main(const PlannedShot& s) { p.result->shots.put(*s.name, s); }
  Planner::AltPass pass() {
    Planner::AltPass a;
    a.t0 = now;
    a.plan = p.env.plan;
    for (const ShotSpec& s : p.env.shots_spec) a.specs[s.name] = s;
    for (const ShotEntry& e : p.result->shots.entries)
      if (e.shot) a.mains[e.name] = *e.shot;
    return a;
  }
  std::vector<double> azs() const {
    std::vector<double> out;
    for (const auto& [n, az] : p.evaluated) out.push_back(az);
    return out;
  }
};

TEST(AltRescore, PoolOrderLimitAndBudget) {
  struct Case {
    const char* what;
    std::vector<PlannedShot> recorded;
    int limit;
    bool over;
    std::vector<double> evaluated;
  } cases[] = {
      {"clear first, by score", {named("context", 10, 0.9, true), named("context", 20, 0.7), named("context", 30, 0.6)}, 2, false, {20, 30}},
      {"same azimuth skipped", {named("context", 20, 0.7), named("context", 20, 0.65), named("context", 30, 0.6)}, 2, false, {20, 30}},
      {"limit one", {named("context", 20, 0.7), named("context", 30, 0.6)}, 1, false, {20}},
      {"spent budget", {named("context", 20, 0.7)}, 2, true, {}},
  };
  for (const Case& c : cases) {
    AltRig rig;
    rig.p.env.cands["context"] = c.recorded;
    rig.script = [](const ShotSpec& sh, double az) { return named(sh.name, az, 0.8); };
    Planner::AltPass pass = rig.pass();
    if (c.over) rig.now = 2.5;
    const auto r = rig.p._rescore(pass, "context", [](const PlannedShot&) { return true; }, c.limit);
    EXPECT_EQ(rig.azs(), c.evaluated) << c.what;
    EXPECT_EQ(r.has_value(), !c.evaluated.empty()) << c.what;
  }
  AltRig rig;  // a fresh none still counts; a clear 0.5 beats a low 0.9
  rig.p.env.cands["context"] = {named("context", 10, 0.9), named("context", 20, 0.8), named("context", 30, 0.7)};
  rig.script = [](const ShotSpec& sh, double az) -> std::optional<PlannedShot> {
    if (az == 10) return std::nullopt;
    return named(sh.name, az, 0.5);
  };
  EXPECT_EQ(*rig.p._rescore(rig.pass(), "context", [](const PlannedShot&) { return true; })->az, 20.0);
  EXPECT_EQ(rig.azs(), (std::vector<double>{10, 20}));
  rig.script = [](const ShotSpec& sh, double az) { return named(sh.name, az, az == 10 ? 0.9 : 0.5, az == 10); };
  EXPECT_EQ(*rig.p._rescore(rig.pass(), "context", [](const PlannedShot&) { return true; }, 3)->az, 20.0);
  EXPECT_FALSE(rig.p._rescore(rig.pass(), "nothing", [](const PlannedShot&) { return true; }));
}

TEST(AltRescore, VariantAndFilters) {
  AltRig rig;
  rig.main(named("hero34", -30, 0.8));
  std::vector<double> aspects;
  rig.script = [&](const ShotSpec& sh, double az) {
    aspects.push_back(sh.aspect);
    return named(sh.name, az, 0.8);
  };
  const auto v = rig.p._variant(rig.pass(), "hero34", [](ShotSpec& s) { s.aspect = 0.8; });
  ASSERT_TRUE(v);
  EXPECT_EQ(*v->az, -30.0);
  EXPECT_EQ(aspects, (std::vector<double>{0.8}));
  EXPECT_NE(rig.p.env.shots_spec[0].aspect, 0.8);
  EXPECT_FALSE(rig.p._variant(rig.pass(), "context", [](ShotSpec&) {}));
  const PlannedShot hero = named("hero34", -30, 0.8);
  EXPECT_FALSE(Planner::_other_side_filter(named("hero34", 8, 0.8), hero));
  EXPECT_TRUE(Planner::_other_side_filter(named("hero34", 12, 0.8), hero));
  EXPECT_FALSE(Planner::_other_side_filter(named("hero34", -40, 0.8), hero));
  EXPECT_TRUE(Planner::_low_filter(named("hero34", 12, 0.8, true)));
}

TEST(AltChecks, GoodSameAndFavored) {
  AltRig rig;
  auto with = [](double score, double lens) {
    PlannedShot s = named("hero34", 30, score);
    s.lens_mm = lens;
    return s;
  };
  const PlannedShot main = with(0.8, 35);
  EXPECT_FALSE(rig.p._alt_good(with(0.59, 35), nullptr));
  EXPECT_TRUE(rig.p._alt_good(with(0.6, 20), nullptr));
  EXPECT_TRUE(rig.p._alt_good(with(0.68, 35), &main));
  EXPECT_FALSE(rig.p._alt_good(with(0.67, 35), &main));
  EXPECT_FALSE(rig.p._alt_good(with(0.99, 16), nullptr));

  struct Case {
    std::function<void(PlannedShot&)> change;
    bool same;
  } cases[] = {
      {[](PlannedShot&) {}, true},
      {[](PlannedShot& s) { s.aspect = 0.8; }, false},
      {[](PlannedShot& s) { s.lens_mm = 35.4; }, true},
      {[](PlannedShot& s) { s.lens_mm = 35.5; }, false},
      {[](PlannedShot& s) { s.eye_z_mm = 1599; }, true},
      {[](PlannedShot& s) { s.eye_z_mm = 1600; }, false},
      {[](PlannedShot& s) { s.az = 44.9; }, true},
      {[](PlannedShot& s) { s.az = 45.0; }, false},
      {[](PlannedShot& s) { s.eye = {0, 4350, 400}; }, true},   // 1.45 times
      {[](PlannedShot& s) { s.eye = {0, 4650, 400}; }, false},  // 1.55 times
  };
  PlannedShot a = named("hero34", 30, 0.8);
  a.eye = add(rig.p.env.c, {3000, 0, 0});
  for (const Case& c : cases) {
    PlannedShot b = a;
    c.change(b);
    EXPECT_EQ(rig.p._alt_same(a, b), c.same);
    EXPECT_EQ(rig.p._alt_same(b, a), c.same);
  }
  PlannedShot tiny = a, tiny2 = a;
  tiny.eye = add(rig.p.env.c, {0.5, 0, 0});
  tiny2.eye = add(rig.p.env.c, {1.4, 0, 0});
  EXPECT_TRUE(rig.p._alt_same(tiny, tiny2));

  struct Fav {
    orx::Json favor;
    std::set<std::string> kinds;
  } favs[] = {
      {"side", {"side_left", "side_right"}},
      {orx::Json::array({"side", "frontal"}), {"side_left", "side_right", "front_lens", "front_near"}},
      {"roof", {}},
      {nullptr, {}},
  };
  for (const Fav& f : favs) {
    rig.p.opts = orx::Json::object();
    if (!f.favor.is_null()) rig.p.opts["favor"] = f.favor;
    EXPECT_EQ(rig.p._favored(), f.kinds);
  }
}

TEST(AltChecks, FrameShareCountsSubjectHitsOnly) {
  AnalyticProbe probe({box(1, {-500, -500, 0}, {500, 500, 1000}).target(), box(2, {-3000, 2000, 0}, {3000, 2100, 3000})});
  Planner p(probe, {-500, -500, 0}, {500, 500, 1000}, {});
  PlannedShot s;
  s.eye = {0, -1000, 500};
  s.target = {0, 0, 500};
  s.lens_mm = 35.0;
  s.aspect = 1.0;
  EXPECT_EQ(p._frame_share(s), 1.0);  // the box fills the frame
  s.target = {0, -2000, 500};          // looking away
  EXPECT_EQ(p._frame_share(s), 0.0);
  s.eye = {0, -3000, 500};             // a wall between eye and subject, cut by the clipping plane
  s.target = {0, 0, 500};
  probe.shapes.push_back(box(3, {-3000, -2600, 0}, {3000, -2500, 3000}));
  EXPECT_EQ(p._frame_share(s), 0.0);
  s.clip_mm = 600.0;
  EXPECT_GT(p._frame_share(s), 0.0);
}

TEST(Alternatives, NoPlanAndSwitchedOff) {
  AnalyticProbe probe;
  Planner p(probe, {0, 0, 0}, {500, 500, 500}, {});
  EXPECT_EQ(orx::dumps(to_json(p.alternatives())), R"({"ok": false, "error": "no_plan"})");
  EXPECT_EQ(orx::dumps(to_json(p.more())), R"({"ok": false, "error": "no_plan"})");
  EXPECT_FALSE(p._more);
  AltRig rig;
  rig.p.env.plan.alt_max = 0;
  EXPECT_EQ(orx::dumps(to_json(rig.p.alternatives())), R"({"ok": true, "alts": []})");
}

TEST(Alternatives, KindsOrderDuplicatesAndCap) {
  AltRig rig;
  PlannedShot hero = named("hero34", 40, 0.8);
  hero.eye_z_mm = 1400;
  rig.main(hero);
  rig.main(named("context", 45, 0.7));
  rig.p.env.cands["hero34"] = {named("hero34", 40, 0.8), named("hero34", -40, 0.75), named("hero34", -30, 0.7)};
  rig.p.env.cands["frontal"] = {named("frontal", 5, 0.9, true)};
  rig.p.env.cands["context"] = {named("context", 45, 0.7), named("context", 50, 0.69), named("context", 75, 0.66)};
  rig.script = [](const ShotSpec& sh, double az) -> std::optional<PlannedShot> {
    PlannedShot s = named(sh.name, az, sh.name == "frontal" ? 0.9 : 0.7, sh.name == "frontal");
    s.aspect = sh.aspect;
    if (sh.eye_fixed_mm) s.eye_z_mm = *sh.eye_fixed_mm;
    if (sh.tries) s.lens_mm = sh.tries->front().lens;
    return s;
  };
  const AlternativesResult r = rig.p.alternatives();
  ASSERT_TRUE(r.ok);
  std::vector<std::string> kinds;
  for (const PlannedShot& a : r.alts) kinds.push_back(*a.alt + ":" + *a.of);
  // Clear shots by score (all 0.7: collection order), the low fallback last; the hero's eye
  // variant at 1100 (1500 is only 100 away), the 24 mm lens; the context angle at 50 repeats
  // the main context view (less than 15 degrees apart) and is dropped; capped at four.
  EXPECT_EQ(kinds, (std::vector<std::string>{"other_side:hero34", "portrait:hero34", "eye:hero34", "lens:hero34"}));
  EXPECT_EQ(r.alts[2].eye_z_mm, 1100);
  EXPECT_EQ(r.alts[3].lens_mm, 24.0);
  EXPECT_EQ(*r.found, 6);  // + the frontal fallback and the context angle at 75
  EXPECT_TRUE(r.ms);
}

TEST(Alternatives, FailedHeroGetsOnlyAFallbackAndAngles) {
  AltRig rig;
  rig.main(named("context", 45, 0.7));
  rig.p.env.cands["hero34"] = {named("hero34", -40, 0.8, true)};
  rig.p.env.cands["context"] = {named("context", 75, 0.7)};
  rig.script = [](const ShotSpec& sh, double az) {
    return named(sh.name, az, 0.7, sh.name == "hero34");
  };
  const AlternativesResult r = rig.p.alternatives();
  std::vector<std::string> kinds;
  for (const PlannedShot& a : r.alts) kinds.push_back(*a.alt + ":" + *a.of);
  EXPECT_EQ(kinds, (std::vector<std::string>{"angle:context", "low:hero34"}));
}

TEST(Alternatives, BudgetSpentInTheFallbacksSkipsEveryKind) {
  AltRig rig;
  rig.main(named("hero34", 40, 0.8));
  rig.p.env.cands["frontal"] = {named("frontal", 5, 0.9, true)};
  rig.p.env.cands["hero34"] = {named("hero34", -40, 0.8)};
  rig.script = [&](const ShotSpec& sh, double az) {
    rig.now += 2.5;  // one evaluation spends the whole budget
    return named(sh.name, az, 0.9, true);
  };
  const AlternativesResult r = rig.p.alternatives();
  ASSERT_EQ(r.alts.size(), 1u);
  EXPECT_EQ(*r.alts[0].alt, "low");
  EXPECT_EQ(rig.p.evaluated.size(), 1u);
}

TEST(MoreShots, SidesLensExtraAndKeptResult) {
  AltRig rig;
  PlannedShot frontal = named("frontal", 0, 0.8);
  rig.main(frontal);
  std::vector<std::pair<std::string, double>> seen;
  rig.script = [&](const ShotSpec& sh, double az) -> std::optional<PlannedShot> {
    if (sh.name == "side" && az == 90) return std::nullopt;
    PlannedShot s = named(sh.name, az, sh.name == "side" ? 0.5 + std::fabs(az) / 1000 : 0.7);
    if (sh.tries) s.lens_mm = sh.tries->front().lens;
    return s;
  };
  rig.p.env.c = {0, 0, 400};
  const ExtraShotsResult r = rig.p.more();
  ASSERT_TRUE(r.ok);
  std::vector<std::string> got;
  for (const PlannedShot& s : r.shots) got.push_back(*s.alt + "@" + std::to_string(static_cast<int>(*s.az)));
  EXPECT_EQ(got, (std::vector<std::string>{"side_right@100", "side_left@-100", "front_lens@0"}));
  EXPECT_EQ(r.shots[2].lens_mm, 24.0);
  for (const PlannedShot& s : r.shots) EXPECT_EQ(*s.of, "frontal");
  const std::size_t evals = rig.p.evaluated.size();
  EXPECT_EQ(orx::dumps(to_json(rig.p.more())), orx::dumps(to_json(r)));
  EXPECT_EQ(rig.p.evaluated.size(), evals);
}

TEST(MoreShots, FailedFrontalGetsTheNearSearchAndSidesTryTheTightPass) {
  AltRig rig;
  std::vector<std::pair<std::string, bool>> calls;
  rig.script = [&](const ShotSpec& sh, double az) -> std::optional<PlannedShot> {
    calls.emplace_back(sh.name, rig.p.env.tight);
    if (sh.name == "side" && !rig.p.env.tight) return std::nullopt;
    return named(sh.name, az, 0.7);
  };
  const ExtraShotsResult r = rig.p.more();
  std::vector<double> near;
  for (const auto& [name, az] : rig.p.evaluated)
    if (name == "front_near") near.push_back(az);
  EXPECT_EQ(near, (std::vector<double>{10, -10, 15, -15}));
  EXPECT_EQ(calls[0], std::pair(std::string("side"), false));
  EXPECT_EQ(calls[3], std::pair(std::string("side"), true));  // after 90, 80, 100 failed
  EXPECT_FALSE(rig.p.env.tight);
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(*r.shots[2].alt, "front_near");
}

TEST(MoreShots, SideShotsFillingTheFrameAreDropped) {
  AltRig rig;
  AnalyticProbe probe({box(1, {-500, -500, 0}, {500, 500, 800}).target()});
  ScriptedPlanner p(probe, {-500, -500, 0}, {500, 500, 800}, {}, nullptr, [] { return 0.0; });
  p.env = rig.p.env;
  p.result = rig.p.result;
  p.env.ext = true;  // no tight pass
  p.evaluate = [](const ShotSpec& sh, double az, const std::vector<double>&) -> std::optional<PlannedShot> {
    PlannedShot s = named(sh.name, az, 0.7);
    s.eye = {0, -1200, 400};
    s.target = {0, 0, 400};
    s.lens_mm = 16;
    return s;
  };
  const ExtraShotsResult r = p.more();
  ASSERT_EQ(r.shots.size(), 1u);  // the subject fills every side frame: only the near-frontal extra
  EXPECT_EQ(*r.shots[0].alt, "front_near");
  EXPECT_EQ(p.why.value("side_close", 0), 6);
}

}  // namespace
}  // namespace orvex_revirazo

namespace orvex_revirazo {
namespace {

using namespace testing;

TEST(Alternatives, FavouredExtraShotsAreOrderedWithTheirBonus) {
  AltRig rig;
  rig.p.opts = {{"favor", "side"}};
  rig.main(named("hero34", 40, 0.8));
  rig.main(named("frontal", 0, 0.8));
  rig.p.env.cands["hero34"] = {named("hero34", -40, 0.7)};
  rig.script = [](const ShotSpec& sh, double az) -> std::optional<PlannedShot> {
    if (sh.name == "side") return named(sh.name, az, 0.5);
    if (sh.name == "hero34" && az == -40) return named(sh.name, az, 0.7);
    return std::nullopt;
  };
  const AlternativesResult r = rig.p.alternatives();
  std::vector<std::string> kinds;
  for (const PlannedShot& a : r.alts) kinds.push_back(*a.alt);
  // 0.5 + 0.25 beats 0.7; the scores themselves stay as they were
  EXPECT_EQ(kinds, (std::vector<std::string>{"side_right", "side_left", "other_side"}));
  EXPECT_EQ(*r.alts[0].score, 0.5);
  EXPECT_TRUE(r.alts[0].favored.value_or(false));
  EXPECT_FALSE(r.alts[2].favored);
}

TEST(MoreShots, ASpentBudgetStillTakesTheFirstShotAndSkipsTheTightPass) {
  AltRig rig;
  rig.main(named("frontal", 0, 0.8));
  rig.script = [&](const ShotSpec& sh, double az) -> std::optional<PlannedShot> {
    rig.now += 1.0;  // the budget (1.5 s) is spent after the second evaluation
    if (sh.name == "side" && az > 0 && az != 100) return std::nullopt;
    if (sh.name == "side" && az < 0) return std::nullopt;
    return named(sh.name, az, 0.7);
  };
  const ExtraShotsResult r = rig.p.more();
  std::vector<std::pair<std::string, double>> calls = rig.p.evaluated;
  // right: 90, 80 fail, 100 gives the shot; left: all three fail, no tight pass once spent;
  // then the lens extra, which does not look at the budget
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[2].second, 100.0);
  EXPECT_EQ(calls[5].second, -100.0);
  EXPECT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.ms, 7000);
}

}  // namespace
}  // namespace orvex_revirazo
