// Smart-camera host side: everything of the smart camera that touches the host scene.
//
// A ray probe over the host scene (`MaxProbe`, per-node ray grids kept across probes by a cheap
// item signature), the scene signature that tells when kept geometry is stale (a scene-change
// watch installed in the host once), the subject (selected geometry, its bounds and surface
// samples), the preview of planned shots through a hidden camera, the keeping of shots as
// scene cameras, the scene guard around file events, and the lens-shift fix for existing
// cameras.
//
// Lengths crossing this interface are millimetres; host values are converted with
// `mm_per_unit()` on the way in and out. Everything runs on the host's main thread. The module
// tables (`_KEPT`, `_GRID_CACHE`, `_GRID_SCENE`, `_WATCH`, `LAST_SITE`, `LAST_SAMPLES`,
// `_SCENE_GUARD`) live from the module's load until the host closes; the load step (first use
// after `orx::loader::reset_for_tests`) starts them empty. The host is first touched when an
// operation reaches it; host reads that fail take each operation's documented fallback.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"
#include "revirazo/orvex_revirazo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_revirazo_max {

using orvex_revirazo::Box;
using orvex_revirazo::CameraFrame;
using orvex_revirazo::Hit;
using orvex_revirazo::Key;
using orvex_revirazo::PlannedShot;
using orvex_revirazo::Probe;
using orvex_revirazo::Vector;
using orvex_runtime::HostValue;

// ---------------------------------------------------------------------------------------------
// Host scene basics

inline const std::array<std::string, 8> SOFT_CLASS_WORDS{"forest", "proxy", "scatter", "fur",
                                                         "hair",   "tyflow", "pf_source", "particle"};
inline const std::array<std::string, 8> PLAIN_MESH_CLASSES{"Editable_Poly", "Editable_mesh", "Box",        "Plane",
                                                           "Cylinder",      "Sphere",        "ChamferBox", "ChamferCyl"};
inline constexpr long long HEAVY_GRID_FACES = 20000;
inline constexpr long long HEAVY_SELECTION_FACES = 1000000;
inline constexpr long long UNUSUAL_HEAVY_FACES = 100000;
inline constexpr double SEGMENT_MARGIN_MM = 1.0;
inline constexpr double FAR_START_UNITS = 50000.0;
inline constexpr double FAR_LEAD_MM = 100.0;

// Millimetres per host system unit. A failed unit read, and a system scale that is not a
// positive finite number (it would make every length 0 or not a number), raise.
double mm_per_unit();
// Cells per axis of a node's ray grid, 6 to 60, from its face count.
int grid_cells(long long faces);
// Neither hidden nor on a layer that is off; true when unreadable.
bool _visible(const HostValue& node);
// The node's own hidden flag; false when unreadable.
bool _hidden(const HostValue& node);
// The node's class name holds a soft word (scatters, proxies, hair ...); false when unreadable.
bool is_soft(const HostValue& node);
// maxFilePath + maxFileName; none when unreadable (an unsaved scene gives the empty text).
std::optional<std::string> _scene_key();

// ---------------------------------------------------------------------------------------------
// Host ray grid

// The host's `RayMeshGridIntersect` as the probe uses it, in system units. Counts are hits on
// both sides; `closest_hit` indexes the latest test's hits; `hit_dist` is measured from that
// test's start point.
class RayGrid {
 public:
  virtual ~RayGrid() = default;
  // Whether this module freed the grid (a freed grid is never called again).
  bool freed() const { return freed_; }
  // Frees the host grid once; later calls do nothing.
  void release_host() {
    if (freed_) return;
    freed_ = true;
    free();
  }

  virtual void initialize(int cells) = 0;
  virtual void add_node(const HostValue& node) = 0;
  virtual void build() = 0;
  virtual void free() = 0;
  virtual long long intersect_ray(const Vector& p, const Vector& dir) = 0;
  virtual long long intersect_segment(const Vector& p1, const Vector& p2) = 0;
  virtual long long closest_hit() = 0;
  virtual double hit_dist(long long index) = 0;
  virtual Vector hit_normal(long long index) = 0;

 private:
  bool freed_ = false;
};

// Makes the grid objects; by default the host's class through `rt`. Tests install a scripted
// maker, the benchmark a native one; the load step puts the default back.
using GridMaker = std::function<std::shared_ptr<RayGrid>()>;
void set_grid_maker(GridMaker maker);
std::shared_ptr<RayGrid> host_grid();

