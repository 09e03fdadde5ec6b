// The scene model of the stand-in host.
//
// One `Scene` is one host session: the open scene's content (nodes, layers, the root node's
// application data, selection, render settings, the current renderer, environment, render
// elements, units, viewports) plus what outlives a scene change (the handle counter, the
// callback table, node event callbacks, the file name and save state, the record-only host
// state). Every change to the content goes through the Scene's own operations, which
//   * record the change in the open undo step (theHold) unless recording is off,
//   * fire the host's events (general callbacks and node event callbacks), and
//   * mark the scene as changed (the save-required flag).
//
// Nodes are identified by handles that are never reused within a session. A deleted node is
// kept as long as something still refers to it (an undo step, a value the plug-in holds):
// `any_node` then finds it and it reads as deleted; undoing its deletion brings back the same
// node with the same handle.
//
// Host conventions kept here: `transform` is world space (children follow their parent), a
// camera looks along minus row 3; `fov` values are horizontal, in degrees.
#pragma once

#include "standin/classes.h"
#include "standin/math.h"
#include "standin/mesh.h"
#include "standin/values.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

using AppData = std::map<std::int64_t, std::string>;  // slot id -> text, kept byte for byte

// ---------------------------------------------------------------------------------------------
// Scene content

// The custom attribute `orxHideRefs` of a camera: per entry a node monitor or nothing, and a
// stored name. A monitor whose node was deleted reads as having no node; its name survives.
struct HideRefs {
  struct Monitor {
    std::int64_t node = 0;  // handle of the watched node (0: none); not in the scene: no node
    bool operator==(const Monitor&) const = default;
  };
  std::vector<std::optional<Monitor>> refs;
  std::vector<std::string> names;
  bool operator==(const HideRefs&) const = default;
};

struct Layer {
  std::int64_t serial = 0;  // identity within the session (files number layers by their place)
  std::string name;
  bool on = true;
  std::weak_ptr<Layer> parent;
  AppData app_data;  // on the layer's reference target (`layerAsRefTarg`)
};

struct Node {
  std::int64_t handle = 0;
  std::string name;
  std::string cls;         // class text ("Physical", "Box", "Targetobject" ...)
  std::string superclass;  // "camera", "light", "GeometryClass", "helper", "shape"; "" for the root
  std::int64_t parent = 0;  // 0: a top-level node (child of the root node)
  std::shared_ptr<Layer> layer;
  bool hidden = false;
  bool group_head = false, group_member = false;
  Matrix3 transform;  // world space
  PropBag props;      // class properties
  AppData app_data;
  std::optional<HideRefs> hide_refs;
  std::int64_t target = 0;     // this node's target (cameras, lights)
  std::int64_t target_of = 0;  // for a target: the node that aims at it
  Color wirecolor{88, 88, 225, 255};
  Mesh mesh;  // object space
  bool deleted = false;

  bool is(std::string_view super) const { return iequal(superclass, super); }
  bool is_target() const { return iequal(cls, TARGET_CLASS); }
};

struct RenderSettings {
  std::int64_t width = 640, height = 480;
  double pixel_aspect = 1.0;
  std::int64_t time_type = 1;  // 1: single frame
  bool use_active_view = true;
  bool save_file = false;
  std::string output_filename;
  bool hidden = false;  // `rendHidden`: hidden nodes and layers that are off are rendered too
  std::string render_type = "view";  // `getRenderType()`: view, region, crop, blowup ...
};

struct Environment {
  HostValue map;  // texmap (BagObject) or none
  bool use_map = true;
  Color background{0, 0, 0, 255};
};

// Record-only renderer plug-in state, kept for the script handlers that read and write it.
struct CoronaState {
  std::string post_settings;      // text of the saved post settings
  std::string lightmix_settings;  // text of the saved LightMix settings
  std::int64_t lightmix_channels = 0;
  std::int64_t render_type = 0;   // 3: interactive
  std::map<std::int64_t, double> statistics;
  bool refuse_load = false;       // load answers refused
  bool vfb_shown = true;
};

