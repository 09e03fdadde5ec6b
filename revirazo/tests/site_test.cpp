// The site under a subject, found by drops along the edge of its box through the analytic probe.
#include "revirazo/orvex_revirazo.h"
#include "revirazo/tests/analytic_probe.h"

#include <gtest/gtest.h>

namespace orvex_revirazo {
namespace {

using namespace testing;

constexpr double W = 20000.0;  // half side of the ground

PartBox part(const Shape& s) { return {s.key, s.lo, s.hi}; }

// Every shape is a target here: site_parts sees the subject's parts alone.
struct Site {
  std::vector<Shape> shapes;
  Site& add(Shape s) { return shapes.push_back(s.target()), *this; }
  std::vector<PartBox> parts() const {
    std::vector<PartBox> out;
    for (const Shape& s : shapes) out.push_back(part(s));
    return out;
  }
};

Shape building(double half_x = 5000, double half_y = 5000) { return box(1, {-half_x, -half_y, 0}, {half_x, half_y, 8000}); }
Shape ground(Key key, double top, double thickness = 100) { return box(key, {-W, -W, top - thickness}, {W, W, top}); }

TEST(SiteParts, NoSiteCanBeTold) {
  Site s;
  s.add(building()).add(ground(2, 0));
  AnalyticProbe without(s.shapes, false);
  EXPECT_TRUE(site_parts(without, s.parts()).empty());
  AnalyticProbe probe(s.shapes);
  EXPECT_TRUE(site_parts(probe, {}).empty());
  EXPECT_TRUE(site_parts(probe, {part(building())}).empty());
  // No extent in x.
  EXPECT_TRUE(site_parts(probe, {{1, {0, -10, 0}, {0, 10, 100}}, {2, {0, -50, 0}, {0, 50, 10}}}).empty());
  EXPECT_EQ(probe.rays, 0);
}

TEST(SiteParts, BuildingOnAWideSlab) {
  Site s;
  s.add(building()).add(ground(2, 0));
  AnalyticProbe probe(s.shapes);
  EXPECT_EQ(site_parts(probe, s.parts()), (std::set<Key>{2}));
  EXPECT_LE(probe.rays, 768);
  for (const LoggedRay& r : probe.log) {
    EXPECT_EQ(r.op, "first_on_target");
    EXPECT_EQ(r.direction, (Vector{0, 0, -1}));
  }
}

TEST(SiteParts, Cases) {
  const Vector steep{0.9, 0, 0.3};
  struct Case {
    const char* name;
    Site site;
    std::set<Key> want;
  } cases[] = {
      // A level pad met first in a single border cell does not count.
      {"pad in one cell", Site{}.add(building()).add(ground(2, 0)).add(box(3, {-19400, -1500, 0}, {-16400, 1500, 50})), {2}},
      // The second pass drops through the terrain found in the first and finds the ground below.
      {"two layers", Site{}.add(building()).add(ground(5, 100)).add(ground(2, -200)), {2, 5}},
      // Taking the site away must leave at most 60 % of the footprint: exactly 60 % passes.
      {"footprint exactly 60 %", Site{}.add(building(12000, W).reports(steep)).add(ground(2, 0)), {2}},
      {"footprint above 60 %", Site{}.add(building(12001, W).reports(steep)).add(ground(2, 0)), {}},
      // A layer that would take every part leaves nothing: no site.
      {"everything level", Site{}.add(box(2, {-W, -W, -100}, {0, W, 0})).add(box(3, {0, -W, -100}, {W, W, 0})), {}},
      // A low wide object with nothing rising above it by more than 100 mm.
      {"nothing rises above", Site{}.add(box(1, {-5000, -5000, 0}, {5000, 5000, 50})).add(ground(2, 0)), {}},
  };
  for (Case& c : cases) {
    AnalyticProbe probe(c.site.shapes);
    EXPECT_EQ(site_parts(probe, c.site.parts()), c.want) << c.name;
    EXPECT_LE(probe.rays, 768) << c.name;
  }
}

TEST(SiteParts, SearchStopsAfterThreePasses) {
  Site s;
  s.add(building()).add(ground(5, 600)).add(ground(6, 400)).add(ground(7, 200)).add(ground(2, 0));
  AnalyticProbe probe(s.shapes);
  // Three layers are found, but the fourth still covers the whole footprint.
  EXPECT_TRUE(site_parts(probe, s.parts()).empty());
  // Each border cell: one drop in the first pass; in later passes two more (top and underside)
  // for each layer already taken. A fourth pass would add seven per cell.
  EXPECT_EQ(probe.rays, 32 * (1 + 3 + 5));
}

TEST(SiteLayer, DropsPassSteepNarrowAndTakenParts) {
  const OnTarget none;
  struct Case {
    const char* name;
    Shape over;  // a part of the subject above the ground in every border cell
  } cases[] = {
      {"a steep roof", box(4, {-W, -W, 3000}, {W, W, 3100}).reports({0.9, 0, 0.3})},
      {"a narrow level part", box(4, {-W, -W, 3000}, {W, W, 3100}).span_mm(2000)},
  };
  for (const Case& c : cases) {
    Site s;
    s.add(building()).add(ground(2, 0)).add(c.over);
    AnalyticProbe probe(s.shapes);
    const OnTarget on = [&](const Vector& o, const Vector& d, double m) { return probe.first_on_target(o, d, m); };
    EXPECT_EQ(_site_layer(on, s.parts(), {}), (std::set<Key>{2})) << c.name;
  }
  // An object outside the search covers a cell: the drop ends there.
  Site s;
  s.add(building()).add(ground(2, 0)).add(ground(9, 500));
  AnalyticProbe probe(s.shapes);
  const OnTarget on = [&](const Vector& o, const Vector& d, double m) { return probe.first_on_target(o, d, m); };
  const std::vector<PartBox> rest{part(building()), part(ground(2, 0))};
  EXPECT_TRUE(_site_layer(on, rest, {}).empty());
  EXPECT_EQ(_site_layer(on, rest, {9}), (std::set<Key>{2}));  // unless it is already taken
}

TEST(SiteLayer, MedianIsTheUpperMiddleHeight) {
  // Key 2 is met at 10, 20, 30 and 40 mm: its median is 30, so a subject must rise above 130.
  for (const auto& [top, want] : {std::pair<double, std::set<Key>>{131, {2}}, {129, {}}}) {
    int calls = 0;
    const OnTarget on = [&](const Vector&, const Vector&, double) -> std::optional<Hit> {
      if (++calls > 4) return std::nullopt;
      return Hit{1, {0, 0, 10.0 * calls}, Vector{0, 0, 1}, 0, true, true, 5000, 2};
    };
    const std::vector<PartBox> rest{{2, {-W, -W, 0}, {W, W, 40}}, {1, {-5000, -5000, 0}, {5000, 5000, top}}};
    EXPECT_EQ(_site_layer(on, rest, {}), want) << top;
  }
}

TEST(SiteParts, PartsBox) {
  const auto [lo, hi] = _parts_box({{1, {0, 5, -1}, {10, 6, 2}}, {2, {-3, 7, 0}, {4, 9, 1}}});
  EXPECT_EQ(lo, (Vector{-3, 5, -1}));
  EXPECT_EQ(hi, (Vector{10, 9, 2}));
  EXPECT_THROW(_parts_box({}), orx::ValueError);
}

}  // namespace
}  // namespace orvex_revirazo
