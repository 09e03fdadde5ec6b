// Smart-camera geometry and probing: the host-free groundwork of the automatic shot planner.
//
// Vector and box arithmetic in millimetres (world axes, Z up), lens and frame arithmetic, the
// measurement of a subject in a camera's frame, camera placement (level, aerial, detail,
// through a wall), shot scores and the dominant wall direction, the ray probe interface, a box
// tree for ray queries, surface samples, floor / ceiling / wall probing, the site under a
// subject, the camera frame of a planned shot and the planner's settings tables.
//
// Everything here is stateless apart from a probe's ray counter and a built box index. Results
// that callers read by position are structs with their members in that order; "none" is an
// empty std::optional. The arithmetic is written to give the same doubles as the reference
// formulas to the last digit: no fused multiply-add (the folder builds with
// -ffp-contract=off), sums in the stated order, radians as deg * (pi / 180).
#pragma once

#include "core/orx_error.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvex_revirazo {

// ---------------------------------------------------------------------------------------------
// Errors of broken preconditions. An empty corner list raises orx::ValueError.

// A zero lens or aspect raises ZeroDivisionError (checked explicitly, since C++ would go on
// with an infinity); a probe operation that the probe does not provide, NotImplementedError.
using orx::NotImplementedError;
using orx::ZeroDivisionError;

// ---------------------------------------------------------------------------------------------
// Vectors and boxes

struct Vector {
  double x = 0.0, y = 0.0, z = 0.0;
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  bool operator==(const Vector&) const = default;
};

// An axis-aligned box; nothing checks that bmin lies below bmax.
struct Box {
  Vector bmin, bmax;
  bool operator==(const Box&) const = default;
};

// A horizontal direction of any length: only x and y count, so a Vector converts to one.
struct PlanDir {
  double x = 0.0, y = 0.0;
  PlanDir() = default;
  PlanDir(double x_, double y_) : x(x_), y(y_) {}
  PlanDir(const Vector& v) : x(v.x), y(v.y) {}  // NOLINT: a Vector serves as a plan direction
};

Vector add(const Vector& a, const Vector& b);
Vector sub(const Vector& a, const Vector& b);
Vector mul(const Vector& a, double k);
double dot(const Vector& a, const Vector& b);  // ((a.x*b.x + a.y*b.y) + a.z*b.z)
Vector cross(const Vector& a, const Vector& b);
double length(const Vector& a);
// a / |a|, or the zero vector when |a| is 1e-12 or less (or not a number).
Vector unit(const Vector& a);
// v turned about +Z by deg degrees (counter-clockwise seen from above).
Vector rot_z(const Vector& v, double deg);
// The eight corners: z outermost, x innermost, minimum first on each axis.
std::vector<Vector> bbox_corners(const Vector& bmin, const Vector& bmax);

// Degrees to radians and back, as the reference formulas convert them.
double radians(double deg);
double degrees(double rad);
// x rounded to `decimals` places, exact binary halves to the even digit (as "%.Nf" prints it).
double round_half_even(double x, int decimals);

// ---------------------------------------------------------------------------------------------
// Planner settings and constants

inline constexpr double HALF_SENSOR = 18.0;
inline const std::map<std::string, int> FRONT_TURNS{{"right", 1}, {"back", 2}, {"left", 3}};
inline constexpr double EDGE = 0.95;
inline constexpr double DETAIL_EYE_MAX_MM = 1700.0;
inline constexpr double DETAIL_AIM_MAX_MM = 1400.0;
inline constexpr double CORNER_END_MM = 150.0;
inline constexpr double VIS_CLEAR = 0.5;
inline constexpr double FLOOR_SPAN_MM = 2500.0;
inline constexpr double WALL_MIN_MM = 1200.0;
inline constexpr double FREE_EYE_MM = 1500.0;
inline constexpr int SITE_GRID = 9;
inline constexpr int SITE_MIN_CELLS = 2;
inline constexpr double SITE_LOW = 0.35;
inline constexpr double SITE_MAX_AREA = 0.6;
inline constexpr double SITE_ABOVE_MM = 100.0;
inline constexpr int SITE_PASSES = 3;