struct VRayState {
  std::string layers_json = R"({"class":"root","properties":{},"sub-layers":[]})";
  bool refuse_load = false;
};

struct RenderElement {
  std::shared_ptr<BagObject> element;  // class text, `elementName`, `enabled`
  std::string filename;                // empty: named after the main output
};

struct RenderElements {
  bool active = true;
  std::vector<RenderElement> list;
};

struct Units {
  std::string type = "millimeters";  // #inches #feet #miles #millimeters #centimeters #meters #kilometers
  double scale = 1.0;                // SystemScale
  // Millimetres in one system unit.
  double mm_per_unit() const;
};

struct Viewport {
  std::string type = "view_persp_user";  // name text without "#"
  std::int64_t camera = 0;               // shown camera for "view_camera"
  Matrix3 view_tm;                       // world -> view, for views that show no camera
  double fov = 45.0;                     // degrees, for views that show no camera
  double focal_distance = 200.0;
  bool grid = true;
};

struct ViewState {
  std::array<Viewport, 4> views;
  int active = 4;  // counted from 1
  bool safe_frames = false;
  bool labels = true;   // ViewportButtonMgr.EnableButtons
  bool shadows = true;  // NitrousGraphicsManager ... ShadowsEnabled
  std::map<std::string, bool> hide_by_category{{"lights", false},   {"helpers", false}, {"cameras", false},
                                               {"spacewarps", false}, {"geometry", false}, {"shapes", false},
                                               {"particles", false}, {"bones", false}};
  double screen_scale = 1.0;
  int win_w = 1000, win_h = 600;
};

// Everything a scene file holds; open, reset and new replace it as a whole.
struct SceneContent {
  std::map<std::int64_t, std::shared_ptr<Node>> nodes;  // live nodes by handle (= host order)
  std::shared_ptr<Node> root;
  std::vector<std::shared_ptr<Layer>> layers;  // layer manager order; [0] is "0"
  std::shared_ptr<Layer> current_layer;
  std::vector<std::int64_t> selection;
  RenderSettings render;
  std::shared_ptr<BagObject> renderer;
  CoronaState corona;
  VRayState vray;
  Environment env;
  RenderElements elements;
  Units units;
  ViewState views;
  std::int64_t slider_time = 0;  // frames
};

// ---------------------------------------------------------------------------------------------
// Session

struct Options {
  bool corona = true;  // the Corona plug-in is installed
  bool vray = true;    // the V-Ray plug-in is installed
  // Handles after opening a file: by default every node gets a new handle (as the host
  // does); with this on, the handles stored in the file are kept where they are free.
  bool keep_handles_on_open = false;
  std::string renderer = std::string(SCANLINE_RENDERER);  // class of the current renderer
};

struct CallbackEntry {
  std::string event;  // event name text without "#"
  HostValue handler;  // a function, or script text run through `execute`
  std::string id;     // id name text without "#"; empty for none
  bool persistent = false;
};

// A node event callback (NodeEventCallback): handlers by event name, called with the event's
// name and the array of the handles concerned.
struct NodeEventListener {
  std::map<std::string, HostValue> handlers;  // lower-cased event -> function
  bool enabled = true;
};

struct RenderRequest {
  std::int64_t camera = 0;     // 0: the active view
  std::int64_t width = 0, height = 0;  // 0: the render settings
  std::string output_file;     // empty: no file
  bool region = false;
  bool from_user = false;      // the user's Render button, not a `render()` call
  bool frame_buffer = true;
  bool esc = false;            // the user presses Esc while it renders
  bool camera_in_notice = true;  // the camera is named in preRender's notification
  // Filled in by the scene: the rendered view (camera-to-world) and its horizontal FOV.
  Matrix3 view;
  double fov_deg = 45.0;
};

struct RenderOutcome {
  bool cancelled = false;
  bool written = false;  // the output file was written
  QImage image;
};

struct UndoStep {
  std::string label;
  std::vector<std::function<void()>> undo, redo;
};

