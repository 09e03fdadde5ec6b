// The smart-camera shot planner: measures a subject and its room or site through a ray probe,
// searches each shot kind over azimuths and lenses under time budgets, and returns a plan,
// one bounded step at a time. It never touches the host: the probe is its only view of the
// scene, and time is read only through the clock given to the constructor.
//
// The placement, sight, foreground, evaluation and detail-frame methods are virtual so that
// the search, the steps, the refinement and the alternatives can be driven with scripted
// candidates in tests.
#pragma once

#include "core/orx_json.h"
#include "revirazo/orvex_revirazo.h"
#include "revirazo/orvex_revirazo_records.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvex_revirazo {

using Clock = std::function<double()>;

// Seconds of the system's monotonic clock.
double monotonic_seconds();

// Whole millimetres, halves to even; ValueError for a value that is not finite.
double whole_mm(double x);

// A filter over recorded candidates (alternatives pass).
using Keep = std::function<bool(const PlannedShot&)>;

class Planner {
 public:
  static constexpr double CAM_LOOKS_COS = 0.866;
  static constexpr double CAM_LEVEL_MAX = 0.7;
  static constexpr int VIS_NX = 6;
  static constexpr int VIS_NY = 4;
  static constexpr int VIS_MIN_CELLS = 3;
  static constexpr double DETAIL_HUG_MM = 150.0;
  static constexpr std::array<double, 8> DETAIL_EDGE_STEPS{0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2};
  static constexpr std::array<double, 9> CLIP_GRID_X{-1, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1};
  static constexpr std::array<double, 8> CLIP_GRID_Y{-1, -0.8, -0.6, -0.4, -0.2, 0, 0.4, 0.8};
  static constexpr std::array<double, 5> FG_X{-0.8, -0.4, 0.0, 0.4, 0.8};
  static constexpr std::array<double, 3> FG_Y{-0.7, 0.0, 0.7};
  static constexpr std::array<double, 7> SHARE_X{-0.9, -0.6, -0.3, 0.0, 0.3, 0.6, 0.9};
  static constexpr std::array<double, 5> SHARE_Y{0.8, 0.4, 0.0, -0.4, -0.8};
  static const std::map<std::string, std::vector<std::string>> FAVOR_KINDS;

  // `opts` none or empty gives an empty record. Casts no ray and reads no clock.
  Planner(Probe& probe, const Vector& bmin, const Vector& bmax, std::vector<Sample> samples,
          const orx::Json& opts = nullptr, Clock clock = monotonic_seconds);
  virtual ~Planner() = default;
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;

  Probe& probe;
  Vector bmin, bmax;
  std::vector<Sample> samples_all;
  orx::Json opts;
  Clock clock;
  orx::Json why = orx::Json::object();  // reject reason -> count, over the planner's life
  PlanEnv env;
  std::optional<PlanResult> result;
  std::optional<PlanBase> _base;
  bool _reused = false;
  int _step_i = 0;
  int _steps = 0;

  // Run members (set by `begin`).
  struct QueueEntry {
    std::string tag;  // "measure", "base", "shot", "tight", "tight_shot"
    std::optional<PlanBase> base;
    std::optional<ShotSpec> spec;
  };
  double _t_start = 0.0, _t0 = 0.0, _last = 0.0;
  std::optional<double> _tight_t0;
  long long _rays0 = 0;
  ShotTable _shots;
  std::vector<double> _used;
  std::optional<ExtraShotsResult> _more;
  std::deque<QueueEntry> _queue;
  std::string _mode;
  bool _mode_auto = false;
  bool _begun = false;

  // Construction, clock and rejects.
  double _now() const { return clock(); }
  void _reject(const std::string& reason);
  std::string _mode_req() const;
  const std::optional<PlanBase>& base() const { return _base; }
  std::pair<int, int> progress() const;

  // Planning steps.
  PlanResult plan(const std::optional<PlanBase>& base = std::nullopt);
  void begin(const std::optional<PlanBase>& base = std::nullopt);
  bool step();
  void _measure_step();
  void _start_search(const PlanBase& base);
  void _finish_plan();

  // Search and ranking.
  std::optional<PlannedShot> _search(const ShotSpec& spec, const std::vector<double>& used);
  void _record(const std::string& name, const std::optional<PlannedShot>& cand);
  static bool _main_ok(const std::optional<PlannedShot>& cand);
  static std::pair<int, double> _rank(const PlannedShot& cand);

  // Measuring.
  std::optional<double> _floor_below(const Vector& p, double max_mm);
  std::optional<double> _ceiling_above(const Vector& p, double min_z, double max_mm);
  void _measure(const Plan& plan);
  std::vector<int> _against(const Plan& plan, const Vector& c, const std::vector<Vector>& corners,
                            const std::vector<Vector>& axes, double free_z,
                            const std::vector<std::optional<double>>& raw);
  std::string _detect_mode(const Plan& plan);
  bool _solid_above(const Vector& p, double min_z, double max_mm);
  static std::vector<ShotSpec> _adjust(const Plan& plan, const orx::Json& opts);
  void _measure_ext(const Plan& plan);
  std::vector<int> _camera_votes(const std::vector<Vector>& axes, double max_d);

