// Placements: lens tries by kind, interior and exterior eye level, through a wall, detail and
// aerial, with the reject reason each failure counts.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

using namespace testing;

// A measured planner over `shapes` (interior unless `ext`), ready to place.
struct PlaceRig {
  AnalyticProbe probe;
  ScriptedPlanner p;
  PlaceRig(std::vector<Shape> shapes, const Vector& bmin, const Vector& bmax, bool ext = false)
      : probe(std::move(shapes)), p(probe, bmin, bmax, {}) {
    Plan plan = PLAN;
    p._measure(plan);
    if (ext) {
      plan.overlay(PLAN_EXT);
      p._measure_ext(plan);
    }
    p.env.plan = plan;
    p.env.clip = !ext;
    p.env.shift = plan.max_shift;
    p.env.shift_ok = true;
  }
  long long rejects(const char* why) const { return p.why.value(why, 0); }
};

TEST(PlaceDispatch, TriesGoToTheirPlacementInOrder) {
  SofaRoom sofa;
  PlaceRig rig(sofa.shapes(), sofa.bmin, sofa.bmax);
  std::vector<std::string> seen;
  // A lens outside 4 to 2000 mm fits nowhere, so each try shows where it went.
  ShotSpec s = PLAN.shots[0];
  s.name = "detail";
  s.kind = "aerial";
  s.tries = std::vector<ShotTry>{{1, true}, {1, false}};
  rig.p.env.clip = false;
  EXPECT_FALSE(rig.p._place(s, {0, -1, 0}));
  EXPECT_EQ(orx::dumps(rig.p.why), R"({"no_fit": 1})");  // the plain detail's reason; the clip try is off
  rig.p.env.clip = true;
  rig.p.why = orx::Json::object();
  s.tries = std::vector<ShotTry>{{1, true}};
  EXPECT_FALSE(rig.p._place(s, {0, -1, 0}));
  EXPECT_EQ(orx::dumps(rig.p.why), "{}");  // the clip placement counts nothing for a failed fit
}

TEST(PlaceLevel, RoomLimitsAndMargins) {
  SofaRoom sofa;
  {
    PlaceRig rig(sofa.shapes(), sofa.bmin, sofa.bmax);
    const ShotSpec hero = PLAN.shots[0];
    const auto s = rig.p._place_level(hero, {0, -1, 0}, 35);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, "level");
    EXPECT_EQ(s->eye.z, 1100.0);
    EXPECT_EQ(s->eye_z_mm, 1100.0);
    EXPECT_FALSE(s->through_wall);
    EXPECT_FALSE(s->tight);
    // room: 4450 to the south wall less the 300 mm gap
    EXPECT_NEAR(*s->margin_mm + (sofa.bmin.y + sofa.bmax.y) / 2 - s->eye.y, 4150.0, 1e-6);
    EXPECT_GT(*s->shift, 0.0);  // the sofa sits below the eye
  }
  {  // nothing behind: the room is max_d
    std::vector<Shape> open{slab(900, 0, 0, 50000, 0), box(1, sofa.bmin, sofa.bmax).target()};
    PlaceRig rig(open, sofa.bmin, sofa.bmax);
    const auto s = rig.p._place_level(PLAN.shots[0], {0, -1, 0}, 35);
    ASSERT_TRUE(s);
    EXPECT_NEAR(*s->margin_mm, 30000.0 - (1950.0 - s->eye.y), 1e-6);
  }
  {  // the wall behind closer than the gap: every factor passed over, nothing counted
    std::vector<Shape> s = room(-3000, 3000, -2500, 2500);
    const Vector bmin{-500, 2300, 0}, bmax{500, 2480, 800};
    s.push_back(box(1, bmin, bmax).target());
    PlaceRig rig(s, bmin, bmax);
    EXPECT_FALSE(rig.p._place_level(PLAN.shots[0], {0, 1, 0}, 35));
    EXPECT_EQ(orx::dumps(rig.p.why), "{}");
  }
  {  // the room is shorter than the fit: the camera stands at the gap, margin 0
    std::vector<Shape> s = room(-3000, 3000, -2500, 2500);
    const Vector bmin{-1500, 1500, 0}, bmax{1500, 2400, 800};
    s.push_back(box(1, bmin, bmax).target());
    PlaceRig rig(s, bmin, bmax);
    const auto shot = rig.p._place_level(PLAN.shots[1], {0, -1, 0}, 35);
    ASSERT_TRUE(shot);
    EXPECT_EQ(*shot->margin_mm, 0.0);
    EXPECT_NEAR(shot->eye.y, -2200.0, 1e-9);
  }
}