// One lens try of a shot: a focal length and whether it is a through-wall (clipped) shot.
struct ShotTry {
  double lens = 0.0;
  bool clip = false;
  bool operator==(const ShotTry&) const = default;
};

struct ShotSpec {
  std::string name;
  std::optional<std::string> kind;                // "level" or "aerial"; exterior specs only
  std::vector<double> lenses;                     // mm, in the order tried
  std::optional<std::vector<double>> clip_lenses; // missing or none: no through-wall tries
  std::vector<double> az;                         // deg from the subject's front, in the order tried
  double pref = 0.0;                              // preferred azimuth magnitude (deg)
  std::optional<double> fill;                     // none for the detail shot
  double aspect = 0.0;                            // width / height
  double eye_low_mm = 0.0, eye_high_mm = 0.0;
  std::optional<double> refine_limit, max_shift, max_fill, pitch_deg;
  std::optional<std::vector<ShotTry>> tries;      // explicit tries, set by the planner only
  // Set by the planner on copies: a fixed eye height, and the framing of detail variants.
  std::optional<double> eye_fixed_mm, detail_span, detail_corner;
  std::optional<bool> detail_low, corner_end;
};

// The keys that an exterior subject changes or adds (PLAN_EXT).
struct PlanExt {
  double wall_gap_mm = 800.0;
  double clear_mm = 500.0;
  double block_mm = 3000.0;
  double sky_mm = 3000.0;
  double max_dist_mm = 300000.0;
  std::vector<double> pull{1.0, 0.85, 0.72, 0.6, 0.5, 0.4, 0.3};
  double tall_mm = 0.0;
  double ground_reach_mm = 30000.0;
  double ground_slope_nz = 0.5;
  std::vector<double> ground_back{0.85, 0.7, 0.55, 0.4, 0.25};
  double aerial_pitch_min = 12.0;
  double aerial_pitch_max = 70.0;
  double min_vis = 0.25;
  std::vector<std::string> alt_angle_kinds{"aerial", "street"};
  std::vector<std::string> alt_fg_kinds{"hero34", "frontal", "street"};
  std::vector<ShotSpec> shots;
};

// The planner's settings, with the interior values (PLAN) as defaults. The keys that only an
// exterior subject has are empty until `overlay` writes them.
struct Plan {
  double budget_s = 2.5;
  int min_tries = 2;
  double refine_deg = 8.0;
  int samples = 24;
  double max_shift = 0.5;
  double max_fill = 0.85;
  double max_fill_context = 0.55;
  double wall_gap_mm = 300.0;
  double clear_mm = 200.0;
  std::vector<double> pull{1.0, 0.85, 0.72, 0.6};
  double low_mm = 600.0;
  double low_eye_min_mm = 600.0;
  double low_eye_above_mm = 450.0;
  double tall_mm = 1000.0;
  double ceil_min_mm = 1900.0;
  double roof_reach_mm = 8000.0;
  double block_mm = 1500.0;
  double block_center_max = 0.5;
  double block_edge_free = 0.5;
  double block_penalty = 0.3;
  double clip_penalty = 0.05;
  double clip_slice_mm = 30.0;
  double tight_fill = 0.98;
  double tight_shift = 1.0;
  double tight_penalty = 0.08;
  double tight_budget_s = 1.2;
  double wide_lens_mm = 20.0;
  double wide_penalty = 0.1;
  double detect_small_mm = 2500.0;
  double detect_roof_mm = 12000.0;
  double detect_wall_z_mm = 1800.0;
  double detect_wall_mm = 15000.0;
  int detect_walls_open = 4;
  int detect_walls_small = 3;
  double detect_wall_nz = 0.35;
  double detect_open_max_mm = 12000.0;
  int alt_max = 4;
  double alt_budget_s = 2.0;
  double alt_min_score = 0.6;
  double alt_min_lens_mm = 20.0;
  double alt_rel = 0.85;
  double alt_az_min = 15.0;
  double alt_portrait_aspect = 0.8;
  double alt_portrait_max_wide = 1.6;
  double alt_eye_delta_mm = 300.0;
  double alt_fg_edge_min = 0.25;
  std::vector<std::string> alt_kinds{"other_side", "portrait", "eye", "lens", "angle", "foreground"};
  std::vector<std::string> alt_angle_kinds{"detail", "context"};
  std::vector<std::string> alt_fg_kinds{"hero34", "frontal", "context"};
  double alt_same_dist = 1.5;
  double corner_width_mm = 1400.0;
  double corner_inset = 0.2;
  double corner_drop = 0.25;
  std::vector<double> corner_az{35.0, 20.0};
  std::vector<double> corner_lenses{50, 35};
  double corner_obj_min = 0.35;
  double corner_budget_s = 1.0;
  double max_dist_mm = 30000.0;
  std::array<int, 2> detail_grid{8, 10};
  double detail_face_cos = 0.82;
  double detail_face_min = 0.1;
  double detail_floor_max = 0.6;
  double detail_block_max = 0.1;
  std::vector<double> detail_spans{0.7, 1.0};
  double detail_budget_s = 1.0;
  int detail_others = 2;
  double detail_wall_obj = 0.7;
  double detail_wall_open = 0.65;
  std::vector<double> detail_wall_spans{1.3};
  double more_budget_s = 1.5;
  std::vector<double> side_az{90.0, 80.0, 100.0};
  std::vector<double> front_near_az{10.0, 15.0};
  double favor_bonus = 0.25;
  double side_fill_max = 0.4;
  double front_wall_mm = 600.0;
  std::vector<double> front_wall_spread{-0.8, -0.4, 0.0, 0.4, 0.8};
  int front_wall_rays = 3;
  double room_out_penalty = 0.25;
  double room_out_full_mm = 1500.0;
  double min_vis = 0.5;
  std::vector<ShotSpec> shots;
  // Exterior only.
  std::optional<double> sky_mm;
  std::optional<double> ground_reach_mm;
  std::optional<double> ground_slope_nz;
  std::optional<std::vector<double>> ground_back;
  std::optional<double> aerial_pitch_min;
  std::optional<double> aerial_pitch_max;

