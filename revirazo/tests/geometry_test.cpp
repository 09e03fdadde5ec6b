// Vectors and boxes, the hit record and the probe's defaults, the settings tables, the camera
// frame, the shot score and the wall angle.
#include "revirazo/orvex_revirazo.h"
#include "revirazo/tests/analytic_probe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

void expect_exact(const Vector& got, const Vector& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.z, want.z);
}

TEST(Vectors, OperationsGiveTheReferenceDigits) {
  expect_exact(unit({0, 0, 0}), {0.0, 0.0, 0.0});
  expect_exact(unit({1e-13, 0, 0}), {0.0, 0.0, 0.0});
  expect_exact(unit({NAN, 0, 0}), {0.0, 0.0, 0.0});
  expect_exact(unit({3, 4, 0}), {0.6, 0.8, 0.0});
  expect_exact(cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  expect_exact(cross({0, 1, 0}, {1, 0, 0}), {0, 0, -1});
  expect_exact(rot_z({1000, 0, 0}, -30), {866.0254037844387, -499.99999999999994, 0.0});
  expect_exact(rot_z({1, 0, 5}, 90), {6.123233995736766e-17, 1.0, 5.0});
  EXPECT_EQ(length({3, 4, 12}), 13.0);
  EXPECT_EQ(dot({1, 0, 0}, {0, 7, 0}), 0.0);
  expect_exact(add({1, 2, 3}, {4, 5, 6}), {5, 7, 9});
  expect_exact(sub({1, 2, 3}, {4, 5, 6}), {-3, -3, -3});
  expect_exact(mul({1, 2, 3}, 2), {2, 4, 6});
}

TEST(Vectors, DotSumsInOrderWithoutFusedMultiplyAdd) {
  // (a.x*b.x + a.y*b.y) + a.z*b.z with every product rounded: a fused or reordered sum differs.
  const Vector a{0.1, 0.2, 0.3}, b{0.7, 0.11, 0.13};
  volatile double xx = 0.1 * 0.7, yy = 0.2 * 0.11, zz = 0.3 * 0.13;
  volatile double first = xx + yy;
  EXPECT_EQ(dot(a, b), first + zz);
  volatile double p = 1.0 + 0x1p-30, q = 1.0 - 0x1p-30;
  EXPECT_EQ(dot({p, 0, 0}, {q, 0, 0}) - 1.0, 0.0);  // an FMA would keep the -2^-60
}

TEST(Vectors, BoxCornersComeZOutermostXInnermost) {
  const std::vector<Vector> want{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, {0, 0, 3}, {1, 0, 3}, {0, 2, 3}, {1, 2, 3}};
  EXPECT_EQ(bbox_corners({0, 0, 0}, {1, 2, 3}), want);
  EXPECT_EQ(bbox_corners({5, 5, 5}, {5, 5, 5}), std::vector<Vector>(8, Vector{5, 5, 5}));
}

TEST(Vectors, RoundingHalvesTheExactBinaryValueToEven) {
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {{2.675, 2, 2.67}, {0.25, 1, 0.2}, {0.35, 1, 0.3}, {0.45, 1, 0.5}, {-0.25, 1, -0.2},
               {1234.55, 1, 1234.5}, {1.05, 1, 1.1}, {7.0, 1, 7.0}, {2.5, 0, 2.0}};
  for (const Case& c : cases) EXPECT_EQ(round_half_even(c.x, c.n), c.want) << c.x;
}

// ---------------------------------------------------------------------------------------------

class FirstOnly : public Probe {
 public:
  std::optional<Hit> answer;
  std::vector<bool> keeps;
  std::optional<Hit> first(const Vector&, const Vector&, double, bool keep_target = false) override {
    keeps.push_back(keep_target);
    return answer;
  }
};

TEST(ProbeInterface, HitDefaultsAndTheBaseOperations) {
  const Hit h{100.0, {1, 2, 3}};
  EXPECT_FALSE(h.normal);
  EXPECT_EQ(h.height_mm, 0.0);
  EXPECT_FALSE(h.selected);
  EXPECT_TRUE(h.is_face);
  EXPECT_EQ(h.span_mm, 0.0);
  EXPECT_FALSE(h.key);

  FirstOnly p;
  EXPECT_EQ(p.rays, 0);
  EXPECT_TRUE(p.cameras().empty());
  EXPECT_FALSE(p.offers_first_on_target());
  EXPECT_THROW(p.first_on_target({}, {0, 0, 1}, 10), NotImplementedError);
  EXPECT_FALSE(p.free({}, {1, 0, 0}, 100));
  EXPECT_FALSE(p.first_solid({}, {1, 0, 0}, 100, true));
  p.answer = Hit{42.5, {0, 0, 42.5}, Vector{0, 0, 1}, 0, false, true, 0, 7};
  EXPECT_EQ(p.free({}, {1, 0, 0}, 100), 42.5);
  EXPECT_EQ(p.first_solid({}, {1, 0, 0}, 100, true)->key, 7);
  EXPECT_EQ(p.keeps, (std::vector<bool>{false, true, false, true}));  // free never keeps the target
}

TEST(ProbeInterface, TargetsAreTransparentUnlessKept) {
  using namespace testing;
  // A target 1 m ahead; a wall behind it at 3 m from a second start.
  AnalyticProbe probe({box(1, {900, -100, -100}, {1100, 100, 100}).target(), box(2, {2900, -500, -500}, {3000, 500, 500})});
  EXPECT_EQ(probe.first({0, 0, 0}, {5, 0, 0}, 2000), std::nullopt);
  EXPECT_EQ(probe.free({0, 0, 0}, {1, 0, 0}, 2000), std::nullopt);
  EXPECT_TRUE(probe.first({0, 0, 0}, {1, 0, 0}, 2000, true)->selected);
  EXPECT_EQ(probe.first_on_target({0, 0, 0}, {1, 0, 0}, 2000)->dist, 900.0);
  // A target behind another object: only first_on_target reaches it.
  AnalyticProbe hidden({box(2, {400, -500, -500}, {450, 500, 500}), box(1, {900, -100, -100}, {1100, 100, 100}).target()});
  const auto front = hidden.first({0, 0, 0}, {1, 0, 0}, 2000, true);
  EXPECT_FALSE(front->selected);
  EXPECT_EQ(front->dist, 400.0);
  EXPECT_EQ(hidden.first_on_target({0, 0, 0}, {1, 0, 0}, 2000)->dist, 900.0);
  // A direction of any length is normalised.
  AnalyticProbe up({box(3, {-10, -10, 250}, {10, 10, 260})});
  const auto h = up.first({0, 0, 0}, {0, 0, 5}, 1000);
  EXPECT_EQ(h->dist, 250.0);
  expect_exact(h->point, {0, 0, 250});
}

// ---------------------------------------------------------------------------------------------

const ShotSpec& shot_named(const std::vector<ShotSpec>& shots, const std::string& name) {
  for (const ShotSpec& s : shots)
    if (s.name == name) return s;
  throw std::runtime_error("no shot " + name);
}

TEST(PlanSettings, ExteriorOverlayReplacesExactlyItsKeys) {
  Plan p = PLAN;
  EXPECT_EQ(p.shots.size(), 4u);
  EXPECT_FALSE(p.sky_mm);
  p.overlay(PLAN_EXT);
  EXPECT_EQ(p.min_vis, 0.25);
  EXPECT_EQ(p.pull, (std::vector<double>{1.0, 0.85, 0.72, 0.6, 0.5, 0.4, 0.3}));
  std::vector<std::string> names;
  for (const ShotSpec& s : p.shots) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"hero34", "frontal", "aerial", "street"}));
  EXPECT_EQ(p.sky_mm, 3000.0);
  EXPECT_EQ(p.ground_slope_nz, 0.5);
  EXPECT_EQ(p.tall_mm, 0.0);
  EXPECT_EQ(p.max_dist_mm, 300000.0);
  EXPECT_EQ(p.alt_angle_kinds, (std::vector<std::string>{"aerial", "street"}));
  // Keys the overlay does not list keep their interior values.
  EXPECT_EQ(p.corner_width_mm, 1400.0);
  EXPECT_EQ(p.detail_grid, (std::array<int, 2>{8, 10}));
  EXPECT_EQ(p.alt_kinds, PLAN.alt_kinds);
  EXPECT_EQ(p.budget_s, 2.5);
  EXPECT_EQ(p.max_shift, 0.5);
  // The table itself is untouched.
  EXPECT_EQ(PLAN.min_vis, 0.5);
  EXPECT_EQ(PLAN.pull.size(), 4u);
  EXPECT_EQ(shot_named(p.shots, "aerial").pitch_deg, 30.0);
  EXPECT_EQ(shot_named(PLAN.shots, "frontal").refine_limit, 8.0);
  EXPECT_EQ(shot_named(PLAN.shots, "hero34").aspect, 1.7777777777777777);
}