class Scene : public std::enable_shared_from_this<Scene> {
 public:
  static std::shared_ptr<Scene> create(Options opts = {});
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const Options& options() const { return opts_; }
  // Whether the classes of a renderer plug-in are present; absent classes read as undefined.
  bool available(Family f) const;
  void set_available(Family f, bool on);

  SceneContent& content() { return c_; }
  const SceneContent& content() const { return c_; }

  // ---- nodes ------------------------------------------------------------------------------
  // A new node of a known class with its defaults (and its target where the class has one),
  // on the current layer, at `tm`. HostError for unknown or absent classes.
  std::shared_ptr<Node> create_node(std::string_view cls, std::string name = {}, const Matrix3& tm = {});
  // A node of any class text and superclass (for fixtures: classes the table does not know).
  std::shared_ptr<Node> add_node(std::string cls, std::string superclass, std::string name, const Matrix3& tm = {});
  // A live node, or null.
  std::shared_ptr<Node> node(std::int64_t handle) const;
  // A live node or a deleted one that is still remembered; null otherwise.
  std::shared_ptr<Node> any_node(std::int64_t handle) const;
  // The first live node of that name (any letter case unless `exact`).
  std::shared_ptr<Node> node_by_name(std::string_view name, bool exact = false) const;
  std::vector<std::shared_ptr<Node>> nodes() const;  // live, host order
  std::vector<std::shared_ptr<Node>> children(const Node& n) const;
  const std::shared_ptr<Node>& root() const { return c_.root; }
  // `base` followed by a three-digit number that no node name has yet.
  std::string unique_name(std::string_view base) const;

  // Deletes the node; deleting a camera's target deletes the camera and the other way round.
  void delete_node(const std::shared_ptr<Node>& n);
  // A copy with a new handle: class, properties, transform, layer, mesh, application data and
  // custom attributes; no target (the host copies a target separately).
  std::shared_ptr<Node> copy_node(const std::shared_ptr<Node>& n);

  void set_name(Node& n, std::string name);
  void set_hidden(Node& n, bool hidden);
  void set_transform(Node& n, const Matrix3& tm);  // children follow
  void set_parent(Node& n, Node* parent);          // null: top level
  void set_layer(Node& n, const std::shared_ptr<Layer>& layer);
  void set_target(Node& n, Node* target);          // null: no target
  void set_wirecolor(Node& n, const Color& c);
  void set_mesh(Node& n, Mesh mesh);
  void set_hide_refs(Node& n, std::optional<HideRefs> refs);
  // Makes a group head (a Dummy) whose members are `members`.
  std::shared_ptr<Node> group(const std::vector<std::shared_ptr<Node>>& members, std::string name);

  // Class property by name, with the class's own rules (derived `fov`, `targeted`, `type`).
  bool has_prop(const Node& n, std::string_view prop) const;
  HostValue get_prop(const Node& n, std::string_view prop) const;  // MissingAttribute when absent
  void set_prop(Node& n, std::string_view prop, HostValue value);  // MissingAttribute / HostError

  // Horizontal field of view of a camera node (degrees), from its class's properties.
  double camera_fov(const Node& n) const;
  // World-space bounding box (from the mesh; the position for nodes without one).
  std::pair<Vec3, Vec3> bounds(const Node& n) const;
  // The node's mesh in world space.
  Mesh world_mesh(const Node& n) const;
  // Whether the node is shown: not hidden and its layer (and the layer's parents) on.
  bool visible(const Node& n) const;

  // Builds the mesh of a geometry node from its class and properties (primitive generators);
  // called when a geometry node is made and after each property write. Unset: meshes stay as
  // they are.
  std::function<std::optional<Mesh>(const Node&)> mesh_builder;

  // ---- application data -------------------------------------------------------------------
  std::optional<std::string> app_data(const AppData& owner, std::int64_t slot) const;
  void set_app_data(AppData& owner, std::int64_t slot, std::string text);
  bool delete_app_data(AppData& owner, std::int64_t slot);

