// The subject measured in a camera's frame, and the level and aerial camera fits.
#include "revirazo/orvex_revirazo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

// The worked example: eye (0, 0, 1600) looking along +y, tan_h 0.5, tan_v 1/3; two corners at
// depth 1000 projecting to x = +-0.5 and y = 0.0, -1.5.
const std::vector<Vector> PAIR{{250, 1000, 1600}, {-250, 1000, 1100}};
const Vector EYE{0, 0, 1600};

TEST(Extents, TansAndSizes) {
  EXPECT_EQ(tans(36, 1.5), (std::pair<double, double>{0.5, 0.5 / 1.5}));
  EXPECT_EQ(tans(36, 1.5).second, 1.0 / 3.0);
  EXPECT_EQ(tans(18, 1), (std::pair<double, double>{1.0, 1.0}));
  EXPECT_THROW(tans(0, 1.5), ZeroDivisionError);
  EXPECT_THROW(tans(35, 0), ZeroDivisionError);
  EXPECT_EQ(_sizes(bbox_corners({0, 0, 0}, {4000, 2000, 3000})), (Vector{4000, 2000, 3000}));
  EXPECT_THROW(_sizes({}), orx::ValueError);
}

TEST(Extents, LevelShiftRulesOfTheWorkedExample) {
  const auto [th, tv] = tans(36, 1.5);
  struct Case {
    double max_shift;
    LevelExtent want;
  } cases[] = {
      {0.0, {true, 0.75, false, 0.0}},
      {0.5, {true, 0.75, false, 0.5}},
      {-1.0, {true, 0.75, true, 0.75}},
  };
  for (const Case& c : cases) EXPECT_EQ(extent_level(PAIR, EYE, {0, 1}, th, tv, c.max_shift), c.want) << c.max_shift;
  // Through the validated wrapper.
  EXPECT_EQ(cam_extent(PAIR, EYE, {0, 1}, 36, 1.5, -1.0), (FrameExtent{0.75, true, 0.75}));
}

TEST(Extents, ShiftLimits) {
  // One corner pair centred at a chosen height below or above the frame centre: want = -centre y.
  auto want_shift = [](double centre_y, double max_shift) {
    const std::vector<Vector> c{{0, 1000, 1600 + (centre_y - 0.1) * 1000}, {0, 1000, 1600 + (centre_y + 0.1) * 1000}};
    return extent_level(c, EYE, {0, 1}, 1.0, 1.0, max_shift).shift;
  };
  EXPECT_EQ(want_shift(0.4, 0.5), 0.0);                    // above the centre: no shift under a positive limit
  EXPECT_NEAR(want_shift(-0.3, 0.5), 0.3, 1e-12);          // below: the shift it wants
  EXPECT_EQ(want_shift(-0.8, 0.5), 0.5);                   // up to the limit
  EXPECT_EQ(want_shift(1.3, -1.0), -1.0);                  // symmetric limit
  EXPECT_NEAR(want_shift(-0.4, -1.0), 0.4, 1e-12);
  EXPECT_EQ(want_shift(-0.4, 0.0), 0.0);
}