TEST(PlanSettings, TriesOfShotSpecs) {
  using T = std::vector<ShotTry>;
  const T hero{{35, false}, {24, false}, {35, true}, {24, true}, {16, false}};
  EXPECT_EQ(tries_of(shot_named(PLAN.shots, "hero34")), hero);
  EXPECT_EQ(tries_of(shot_named(PLAN.shots, "frontal")), hero);
  EXPECT_EQ(tries_of(shot_named(PLAN.shots, "detail")), (T{{85, false}, {50, false}, {35, false}}));
  EXPECT_EQ(tries_of(shot_named(PLAN.shots, "context")), (T{{24, false}, {24, true}, {16, false}}));
  EXPECT_EQ(tries_of(shot_named(PLAN_EXT.shots, "frontal")), (T{{35, false}, {50, false}, {24, false}, {16, false}}));
  for (const ShotSpec& s : PLAN_EXT.shots)
    for (const ShotTry& t : tries_of(s)) EXPECT_FALSE(t.clip);

  ShotSpec s;
  s.lenses = {16, 12};
  s.clip_lenses = std::vector<double>{35, 24};
  EXPECT_EQ(tries_of(s), (T{{35, true}, {24, true}, {16, false}, {12, false}}));  // all shorter: clips first
  s.lenses = {50, 24};
  EXPECT_EQ(tries_of(s), (T{{50, false}, {24, false}, {35, true}, {24, true}}));  // none shorter: clips last
  s.clip_lenses = std::nullopt;
  EXPECT_EQ(tries_of(s), (T{{50, false}, {24, false}}));
  s.tries = T{};
  EXPECT_EQ(tries_of(s), (T{{50, false}, {24, false}}));  // an empty list is ignored
  s.tries = T{{85, true}};
  EXPECT_EQ(tries_of(s), (T{{85, true}}));
}