// A grid in an item's slot, stamped with the cache generation it was made or attached in.
struct GridSlot {
  enum class State { None, Grid, Failed };
  State state = State::None;
  std::shared_ptr<RayGrid> grid;
  long long generation = 0;
};

// One listed scene node; shared between the kept list, probes and their restricted copies.
struct SceneItem {
  Vector lo, hi;  // world bounding box, mm
  HostValue node;
  Key handle = 0;
  GridSlot grid;
  std::optional<long long> faces;
};
using ItemPtr = std::shared_ptr<SceneItem>;
using Items = std::vector<ItemPtr>;
using ItemList = std::shared_ptr<Items>;
using IndexPtr = std::shared_ptr<const orvex_revirazo::BoxIndex>;

// The item's face count, read from the host once (1000 when unreadable) and kept.
long long _faces(SceneItem& item);

// ---------------------------------------------------------------------------------------------
// Scene change watch and signature

// Installed once in the host; counts scene events, records touched nodes, lists off-layer nodes.
inline constexpr std::string_view WATCH_MXS_ = R"mxs((
global orxGeoEvents
if orxGeoEvents == undefined do orxGeoEvents = 0
global orxGeoTouched = #()
global orxGeoTouchedAll = false
global orxGeoCounts
fn orxGeoCounts n = (
  try (
    if n == undefined or isDeleted n or n.children.count > 0 then true
    else not (superClassOf n == camera or superClassOf n == light or classOf n == TargetObject)
  ) catch (true)
)
global orxGeoBump
fn orxGeoBump ev nd = (
  local hit = false
  for h in nd while not hit do (if orxGeoCounts (getAnimByHandle h) do hit = true)
  if hit do (
    orxGeoEvents += 1
    if ev == #geometryChanged or ev == #topologyChanged or ev == #controllerOtherEvent do (
      for h in nd while not orxGeoTouchedAll do (
        if orxGeoTouched.count < 1000 then appendIfUnique orxGeoTouched h else orxGeoTouchedAll = true
      )
    )
  )
)
global orxGeoBumpNode
fn orxGeoBumpNode n = (if orxGeoCounts n do orxGeoEvents += 1)
global orxGeoWatch
if orxGeoWatch != undefined do (try (orxGeoWatch.enabled = false) catch ())
orxGeoWatch = NodeEventCallback added:orxGeoBump deleted:orxGeoBump hideChanged:orxGeoBump layerChanged:orxGeoBump linkChanged:orxGeoBump geometryChanged:orxGeoBump topologyChanged:orxGeoBump controllerOtherEvent:orxGeoBump
callbacks.removeScripts id:#orxGeoWatch
for ev in #(#nodeHide, #nodeUnhide, #sceneNodeAdded) do
  callbacks.addScript ev "orxGeoBumpNode (callbacks.notificationParam())" id:#orxGeoWatch
for ev in #(#nodePostDelete, #sceneUndo, #sceneRedo, #filePostOpen, #filePostMerge, #systemPostNew, #systemPostReset, #unitsChange) do
  callbacks.addScript ev "orxGeoEvents += 1" id:#orxGeoWatch
global orxGeoOffLayerHandles
fn orxGeoOffLayerHandles = (
  local out = #()
  for i = 0 to LayerManager.count - 1 do (
    local l = LayerManager.getLayer i
    if not l.on do (
      local ns
      l.nodes &ns
      for n in ns do append out (getHandleByAnim n)
    )
  )
  out
)
orxGeoEvents += 1
true
))mxs";
// The two script texts the watch registers as general callbacks.
inline constexpr std::string_view WATCH_BUMP_NODE_MXS = "orxGeoBumpNode (callbacks.notificationParam())";
inline constexpr std::string_view WATCH_COUNT_MXS = "orxGeoEvents += 1";
// Consumes the touched records.
inline constexpr std::string_view TOUCHED_RESET_MXS = "orxGeoTouched = #(); orxGeoTouchedAll = false";

struct Watch {
  bool on = false;
  bool said = false;
};
Watch& WATCH_();

struct SceneSignature {
  std::optional<std::string> key;
  double mm = 0.0;
  std::string slider;
  long long geometry = 0;
  std::vector<long long> off;
  long long events = 0;
  bool operator==(const SceneSignature&) const = default;
};

