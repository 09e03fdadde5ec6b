// The shot planner's records: the measurement record of a run, the plan result, the
// measurement snapshot a later run may take over, and the results of the alternatives and
// extra-shot passes. Each has a `to_json` in the key order the dialog and the golden tests
// read; optional members that are empty are left out (or written as null where the key is
// always there).
#pragma once

#include "core/orx_json.h"
#include "revirazo/orvex_revirazo.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_revirazo {

// Evidence of the automatic interior / exterior decision.
struct DetectRecord {
  bool small = false;
  bool roof = false;
  std::optional<int> walls;  // none when a roof was found
  double wide_mm = 0.0;      // whole millimetres
  bool operator==(const DetectRecord&) const = default;
};

// The measurement record and the state of the running search (member `env`).
struct PlanEnv {
  Vector c;
  std::vector<Vector> corners;
  double floor_z = 0.0;
  double ceil_z = 0.0;
  std::optional<bool> floor_found;  // read with default true
  bool has_roof = false;
  std::vector<std::optional<double>> walls;
  std::vector<Vector> axes;
  std::vector<int> against;         // read with a default of four zeros
  Vector front;
  std::optional<std::string> front_source;
  double tall = 0.0;
  bool ext = false;
  std::optional<DetectRecord> detect;
  std::optional<double> max_d;
  std::optional<std::vector<int>> cam_votes;
  std::vector<Sample> samples;
  std::optional<Vector> front_plan;
  int front_turn = 0;
  std::optional<double> aerial_h;
  double t0 = 0.0;
  Plan plan;
  bool clip = false;
  double shift = 0.0;
  bool shift_ok = false;
  std::map<std::string, std::vector<PlannedShot>> cands;
  std::vector<ShotSpec> shots_spec;
  bool tight = false;
};

// One entry of a plan's shots: the shot, or none for the error entry "no_position".
struct ShotEntry {
  std::string name;
  std::optional<PlannedShot> shot;
};

// The plan's shots in the order they were first stored; replacing keeps the place.
struct ShotTable {
  std::vector<ShotEntry> entries;
  void put(const std::string& name, std::optional<PlannedShot> shot);
  const ShotEntry* find(const std::string& name) const;
  // The placed shot of a name; none for an error entry or a name not stored.
  const PlannedShot* shot(const std::string& name) const;
};

struct PlanResult {
  bool ok = false;
  std::optional<std::string> error;  // "too_small" for a refused run
  ShotTable shots;
  std::vector<std::string> order;
  std::string mode;
  bool mode_auto = false;
  std::optional<DetectRecord> detect;
  bool clip = false;
  double max_shift = 0.0;
  Vector front;
  long long front_cameras = 0;
  std::optional<std::string> front_source;
  std::optional<Vector> front_plan;
  int front_turn = 0;
  orx::Json rejects = orx::Json::object();
  std::array<long long, 3> size_mm{};
  double floor_z_mm = 0.0;
  long long ms = 0;
  long long rays = 0;
  bool measure_reused = false;
  bool no_floor = false;
};

// A run's measurements, kept by the caller for a later run on the same subject. `bmin` and
// `bmax` name the subject they were measured for: another subject's snapshot is not taken over.
struct PlanBase {
  std::string mode_req;
  PlanEnv env;
  Plan plan;
  std::string mode;
  bool mode_auto = false;
  Vector bmin, bmax;
};

struct AlternativesResult {
  bool ok = false;
  std::optional<std::string> error;
  std::vector<PlannedShot> alts;
  std::optional<long long> ms;
  std::optional<long long> found;
};

struct ExtraShotsResult {
  bool ok = false;
  std::optional<std::string> error;
  std::vector<PlannedShot> shots;
  long long ms = 0;
};

orx::Json to_json(const Vector& v);
orx::Json to_json(const DetailFrame& f);
orx::Json to_json(const DetectRecord& d);
orx::Json to_json(const PlannedShot& s);
orx::Json to_json(const PlanResult& r);
orx::Json to_json(const AlternativesResult& r);
orx::Json to_json(const ExtraShotsResult& r);

}  // namespace orvex_revirazo
