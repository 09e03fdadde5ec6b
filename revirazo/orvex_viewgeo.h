// View reading: what a camera looks at, told from a bounded number of rays through a probe.
//
// `read` casts at most MAX_RAYS rays (within TIME_BUDGET_S seconds) from a camera's eye through
// a `Probe` and classifies the view as interior, exterior or aerial, or leaves the kind open with
// a lean; every reading carries a reason word and the figures it measured. Around it: the compact
// record of a reading (`record_of`), the view label that a camera kept from a planned shot
// carries (`keep_label`, `label_kind`), the precedence of a camera's view-kind hints (`decide`)
// and the count of boxes in a camera's view (`soft_in_view`).
//
// Host-free: the scene is reached only through the probe. Lengths are millimetres, angles at
// the interfaces degrees, times seconds, z up. Records that are stored or logged (`ViewRecord`,
// `ViewLabel`) are ordered Json objects with their keys in the fixed order.
#pragma once

#include "core/orx_json.h"
#include "revirazo/orvex_revirazo.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_viewgeo {

using orvex_revirazo::Box;
using orvex_revirazo::Hit;
using orvex_revirazo::Probe;
using orvex_revirazo::Vector;
using Clock = std::function<double()>;

// ---------------------------------------------------------------------------------------------
// Kinds, reason words and constants

inline const std::array<std::string, 3> KINDS{"interior", "exterior", "aerial"};
bool is_kind(const std::string& s);

inline constexpr const char* WHY_ENCLOSED = "enclosed";
inline constexpr const char* WHY_OPEN = "open";
inline constexpr const char* WHY_HIGH_DOWN = "high_down";
inline constexpr const char* WHY_PORCH = "porch";
inline constexpr const char* WHY_PART_COVER = "part_cover";
inline constexpr const char* WHY_NO_CEILING = "no_ceiling";
inline constexpr const char* WHY_PLAN = "plan_view";
inline constexpr const char* WHY_NEAR_BLOCK = "near_block";
inline constexpr const char* WHY_MID_AIR = "mid_air";
inline constexpr const char* WHY_NO_GROUND = "no_ground";
inline constexpr const char* WHY_INSIDE = "inside";
inline constexpr const char* WHY_EMPTY = "empty";
inline constexpr const char* WHY_BUDGET = "budget";
inline constexpr const char* WHY_ERROR = "error";
inline constexpr const char* WHY_LABEL = "label";

inline constexpr int COVER_RAYS = 9;
inline constexpr double COVER_LEAN_DEG = 30.0;
inline constexpr double COVER_REACH_MM = 30000.0;
inline constexpr int WALL_RAYS = 12;
inline constexpr double WALL_REACH_MM = 15000.0;
inline constexpr int INTERIOR_COVER_MIN = 7;
inline constexpr int INTERIOR_WALLS_MIN = 9;
inline constexpr int OPEN_COVER_MAX = 1;
inline constexpr double AERIAL_HEIGHT_MM = 20000.0;
inline constexpr double AERIAL_PITCH_DEG = 15.0;
inline constexpr double AERIAL_FAR_HEIGHT_MM = 60000.0;
inline constexpr double AERIAL_FAR_PITCH_DEG = 10.0;
inline constexpr double EXTERIOR_HEIGHT_MM = 6000.0;
inline constexpr double EXTERIOR_PITCH_DEG = 8.0;
inline constexpr double FRAME_NEAR_MM = 4000.0;
inline constexpr double FRAME_SPREAD = 0.5;
inline constexpr int FRAME_NEAR_MIN = 2;
inline constexpr double PLAN_PITCH_DEG = 60.0;
inline constexpr double PLAN_UP_MM = 1500.0;
inline constexpr double PLAN_WALL_REACH_MM = 8000.0;
inline constexpr double ROOM_HEIGHT_MM = 3000.0;
inline constexpr int LEAN_COVER_MIN = 4;
inline constexpr int PORCH_WALLS_MAX = 6;
inline constexpr int LEAN_WALLS_MIN = 7;
inline constexpr double INSIDE_NEAR_MM = 50.0;
inline constexpr int INSIDE_NEAR_MIN = 4;
inline constexpr double SHELL_MM = 100000.0;
inline constexpr double FLOOR_REACH_MM = 400000.0;
inline constexpr int DOWN_STEPS = 12;
inline constexpr int MAX_RAYS = 120;
inline constexpr double TIME_BUDGET_S = 2.0;
inline constexpr double SOFT_MARGIN = 0.1;
inline constexpr double LABEL_MOVED_MM = 500.0;

inline constexpr const char* LABEL_KEY = "revirazo";
inline const std::array<std::string, 7> SOURCES{"chosen", "label", "geo", "ai", "name", "lean", "default"};
inline const std::array<std::string, 2> UNSURE_KEEP{WHY_BUDGET, WHY_ERROR};
bool is_unsure(const std::string& why);

// Seconds on a monotonic clock: the default clock of a reading.
double monotonic_s();

// ---------------------------------------------------------------------------------------------
// Budgeted ray caster

// Thrown by the caster instead of casting once its ray cap or time budget is spent.
class Over_ : public std::exception {
 public:
  const char* what() const noexcept override { return ""; }
};