  // ---- layers -----------------------------------------------------------------------------
  const std::vector<std::shared_ptr<Layer>>& layers() const { return c_.layers; }
  std::shared_ptr<Layer> layer_by_name(std::string_view name) const;  // any letter case
  // A new layer; null when a layer of that name exists.
  std::shared_ptr<Layer> new_layer(std::string name);
  void set_layer_on(Layer& l, bool on);
  void set_layer_name(Layer& l, std::string name);  // HostError when the name is taken
  void set_layer_parent(Layer& l, const std::shared_ptr<Layer>& parent);
  std::vector<std::shared_ptr<Node>> layer_nodes(const Layer& l) const;
  // Whether the layer and every parent layer is on.
  bool layer_shown(const Layer& l) const;

  // ---- selection --------------------------------------------------------------------------
  std::vector<std::shared_ptr<Node>> selection() const;
  void select(const std::vector<std::shared_ptr<Node>>& nodes);  // replaces the selection
  void select_more(const std::vector<std::shared_ptr<Node>>& nodes);
  void deselect(const std::vector<std::shared_ptr<Node>>& nodes);
  void clear_selection();

  // ---- undo -------------------------------------------------------------------------------
  // theHold: Begin/Accept/Cancel nest; changes made while a hold is open and recording is not
  // suspended form one step under the label given to the outermost Accept.
  void hold_begin();
  void hold_accept(std::string label);
  void hold_cancel();  // reverts the open hold's changes
  void hold_suspend();
  void hold_resume();
  bool holding() const { return hold_depth_ > 0; }
  bool suspended() const { return suspend_depth_ > 0; }
  bool recording() const { return holding() && !suspended() && !applying_; }
  // Records a change made outside the Scene's own operations (e.g. by a script handler).
  void record(std::function<void()> undo, std::function<void()> redo);
  // Undoes / redoes the latest step, then fires sceneUndo / sceneRedo with the step's label.
  // False when there is nothing to undo or redo. HostError while a hold is open.
  bool undo();
  bool redo();
  const std::vector<UndoStep>& undo_steps() const { return undo_stack_; }
  const std::vector<UndoStep>& redo_steps() const { return redo_stack_; }
  std::vector<std::string> undo_labels() const;

  // RAII forms for native callers (script handlers, fixtures).
  class UndoBlock {
   public:
    UndoBlock(Scene& s, std::string label) : s_(s), label_(std::move(label)) { s_.hold_begin(); }
    // Closes the block unless something inside it cancelled the hold already.
    ~UndoBlock() {
      if (s_.holding()) s_.hold_accept(label_);
    }
    UndoBlock(const UndoBlock&) = delete;
    UndoBlock& operator=(const UndoBlock&) = delete;

   private:
    Scene& s_;
    std::string label_;
  };
  class UndoOff {
   public:
    explicit UndoOff(Scene& s) : s_(s) { s_.hold_suspend(); }
    ~UndoOff() { s_.hold_resume(); }
    UndoOff(const UndoOff&) = delete;
    UndoOff& operator=(const UndoOff&) = delete;

   private:
    Scene& s_;
  };
  // A user edit in the host: `edit` as one undo step labelled `label`.
  void user_edit(const std::string& label, const std::function<void()>& edit);

  // ---- callbacks and events ---------------------------------------------------------------
  void add_callback(std::string event, HostValue handler, std::string id, bool persistent);
  // Removes the entries matching the id and/or the event (both empty: all); returns how many.
  std::size_t remove_callbacks(std::string_view event, std::string_view id);
  const std::vector<CallbackEntry>& callbacks() const { return callbacks_; }
  // Fires a general event: the handlers registered for it run now, in registration order,
  // with `param` as `callbacks.notificationParam()`. Failures of handlers are recorded in
  // `callback_errors` and never stop the host's operation.
  void fire(std::string_view event, HostValue param = {});
  HostValue notification_param() const;
  std::vector<std::string> callback_errors;
  // Every event fired, in order (event name text).
  std::vector<std::string> event_log;