bool _watch_on();
std::optional<SceneSignature> scene_sign();
std::optional<std::set<Key>> _off_layer_handles();

// ---------------------------------------------------------------------------------------------
// Scene item list and grid cache

struct ItemSig {
  std::array<double, 3> lo{}, hi{};
  long long faces = 0;
  bool operator==(const ItemSig&) const = default;
};

struct Kept {
  std::optional<SceneSignature> sign;
  ItemList items;
  IndexPtr index;
  long long builds = 0;
};
Kept& KEPT_();

struct CachedGrid {
  ItemSig sig;
  std::shared_ptr<RayGrid> grid;
};
std::map<Key, CachedGrid>& GRID_CACHE_();
// The scene key the cache belongs to; none at load and after `free_grid_cache`.
std::optional<std::string>& GRID_SCENE_();
// Raised by `free_grid_cache`: grids stamped with an older generation count as absent.
long long grid_generation();

ItemList _list_items(double mm);
std::pair<ItemList, IndexPtr> kept_list(double mm, const std::optional<SceneSignature>& sign);
long long list_builds();
void _drop_touched();
void free_grid_cache();

// A box index over the items' boxes in item order; none for no items.
IndexPtr index_of(const Items& items);

// ---------------------------------------------------------------------------------------------
// Host ray probe

inline constexpr const char* PREVIEW_NAME = "__Orvex_RevirAzo_Preview";

class MaxProbe : public Probe {
 public:
  // Over the scene's visible geometry (the kept list when nothing is selected), or over
  // `only`'s nodes. A handle list that cannot be read and host failures reach the caller.
  explicit MaxProbe(const std::vector<Key>& selected_handles = {},
                    const std::optional<std::vector<HostValue>>& only = std::nullopt);
  // A probe over given items (tests and the benchmark; nothing is read from the host).
  static std::shared_ptr<MaxProbe> over(ItemList items, double mm, std::set<Key> selected = {});

  static ItemSig _sig(SceneItem& item);
  // The item's grid: the slot's, re-attached from the cache, or built; none when building failed.
  std::shared_ptr<RayGrid> _grid(SceneItem& item);
  // Monotonic seconds minus the time spent building grids.
  double clock() const;
  std::function<double()> clock_fn() const;
  void release();
  std::vector<orvex_revirazo::PartBox> parts() const;

  bool offers_first_on_target() const override { return true; }
  std::optional<Hit> first_on_target(const Vector& origin, const Vector& direction, double max_mm) override;
  std::vector<std::pair<Vector, Vector>> cameras() override;
  std::optional<Hit> first_solid(const Vector& origin, const Vector& direction, double max_mm,
                                 bool keep_target = false) override;
  std::optional<Hit> first(const Vector& origin, const Vector& direction, double max_mm,
                           bool keep_target = false) override;

  double mm = 1.0;
  std::set<Key> selected;
  long long grid_builds = 0;
  double build_s = 0.0;
  ItemList items = std::make_shared<Items>();
  IndexPtr index;
  ItemPtr last_item;
  std::shared_ptr<MaxProbe> _target_probe, _solid_probe;

 private:
  std::vector<std::pair<double, int>> cands_;  // scratch of `first`, kept to spare an allocation per ray
  struct Bare {};
  explicit MaxProbe(Bare) {}
  std::shared_ptr<MaxProbe> _restricted(bool (*keep)(const MaxProbe&, const SceneItem&)) const;
  template <class Query>
  std::optional<Hit> _through(const std::shared_ptr<MaxProbe>& copy, Query&& query);
};

// ---------------------------------------------------------------------------------------------
// Subject selection, bounds and samples

orx::Json& LAST_SITE_();
orx::Json& LAST_SAMPLES_();

std::vector<HostValue> selected_targets();
std::vector<HostValue> without_site(const std::vector<HostValue>& nodes);
std::pair<Vector, Vector> selection_bounds(const std::vector<HostValue>& nodes, double mm);
// `keep` none returns every candidate; a value that is not finite raises orx::ValueError; 0 or
// less gives an empty list.
std::vector<orvex_revirazo::Sample> selection_samples(const std::vector<HostValue>& nodes, double mm, double pool = 600,
                                                      std::optional<double> keep = 300, std::int64_t seed = 11,
                                                      Probe* probe = nullptr);