TEST(Extents, FailureValuesAndEdges) {
  const LevelExtent fail{false, 0.0, false, 0.0};
  EXPECT_EQ(extent_level(PAIR, EYE, {0, 0}, 1, 1), fail);
  EXPECT_EQ(extent_level(PAIR, EYE, {0, 5}, 0.5, 0.5), extent_level(PAIR, EYE, {0, 1}, 0.5, 0.5));
  // Depth exactly 0.254 fails, 0.2541 is projected; a corner straight above the eye fails.
  EXPECT_EQ(extent_level({{0, 0.254, 1600}}, EYE, {0, 1}, 1, 1), fail);
  EXPECT_TRUE(extent_level({{0, 0.2541, 1600}}, EYE, {0, 1}, 1, 1).ok);
  EXPECT_EQ(extent_level({{0, 0, 3000}}, EYE, {0, 1}, 1, 1), fail);
  // |x| exactly 0.95 is inside; fill is reported even when outside and can exceed 1.
  EXPECT_TRUE(extent_level({{950, 1000, 1600}, {-950, 1000, 1600}}, EYE, {0, 1}, 1, 1).inside);
  const LevelExtent wide = extent_level({{3000, 1000, 1600}, {-3000, 1000, 1600}}, EYE, {0, 1}, 1, 1);
  EXPECT_FALSE(wide.inside);
  EXPECT_EQ(wide.fill, 3.0);
  EXPECT_THROW(extent_level({}, EYE, {0, 1}, 1, 1), orx::ValueError);
  EXPECT_EQ(extent_level({}, EYE, {0, 0}, 1, 1), fail);  // the direction is refused first

  const LookExtent look_fail{false, 0.0, false};
  for (const Vector& tgt : {Vector{0, 0, 5000}, Vector{0, 0, -5000}, EYE})
    EXPECT_EQ(extent_look(PAIR, EYE, tgt, 1, 1), look_fail);
  const LookExtent look = extent_look(PAIR, EYE, {0, 1000, 1600}, 0.5, 1.0 / 3.0);
  EXPECT_TRUE(look.ok);
  EXPECT_EQ(look.fill, 0.75);
  EXPECT_FALSE(look.inside);
  EXPECT_THROW(extent_look({}, EYE, {0, 1000, 1600}, 1, 1), orx::ValueError);
}