  // Writes the exterior keys over this copy; every other key keeps its value.
  void overlay(const PlanExt& ext);
};

Plan make_plan();        // the interior table, shots included
PlanExt make_plan_ext(); // the exterior overlay, shots included
inline const Plan PLAN = make_plan();
inline const PlanExt PLAN_EXT = make_plan_ext();

// The ordered lens tries of a spec: its own `tries` when not empty, else its lenses with the
// clip tries put in just before the first lens shorter than the shortest clip lens.
std::vector<ShotTry> tries_of(const ShotSpec& shot);

// ---------------------------------------------------------------------------------------------
// Camera frame of a planned shot

// What a grid of rays through a detail shot's frame shows: distinct subject faces, and the
// shares of floor, blockers and subject (hundredths).
struct DetailFrame {
  int faces = 0;
  double floor = 0.0, block = 0.0, obj = 0.0;
  bool bad = false;
  bool operator==(const DetailFrame&) const = default;
};

// A shot as the planner writes it: the placement's fields, then the evaluation's. The camera
// frame reads the first block; whole millimetres are held as integral doubles.
struct PlannedShot {
  Vector eye;
  Vector target;
  std::optional<std::string> kind;  // "level", "detail" or "aerial"
  std::optional<double> shift;
  std::optional<bool> two_point;    // missing counts as on
  double lens_mm = 0.0;
  double aspect = 0.0;
  std::optional<double> clip_mm, focus_mm, subject_mm;

  double eye_z_mm = 0.0;                 // above the floor (or the local ground)
  std::optional<double> margin_mm;       // none for detail, aerial and through-wall shots
  bool through_wall = false;
  std::optional<bool> tight;             // placed in the tight pass
  std::optional<double> az;              // the evaluation's fields
  std::optional<std::string> name;
  std::optional<std::pair<double, double>> blocked;
  std::optional<bool> low_vis;
  std::optional<double> room_out_mm;
  std::optional<double> vis, depth, score;
  std::optional<DetailFrame> frame;      // detail refinement
  std::optional<std::string> reframed;
  std::optional<std::string> alt, of;    // alternatives and extra shots
  std::optional<bool> favored;
};

