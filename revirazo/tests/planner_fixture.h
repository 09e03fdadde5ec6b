// Shared pieces of the planner tests: analytic rooms and sites, a counting clock, and a
// planner whose evaluation, placement, sight, foreground and detail frame can be scripted.
#pragma once

#include "revirazo/orvex_revirazo_planner.h"
#include "revirazo/tests/analytic_probe.h"

#include <functional>
#include <map>
#include <vector>

namespace orvex_revirazo::testing {

// A closed room over [x0, x1] × [y0, y1], floor top at 0 and ceiling at `height`; walls and
// slabs 100 mm thick. Keys from 900 up.
inline std::vector<Shape> room(double x0, double x1, double y0, double y1, double height = 2700.0, bool ceiling = true) {
  std::vector<Shape> s{
      box(900, {x0 - 100, y0 - 100, -100}, {x1 + 100, y1 + 100, 0}),   // floor
      box(902, {x0 - 100, y1, 0}, {x1 + 100, y1 + 100, height}),       // north (+y)
      box(903, {x0 - 100, y0 - 100, 0}, {x1 + 100, y0, height}),       // south (-y)
      box(904, {x1, y0, 0}, {x1 + 100, y1, height}),                   // east (+x)
      box(905, {x0 - 100, y0, 0}, {x0, y1, height}),                   // west (-x)
  };
  if (ceiling) s.push_back(box(901, {x0 - 100, y0 - 100, height}, {x1 + 100, y1 + 100, height + 100}));
  return s;
}

// The demo layout: a sofa 2000 × 900 × 800 standing 100 mm in front of the north wall of a
// 6 × 5 m room.
struct SofaRoom {
  Vector bmin{-1000, 1500, 0}, bmax{1000, 2400, 800};
  std::vector<Shape> shapes() const {
    std::vector<Shape> s = room(-3000, 3000, -2500, 2500);
    s.push_back(box(1, bmin, bmax).target());
    return s;
  }
};

// A clock that advances one millisecond per ray cast through `probe`.
inline Clock counting_clock(const Probe& probe) {
  return [&probe] { return static_cast<double>(probe.rays) * 0.001; };
}

// A planner whose virtual steps can be replaced one by one.
class ScriptedPlanner : public Planner {
 public:
  using Planner::Planner;
  std::function<std::optional<PlannedShot>(const ShotSpec&, double, const std::vector<double>&)> evaluate;
  std::function<std::optional<PlannedShot>(const ShotSpec&, const Vector&)> place;
  std::function<std::optional<std::pair<double, double>>(const PlannedShot&, bool, bool)> look;
  std::function<std::pair<double, double>(const PlannedShot&)> foreground;
  std::function<std::optional<DetailFrame>(const PlannedShot&)> detail_frame;
  std::vector<std::pair<std::string, double>> evaluated;  // (spec name, az) in call order

  std::optional<PlannedShot> _evaluate(const ShotSpec& sh, double az, const std::vector<double>& used) override {
    evaluated.emplace_back(sh.name, az);
    return evaluate ? evaluate(sh, az, used) : Planner::_evaluate(sh, az, used);
  }
  std::optional<PlannedShot> _place(const ShotSpec& sh, const Vector& d) override {
    return place ? place(sh, d) : Planner::_place(sh, d);
  }
  std::optional<std::pair<double, double>> _look(const PlannedShot& c, bool detail, bool centre_only) override {
    return look ? look(c, detail, centre_only) : Planner::_look(c, detail, centre_only);
  }
  std::pair<double, double> _foreground(const PlannedShot& c) override {
    return foreground ? foreground(c) : Planner::_foreground(c);
  }
  std::optional<DetailFrame> _detail_frame(const PlannedShot& c) override {
    return detail_frame ? detail_frame(c) : Planner::_detail_frame(c);
  }
};

// A scored candidate as scripts hand them out.
inline PlannedShot cand(double az, double score, bool low_vis = false) {
  PlannedShot s;
  s.kind = "level";
  s.lens_mm = 35.0;
  s.aspect = 16.0 / 9.0;
  s.az = az;
  s.score = score;
  if (low_vis) s.low_vis = true;
  return s;
}

}  // namespace orvex_revirazo::testing