  // Limits, ground, sight lines and lens shift.
  double _eye_z(const ShotSpec& sh) const;
  double _max_fill(const ShotSpec& sh) const;
  bool _frame_ok(const std::optional<FrameExtent>& ex, const ShotSpec& sh) const;
  bool _indoors(const Vector& eye);
  bool _outdoors(const Vector& eye);
  std::optional<double> _ground_at(double x, double y);
  std::pair<double, bool> _ground_for(const Vector& d, double dd, double half);
  std::optional<double> _sight(const Vector& eye, double dd, double half);
  bool _clear(const Vector& eye, const Vector& fwd);
  double _shift_limit(const ShotSpec& sh) const;
  std::vector<Vector> _tight_corners(const Vector& d) const;
  static PlannedShot& _with_shift(PlannedShot& shot, const Vector& eye, const Vector& fwd, double s);

  // Placement. `_placed` starts the shot every placement returns: no margin, no shift, not
  // through a wall, the eye's height above `floor_z` in whole millimetres.
  PlannedShot _placed(const char* kind, double lens, const ShotSpec& sh, const Vector& eye, const Vector& target,
                      double eye_above_floor) const;
  virtual std::optional<PlannedShot> _place(const ShotSpec& sh, const Vector& d);
  std::optional<PlannedShot> _place_level(const ShotSpec& sh, const Vector& d, double lens);
  std::optional<PlannedShot> _place_level_ext(const ShotSpec& sh, const Vector& d, double lens);
  std::optional<PlannedShot> _place_clip(const ShotSpec& sh, const Vector& d, double lens);
  bool _clip_wedge_empty(const Vector& eye, const Vector& fwd, double near, double th, double tv, const Vector& wall,
                         const Vector& nv);
  std::optional<PlannedShot> _place_detail(const ShotSpec& sh, const Vector& d, double lens);
  bool _detail_clear(const Vector& eye, const Vector& aim, double focus);
  std::optional<double> _top_under(double x, double y);
  std::optional<Vector> _detail_edge(const Vector& aim);
  std::optional<Vector> _detail_point(const Vector& aim, const Vector& d) const;
  std::optional<PlannedShot> _place_aerial(const ShotSpec& sh, const Vector& d, double lens);

  // Sight, foreground and evaluation. `_look` gives none when the subject's middle is hidden;
  // with `centre_only` a passed test gives (1, 1) without measuring further.
  virtual std::optional<std::pair<double, double>> _look(const PlannedShot& cand, bool detail,
                                                         bool centre_only = false);
  std::optional<double> _frame_vis(const PlannedShot& cand, const std::function<bool(const Vector&)>& seen);
  virtual std::pair<double, double> _foreground(const PlannedShot& cand);
  virtual std::optional<PlannedShot> _evaluate(const ShotSpec& sh, double az, const std::vector<double>& used);
  double _room_out(const PlannedShot& shot) const;

  // Detail frame and refinement.
  virtual std::optional<DetailFrame> _detail_frame(const PlannedShot& cand);
  PlannedShot _detail_better(const ShotSpec& sh, PlannedShot best, bool others = true);
  std::optional<PlannedShot> _detail_outline(const ShotSpec& sh, const PlannedShot& best, const DetailFrame& frame,
                                             const std::vector<double>& angles);
  std::optional<PlannedShot> _detail_corner(const std::optional<ShotSpec>& sh, const PlannedShot* main);

  // Alternatives and extra shots of a finished plan.
  AlternativesResult alternatives();
  ExtraShotsResult more();
  bool _alt_good(const PlannedShot& cand, const PlannedShot* main) const;
  bool _alt_same(const PlannedShot& a, const PlannedShot& b) const;
  std::set<std::string> _favored() const;
  double _frame_share(const PlannedShot& cand);

  // The pass context of one alternatives call (rescoring and variants).
  struct AltPass {
    double t0 = 0.0;
    Plan plan;
    std::map<std::string, ShotSpec> specs;
    std::map<std::string, PlannedShot> mains;
    std::optional<PlannedShot> hero;
  };
  bool _alt_over(const AltPass& pass) const;
  std::optional<PlannedShot> _rescore(const AltPass& pass, const std::string& name, const Keep& keep, int limit = 2);
  std::optional<PlannedShot> _variant(const AltPass& pass, const std::string& name,
                                      const std::function<void(ShotSpec&)>& changes);
  static bool _low_filter(const PlannedShot& cand);
  static bool _other_side_filter(const PlannedShot& cand, const PlannedShot& hero);

 private:
  std::optional<PlannedShot> _best_of(const ShotSpec& sh, const std::vector<double>& azs, bool tight, double t0,
                                      const Plan& plan);
};

}  // namespace orvex_revirazo