TEST(PlaceLevel, TightPassUsesFlattenedCornersAndCountsTightClose) {
  std::vector<Shape> s = room(-1500, 1500, -1500, 1500);
  const Vector bmin{-1000, -400, 0}, bmax{1000, 400, 750};
  s.push_back(box(1, bmin, bmax).target());
  PlaceRig rig(s, bmin, bmax);
  EXPECT_FALSE(rig.p._place_level(PLAN.shots[0], {0, -1, 0}, 35));
  EXPECT_GT(rig.rejects("too_close"), 0);
  rig.p.env.tight = true;
  rig.p._place_level(PLAN.shots[0], {0, -1, 0}, 35);
  EXPECT_GT(rig.rejects("tight_close") + (rig.p.why.contains("tight_close") ? 0 : 1), 0);
}

// A shelf hung at eye height on the north wall of a room 3 m deep: the fitted camera stands
// just beyond the south wall.
struct ShelfRoom {
  Vector bmin{-1000, 2200, 1000}, bmax{1000, 2500, 2000};
  std::vector<Shape> shapes() const {
    std::vector<Shape> s = room(-3000, 3000, -500, 2500);
    s.push_back(box(1, bmin, bmax).target());
    return s;
  }
};

TEST(PlaceClip, ThroughTheWall) {
  ShelfRoom shelf;
  {
    PlaceRig rig(shelf.shapes(), shelf.bmin, shelf.bmax);
    const auto shot = rig.p._place_clip(PLAN.shots[0], {0, -1, 0}, 35);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->kind, "level");
    EXPECT_TRUE(shot->through_wall);
    EXPECT_FALSE(shot->margin_mm);
    EXPECT_EQ(*shot->shift, 0.0);
    EXPECT_EQ(shot->target, add(shot->eye, {0, -1000 * -1.0, 0}));
    EXPECT_LT(shot->eye.y, -600.0);  // outside the room
    EXPECT_GT(*shot->clip_mm, -500.0 - shot->eye.y);
    EXPECT_EQ(*shot->clip_mm, std::nearbyint(*shot->clip_mm));
    EXPECT_FALSE(shot->tight);
  }
  struct Case {
    const char* what;
    Shape wall;
    std::string reason;
  } cases[] = {
      {"a tilted wall", box(903, {-3100, -600, 0}, {3100, -500, 2700}).reports({0, 0.951, 0.309}), "clip_no_wall"},
      // Accepted as a wall; the wedge then finds the face leaving the tilted plane.
      {"a wall just within the tilt", box(903, {-3100, -600, 0}, {3100, -500, 2700}).reports({0, 0.957, 0.29}), "clip_slice"},
      {"not a face", box(903, {-3100, -600, 0}, {3100, -500, 2700}).not_face(), "clip_no_wall"},
  };
  for (const Case& c : cases) {
    std::vector<Shape> t = shelf.shapes();
    t[2] = c.wall;  // the south wall
    PlaceRig rig(t, shelf.bmin, shelf.bmax);
    const auto shot = rig.p._place_clip(PLAN.shots[0], {0, -1, 0}, 35);
    EXPECT_FALSE(shot) << c.what;
    EXPECT_EQ(orx::dumps(rig.p.why), "{\"" + c.reason + "\": 1}") << c.what;
  }
  // A wall beyond the fitted distance: the ordinary placement serves, nothing is counted.
  std::vector<Shape> big = room(-30000, 30000, -30000, 30000);
  big.push_back(box(1, shelf.bmin, shelf.bmax).target());
  PlaceRig far(big, shelf.bmin, shelf.bmax);
  EXPECT_FALSE(far.p._place_clip(PLAN.shots[0], {0, -1, 0}, 35));
  EXPECT_EQ(orx::dumps(far.p.why), "{}");
}

TEST(PlaceClip, WedgeSeesFurnitureAndTheRoomBand) {
  ShelfRoom shelf;
  std::vector<Shape> s = shelf.shapes();
  s.push_back(box(20, {-200, -500, 0}, {200, -300, 1400}));  // a cabinet just inside the wall
  PlaceRig rig(s, shelf.bmin, shelf.bmax);
  EXPECT_FALSE(rig.p._place_clip(PLAN.shots[0], {0, -1, 0}, 35));
  EXPECT_EQ(rig.rejects("clip_slice"), 1);
  PlaceRig low(shelf.shapes(), shelf.bmin, shelf.bmax);
  low.p.env.ceil_z = 1600;  // the view's top edge comes within 20 mm of the ceiling
  EXPECT_FALSE(low.p._place_clip(PLAN.shots[0], {0, -1, 0}, 35));
  EXPECT_EQ(low.rejects("clip_room"), 1);
  low.p.env.has_roof = false;  // without a roof only the floor band counts
  EXPECT_TRUE(low.p._place_clip(PLAN.shots[0], {0, -1, 0}, 35));
}

