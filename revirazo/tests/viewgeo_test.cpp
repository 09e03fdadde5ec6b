// View reading: the budgeted caster, direction sets, ground walk, soft boxes in view, the
// classification on small analytic scenes, and the records, labels and kind decision.
#include "revirazo/orvex_viewgeo.h"
#include "revirazo/tests/analytic_probe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace vg = orvex_viewgeo;
namespace rv = orvex_revirazo;
using orx::Json;
using rv::Hit;
using rv::Vector;
using rv::testing::AnalyticProbe;

// A probe answering from a function, counting its calls.
class ScriptedProbe : public rv::Probe {
 public:
  using Fn = std::function<std::optional<Hit>(const Vector&, const Vector&, double)>;
  explicit ScriptedProbe(Fn f = {}) : fn(std::move(f)) {}
  std::optional<Hit> first(const Vector& o, const Vector& d, double max_mm, bool) override {
    ++rays;
    origins.push_back(o);
    return fn ? fn(o, d, max_mm) : std::nullopt;
  }
  Fn fn;
  std::vector<Vector> origins;
};

Hit at(double dist, double span = 1000.0, double height = 1000.0) {
  Hit h;
  h.dist = dist;
  h.span_mm = span;
  h.height_mm = height;
  h.normal = Vector{0, 0, 1};
  return h;
}

// A clock the test moves by hand.
struct HandClock {
  double now = 100.0;
  int reads = 0;
  vg::Clock fn() {
    return [this] { return ++reads, now; };
  }
};

vg::Outcome outcome(const vg::ViewReading& r) { return {r.kind, r.why, r.lean}; }