TEST(Extents, CamExtentRanges) {
  struct Case {
    double lens, aspect, max_shift;
    bool measured;
  } cases[] = {{4, 1.5, 0, true},    {2000, 1.5, 0, true},  {36, 0.1, 0, true},    {36, 10, 0, true},
               {36, 1.5, 2, true},   {36, 1.5, -2, true},   {3.9, 1.5, 0, false},  {2000.5, 1.5, 0, false},
               {36, 0.09, 0, false}, {36, 10.5, 0, false},  {36, 1.5, 2.01, false}, {36, 1.5, -2.01, false},
               {0, 1.5, 0, false},   {36, 0, 0, false},     {NAN, 1.5, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(cam_extent(PAIR, EYE, {0, 1}, c.lens, c.aspect, c.max_shift).has_value(), c.measured) << c.lens;
  EXPECT_FALSE(cam_extent(PAIR, EYE, {0, -1}, 36, 1.5));  // behind the camera
  EXPECT_THROW(cam_extent({}, EYE, {0, 1}, 36, 1.5), orx::ValueError);
  EXPECT_FALSE(cam_extent({}, EYE, {0, 1}, 3, 1.5));      // refused before measuring
}

// ---------------------------------------------------------------------------------------------

const std::vector<Vector> CUBE = bbox_corners({-500, -500, 0}, {500, 500, 1000});

TEST(CameraFit, LevelWorkedExamples) {
  struct Case {
    double max_shift, max_d;
    std::optional<double> want;  // to 0.1 mm
  } cases[] = {{0.0, 20000, 5662.9}, {0.5, 20000, 3832.9}, {-1.0, 20000, 3003.2}, {-1.0, 2800, std::nullopt}};
  for (const Case& c : cases) {
    const auto d = cam_fit(CUBE, {0, 0, 1600}, {0, -1}, 36, 1.5, 0.8, c.max_d, c.max_shift);
    ASSERT_EQ(d.has_value(), c.want.has_value()) << c.max_shift;
    if (d) {
      EXPECT_NEAR(*d, *c.want, 0.05) << c.max_shift;
    }
  }
  // The fitted eye frames the subject inside the margins, at least half the span + 300 away.
  const double d = *cam_fit(CUBE, {0, 0, 1600}, {0, -1}, 36, 1.5, 0.8, 20000, 0.5);
  const auto e = cam_extent(CUBE, {0, -d, 1600}, {0, 1}, 36, 1.5, 0.5);
  EXPECT_TRUE(e->inside);
  EXPECT_GE(d, 800.0);
  // A bisection that ends at about 2724.0 mm with the lower corners outside.
  const auto [th, tv] = tans(36, 1.5);
  const LevelExtent at = extent_level(CUBE, {0, -2724.0, 1600}, {0, 1}, th, tv);
  EXPECT_NEAR(at.fill, 0.8, 1e-3);
  EXPECT_FALSE(at.inside);
}

TEST(CameraFit, LevelRefusals) {
  const Vector base{0, 0, 1600};
  EXPECT_EQ(cam_fit(CUBE, base, {3, 4}, 36, 1.5, 0.8, 20000), cam_fit(CUBE, base, {0.6, 0.8}, 36, 1.5, 0.8, 20000));
  struct Case {
    double lens, aspect, fill, max_d;
    PlanDir dir;
    bool placed;
  } cases[] = {{36, 1.5, 0.8, 20000, {0, 0}, false},    {36, 1.5, 0, 20000, {0, -1}, false},
               {36, 1.5, 2, 20000, {0, -1}, false},     {36, 1.5, 0.8, 0, {0, -1}, false},
               {36, 1.5, 0.8, 254000000.0, {0, -1}, false}, {3.9, 1.5, 0.8, 20000, {0, -1}, false},
               {36, 10.5, 0.8, 20000, {0, -1}, false},  {4, 1.5, 0.8, 200000, {0, -1}, true},
               {2000, 1.5, 0.8, 2000000, {0, -1}, true}, {36, 0.1, 0.8, 200000, {0, -1}, true},
               {36, 10, 0.8, 200000, {0, -1}, true},    {36, 1.5, 0.8, 800, {0, -1}, false}};  // lo 800 >= max_d
  for (const Case& c : cases)
    EXPECT_EQ(cam_fit(CUBE, base, c.dir, c.lens, c.aspect, c.fill, c.max_d).has_value(), c.placed)
        << c.lens << " " << c.aspect << " " << c.fill << " " << c.max_d;
  EXPECT_THROW(cam_fit({}, base, {0, -1}, 36, 1.5, 0.8, 20000), orx::ValueError);
  // Too large to reach the fill: max_d itself when the subject is inside the margins there.
  const double far = *cam_fit(CUBE, base, {0, -1}, 36, 1.5, 0.01, 20000, -1.0);
  EXPECT_EQ(far, 20000.0);
}

TEST(CameraFit, AerialWorkedExamples) {
  struct Case {
    double fill, max_d;
    std::optional<double> want;
  } cases[] = {{0.8, 50000, 2574.3}, {0.6, 50000, 3424.8}, {0.8, 300, std::nullopt}};
  for (const Case& c : cases) {
    const auto d = cam_fit_tilt(CUBE, {0, 0, 500}, {0, -1}, 30, 36, 1.5, c.fill, c.max_d);
    ASSERT_EQ(d.has_value(), c.want.has_value()) << c.fill;
    if (d) {
      EXPECT_NEAR(*d, *c.want, 0.05) << c.fill;
    }
  }
  struct Refusal {
    double pitch, lens, aspect, max_d;
    PlanDir dir;
    bool placed;
  } refusals[] = {{0, 36, 1.5, 50000, {0, -1}, false},    {90, 36, 1.5, 50000, {0, -1}, false},
                  {0.5, 36, 1.5, 500000, {0, -1}, true},  {89.5, 36, 1.5, 500000, {0, -1}, true},
                  {30, 3.9, 1.5, 50000, {0, -1}, false},  {30, 36, 10.5, 50000, {0, -1}, false},
                  {30, 36, 1.5, 2540000000.0, {0, -1}, false}, {30, 36, 1.5, 50000, {0, 0}, false},
                  {30, 36, 1.5, 299, {0, -1}, false}};
  for (const Refusal& r : refusals)
    EXPECT_EQ(cam_fit_tilt(CUBE, {0, 0, 500}, r.dir, r.pitch, r.lens, r.aspect, 0.8, r.max_d).has_value(), r.placed)
        << r.pitch << " " << r.max_d;
  EXPECT_GE(*cam_fit_tilt(CUBE, {0, 0, 500}, {0, -1}, 30, 36, 1.5, 0.8, 50000), 300.0);
}

}  // namespace
}  // namespace orvex_revirazo
