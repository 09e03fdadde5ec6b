// Detail shot placement and the near clipping plane of a through-wall shot.
#include "revirazo/orvex_revirazo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

void expect_near(const Vector& got, const Vector& want, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

const std::vector<Vector> CUBE = bbox_corners({0, 0, 0}, {1000, 1000, 1000});

TEST(DetailShots, CloseDetailOfACube) {
  const auto s = cam_detail(CUBE, {0, -1}, 50, 0, 3000);
  ASSERT_TRUE(s);
  // Near corner (0, 0, 1000): the first of the two front top corners.
  EXPECT_EQ(s->aim, (Vector{125, 125, 850}));
  EXPECT_EQ(s->eye, (Vector{125, 125 - 600.0, 1100}));
  EXPECT_EQ(s->distance, length({0, 600, 250}));
  EXPECT_EQ(cam_detail(CUBE, {0, -1}, 50, 0, 900)->eye.z, 900.0);
  EXPECT_EQ(cam_detail(CUBE, {0, -5}, 50, 0, 3000)->eye, s->eye);
  // Ties go to the corner that comes first.
  std::vector<Vector> swapped = CUBE;
  std::swap(swapped[4], swapped[5]);
  EXPECT_EQ(cam_detail(swapped, {0, -1}, 50, 0, 3000)->aim.x, 875.0);
}

TEST(DetailShots, AimCaps) {
  // Middle at 2000, top at 3000: the close aim of 2700 is capped to the middle, not to 1400.
  EXPECT_EQ(cam_detail(bbox_corners({0, 0, 1000}, {1000, 1000, 3000}), {0, -1}, 50, 0, 5000)->aim.z, 2000.0);
  // `near` replaces the aim and is capped too.
  EXPECT_EQ(cam_detail(CUBE, {0, -1}, 50, 0, 3000, Vector{10, 20, 5000})->aim, (Vector{10, 20, 1400}));
}

TEST(DetailShots, Refusals) {
  struct Case {
    PlanDir dir;
    double lens;
    bool placed;
  } cases[] = {{{0, 0}, 50, false}, {{0, -1}, 4, true}, {{0, -1}, 2000, true}, {{0, -1}, 3.9, false},
               {{0, -1}, 2000.5, false}, {{0, -1}, NAN, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(cam_detail(CUBE, c.dir, c.lens, 0, 3000).has_value(), c.placed) << c.lens;
    EXPECT_EQ(cam_detail_wide(CUBE, c.dir, c.lens, 0, 3000, 0.7).has_value(), c.placed) << c.lens;
    EXPECT_EQ(cam_detail_corner(CUBE, {0, -1}, 1, c.dir, c.lens, 1.5, 0, 3000, 1400, 0.2, 0.25).has_value(), c.placed)
        << c.lens;
  }
  EXPECT_FALSE(cam_detail_corner(CUBE, {0, 0}, 1, {0, -1}, 50, 1.5, 0, 3000, 1400, 0.2, 0.25));
  EXPECT_THROW(cam_detail({}, {0, -1}, 50, 0, 3000), orx::ValueError);
}

TEST(DetailShots, WideDetailDriftsToTheCentre) {
  const DetailShot close = *cam_detail(CUBE, {0, -1}, 50, 0, 3000);
  const DetailShot at04 = *cam_detail_wide(CUBE, {0, -1}, 50, 0, 3000, 0.4);
  EXPECT_EQ(at04.aim, close.aim);
  EXPECT_EQ(at04.eye, close.eye);
  for (double span : {1.0, 1.5}) {
    const DetailShot w = *cam_detail_wide(CUBE, {0, -1}, 50, 0, 3000, span);
    EXPECT_EQ(w.aim, (Vector{500, 500, 500}));  // over the plan centre, at most mid height
    EXPECT_NEAR(w.eye.y, 500 - span * 1000 / (36.0 / 50), 1e-9);
  }
  EXPECT_FALSE(cam_detail_wide(CUBE, {0, -1}, 50, 0, 3000, 1.51));
  EXPECT_FALSE(cam_detail_wide(CUBE, {0, -1}, 50, 0, 3000, 0.39));
  // Low eye over a low subject: 150 above the aim, but at least 100 above the top.
  const auto low_box = bbox_corners({0, 0, 0}, {1000, 1000, 400});
  EXPECT_EQ(cam_detail_wide(low_box, {0, -1}, 50, 0, 3000, 0.4, true)->eye.z, 500.0);
  EXPECT_EQ(cam_detail_wide(low_box, {0, -1}, 50, 0, 3000, 0.4, false)->eye.z, 800.0);
}

TEST(DetailShots, CornerPicksTheFrontCornerOnItsSide) {
  const double D = 1000 / (36.0 / 50);
  struct Case {
    double side;
    Vector aim;
  } cases[] = {{1, {800, 0, 1000 - 250 / 1.5}}, {-1, {200, 0, 1000 - 250 / 1.5}}};
  for (const Case& c : cases) {
    const auto s = cam_detail_corner(CUBE, {0, -1}, c.side, {0, -1}, 50, 1.5, 0, 3000, 1400, 0.2, 0.25);
    ASSERT_TRUE(s);
    expect_near(s->aim, c.aim);
    expect_near(s->eye, {c.aim.x, -D, 1000 - 250 / 1.5 + 250});
    // 150 mm back along the front axis from the corner, at the aim's height.
    expect_near(s->end, {c.side > 0 ? 1000.0 : 0.0, 150, c.aim.z});
  }
  // The 1700 mm cap holds above a high aim.
  EXPECT_EQ(cam_detail_corner(bbox_corners({0, 0, 0}, {1000, 1000, 3000}), {0, -1}, 1, {0, -1}, 50, 1.5, 0, 5000, 1400,
                              0.2, 0.25)->eye.z, 1700.0);
  // A top face 200 mm deep: hug is half the depth.
  const auto shallow = cam_detail_corner(bbox_corners({0, 0, 0}, {1000, 200, 1000}), {0, -1}, 1, {0, -1}, 50, 1.5, 0,
                                         3000, 1400, 0.2, 0.25);
  EXPECT_NEAR(shallow->end.y, 100.0, 1e-12);
  // The frame width is capped by width_mm.
  const auto narrow = cam_detail_corner(CUBE, {0, -1}, 1, {0, -1}, 50, 1.5, 0, 3000, 600, 0.2, 0.25);
  EXPECT_NEAR(narrow->aim.x, 1000 - 0.2 * 600, 1e-9);
}

TEST(DetailShots, CornerFrontCoordinateCountsToATenthOfAMillimetre) {
  // Corner A sits 0.04 mm behind the front edge: to a tenth it is on it, so `side` decides.
  const std::vector<Vector> c{{0, 0.04, 1000}, {1000, 0, 1000}, {0, 1000, 1000}, {1000, 1000, 1000}, {500, 500, 0}};
  EXPECT_EQ(cam_detail_corner(c, {0, -1}, -1, {0, -1}, 50, 1.5, 0, 3000, 1400, 0.2, 0.25)->end.x, 0.0);
  EXPECT_EQ(cam_detail_corner(c, {0, -1}, 1, {0, -1}, 50, 1.5, 0, 3000, 1400, 0.2, 0.25)->end.x, 1000.0);
}

TEST(DetailShots, CornerRefusalsAndErrors) {
  // A pyramid: a single top corner has no width.
  const std::vector<Vector> pyramid{{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}, {500, 500, 800}};
  EXPECT_FALSE(cam_detail_corner(pyramid, {0, -1}, 1, {0, -1}, 50, 1.5, 0, 3000, 1400, 0.2, 0.25));
  EXPECT_FALSE(cam_detail_corner(CUBE, {0, -1}, 1, {0, -1}, 50, 1.5, 0, 3000, 0.5, 0.2, 0.25));
  EXPECT_THROW(cam_detail_corner(CUBE, {0, -1}, 1, {0, -1}, 50, 0, 0, 3000, 1400, 0.2, 0.25), ZeroDivisionError);
  EXPECT_THROW(cam_detail_corner({}, {0, -1}, 1, {0, -1}, 50, 1.5, 0, 3000, 1400, 0.2, 0.25), orx::ValueError);
}

// ---------------------------------------------------------------------------------------------

std::vector<Vector> subject_at(double depth) { return bbox_corners({-200, depth, 0}, {200, depth + 500, 1000}); }

TEST(ThroughWall, ClipPlaneCases) {
  const Vector o{0, 0, 1500};
  struct Case {
    const char* name;
    double subject_depth;
    Vector wall;
    PlanDir fwd, n;
    std::optional<ClipPlane> want;
  } cases[] = {
      {"wall at 1000, subject at 1200", 1200, {0, 1000, 0}, {0, 1}, {0, 1}, ClipPlane{1050, 525, 350, 1200}},
      {"normal of the other sense", 1200, {0, 1000, 0}, {0, 1}, {0, -1}, ClipPlane{1050, 525, 350, 1200}},
      {"subject too close", 1199, {0, 1000, 0}, {0, 1}, {0, 1}, std::nullopt},
      {"clip of exactly 8000", 8150, {0, 7950, 0}, {0, 1}, {0, 1}, ClipPlane{8000, 4000, 8000 / 3.0, 8150}},
      {"clip beyond 8000", 9000, {0, 7951, 0}, {0, 1}, {0, 1}, std::nullopt},
      {"no forward", 1200, {0, 1000, 0}, {0, 0}, {0, 1}, std::nullopt},
      {"no normal", 1200, {0, 1000, 0}, {0, 1}, {0, 0}, std::nullopt},
      {"wall behind one edge ray", 5000, {300, 0, 0}, {0, 1}, {1, 0}, std::nullopt},
      {"wall through the eye", 5000, {0, 0, 0}, {0, 1}, {1, 1}, std::nullopt},
      {"edge ray along the wall", 5000, {0, 1000, 0}, {0, 1}, {1, 0.5}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cam_clip(subject_at(c.subject_depth), o, c.fwd, c.wall, c.n, 36, 1.5), c.want) << c.name;
  // A wall along x + y = 1000: the edge ray toward -x meets it deepest, at 2000.
  const auto slanted = cam_clip(subject_at(3000), o, {0, 1}, {1000, 0, 0}, {1, 1}, 36, 1.5);
  ASSERT_TRUE(slanted);
  EXPECT_NEAR(slanted->clip_mm, 2050.0, 1e-9);
}

TEST(ThroughWall, BrokenPreconditionsFail) {
  EXPECT_THROW(cam_clip(subject_at(1200), {}, {0, 1}, {0, 1000, 0}, {0, 1}, 0, 1.5), ZeroDivisionError);
  EXPECT_THROW(cam_clip(subject_at(1200), {}, {0, 1}, {0, 1000, 0}, {0, 1}, 36, 0), ZeroDivisionError);
  EXPECT_THROW(cam_clip({}, {}, {0, 1}, {0, 1000, 0}, {0, 1}, 36, 1.5), orx::ValueError);
}

}  // namespace
}  // namespace orvex_revirazo
