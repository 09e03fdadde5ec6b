// The planner's settings tables and the lens tries of a shot spec.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>

namespace orvex_revirazo {

namespace {

constexpr double WIDE = 1.7777777777777777;  // 16 / 9

ShotSpec spec(std::string name, std::optional<std::string> kind, std::vector<double> lenses,
              std::vector<double> clip_lenses, std::vector<double> az, double pref, std::optional<double> fill,
              double aspect, double eye_low_mm, double eye_high_mm) {
  ShotSpec s;
  s.name = std::move(name);
  s.kind = std::move(kind);
  s.lenses = std::move(lenses);
  s.clip_lenses = std::move(clip_lenses);
  s.az = std::move(az);
  s.pref = pref;
  s.fill = fill;
  s.aspect = aspect;
  s.eye_low_mm = eye_low_mm;
  s.eye_high_mm = eye_high_mm;
  return s;
}

ShotSpec exterior(ShotSpec s, double max_shift, double max_fill) {
  s.max_shift = max_shift;
  s.max_fill = max_fill;
  return s;
}

}  // namespace

Plan make_plan() {
  Plan p;
  ShotSpec frontal = spec("frontal", std::nullopt, {35, 24, 16}, {35, 24}, {0, 5}, 0.0, 0.62, WIDE, 1100.0, 1500.0);
  frontal.refine_limit = 8.0;
  p.shots = {
      spec("hero34", std::nullopt, {35, 24, 16}, {35, 24}, {40, 30, 50, 20, 60}, 35.0, 0.62, WIDE, 1100.0, 1500.0),
      frontal,
      spec("detail", std::nullopt, {85, 50, 35}, {}, {35, 20, 50, 65}, 30.0, std::nullopt, 0.8, 0.0, 0.0),
      spec("context", std::nullopt, {24, 16}, {24}, {45, 30, 60, 75, 20}, 45.0, 0.3, WIDE, 1500.0, 1500.0),
  };
  return p;
}

PlanExt make_plan_ext() {
  PlanExt e;
  ShotSpec aerial = exterior(spec("aerial", "aerial", {24, 35}, {}, {45, 35, 55, 25, 65}, 45.0, 0.6, WIDE, 1600.0, 1600.0),
                             0.0, 0.9);
  aerial.pitch_deg = 30.0;
  e.shots = {
      exterior(spec("hero34", "level", {35, 24, 50, 16}, {}, {40, 30, 50, 20, 60}, 35.0, 0.66, WIDE, 1600.0, 1600.0),
               -1.0, 0.9),
      exterior(spec("frontal", "level", {35, 50, 24, 16}, {}, {0, 5}, 0.0, 0.66, WIDE, 1600.0, 1600.0), -1.0, 0.9),
      aerial,
      exterior(spec("street", "level", {24, 16}, {}, {30, 20, 40, 50}, 30.0, 0.9, WIDE, 1600.0, 1600.0), -1.0, 0.95),
  };
  return e;
}

void Plan::overlay(const PlanExt& ext) {
  wall_gap_mm = ext.wall_gap_mm;
  clear_mm = ext.clear_mm;
  block_mm = ext.block_mm;
  sky_mm = ext.sky_mm;
  max_dist_mm = ext.max_dist_mm;
  pull = ext.pull;
  tall_mm = ext.tall_mm;
  ground_reach_mm = ext.ground_reach_mm;
  ground_slope_nz = ext.ground_slope_nz;
  ground_back = ext.ground_back;
  aerial_pitch_min = ext.aerial_pitch_min;
  aerial_pitch_max = ext.aerial_pitch_max;
  min_vis = ext.min_vis;
  alt_angle_kinds = ext.alt_angle_kinds;
  alt_fg_kinds = ext.alt_fg_kinds;
  shots = ext.shots;
}

std::vector<ShotTry> tries_of(const ShotSpec& shot) {
  if (shot.tries && !shot.tries->empty()) return *shot.tries;
  static const std::vector<double> none;
  const std::vector<double>& clips = shot.clip_lenses ? *shot.clip_lenses : none;
  std::vector<ShotTry> out;
  bool done = clips.empty();
  const double shortest = done ? 0.0 : *std::min_element(clips.begin(), clips.end());
  auto add_clips = [&] {
    for (double c : clips) out.push_back({c, true});
    done = true;
  };
  for (double l : shot.lenses) {
    if (!done && l < shortest) add_clips();
    out.push_back({l, false});
  }
  if (!done) add_clips();
  return out;
}

}  // namespace orvex_revirazo