// All rays of one reading pass through one caster. It is a Probe (only `first`), so the
// geometry helpers that take a probe (`floor_below`) can walk through it and let Over_ pass.
class Rays_ : public Probe {
 public:
  // `max_rays` is cut toward zero; a value that is not finite or out of range raises
  // orx::ValueError (the reading then gets no record).
  Rays_(Probe& probe, Clock clock, double budget_s, double max_rays);

  // The probe's first hit, counted; `keep_target` is not passed on (the probe answers with its
  // own default). Throws Over_ before counting anything when a budget is spent.
  std::optional<Hit> first(const Vector& origin, const Vector& direction, double max_mm,
                           bool keep_target = false) override;

  Probe& probe;
  Clock clock;
  double end = 0.0;        // deadline in the clock's seconds
  std::int64_t left = 0;   // rays still allowed
  std::int64_t n = 0;      // rays cast
  std::int64_t hits = 0;   // rays that hit
  std::int64_t near = 0;   // hits within INSIDE_NEAR_MM
};

// `count` unit directions `lean_deg` from straight up, the first toward +x, turning toward +y.
std::vector<Vector> _ring(int count, double lean_deg);
// How many of `dirs`, cast from p with reach `reach`, hit something.
int _count(Rays_& rays, const Vector& p, const std::vector<Vector>& dirs, double reach);
// The centre of the frame, then lower left, upper left, lower right, upper right, halfway to
// the corners. `fwd` is taken as given (a unit vector); a vertical or zero `fwd` takes
// right = (1, 0, 0).
std::vector<Vector> _frame_dirs(const Vector& fwd, double tan_h, double tan_v);

// ---------------------------------------------------------------------------------------------
// Ground, box points, soft objects in view

// Depth below p of the lowest surface met walking down (at most DOWN_STEPS casts within
// FLOOR_REACH_MM) that is not an enclosing shell; none when there is none. Over_ passes.
std::optional<double> _ground_below(Rays_& rays, const Vector& p);
// The 27 points of a box: x outermost, z innermost, each axis lo, mid, hi.
std::vector<Vector> _box_points(const Vector& lo, const Vector& hi);
// How many boxes lie in the view (frame widened by SOFT_MARGIN) or contain the eye, counted in
// order and stopping once `limit` is reached (at least one box ends the count when limit <= 0).
int soft_in_view(const std::vector<Box>& boxes, const Vector& eye, const Vector& fwd, double tan_h, double tan_v,
                 int limit = 3);

// ---------------------------------------------------------------------------------------------
// View classification

struct ViewReading {
  std::string kind;
  std::string why = WHY_ERROR;
  std::string lean;
  std::int64_t cover = 0;
  std::int64_t walls = 0;
  double height_mm = 0.0;
  std::optional<double> floor_mm;
  double pitch_deg = 0.0;
  std::int64_t near = 0;
  std::int64_t rays = 0;

  // The record form, keys in the order above (floor_mm null when none).
  orx::Json to_json() const;
};

struct Outcome {
  std::string kind, why, lean;
  bool operator==(const Outcome&) const = default;
};

// Reads the view from `eye` along `fwd` (any length). `near_mm` > 0 reads from just beyond the
// near clipping plane. A zero direction gives why "error" without a ray; a spent budget gives
// why "budget" with the measures taken so far; other failures (of the probe) propagate.
ViewReading read(Probe& probe, const Vector& eye, const Vector& fwd, double near_mm = 0.0, double tan_h = 0.6,
                 double tan_v = 0.4, const Clock& clock = monotonic_s, double budget_s = TIME_BUDGET_S,
                 double max_rays = MAX_RAYS, bool frame_check = true);
// The classifier inside `read`: the tests in order, measures written into `out`.
Outcome _read(Rays_& rays, ViewReading& out, const Vector& p, const Vector& fwd, double tan_h, double tan_v,
              bool frame_check);

// ---------------------------------------------------------------------------------------------
// Records, labels, the kind decision

// The compact record {kind, why, lean, h, pitch, cover, walls, label} of a reading or of any
// record holding some of its keys (null counts as empty). A value of a wrong type (a text where
// a number belongs, a figure that is not finite) raises orx::ValueError / orx::TypeError.
orx::Json record_of(const orx::Json& result);
orx::Json record_of(const ViewReading& reading);

// The label {kind, shot, eye, through_wall, alt, frame} of a kept shot. `shot` is the shot's
// record (keys `of`, `eye`, `through_wall`, `alt`, `kind` read; null counts as empty).
orx::Json keep_label(const std::string& key, const orx::Json& shot, const std::string& mode = "");

// The kind of a stored label while the camera's eye is within LABEL_MOVED_MM of the label's
// eye; empty for anything that is not a usable label. Never raises.
std::string label_kind(const orx::Json& label, const Vector& eye);

// (kind, source) by precedence: chosen, label, geo, ai place (interior/exterior only), name,
// lean, default interior.
std::pair<std::string, std::string> decide(const std::string& chosen = "", const std::string& geo = "",
                                           const std::string& place = "", const std::string& name = "",
                                           const std::string& label = "", const std::string& lean = "");

}  // namespace orvex_viewgeo