void expect_near(const Vector& a, const Vector& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// ---------------------------------------------------------------------------------------------
// Caster

TEST(ViewgeoRays, RayCapIsExactAndCutTowardZero) {
  for (const auto& [cap, allowed] : std::vector<std::pair<double, int>>{{0, 0}, {3, 3}, {2.9, 2}, {-1, 0}}) {
    ScriptedProbe probe;
    HandClock clock;
    vg::Rays_ rays(probe, clock.fn(), 5.0, cap);
    int cast = 0;
    try {
      for (int i = 0; i < 10; ++i) rays.first({}, {1, 0, 0}, 10.0), ++cast;
    } catch (const vg::Over_&) {
    }
    EXPECT_EQ(cast, allowed) << cap;
    EXPECT_EQ(rays.n, allowed);
    EXPECT_EQ(probe.rays, allowed);
    if (allowed == 0) {
      EXPECT_EQ(clock.reads, 1) << "only the constructor reads the clock";
    }
    EXPECT_THROW(rays.first({}, {1, 0, 0}, 10.0), vg::Over_) << "a spent cap stays spent";
  }
  ScriptedProbe probe;
  for (double bad : {double(NAN), double(INFINITY), 1e300}) EXPECT_THROW(vg::Rays_(probe, vg::monotonic_s, 1.0, bad), orx::ValueError);
}

TEST(ViewgeoRays, TimeBudgetAtTheDeadlineStillCasts) {
  ScriptedProbe probe;
  HandClock clock;
  vg::Rays_ rays(probe, clock.fn(), 0.0, 10);
  EXPECT_NO_THROW(rays.first({}, {1, 0, 0}, 1.0));
  clock.now += 1e-9;
  EXPECT_THROW(rays.first({}, {1, 0, 0}, 1.0), vg::Over_);
  EXPECT_EQ(rays.n, 1);
  EXPECT_EQ(probe.rays, 1);
}

TEST(ViewgeoRays, CountsHitsNearHitsAndFailures) {
  std::vector<std::optional<Hit>> answers{at(50.0), at(50.000001), std::nullopt};
  std::size_t i = 0;
  ScriptedProbe probe([&](const Vector&, const Vector&, double) { return answers[i++]; });
  vg::Rays_ rays(probe, vg::monotonic_s, 5.0, 10);
  for (int k = 0; k < 3; ++k) rays.first({}, {0, 0, 1}, 100.0);
  EXPECT_EQ(rays.n, 3);
  EXPECT_EQ(rays.hits, 2);
  EXPECT_EQ(rays.near, 1);
  probe.fn = [](const Vector&, const Vector&, double) -> std::optional<Hit> { throw std::runtime_error("grid gone"); };
  EXPECT_THROW(rays.first({}, {0, 0, 1}, 100.0), std::runtime_error);
  EXPECT_EQ(rays.n, 4) << "a failing ray is counted before the probe is asked";
  EXPECT_EQ(rays.left, 6);
}

TEST(ViewgeoRays, RingsFramesAndCounts) {
  EXPECT_TRUE(vg::_ring(0, 30.0).empty());
  EXPECT_TRUE(vg::_ring(-1, 30.0).empty());
  const auto flat = vg::_ring(4, 90.0);
  ASSERT_EQ(flat.size(), 4u);
  const double c = std::cos(rv::radians(90.0));
  EXPECT_GT(c, 0.0);
  expect_near(flat[0], {1, 0, c});
  expect_near(flat[1], {0, 1, c});
  expect_near(flat[2], {-1, 0, c});
  expect_near(flat[3], {0, -1, c});
  EXPECT_EQ(flat[0].z, c);
  for (const Vector& d : vg::_ring(3, 0.0)) EXPECT_EQ(d, (Vector{0, 0, 1}));

  const auto f = vg::_frame_dirs({0, 1, 0}, 0.6, 0.4);
  ASSERT_EQ(f.size(), 5u);
  expect_near(f[0], {0, 1, 0});
  expect_near(f[1], rv::unit({-0.3, 1, -0.2}));
  expect_near(f[2], rv::unit({-0.3, 1, 0.2}));
  expect_near(f[4], rv::unit({0.3, 1, 0.2}));
  const auto down = vg::_frame_dirs({0, 0, -1}, 0.6, 0.4);
  expect_near(down[4], rv::unit({0.3, 0.2, -1}));  // right (1, 0, 0), up (0, 1, 0)

  ScriptedProbe probe([](const Vector&, const Vector& d, double) -> std::optional<Hit> {
    if (d.x > 0.5) return at(10.0);
    return std::nullopt;
  });
  vg::Rays_ rays(probe, vg::monotonic_s, 5.0, 10);
  EXPECT_EQ(vg::_count(rays, {}, {}, 100.0), 0);
  EXPECT_EQ(rays.n, 0);
  EXPECT_EQ(vg::_count(rays, {}, vg::_ring(4, 90.0), 100.0), 1);
  EXPECT_EQ(rays.n, 4);
}

// ---------------------------------------------------------------------------------------------
// Ground walk, box points, soft boxes

// Surfaces straight below the origin at the given depths; `shell` marks enclosing shells.
ScriptedProbe stacked(std::vector<double> depths, std::vector<bool> shell = {}) {
  return ScriptedProbe([depths, shell](const Vector& o, const Vector&, double max_mm) -> std::optional<Hit> {
    const double start = -o.z;
    for (std::size_t i = 0; i < depths.size(); ++i)
      if (depths[i] >= start && depths[i] - start <= max_mm) {
        const bool s = i < shell.size() && shell[i];
        return at(depths[i] - start, s ? 100000.0 : 1000.0, s ? 100000.0 : 1000.0);
      }
    return std::nullopt;
  });
}

TEST(ViewgeoGround, WalksThroughEverySurfaceToTheLowestNonShell) {
  struct Case {
    std::vector<double> depths;
    std::vector<bool> shell;
    std::optional<double> want;
    std::int64_t rays;
  };
  std::vector<double> thirteen;
  for (int i = 1; i <= 13; ++i) thirteen.push_back(1000.0 * i);
  const std::vector<Case> cases{
      {{}, {}, std::nullopt, 1},
      {{1500.0, 5500.0}, {}, 5500.0, 3},
      {{0.0}, {}, 0.0, 2},
      {{3000.0}, {true}, std::nullopt, 2},
      {{1000.0, 3000.0}, {false, true}, 1000.0, 3},
      {thirteen, {}, 12000.0, 12},
      {{400001.0}, {}, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    ScriptedProbe probe = stacked(c.depths, c.shell);
    vg::Rays_ rays(probe, vg::monotonic_s, 5.0, 100);
    EXPECT_EQ(vg::_ground_below(rays, {0, 0, 0}), c.want) << c.depths.size();
    EXPECT_EQ(rays.n, c.rays);
  }
  // An object 99999.9 mm tall is ground, not a shell.
  ScriptedProbe tall([](const Vector& o, const Vector&, double) -> std::optional<Hit> {
    if (o.z < -100.0) return std::nullopt;
    return at(100.0, 200000.0, 99999.9);
  });
  vg::Rays_ rays(tall, vg::monotonic_s, 5.0, 100);
  EXPECT_EQ(vg::_ground_below(rays, {0, 0, 0}), 100.0);
}

TEST(ViewgeoGround, BoxPointsInTheirOrder) {
  const auto pts = vg::_box_points({0, 0, 0}, {2, 4, 6});
  ASSERT_EQ(pts.size(), 27u);
  EXPECT_EQ(pts[0], (Vector{0, 0, 0}));
  EXPECT_EQ(pts[1], (Vector{0, 0, 3}));
  EXPECT_EQ(pts[13], (Vector{1, 2, 3}));
  EXPECT_EQ(pts[26], (Vector{2, 4, 6}));
}

TEST(ViewgeoSoft, BoxesInTheWidenedFrame) {
  const Vector eye{0, 0, 0}, fwd{0, 1, 0};
  auto ahead = [](double y) { return rv::Box{{-10, y, -10}, {10, y + 20, 10}}; };
  const std::vector<rv::Box> five{ahead(100), ahead(200), ahead(300), ahead(400), ahead(500)};
  EXPECT_EQ(vg::soft_in_view({}, eye, fwd, 0.6, 0.4), 0);
  EXPECT_EQ(vg::soft_in_view(five, eye, fwd, 0.6, 0.4), 3);
  EXPECT_EQ(vg::soft_in_view(five, eye, fwd, 0.6, 0.4, 0), 1);
  EXPECT_EQ(vg::soft_in_view({{{-10, -200, -10}, {10, -100, 10}}}, eye, fwd, 0.6, 0.4, 0), 0) << "wholly behind";
  EXPECT_EQ(vg::soft_in_view({{{-10, -200, -10}, {10, 100, 10}}}, eye, {0, -1, 0}, 0.6, 0.4), 1) << "holds the eye";
  // A point exactly on the widened edge: x = z * tan_h * 1.1 at depth 100 (tan_h 0.5 -> 55).
  EXPECT_EQ(vg::soft_in_view({{{55, 100, 0}, {60, 100, 0}}}, eye, fwd, 0.5, 0.4), 1);
  EXPECT_EQ(vg::soft_in_view({{{55.001, 100, 0}, {60, 100, 0}}}, eye, fwd, 0.5, 0.4), 0);
  EXPECT_EQ(vg::soft_in_view(five, eye, {0, 0, 0}, 0.6, 0.4), 0) << "a zero view sees only boxes around the eye";
  EXPECT_EQ(vg::soft_in_view({ahead(-10)}, eye, {0, 0, 0}, 0.6, 0.4), 1);
}

// ---------------------------------------------------------------------------------------------
// Classification

// A closed room 6 m square, 2.8 m high, around the origin.
AnalyticProbe room() {
  using rv::testing::box;
  return AnalyticProbe({box(1, {-3000, -3000, -50}, {3000, 3000, 0}), box(2, {-3000, -3000, 2800}, {3000, 3000, 2850}),
                        box(3, {-3050, -3000, 0}, {-3000, 3000, 2800}), box(4, {3000, -3000, 0}, {3050, 3000, 2800}),
                        box(5, {-3000, -3050, 0}, {3000, -3000, 2800}), box(6, {-3000, 3000, 0}, {3000, 3050, 2800})});
}

// Open ground: a wide thin plane at z = 0 (and optionally a wall ahead along +x).
AnalyticProbe ground(bool wall_ahead = false) {
  AnalyticProbe p({rv::testing::plane(1, {0, 0, 0}, {0, 0, 1}, {-1e6, -1e6, 0}, {1e6, 1e6, 0})});
  if (wall_ahead) p.shapes.push_back(rv::testing::box(2, {2000, -5000, 0}, {2100, 5000, 3000}));
  return p;
}

Vector pitched(double deg) { return {std::cos(rv::radians(deg)), 0.0, -std::sin(rv::radians(deg))}; }

TEST(ViewgeoRead, ErrorBudgetAndTheFirstTwentyOneRays) {
  ScriptedProbe never;
  vg::ViewReading r = vg::read(never, {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(r.why, "error");
  EXPECT_EQ(r.rays, 0);
  EXPECT_EQ(r.pitch_deg, 0.0);
  EXPECT_EQ(never.rays, 0);

  r = vg::read(never, {0, 0, 0}, {1, 0, 0}, 0.0, 0.6, 0.4, vg::monotonic_s, 2.0, 0);
  EXPECT_EQ(outcome(r), (vg::Outcome{"", "budget", ""}));
  EXPECT_EQ(r.rays, 0);
  EXPECT_EQ(r.cover, 0);

  AnalyticProbe closed = room();
  r = vg::read(closed, {0, 0, 1500}, {1, 0, 0});
  EXPECT_EQ(outcome(r), (vg::Outcome{"interior", "enclosed", ""}));
  EXPECT_EQ(r.rays, 21);
  EXPECT_EQ(r.cover, 9);
  EXPECT_EQ(r.walls, 12);
  EXPECT_FALSE(r.floor_mm);
  EXPECT_EQ(r.height_mm, 0.0);

  ScriptedProbe touching([](const Vector&, const Vector&, double) { return std::optional<Hit>(at(20.0)); });
  r = vg::read(touching, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(outcome(r), (vg::Outcome{"", "inside", ""}));

  r = vg::read(never, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(outcome(r), (vg::Outcome{"", "empty", ""}));
  EXPECT_EQ(r.rays, 28);
  EXPECT_EQ(r.cover, 0);
  EXPECT_EQ(r.walls, 0);
  EXPECT_FALSE(r.floor_mm);
}

TEST(ViewgeoRead, ReadsFromJustBeyondTheNearClip) {
  for (const auto& [near, x] : std::vector<std::pair<double, double>>{{0.0, 0.0}, {200.0, 210.0}, {-5.0, 0.0}}) {
    ScriptedProbe probe;
    vg::read(probe, {0, 0, 0}, {2, 0, 0}, near);
    ASSERT_FALSE(probe.origins.empty());
    EXPECT_NEAR(probe.origins[0].x, x, 1e-9) << near;
  }
}

TEST(ViewgeoRead, OpenSkyTable) {
  struct Case {
    const char* name;
    double z, pitch;
    bool wall, frame_check;
    vg::Outcome want;
  };
  const std::vector<Case> cases{
      {"aerial at 15 deg from 20 m", 20000, 15.0, false, true, {"aerial", "high_down", ""}},
      {"within the tolerance", 20000, 14.9999995, false, true, {"aerial", "high_down", ""}},
      {"below the tolerance", 20000, 14.99, false, true, {"", "mid_air", "aerial"}},
      {"street level, level view", 1600, 0.0, false, true, {"exterior", "open", ""}},
      {"street level pitched 8 deg", 1600, 8.0, false, true, {"", "mid_air", "exterior"}},
      {"blocked close in front", 1600, 0.0, true, true, {"", "near_block", "exterior"}},
      {"blocked, frame check off", 1600, 0.0, true, false, {"exterior", "open", ""}},
  };
  for (const Case& c : cases) {
    AnalyticProbe probe = ground(c.wall);
    const vg::ViewReading r = vg::read(probe, {0, 0, c.z}, pitched(c.pitch), 0.0, 0.6, 0.4, vg::monotonic_s,
                                       vg::TIME_BUDGET_S, vg::MAX_RAYS, c.frame_check);
    EXPECT_EQ(outcome(r), c.want) << c.name;
    if (c.wall) {
      EXPECT_EQ(r.near, 5) << c.name;
    }
    EXPECT_EQ(r.height_mm, c.z) << c.name;
  }
}

TEST(ViewgeoRead, BudgetSpentDuringTheGroundWalkKeepsTheEarlierMeasures) {
  AnalyticProbe probe = ground();
  // 21 cover and wall rays, 2 for the floor (ground, then nothing below), 1 ground ray.
  const vg::ViewReading r = vg::read(probe, {0, 0, 1600}, {1, 0, 0}, 0.0, 0.6, 0.4, vg::monotonic_s, 2.0, 24);
  EXPECT_EQ(r.why, "budget");
  EXPECT_EQ(r.kind, "");
  EXPECT_EQ(r.rays, 24);
  EXPECT_EQ(r.floor_mm, 1600.0);
  EXPECT_EQ(r.height_mm, 0.0);
  EXPECT_EQ(r.cover, 0);
}

// ---------------------------------------------------------------------------------------------
// Records, labels, decision

TEST(ViewgeoRecords, RecordOf) {
  EXPECT_EQ(orx::dumps(vg::record_of(nullptr)),
            R"({"kind": "", "why": "", "lean": "", "h": 0, "pitch": 0, "cover": 0, "walls": 0, "label": ""})");
  Json r = vg::record_of(Json{{"height_mm", 2.5}, {"pitch_deg", -3.5}, {"cover", 7.9}, {"kind", "attic"}, {"lean", "aerial"}});
  EXPECT_EQ(r["h"], 2);
  EXPECT_EQ(r["pitch"], -4);
  EXPECT_EQ(r["cover"], 7);
  EXPECT_EQ(r["kind"], "");
  EXPECT_EQ(r["lean"], "aerial");
  r = vg::record_of(Json{{"why", "label"}, {"label", "exterior"}});
  EXPECT_EQ(r["why"], "label");
  EXPECT_EQ(r["label"], "exterior");
  EXPECT_EQ(r["kind"], "");
  EXPECT_EQ(r["h"], 0);
  EXPECT_THROW(vg::record_of(Json{{"height_mm", "tall"}}), orx::TypeError);
  EXPECT_THROW(vg::record_of(Json{{"height_mm", NAN}}), orx::ValueError);
  vg::ViewReading reading;
  reading.kind = "interior", reading.why = "enclosed", reading.height_mm = 3.5, reading.cover = 9;
  EXPECT_EQ(vg::record_of(reading)["h"], 4);
}

TEST(ViewgeoRecords, KeepLabelKinds) {
  struct Case {
    const char* key;
    Json shot;
    const char* mode;
    const char* kind;
    const char* shot_word;
  };
  const std::vector<Case> cases{
      {"detail", Json::object(), "exterior", "interior", "detail"},
      {"hero", Json::object(), "exterior", "exterior", "hero"},
      {"hero", Json::object(), "interior", "interior", "hero"},
      {"hero", Json::object(), "", "", "hero"},
      {"x", Json{{"of", "street"}}, "interior", "exterior", "street"},
      {"alt0", Json{{"of", "aerial"}}, "interior", "aerial", "aerial"},
      {"", nullptr, "", "", ""},
  };
  for (const Case& c : cases) {
    const Json l = vg::keep_label(c.key, c.shot, c.mode);
    EXPECT_EQ(l["kind"], c.kind) << c.key << " " << c.mode;
    EXPECT_EQ(l["shot"], c.shot_word);
  }
  const Json l = vg::keep_label("hero34", Json{{"eye", {1234.56, 7.04, 1500}}, {"through_wall", 1}, {"alt", "eye"}, {"kind", "level"}});
  EXPECT_EQ(orx::dumps(l), R"({"kind": "", "shot": "hero34", "eye": [1234.6, 7.0, 1500.0], "through_wall": true, "alt": "eye", "frame": "level"})");
  EXPECT_EQ(vg::keep_label("detail", Json::object())["eye"], Json::array({0.0, 0.0, 0.0}));
  const Json two = vg::keep_label("detail", Json{{"eye", {1, 2}}});
  EXPECT_EQ(two["eye"].size(), 2u);
  EXPECT_EQ(vg::label_kind(two, {1, 2, 0}), "") << "a two-coordinate eye is never accepted";
}

TEST(ViewgeoRecords, LabelKindAndDecide) {
  const Json label{{"kind", "exterior"}, {"eye", {0, 0, 0}}};
  EXPECT_EQ(vg::label_kind(label, {300, 400, 0}), "exterior");
  EXPECT_EQ(vg::label_kind(label, {300, 400, 1}), "");
  EXPECT_EQ(vg::label_kind("exterior", {0, 0, 0}), "");
  EXPECT_EQ(vg::label_kind(Json{{"kind", ""}, {"eye", {0, 0, 0}}}, {0, 0, 0}), "");
  EXPECT_EQ(vg::label_kind(Json{{"kind", "aerial"}, {"eye", {0, "up", 0}}}, {0, 0, 0}), "");
  EXPECT_EQ(vg::label_kind(Json{{"kind", "aerial"}, {"eye", {0, "10", 0}}}, {0, 0, 0}), "aerial");
  EXPECT_EQ(vg::label_kind(Json{{"kind", "aerial"}, {"eye", nullptr}}, {0, 0, 0}), "");

  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(vg::decide(), (P{"interior", "default"}));
  EXPECT_EQ(vg::decide("", "", "aerial"), (P{"interior", "default"}));
  EXPECT_EQ(vg::decide("", "exterior", "", "", "interior"), (P{"interior", "label"}));
  EXPECT_EQ(vg::decide("aerial", "", "", "", "interior"), (P{"aerial", "chosen"}));
  EXPECT_EQ(vg::decide("", "", "", "exterior", "", "interior"), (P{"exterior", "name"}));
  EXPECT_EQ(vg::decide("", "", "exterior", "interior"), (P{"exterior", "ai"}));
  EXPECT_EQ(vg::decide("", "", "", "", "", "aerial"), (P{"aerial", "lean"}));
  EXPECT_EQ(vg::decide("", "aerial"), (P{"aerial", "geo"}));
}

}  // namespace