// ---------------------------------------------------------------------------------------------
// Camera classes, lens-shift units, frame application

struct CameraType {
  std::string ctor, focal, film, shift;
  double shift_per_width = 1.0;
  std::string clip_on, clip_near, clip_far, dof, focus_on, focus, target;
};
extern const std::vector<std::pair<std::string, CameraType>> CAMERA_TYPES;
extern const std::vector<std::pair<std::string, std::string>> TILT_INSTEAD_OF_SHIFT;
// The class's row; orx::KeyError for a class outside the table.
const CameraType& camera_type(const std::string& cls);
// The class's automatic vertical tilt property, or none.
std::optional<std::string> tilt_property(const std::string& cls);

HostValue _p3(const Vector& v, double k = 1.0);
// Frame shift (half frame heights) into the class's shift units; ZeroDivisionError for aspect 0.
double shift_value(const std::string& cam_class, double shift, double aspect);
// The tilt (radians) that shows the frame's shifted view without a shift.
double shift_pitch(const CameraFrame& frame);

bool camera_class_available(const std::string& cam_class);
std::string current_renderer_family();
std::string default_camera_class();
double _render_aspect();
CameraFrame fit_frame(const CameraFrame& frame, double render_aspect);
// Writes the frame onto the camera node (see the class table). A frame looking straight up or
// down takes right = (1, 0, 0); `mm` 0 raises ZeroDivisionError.
void _apply_frame(const HostValue& cam, const std::string& cam_class, const CameraFrame& frame, double mm, bool with_dof);

// ---------------------------------------------------------------------------------------------
// Shot preview session

class PreviewSession {
 public:
  PreviewSession();
  CameraFrame show(const PlannedShot& shot);
  std::string capture(const PlannedShot& shot, const std::string& path, int long_edge = 640);
  void restore() noexcept;
  HostValue _camera();

  double mm = 1.0;
  HostValue cam, view_cam, view_tm, view_type;
  std::optional<double> view_fov;
};

// ---------------------------------------------------------------------------------------------
// Keeping shots as cameras

inline const std::vector<std::pair<std::string, std::string>> SHOT_TAGS{
    {"hero34", "View34"}, {"frontal", "Front"}, {"detail", "Closeup"},
    {"context", "Wide"},  {"aerial", "Aerial"}, {"street", "Street"}};

struct KeptCamera {
  Key handle = 0;
  std::string name;
  PlannedShot shot;
};

// The shot's facts that a view label reads (`of`, `eye`, `through_wall`, `alt`, `kind`).
orx::Json shot_record(const PlannedShot& shot);

// One camera per (key, shot), in one undo step. On a failure the cameras made so far, and a
// layer made for them, are deleted inside the same step before the failure is raised again.
std::vector<KeptCamera> keep_shots(const std::vector<std::pair<std::string, PlannedShot>>& items,
                                   const std::string& cam_class, const std::string& prefix = "Orvex_",
                                   const std::string& layer_name = "VLM__CAMERAS", bool use_layer = true,
                                   const std::string& mode = "");

// ---------------------------------------------------------------------------------------------
// Scene guard

inline constexpr const char* SCENE_GUARD_ID = "VLM_Orvex_RevirAzoSceneGuard";
using GuardFn = std::function<void()>;
bool scene_guard_install(GuardFn pre_save, GuardFn post_save, GuardFn leave);
void scene_guard_remove();
bool scene_guard_installed();
void _guard_call(const std::string& name) noexcept;

// ---------------------------------------------------------------------------------------------
// Lens-shift detection, ignore marks and conversion

inline constexpr double SHIFT_FIX_LEVEL = 0.01;
inline constexpr const char* SHIFT_FIX_IGNORE_KEY = "shift_fix_ignore";

struct ShiftFixInfo {
  std::string cls;
  double shift = 0.0;
  double pitch = 0.0;
};

Vector _v3(const HostValue& p);
std::optional<ShiftFixInfo> shift_fix_info(const HostValue& node);
bool shift_fix_ignored(const HostValue& node);
bool ignore_shift_fix(const HostValue& node);
bool shift_fix_wanted(const HostValue& node);
std::vector<Key> shift_fix_candidates();
void _convert_shift(const HostValue& node, const ShiftFixInfo& info);
int fix_shift_many(const std::vector<HostValue>& nodes);
bool fix_shift(const HostValue& node);

}  // namespace orvex_revirazo_max