// ---------------------------------------------------------------------------------------------

TEST(CameraFrame, FieldOfViewDigits) {
  struct Case {
    double lens, deg;
  } cases[] = {{16, 96.73292132685961}, {24, 73.73979529168804}, {35, 54.43222311461495},
               {50, 39.597752709049864}, {85, 23.913168486298265}, {36, 53.13010235415598}};
  for (const Case& c : cases) EXPECT_EQ(fov_h_deg(c.lens), c.deg) << c.lens;
  try {
    fov_h_deg(0);
    ADD_FAILURE();
  } catch (const orx::Error& e) {
    EXPECT_STREQ(e.type_name(), "ZeroDivisionError");
  }
}

TEST(CameraFrame, LevelShotIsLevelledAndKeepsItsShift) {
  PlannedShot s;
  s.eye = {0, 0, 1500};
  s.target = {3000, 4000, 800};
  s.kind = "level";
  s.shift = 0.3;
  s.lens_mm = 35;
  s.aspect = 1.5;
  const CameraFrame f = camera_frame(s);
  expect_exact(f.target, {600, 800, 1500});
  expect_exact(f.up, {-0.0, 0.0, 1.0});
  EXPECT_TRUE(std::signbit(f.up.x));
  EXPECT_TRUE(f.level);
  EXPECT_TRUE(f.two_point);
  EXPECT_EQ(f.shift, 0.3);
  EXPECT_EQ(f.fov_h_deg, 54.43222311461495);
  EXPECT_EQ(f.aspect, 1.5);
  EXPECT_EQ(f.lens_mm, 35);

  s.target = {0, 0, 4000};  // straight above: every axis degenerates, the frame still comes back
  const CameraFrame up = camera_frame(s);
  expect_exact(up.target, s.eye);
  expect_exact(up.up, {0, 0, 0});
}