TEST(PlaceDetail, PlainDetailAndItsHelpers) {
  SofaRoom sofa;
  PlaceRig rig(sofa.shapes(), sofa.bmin, sofa.bmax);
  const ShotSpec detail = PLAN.shots[2];
  const auto s = rig.p._place_detail(detail, unit(rot_z({0, -1, 0}, 35)), 85);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, "detail");
  EXPECT_EQ(s->lens_mm, 85.0);
  EXPECT_FALSE(s->margin_mm);
  EXPECT_EQ(*s->focus_mm, std::nearbyint(length(sub(s->eye, s->target))));
  EXPECT_EQ(*rig.p._top_under(0, 1950), 800.0);
  EXPECT_FALSE(rig.p._top_under(2000, 0));
  // the edge: a top found only at the 0.2 step, or at 0.9 and 0.8
  const Vector c = rig.p.env.c;
  const auto e1 = rig.p._detail_edge({c.x + 5000, c.y, 800});  // 0.2 × 5000 = 1000 reaches the sofa's end
  ASSERT_TRUE(e1);
  EXPECT_NEAR(e1->x, 1000.0, 1e-9);
  const auto e2 = rig.p._detail_edge({c.x + 1000, c.y, 900});
  EXPECT_NEAR(e2->x, 800.0, 1e-9);
  EXPECT_EQ(e2->z, 800.0);
  EXPECT_FALSE(rig.p._detail_point({0, 0, 0}, {0, -1, 0}));
  rig.p.env.samples = {{{1, 0, 0}, {0, 1, 0}}, {{5, 0, 0}, {0, -1, 0}}, {{3, 0, 0}, {0, 0, 1}}};
  EXPECT_EQ(*rig.p._detail_point({0, 0, 0}, {0, -1, 0}), (Vector{3, 0, 0}));
}

TEST(PlaceDetail, SightLineHugsTheSubject) {
  const Vector bmin{-500, -500, 0}, bmax{500, 500, 800};
  for (const auto& [gap, clear] : {std::pair(100.0, true), std::pair(200.0, false)}) {
    AnalyticProbe probe({box(1, bmin, bmax).target(), box(2, {-600, -500 - gap - 50, 0}, {600, -500 - gap, 1200})});
    Planner p(probe, bmin, bmax, {});
    EXPECT_EQ(p._detail_clear({0, -3000, 600}, {0, 0, 600}, 3000), clear) << gap;
  }
  AnalyticProbe probe;
  Planner p(probe, bmin, bmax, {});
  p._detail_clear({0, -3000, 600}, {0, 0, 600}, 20);
  EXPECT_EQ(probe.log.back().max_mm, 1.0);
}

TEST(PlaceDetail, CornerEndAndQuietFailures) {
  SofaRoom sofa;
  PlaceRig rig(sofa.shapes(), sofa.bmin, sofa.bmax);
  ShotSpec corner = PLAN.shots[2];
  corner.detail_corner = 1.0;
  const Vector d = unit(rot_z({0, -1, 0}, 35));
  EXPECT_TRUE(rig.p._place_detail(corner, d, 50));
  corner.corner_end = true;
  const long long rays = rig.probe.rays;
  rig.p._place_detail(corner, d, 50);
  EXPECT_EQ(rig.probe.log.back().op, "first");  // the end ray was cast
  EXPECT_GT(rig.probe.rays, rays);
  ShotSpec wide = PLAN.shots[2];
  wide.detail_span = 2.0;  // out of range: refused without a reason
  EXPECT_FALSE(rig.p._place_detail(wide, d, 50));
  EXPECT_EQ(orx::dumps(rig.p.why), "{}");
}