  std::shared_ptr<NodeEventListener> add_node_listener(std::map<std::string, HostValue> handlers);
  const std::vector<std::shared_ptr<NodeEventListener>>& node_listeners() const { return node_listeners_; }
  // Fires a node event to the enabled node event callbacks.
  void node_event(std::string_view event, const std::vector<std::int64_t>& handles);

  // Runs script text (string callback handlers); set by the host to its script dispatcher.
  std::function<HostValue(const std::string&)> execute_text;
  // Fault switches of tests (smartcam_host.h): run before a node of a known class is made
  // and before a node property is written; raising refuses the operation.
  std::function<void(const ClassInfo&)> before_create_node;
  std::function<void(const Node&, std::string_view prop)> before_prop_write;

  // ---- values the runtime hands out -------------------------------------------------------
  HostValue value_of(const std::shared_ptr<Node>& n);  // none for null
  HostValue value_of(const std::shared_ptr<Layer>& l);
  HostValue ref_targ_of(const std::shared_ptr<Layer>& l);
  // The node behind a node value, or null (values of another scene count as null).
  std::shared_ptr<Node> node_of(const HostValue& v) const;
  std::shared_ptr<Layer> layer_of(const HostValue& v) const;

  // ---- viewports --------------------------------------------------------------------------
  // Counted from 1; HostError outside 1..4.
  Viewport& viewport(int index);
  const Viewport& viewport(int index) const;
  Viewport& active_viewport() { return viewport(c_.views.active); }
  void set_active_viewport(int index);
  void set_viewport_camera(int index, const std::shared_ptr<Node>& cam);  // view_camera
  void set_viewport_type(int index, std::string type);
  void set_viewport_tm(int index, const Matrix3& view_tm);
  void set_viewport_fov(int index, double fov);
  void set_safe_frames(bool on);
  // The camera a viewport shows, or null (a deleted camera still remembered is given).
  std::shared_ptr<Node> viewport_camera(int index) const;
  // The view of a viewport: camera-to-world transform and horizontal FOV.
  Matrix3 viewport_view(int index) const;
  double viewport_fov(int index) const;
  int redraws = 0, complete_redraws = 0;

  // ---- render settings, renderer, environment, units --------------------------------------
  void set_render_size(std::int64_t w, std::int64_t h);
  void set_renderer(std::string_view cls);  // HostError for unknown or absent classes
  void set_renderer(std::shared_ptr<BagObject> renderer);
  std::shared_ptr<BagObject> make_bag(std::string_view cls);  // renderer, texmap, element
  void set_units(std::string type, double scale);  // fires unitsChange

  // ---- rendering --------------------------------------------------------------------------
  // The picture of a render; the rasteriser sets it. The default gives a black image.
  std::function<QImage(const Scene&, const RenderRequest&)> render_image;
  // Renders: preRender, per frame preRenderFrame and postRenderFrame, postRender; writes the
  // output file (and the enabled render elements' files) unless cancelled; keeps the image
  // as the last rendered image. Actions queued for the next render run after preRenderFrame.
  RenderOutcome render(RenderRequest req);
  // "max quick render": the active view with the Render Setup settings (and its output file
  // when Render Setup saves one).
  RenderOutcome quick_render();
  void queue_during_next_render(std::function<void()> action);
  // ---- Render pace ----
  // What the host does while a render is in progress, after the queued actions: wait, deliver
  // the application's events (standin/render_pace.h). None: the render ends at once.
  std::function<void(Scene&)> while_rendering;
  // Further files a render writes beside its output (after the render elements' files).
  std::vector<std::function<void(const RenderRequest&, const QImage&)>> output_writers;
  bool rendering() const { return rendering_; }
  QImage last_rendered_image;