TEST(CameraFrame, KindsTwoPointShiftAndDistances) {
  struct Case {
    std::optional<std::string> kind;
    std::optional<bool> two_point;
    bool want_two, want_level;
  } cases[] = {{"detail", std::nullopt, true, false}, {"detail", false, false, false}, {"aerial", true, false, false},
               {"level", std::nullopt, true, true},   {"level", true, true, true},      {std::nullopt, true, false, false}};
  for (const Case& c : cases) {
    PlannedShot s;
    s.eye = {0, 0, 0};
    s.target = {1000, 0, -577.35};
    s.kind = c.kind;
    s.two_point = c.two_point;
    s.shift = 0.3;
    s.lens_mm = 50;
    s.aspect = 0.8;
    const CameraFrame f = camera_frame(s);
    EXPECT_EQ(two_point_of(s), c.want_two);
    EXPECT_EQ(f.two_point, c.want_two);
    EXPECT_EQ(f.level, c.want_level);
    EXPECT_EQ(f.shift, c.want_level ? 0.3 : 0.0);
    if (!c.want_level) {
      EXPECT_NEAR(f.up.x, 0.5, 1e-5);
      EXPECT_NEAR(f.up.z, 0.866, 1e-3);
    }
  }
  PlannedShot s;
  s.eye = {0, 0, 0};
  s.target = {1, 0, 0};
  s.lens_mm = 35;
  s.aspect = 1;
  s.subject_mm = 4200;
  for (std::optional<double> focus : {std::optional<double>{}, std::optional<double>{0.0}}) {
    s.focus_mm = focus;
    EXPECT_EQ(camera_frame(s).subject_mm, 4200);
    EXPECT_EQ(camera_frame(s).focus_mm, focus);
  }
  s.focus_mm = 3000;
  s.clip_mm = 1050;
  EXPECT_EQ(camera_frame(s).subject_mm, 3000);
  EXPECT_EQ(camera_frame(s).clip_mm, 1050);
  s.lens_mm = 0;
  EXPECT_THROW(camera_frame(s), ZeroDivisionError);
}

// ---------------------------------------------------------------------------------------------

TEST(ShotScore, ReferenceDigits) {
  struct Case {
    double vis, depth, az, pref;
    std::optional<double> margin;
    bool near_used;
    double min_vis;
    std::optional<double> want;
  } cases[] = {
      {1.0, 1.0, 35, 35.0, 1000, false, 0.5, 1.0},
      {1.0, 1.0, -35, 35.0, 1000, false, 0.5, 1.0},
      {0.8, 0.5, 55, 35.0, std::nullopt, false, 0.5, 0.6019698602928607},
      {0.8, 0.5, 55, 35.0, std::nullopt, true, 0.5, 0.3519698602928607},
      {0.5, 0.0, 180, 0.0, -200, true, 0.5, -0.024999999999999994},
      {0.49, 1, 0, 0, std::nullopt, false, 0.5, std::nullopt},
      {0.3, 1, 0, 0, std::nullopt, false, 0.25, 0.635},
      {1.01, 1, 0, 0, std::nullopt, false, 0.5, std::nullopt},
      {1, -0.1, 0, 0, std::nullopt, false, 0.5, std::nullopt},
      {1, 1, 400, 0, std::nullopt, false, 0.5, std::nullopt},
      {1, 1, 0, -361, std::nullopt, false, 0.5, std::nullopt},
      {NAN, 1, 0, 0, std::nullopt, false, 0.5, std::nullopt},
      {1, 1, NAN, 0, std::nullopt, false, 0.5, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cam_score(c.vis, c.depth, c.az, c.pref, c.margin, c.near_used, c.min_vis), c.want) << c.vis << " " << c.az;
  EXPECT_EQ(cam_score(0.5, 0, 0, 0, std::nullopt, false), cam_score(0.5, 0, 0, 0, std::nullopt, false, VIS_CLEAR));
}

TEST(WallAngle, ReferenceDigits) {
  const double d12_5 = radians(12.5), d88 = radians(88), d30 = radians(30), d10 = radians(10), d40 = radians(40);
  struct Case {
    std::vector<WallHit> hits;
    double want;
  } cases[] = {
      {{}, 0.0},
      {{{0, 0, 100}, {1e-7, 0, 100}, {1, 0, -1}}, 0.0},  // vertical normals and a negative distance
      {{{0, 1, 500}}, 0.0},
      {{{1, 1, 500}}, 0.7853981633974483},
      {{{std::cos(d12_5), std::sin(d12_5), 500}}, 0.17453292519943295},
      {{{std::cos(d88), std::sin(d88), 500}}, 0.0},
      {{{1, 0, 1500}, {0, -1, 1500}, {std::cos(d30), std::sin(d30), 0}}, 0.5235987755982988},
      {{{std::cos(d10), std::sin(d10), 800}, {std::cos(d40), std::sin(d40), 800}}, 0.17453292519943295},
  };
  for (const Case& c : cases) EXPECT_EQ(cam_wall_angle(c.hits), c.want);
}

}  // namespace
}  // namespace orvex_revirazo