struct CameraFrame {
  Vector eye;
  Vector target;
  Vector up;
  double fov_h_deg = 0.0;
  double aspect = 0.0;
  double shift = 0.0;
  bool level = false;
  bool two_point = false;
  double lens_mm = 0.0;
  std::optional<double> clip_mm, focus_mm, subject_mm;
};

bool two_point_of(const PlannedShot& shot);
// Horizontal field of view in degrees; ZeroDivisionError for a lens of 0.
double fov_h_deg(double lens);
CameraFrame camera_frame(const PlannedShot& shot);

// ---------------------------------------------------------------------------------------------
// Shot score and wall angle

struct WallHit {
  double nx = 0.0, ny = 0.0, dist = 0.0;
  bool operator==(const WallHit&) const = default;
};

std::optional<double> cam_score(double vis, double depth, double az, double pref, std::optional<double> margin_mm,
                                bool near_used, double min_vis = VIS_CLEAR);
// Dominant wall orientation in radians, a multiple of 5 degrees in [0, 85].
double cam_wall_angle(const std::vector<WallHit>& hits);

// ---------------------------------------------------------------------------------------------
// Subject extents

struct LevelExtent {
  bool ok = false;
  double fill = 0.0;
  bool inside = false;
  double shift = 0.0;
  bool operator==(const LevelExtent&) const = default;
};

struct LookExtent {
  bool ok = false;
  double fill = 0.0;
  bool inside = false;
  bool operator==(const LookExtent&) const = default;
};

struct FrameExtent {
  double fill = 0.0;
  bool inside = false;
  double shift = 0.0;
  bool operator==(const FrameExtent&) const = default;
};

// (tan_h, tan_v) of a lens and aspect; ZeroDivisionError for a zero lens or aspect.
std::pair<double, double> tans(double lens, double aspect);
LevelExtent extent_level(const std::vector<Vector>& corners, const Vector& eye, PlanDir fwd_xy, double tan_h,
                         double tan_v, double max_shift = 0.0);
LookExtent extent_look(const std::vector<Vector>& corners, const Vector& eye, const Vector& tgt, double tan_h,
                       double tan_v);
std::optional<FrameExtent> cam_extent(const std::vector<Vector>& corners, const Vector& eye, PlanDir fwd_xy,
                                      double lens, double aspect, double max_shift = 0.0);
// Spans of the corners along X, Y and Z.
Vector _sizes(const std::vector<Vector>& corners);

// ---------------------------------------------------------------------------------------------
// Level and aerial camera fitting: the distance along dir_xy, or none.

std::optional<double> cam_fit(const std::vector<Vector>& corners, const Vector& base, PlanDir dir_xy, double lens,
                              double aspect, double fill, double max_d, double max_shift = 0.0);
std::optional<double> cam_fit_tilt(const std::vector<Vector>& corners, const Vector& t, PlanDir dir_xy,
                                   double pitch_deg, double lens, double aspect, double fill, double max_d);

// ---------------------------------------------------------------------------------------------
// Detail shot placement

struct DetailShot {
  Vector aim;
  Vector eye;
  double distance = 0.0;
};

struct CornerShot {
  Vector aim;
  Vector eye;
  double distance = 0.0;
  Vector end;
};

std::optional<DetailShot> cam_detail(const std::vector<Vector>& corners, PlanDir dir_xy, double lens, double floor_z,
                                     double max_eye_z, std::optional<Vector> near = std::nullopt);
std::optional<DetailShot> cam_detail_wide(const std::vector<Vector>& corners, PlanDir dir_xy, double lens,
                                          double floor_z, double max_eye_z, double span, bool low = false);
std::optional<CornerShot> cam_detail_corner(const std::vector<Vector>& corners, PlanDir front_xy, double side,
                                            PlanDir dir_xy, double lens, double aspect, double floor_z,
                                            double max_eye_z, double width_mm, double inset, double drop);

// ---------------------------------------------------------------------------------------------
// Through-wall clipping

struct ClipPlane {
  double clip_mm = 0.0;        // near clipping distance along the view axis
  double half_width = 0.0;     // of the view at that distance
  double half_height = 0.0;
  double subject_depth = 0.0;  // of the subject's nearest corner
  bool operator==(const ClipPlane&) const = default;
};