  // ---- scene files ------------------------------------------------------------------------
  // filePreSave (param: path) -> write -> filePostSave. Sets the file name; clears the
  // save-required flag. HostError when the file cannot be written.
  void save(const std::string& path);
  // Reads the file first (HostError, nothing changed, no events when it is unreadable), then
  // filePreOpen -> content replaced -> filePostOpen -> filePostOpenProcessFinalized.
  void open(const std::string& path);
  // systemPreReset -> an empty scene with default settings -> systemPostReset.
  void reset();
  // systemPreNew -> nodes and layers gone, settings kept -> systemPostNew.
  void new_scene();
  // filePreMerge -> the file's nodes added with new handles -> filePostMerge.
  void merge(const std::string& path);
  // preSystemShutdown.
  void shutdown();
  // The scene as the text of a scene file, and back (see scene_file.cpp for the format).
  std::string to_file_text() const;
  SceneContent content_from_file_text(const std::string& text, bool keep_handles);

  std::string file_name;  // `maxFileName`: "" for a scene never saved
  std::string file_path;  // `maxFilePath`: its folder with a trailing "/"
  bool save_required = false;
  void mark_changed() { save_required = true; }

  // ---- record-only host state -------------------------------------------------------------
  struct HostState {
    bool quiet_mode = false;
    bool escape_enable = true;
    bool scene_dialog_open = false;
    bool sme_open = false;
    std::int64_t sub_object_level = 0;
    std::vector<std::int64_t> max_version{27000, 53, 0};
    std::int64_t main_window = 0;  // getMAXHWND
    std::vector<std::string> map_paths;  // folders `mapPaths.getFullFilePath` searches, in order
    bool fov_conversion_fails = false;   // `cameraFOV.FOVtoMM` / `MMtoFOV` raise (a broken host interface)
    bool esc_held = false;          // the Esc key is held now
    bool esc_pressed = false;       // keyboard.escPressed: Esc was seen during the last render
    std::vector<std::string> calls;  // record-only calls, in order ("freeSceneBitmaps" ...)
    std::vector<HostValue> redraw_callbacks;  // registerRedrawViewsCallback
  } host;
  // The Esc key: pressing it while a render runs cancels the render.
  void press_esc(bool held);
  std::function<void(bool held)> on_esc;  // platform shim hook
  // Actions the host runs when the plug-in lets it handle posted messages.
  void post(std::function<void()> action);
  void process_posted_messages();

  // ---- internal ---------------------------------------------------------------------------
  std::int64_t next_handle() { return next_handle_++; }
  std::int64_t next_layer_serial() { return next_layer_serial_++; }
  SceneContent default_content(bool keep_settings) ;
  void replace_content(SceneContent c);
  void finish_node(Node& n);  // target and mesh of a node made by a constructor

 private:
  explicit Scene(Options opts);
  void insert_node(const std::shared_ptr<Node>& n);
  void remove_node(const std::shared_ptr<Node>& n);
  void changed(std::function<void()> undo, std::function<void()> redo);
  void make_target(Node& n);
  void drop_target(Node& n);
  void move_children(Node& n, const Matrix3& delta);
  // Marks the scene as changed whenever a property of this renderer is written.
  void watch_renderer(BagObject& renderer);

  Options opts_;
  SceneContent c_;
  std::map<std::int64_t, std::weak_ptr<Node>> graveyard_;
  std::int64_t next_handle_ = 1;
  std::int64_t next_layer_serial_ = 1;

  int hold_depth_ = 0, suspend_depth_ = 0;
  bool applying_ = false;
  UndoStep pending_;
  std::vector<UndoStep> undo_stack_, redo_stack_;

  std::vector<CallbackEntry> callbacks_;
  std::vector<HostValue> notification_stack_;
  std::vector<std::shared_ptr<NodeEventListener>> node_listeners_;

  bool rendering_ = false;
  std::vector<std::function<void()>> during_render_;
  std::vector<std::function<void()>> posted_;
  bool render_esc_ = false;

  // One wrapper object per layer, so that layer values compare equal by identity.
  mutable std::map<const Layer*, std::weak_ptr<HostObject>> layer_values_, ref_targ_values_;
};

// The film width the `cameraFOV` conversions use (mm).
inline constexpr double FOV_FILM_MM = 36.0;
double fov_to_mm(double fov_deg);
double mm_to_fov(double mm);

}  // namespace standin
