// What a placed camera sees: the centre test and shares, frame visibility, the foreground,
// the detail frame, and the detail refinement built on it.
#include "revirazo/tests/planner_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex_revirazo {
namespace {

using namespace testing;

const Vector BMIN{-500, -500, 0}, BMAX{500, 500, 1000};

struct SightRig {
  AnalyticProbe probe;
  Planner p;
  explicit SightRig(std::vector<Shape> extra = {}, bool on_target = true)
      : probe(with_subject(std::move(extra)), on_target), p(probe, BMIN, BMAX, {}) {
    p.env.plan = PLAN;
    p.env.c = {0, 0, 500};
    p.env.corners = bbox_corners(BMIN, BMAX);
  }
  static std::vector<Shape> with_subject(std::vector<Shape> s) {
    s.push_back(box(1, BMIN, BMAX).target());
    return s;
  }
};

PlannedShot looking(const Vector& eye, const Vector& target, double lens = 35.0) {
  PlannedShot s;
  s.kind = "level";
  s.eye = eye;
  s.target = target;
  s.lens_mm = lens;
  s.aspect = 16.0 / 9.0;
  return s;
}

TEST(Look, CentreTestAndSeenPoints) {
  {  // the first point, the centre, is seen: one ray
    SightRig rig;
    EXPECT_EQ(rig.p._look(looking({0, -3000, 500}, {0, 0, 500}), false, true), std::pair(1.0, 1.0));
    EXPECT_EQ(rig.probe.rays, 1);
  }
  {  // a wall hides all six points
    SightRig rig({box(5, {-3000, -1200, 0}, {3000, -1100, 3000})});
    EXPECT_FALSE(rig.p._look(looking({0, -3000, 500}, {0, 0, 500}), false));
    EXPECT_EQ(rig.p.why.value("hidden_centre", 0), 1);
    EXPECT_EQ(rig.probe.rays, 6);
    // a detail shot skips the centre test
    EXPECT_TRUE(rig.p._look(looking({0, -3000, 500}, {0, 0, 500}), true));
    EXPECT_EQ(rig.p.why.value("hidden_centre", 0), 1);
  }
  for (const auto& [gap, seen] : {std::pair(25.0, true), std::pair(35.0, false)}) {
    // Something other than the subject in front of the centre, `gap` short of it.
    SightRig rig({box(5, {-10, -gap, 490}, {10, -gap + 10, 510})});
    rig.p.env.c = {0, 0, 500};
    rig.probe.shapes.back().lo = {-500, -500, -1000};  // the subject lies below: not hit
    rig.probe.shapes.back().hi = {500, 500, -900};
    const PlannedShot shot = looking({0, -3000, 500}, {0, 0, 500});
    rig.p._look(shot, false, true);
    EXPECT_EQ(rig.probe.rays > 1, !seen) << gap;  // seen at once, or the next points are tried
  }
}

TEST(Look, ClipPlaneStartsTheRays) {
  SightRig rig;
  PlannedShot shot = looking({0, -5000, 500}, {0, 0, 500});
  shot.clip_mm = 2000.0;
  rig.p._look(shot, false, true);
  EXPECT_NEAR(rig.probe.log[0].origin.y, -3000.0, 1e-9);
  EXPECT_NEAR(rig.probe.log[0].max_mm, 5000.0 - 2000.0 + 30.0, 1e-9);
  // a point 88 degrees off the view gets a ray from the eye
  rig.p.env.c = {5000 * std::tan(radians(88.0)), -5000 + 5000, 500};
  rig.probe.log.clear();
  rig.p._look(shot, false, true);
  EXPECT_EQ(rig.probe.log[0].origin, shot.eye);
}

TEST(Look, VisibilityAndDepthShares) {
  SightRig rig({box(5, {-3000, 1000, 0}, {3000, 1100, 3000})});  // a wall 1 m behind the subject's centre
  rig.p.env.samples = {{{0, -500, 500}, {0, -1, 0}}, {{0, 500, 500}, {0, 1, 0}}, {{-500, 0, 500}, {-1, 0, 0}}};
  const PlannedShot shot = looking({0, -3000, 500}, {0, 0, 500});
  const auto r = rig.p._look(shot, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, 1.0);  // one sample faces the eye and is seen
  // depth rays toward the midpoints of the first two corners: to y = -250, free until the
  // wall at y = 1000: (4000 - 3000) / 3000 per entry, less for the slanted rays
  EXPECT_GT(r->second, 0.3);
  EXPECT_LT(r->second, 0.4);
  SightRig open;
  open.p.env.samples = {{{0, 500, 500}, {0, 1, 0}}};
  const auto o = open.p._look(shot, false);
  EXPECT_EQ(o->first, 0.0);   // no sample faces the eye
  EXPECT_EQ(o->second, 1.0);  // nothing behind
  for (const auto& [wall_y, depth] : {std::pair(0.0, 0.0), std::pair(1500.0, 0.5)}) {
    // a wall straight behind the subject centre, along an eye-to-centre line
    SightRig w({box(5, {-30000, wall_y, 0}, {30000, wall_y + 100, 3000})});
    w.p.env.corners = std::vector<Vector>(8, Vector{0, 0, 500});  // both midpoints at the centre
    EXPECT_NEAR(w.p._look(shot, true)->second, depth, 1e-9) << wall_y;
  }
}

TEST(FrameVis, GridOverTheSubject) {
  const PlannedShot shot = looking({0, -3000, 500}, {0, 0, 500});
  auto all = [](const Vector&) { return true; };
  auto none = [](const Vector&) { return false; };
  SightRig rig;
  EXPECT_EQ(rig.p._frame_vis(shot, all), 1.0);
  EXPECT_EQ(rig.p._frame_vis(shot, none), 0.0);
  EXPECT_EQ(rig.probe.rays, 48);
  SightRig off({}, false);
  EXPECT_FALSE(off.p._frame_vis(shot, all));
  EXPECT_EQ(off.probe.rays, 0);
  EXPECT_FALSE(rig.p._frame_vis(looking({20000, -3000, 500}, {20000, 0, 500}), all));  // subject off to the left
  EXPECT_FALSE(rig.p._frame_vis(looking({0, 0, 3000}, {0, 0, 0}), all));                // straight down
  PlannedShot inside = looking({0, 0, 500}, {0, 1, 500});  // the eye inside the box: whole frame
  EXPECT_TRUE(rig.p._frame_vis(inside, all));
}

TEST(Foreground, CentreAndEdgeShares) {
  const PlannedShot shot = looking({0, -3000, 500}, {0, 0, 500});
  {
    SightRig rig;
    rig.p.env.plan.block_mm = 0;
    EXPECT_EQ(rig.p._foreground(shot), std::pair(0.0, 0.0));
    EXPECT_EQ(rig.probe.rays, 0);
  }
  {  // a post in the middle of the frame's middle row
    SightRig rig({box(5, {-150, -2500, 450}, {150, -2400, 550})});
    EXPECT_EQ(rig.p._foreground(shot), std::pair(1.0, 0.0));
  }
  {  // a low rail across the bottom row
    SightRig rig({box(5, {-3000, -2500, -2000}, {3000, -2400, 420})});
    EXPECT_EQ(rig.p._foreground(shot), std::pair(0.0, 5.0 / 12.0));
  }
  {  // the focus distance halves the depth; a clipping plane starts it
    SightRig rig;
    PlannedShot f = shot;
    f.focus_mm = 2000.0;
    rig.p._foreground(f);
    EXPECT_NEAR(rig.probe.log[7].max_mm, 1000.0, 1e-9);  // x = 0, y = 0: the axis ray
    f.focus_mm = 4000.0;
    rig.probe.log.clear();
    rig.p._foreground(f);
    EXPECT_NEAR(rig.probe.log[7].max_mm, 1500.0, 1e-9);
    SightRig clipped({box(5, {-150, -2500, 450}, {150, -2400, 550})});
    PlannedShot c = shot;
    c.clip_mm = 700.0;
    EXPECT_EQ(clipped.p._foreground(c), std::pair(0.0, 0.0));
  }
  {  // a shifted camera keeps a level axis
    SightRig rig;
    PlannedShot s = shot;
    s.target = {0, -2000, 300};
    s.shift = 0.3;
    rig.p._foreground(s);
    EXPECT_NEAR(rig.probe.log[7].direction.y, 1.0, 1e-12);
  }
}

TEST(DetailFrame, FacesAndShares) {
  SightRig off({}, false);
  EXPECT_FALSE(off.p._detail_frame(looking({0, -3000, 500}, {0, 0, 500})));
  EXPECT_EQ(off.probe.rays, 0);
  SightRig rig({slab(90, 0, 0, 10000, 0)});
  EXPECT_FALSE(rig.p._detail_frame(looking({0, 0, 3000}, {0, 0, 0})));
  const DetailFrame sky = *rig.p._detail_frame(looking({0, -3000, 5000}, {0, -9000, 5000}));
  EXPECT_EQ(sky, (DetailFrame{0, 0.0, 0.0, 0.0, true}));
  // seen from a corner, above: three faces of the box
  const DetailFrame corner = *rig.p._detail_frame(looking({-2000, -2000, 2000}, {0, 0, 500}, 50));
  EXPECT_EQ(corner.faces, 3);
  EXPECT_FALSE(corner.bad);
  EXPECT_GT(corner.obj, 0.1);
  // straight on, at the box's height: one face
  const DetailFrame flat = *rig.p._detail_frame(looking({0, -3000, 500}, {0, 0, 500}, 85));
  EXPECT_EQ(flat.faces, 1);
  EXPECT_TRUE(flat.bad);
  EXPECT_EQ(flat.obj, 1.0);
  // a blocker 100 mm in front counts with the subject, 200 mm in front as a blocker
  for (const auto& [gap, block] : {std::pair(100.0, 0.0), std::pair(200.0, 1.0)}) {
    SightRig b({box(5, {-3000, -500 - gap - 10, 0}, {3000, -500 - gap, 3000})});
    const DetailFrame f = *b.p._detail_frame(looking({0, -3000, 500}, {0, 0, 500}, 85));
    EXPECT_EQ(f.block, block) << gap;
    EXPECT_EQ(f.obj, 1.0 - block) << gap;
  }
}

// Detail refinement with scripted frames and evaluations.
struct RefineRig {
  AnalyticProbe probe;
  double now = 0.0;
  int clock_reads = 0;
  ScriptedPlanner p{probe, BMIN, {500, 500, 1200}, {}, nullptr, [this] { return ++clock_reads, now; }};
  std::function<std::optional<DetailFrame>(const PlannedShot&)> frame;
  RefineRig() {
    p.env.plan = PLAN;
    p.env.floor_z = 0;
    p.detail_frame = [this](const PlannedShot& s) { return frame(s); };
    p.evaluate = [](const ShotSpec& sh, double az, const std::vector<double>&) -> std::optional<PlannedShot> {
      PlannedShot s = cand(az, 0.6);
      s.name = sh.name;
      s.focus_mm = sh.detail_span ? *sh.detail_span * 1000 + (sh.detail_low.value_or(false) ? 1 : 0) : 0;
      if (sh.detail_corner) s.clip_mm = *sh.detail_corner * (sh.corner_end.value_or(false) ? 2 : 1);
      return s;
    };
  }
};

DetailFrame bad(int faces = 1, double floor = 0.0, double obj = 0.5) { return {faces, floor, 0.0, obj, true}; }
DetailFrame good(int faces) { return {faces, 0.0, 0.0, 0.8, false}; }

TEST(DetailRefine, UnchangedOrFramed) {
  const ShotSpec detail = PLAN.shots[2];
  RefineRig rig;
  rig.frame = [](const PlannedShot&) { return std::nullopt; };
  EXPECT_FALSE(rig.p._detail_better(detail, cand(35, 0.7)).frame);
  rig.frame = [](const PlannedShot&) { return good(2); };
  const PlannedShot g = rig.p._detail_better(detail, cand(35, 0.7));
  EXPECT_EQ(g.frame, good(2));
  EXPECT_EQ(rig.clock_reads, 0);
  rig.p.env.plan.detail_budget_s = 0.0;
  rig.frame = [](const PlannedShot&) { return bad(); };
  const PlannedShot b = rig.p._detail_better(detail, cand(35, 0.7));
  EXPECT_EQ(b.frame, bad());
  EXPECT_FALSE(b.reframed);
  EXPECT_TRUE(rig.p.evaluated.empty());
}

TEST(DetailRefine, MovesSpansAndTheBestResult) {
  const ShotSpec detail = PLAN.shots[2];
  RefineRig rig;
  rig.p.env.cands["detail"] = {cand(35, 0.7), cand(-35, 0.65), cand(-35, 0.6), cand(20, 0.5), cand(50, 0.4)};
  // The best's own frame is bad; the moves at -35 and 20 show two faces with score 0.9 and
  // 0.65; the span tries show three faces with score 0.6.
  rig.frame = [](const PlannedShot& s) -> std::optional<DetailFrame> {
    if (s.focus_mm && *s.focus_mm > 0) return good(3);
    if (*s.az == 35) return bad(1, 0.6);
    return good(2);
  };
  const PlannedShot r = rig.p._detail_better(detail, cand(35, 0.7));
  EXPECT_EQ(r.reframed, "wide");  // three faces beat any score
  EXPECT_EQ(*r.focus_mm, 700.0);  // the first span try; floor 0.6 is not above the limit
  std::vector<double> spans;
  for (const auto& [name, az] : rig.p.evaluated) spans.push_back(az);
  EXPECT_EQ(spans, (std::vector<double>{35, 35, 35}));  // (0.7, low off), (1.0, off), (0.7, low on)
  // Without three faces the higher score wins; equal keys keep the move.
  RefineRig r2;
  r2.p.env.cands["detail"] = {cand(-35, 0.6)};
  r2.frame = [](const PlannedShot& s) -> std::optional<DetailFrame> {
    if (*s.az == 35 && !s.focus_mm) return bad(1, 0.7);
    return good(2);
  };
  const PlannedShot m = r2.p._detail_better(detail, cand(35, 0.7));
  EXPECT_EQ(m.reframed, "angle");
  EXPECT_EQ(*m.az, -35.0);
  std::vector<double> focus;
  for (const auto& [name, az] : r2.p.evaluated) focus.push_back(az);
  EXPECT_EQ(focus.size(), 3u);  // floor 0.7: (0.7, low), (1.0, low), (1.0, plain)
}

TEST(DetailRefine, OutlineWhenNothingElseHelps) {
  const ShotSpec detail = PLAN.shots[2];
  RefineRig rig;
  rig.p.env.cands["detail"] = {cand(20, 0.6)};
  rig.frame = [](const PlannedShot& s) -> std::optional<DetailFrame> {
    if (s.focus_mm && *s.focus_mm == 1300) return DetailFrame{1, 0.1, 0.0, 0.6, true};  // the outline's span
    return DetailFrame{1, 0.0, 0.0, 0.8, true};
  };
  const PlannedShot r = rig.p._detail_better(detail, cand(35, 0.7));
  EXPECT_EQ(r.reframed, "outline");
  // a bad frame showing two faces has no outline: the best comes back
  RefineRig two;
  two.frame = [](const PlannedShot&) { return DetailFrame{2, 0.0, 0.5, 0.8, true}; };
  EXPECT_FALSE(two.p._detail_better(detail, cand(35, 0.7)).reframed);
}

TEST(DetailRefine, CornerSearchOrderAndConditions) {
  const ShotSpec detail = PLAN.shots[2];
  RefineRig rig;
  rig.frame = [](const PlannedShot&) { return DetailFrame{1, 0.0, 0.0, 0.2, true}; };  // never passes
  PlannedShot main = cand(35, 0.7);
  main.frame = DetailFrame{1, 0.0, 0.0, 0.7, true};
  EXPECT_FALSE(rig.p._detail_corner(detail, &main));
  EXPECT_EQ(rig.p.evaluated.size(), 8u);
  const std::vector<double> want{35, -35, 20, -20, -35, 35, -20, 20};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(rig.p.evaluated[i].second, want[i]);
  // passes at the inclusive bounds 0.35 and 0.65
  for (double obj : {0.35, 0.65}) {
    RefineRig r;
    r.frame = [obj](const PlannedShot&) { return DetailFrame{1, 0.0, 0.0, obj, true}; };
    const auto c = r.p._detail_corner(detail, &main);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->reframed, "corner");
    EXPECT_EQ(*c->clip_mm, 2.0);  // side 1, end on: the first try
  }
  RefineRig r;
  r.frame = [](const PlannedShot&) { return DetailFrame{1, 0.0, 0.0, 0.5, true}; };
  main.frame->obj = 0.69;
  EXPECT_FALSE(r.p._detail_corner(detail, &main));  // neither outline nor a flat face
  main.reframed = "outline";
  EXPECT_TRUE(r.p._detail_corner(detail, &main));
  r.p.bmax.z = 999;
  EXPECT_FALSE(r.p._detail_corner(detail, &main));  // lower than tall_mm
  r.p.bmax.z = 1200;
  EXPECT_FALSE(r.p._detail_corner(std::nullopt, &main));
  EXPECT_FALSE(r.p._detail_corner(detail, nullptr));
}

}  // namespace
}  // namespace orvex_revirazo