std::optional<ClipPlane> cam_clip(const std::vector<Vector>& corners, const Vector& eye, PlanDir fwd_xy,
                                  const Vector& wall, PlanDir n_xy, double lens, double aspect);

// ---------------------------------------------------------------------------------------------
// Ray probe interface and hit record

using Key = std::int64_t;  // the host gives a scene node's handle

struct Hit {
  double dist = 0.0;
  Vector point;
  std::optional<Vector> normal = std::nullopt;
  double height_mm = 0.0;
  bool selected = false;
  bool is_face = true;
  double span_mm = 0.0;
  std::optional<Key> key = std::nullopt;
};

// Every scene question is a ray through a Probe. Directions need not be unit length (the
// implementation normalises them; a zero direction gives none); `max_mm` of 0 or less gives
// none; with keep_target false the selected targets are transparent.
class Probe {
 public:
  virtual ~Probe() = default;

  // Rays answered so far; each implementation counts its own.
  std::int64_t rays = 0;

  virtual std::optional<Hit> first(const Vector& origin, const Vector& direction, double max_mm,
                                   bool keep_target = false) = 0;
  // As `first`, with the objects the implementation classes as soft transparent too.
  virtual std::optional<Hit> first_solid(const Vector& origin, const Vector& direction, double max_mm,
                                         bool keep_target = false);
  // The scene's cameras as (eye, forward) pairs.
  virtual std::vector<std::pair<Vector, Vector>> cameras();
  // Distance to the first obstacle that is not a target; none when clear up to max_mm.
  virtual std::optional<double> free(const Vector& origin, const Vector& direction, double max_mm);

  // The optional nearest hit among the selected targets alone. Callers ask
  // `offers_first_on_target()` first; the base offers none and raises NotImplementedError.
  virtual bool offers_first_on_target() const { return false; }
  virtual std::optional<Hit> first_on_target(const Vector& origin, const Vector& direction, double max_mm);
};

// ---------------------------------------------------------------------------------------------
// Box index

class BoxIndex {
 public:
  static constexpr int LEAF = 4;

  // One node: bounds in the flat box layout, then members (leaf), children and split axis.
  struct Node {
    std::array<double, 6> bounds{};  // lo.x, lo.y, lo.z, hi.x, hi.y, hi.z
    int first = 0, count = 0;        // leaf: members are leaf_ids[first, first + count); inner: count 0
    int left = 0, right = 0, axis = 0;
    bool leaf() const { return count > 0; }
  };

  explicit BoxIndex(const std::vector<Box>& boxes, double big_mm = 3000.0);

  std::vector<std::array<double, 6>> boxes;  // input order
  // Boxes larger than big_mm, and boxes with a coordinate that is not finite (they cannot be
  // ordered, so they stay out of the tree and the caller's exact test decides), input order.
  std::vector<int> big;
  std::vector<Node> nodes;     // pre-order; empty when there is no small box
  std::vector<int> leaf_ids;   // the leaves' members, leaf after leaf

  // A leaf's box indices in the order they came; none for an inner node.
  std::optional<std::vector<int>> members(const Node& n) const;

  // (t, i) for every box the segment [0, lim] along d meets, by t then i.
  std::vector<std::pair<double, int>> reached(const Vector& o, const Vector& d, double lim) const;
  // The same into `out` (cleared first), so a caller asking many rays keeps one buffer.
  void reached(const Vector& o, const Vector& d, double lim, std::vector<std::pair<double, int>>& out) const;

  // The nearest accepted hit (distance, box) of test(i, current limit) over the reached boxes,
  // nearest first, stopping once the next box starts beyond the best hit.
  template <class Test>
  std::optional<std::pair<double, int>> first_hit(const Vector& o, const Vector& d, double lim, Test&& test) const {
    std::optional<std::pair<double, int>> best;
    for (const auto& [t, i] : reached(o, d, lim)) {
      if (t > lim) break;
      const std::optional<double> h = test(i, lim);
      if (h && *h <= lim) {
        best = std::pair<double, int>{*h, i};
        lim = *h;
      }
    }
    return best;
  }