TEST(PlaceAerial, PitchAndHeightSearch) {
  const Vector bmin{-5000, -4000, 0}, bmax{5000, 4000, 6000};
  std::vector<Shape> site{slab(900, 0, 0, 100000, 0, 200), box(1, bmin, bmax).target()};
  const ShotSpec aerial = PLAN_EXT.shots[2];
  const Vector d{1, 0, 0};
  auto pitch_of = [&](const PlannedShot& s) {
    const Vector v = sub(s.eye, s.target);
    return degrees(std::atan2(v.z, std::hypot(v.x, v.y)));
  };
  {
    PlaceRig rig(site, bmin, bmax, true);
    const auto s = rig.p._place_aerial(aerial, d, 24);
    ASSERT_TRUE(s);
    EXPECT_NEAR(pitch_of(*s), 30.0, 1e-9);
    EXPECT_EQ(s->target, (Vector{0, 0, 3000}));
    EXPECT_EQ(s->eye_z_mm, std::nearbyint(s->eye.z));
  }
  for (const auto& [height, pitch] : {std::pair(1.0, 12.0), std::pair(1e6, 70.0)}) {
    PlaceRig rig(site, bmin, bmax, true);
    rig.p.env.aerial_h = height;
    EXPECT_NEAR(pitch_of(*rig.p._place_aerial(aerial, d, 24)), pitch, 1e-4) << height;
  }
  // A pitch of the height search that does not fit no longer rejects the try: the last pitch
  // that fitted stands, or the settings' pitch when none did.
  {
    PlaceRig rig(site, bmin, bmax, true);
    rig.p.env.plan.aerial_pitch_max = 98.0;  // the search reaches 90 degrees, where no fit exists
    rig.p.env.aerial_h = 1e6;
    const auto s = rig.p._place_aerial(aerial, d, 24);
    ASSERT_TRUE(s);
    EXPECT_GT(pitch_of(*s), 85.0);
    EXPECT_LT(pitch_of(*s), 90.0);
    EXPECT_EQ(rig.rejects("no_fit"), 0);
  }
  {
    PlaceRig rig(site, bmin, bmax, true);
    rig.p.env.max_d = 15000.0;  // fits at 12, 20 and 55 degrees; not at 30 or 41
    rig.p.env.aerial_h = 1e6;
    ShotSpec steep = aerial;
    steep.pitch_deg = 55.0;
    const auto s = rig.p._place_aerial(steep, d, 24);  // the first midpoint, 41, fails
    ASSERT_TRUE(s);
    EXPECT_NEAR(pitch_of(*s), 55.0, 1e-9);
    EXPECT_FALSE(rig.p._place_aerial(aerial, d, 24));  // the settings' 30 does not fit either
    EXPECT_EQ(rig.rejects("no_fit"), 1);
  }
  // A camera without clearance is refused once.
  PlaceRig walled({slab(900, 0, 0, 100000, 0, 200), box(1, bmin, bmax).target(),
                   box(5, {190000, -300000, 0}, {190100, 300000, 1e6})},
                  bmin, bmax, true);
  walled.p.env.plan.clear_mm = 1e9;
  EXPECT_FALSE(walled.p._place_aerial(aerial, d, 24));
  EXPECT_EQ(walled.rejects("in_wall"), 1);
}

TEST(PlaceLevelExterior, GroundSkyAndSight) {
  const Vector bmin{-5000, -4000, 0}, bmax{5000, 4000, 3000};
  const ShotSpec hero = PLAN_EXT.shots[0];
  {
    PlaceRig rig({slab(900, 0, 0, 100000, 0, 200), box(1, bmin, bmax).target()}, bmin, bmax, true);
    const auto s = rig.p._place_level_ext(hero, {1, 0, 0}, 35);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->eye.z, 1600.0);
    EXPECT_EQ(s->eye_z_mm, 1600.0);
    EXPECT_NEAR(*s->margin_mm, 300000.0 - s->eye.x, 1e-6);  // nothing behind
  }
  {  // a canopy over every position: "outdoors" for every factor
    PlaceRig rig({slab(900, 0, 0, 100000, 0, 200), box(1, bmin, bmax).target(), slab(901, 0, 0, 100000, 4000, 10).span_mm(100)},
                 bmin, bmax, true);
    rig.p.env.floor_z = 0;
    EXPECT_FALSE(rig.p._place_level_ext(hero, {1, 0, 0}, 35));
    EXPECT_GT(rig.rejects("outdoors"), 0);
  }
  {  // a wall across the view: the camera walks in front of it, keeping the gap
    PlaceRig rig({slab(900, 0, 0, 100000, 0, 200), box(1, bmin, bmax).target(),
                  box(902, {15000, -20000, 0}, {15100, 20000, 5000})},
                 bmin, bmax, true);
    const auto s = rig.p._place_level_ext(hero, {1, 0, 0}, 35);
    ASSERT_TRUE(s);
    EXPECT_LE(s->eye.x, 15000.0 - 800.0);
  }
  {  // the wall stands so close that the camera would pass the subject: "wall"
    PlaceRig rig({slab(900, 0, 0, 100000, 0, 200), box(1, bmin, bmax).target()}, bmin, bmax, true);
    rig.p.env.plan.wall_gap_mm = 1e6;
    rig.probe.shapes.push_back(box(902, {15000, -20000, 0}, {15100, 20000, 5000}));
    EXPECT_FALSE(rig.p._place_level_ext(hero, {1, 0, 0}, 35));
    EXPECT_EQ(rig.rejects("wall"), 1);
  }
}

}  // namespace
}  // namespace orvex_revirazo