  // The walks of oblique rays: the portable one, and AVX2 and AVX-512 ones where the processor
  // has them; their lists are identical. `reached` takes the widest available unless
  // `use_walker` names another (tests and the benchmark compare them). Answers whether the
  // processor has the named walk; an unavailable one leaves the choice as it was.
  enum class Walker { Widest, Portable, Avx2, Avx512 };
  static bool use_walker(Walker walker);

 private:
  // For oblique rays: a tree of eight-wide nodes over the finite boxes, collapsed from a binary
  // tree split by surface area. Each lane holds a box or a child node; the lanes' bounds are
  // laid out axis by axis, so that they go through one branch-free pass. A few big boxes (walls,
  // floors, the ground) would widen every node they join: they sit in nodes of their own after
  // the tree, opened on every oblique ray.
  static constexpr int LANES = 8;
  static constexpr int FLAT_NODES = 8;  // at most this many nodes of big boxes; more stay in the tree
  struct alignas(64) Wide {
    double lo[3][LANES], hi[3][LANES];
    int ref[LANES];           // box index for a box lane, child node for a node lane
    unsigned lanes = 0;       // bit j: lane j is used
    unsigned box_lanes = 0;   // bit j: lane j holds a box
  };
  std::vector<Wide> wide_;      // the tree (wide_[0] its root), then the nodes of big boxes
  bool tree_ = false;           // whether wide_ starts with a tree
  int flat_first_ = 0, flat_nodes_ = 0;
  std::vector<int> big_loose_;  // the big boxes that are not finite, input order

  int _build(std::vector<int> ids);
  int _wide(const std::vector<Node>& tree, const std::vector<int>& ids, int node);
  template <class Test>
  void _collect(std::vector<std::pair<double, int>>& out, Test&& test) const;
  // Appends (t, i) for every finite box the oblique segment meets, in walk order.
  void _walk_portable(const double o[3], const double inv[3], double lim, std::vector<std::pair<double, int>>& out) const;
  void _walk_avx2(const double o[3], const double inv[3], double lim, std::vector<std::pair<double, int>>& out) const;
  void _walk_avx512(const double o[3], const double inv[3], double lim, std::vector<std::pair<double, int>>& out) const;
};

// ---------------------------------------------------------------------------------------------
// Surface samples

struct Sample {
  Vector point;
  Vector normal;  // unit, facing the ray's start (zero when the probe's normal had no length)
};

// MT19937 seeded by init_by_array over the 32-bit words of |seed|, with 53-bit uniforms.
class Random {
 public:
  explicit Random(std::int64_t seed);
  std::uint32_t next32();
  double random();                         // [0, 1)
  double uniform(double lo, double hi);    // lo + (hi - lo) * random()

 private:
  std::array<std::uint32_t, 624> mt_{};
  int mti_ = 625;
};

std::vector<Sample> surface_samples(Probe& probe, const Vector& bmin, const Vector& bmax, int keep = 300,
                                    int rays = 900, std::int64_t seed = 11);

// ---------------------------------------------------------------------------------------------
// Floor, ceiling and walls

struct RoomWalls {
  std::vector<WallHit> wall_hits;
  double room_angle = 0.0;
  std::vector<Vector> axes;                 // four horizontal unit vectors
  std::vector<std::optional<double>> walls; // free distance along each axis
};

std::optional<double> floor_below(Probe& probe, const Vector& p, double max_mm);
std::optional<double> ceiling_above(Probe& probe, const Vector& p, double min_z, double max_mm);
RoomWalls walls_around(Probe& probe, const Vector& pc, double ceil_z, std::optional<double> free_z = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Site parts

struct PartBox {
  Key key = 0;
  Vector bmin, bmax;
};

using OnTarget = std::function<std::optional<Hit>(const Vector&, const Vector&, double)>;

// The keys of the objects of the subject that form its site; empty when none can be told.
std::set<Key> site_parts(Probe& probe, const std::vector<PartBox>& parts);
std::pair<Vector, Vector> _parts_box(const std::vector<PartBox>& parts);
std::set<Key> _site_layer(const OnTarget& on_target, const std::vector<PartBox>& rest, const std::set<Key>& gone);

}  // namespace orvex_revirazo
