#include "standin/scene.h"

#include "standin/mesh_gen.h"
#include "standin/objects.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace standin {

namespace {

constexpr double PI = 3.14159265358979323846;

double rad(double deg) { return deg * PI / 180.0; }
double deg(double r) { return r * 180.0 / PI; }

// Horizontal field of view of a lens of `focal` mm on a film `film` mm wide.
double fov_of(double focal, double film) {
  if (focal <= 0.0 || film <= 0.0) return 45.0;
  return deg(2.0 * std::atan(film / (2.0 * focal)));
}
double focal_of(double fov, double film) {
  if (fov <= 0.0 || fov >= 180.0) return 0.0;
  return film / (2.0 * std::tan(rad(fov) / 2.0));
}

double num_prop(const Node& n, std::string_view p, double fallback) {
  const HostValue* v = n.props.find(p);
  return v && v->is_number() ? v->as_number() : fallback;
}
bool bool_prop(const Node& n, std::string_view p) {
  const HostValue* v = n.props.find(p);
  return v && v->is_bool() && v->as_bool();
}

// The property whose value is the distance to the target, by class.
std::string_view target_distance_prop(const Node& n) {
  if (n.props.has("target_distance")) return "target_distance";
  if (n.props.has("targetDistance")) return "targetDistance";
  return {};
}

// Millimetres in one unit of each unit type the host knows.
const std::map<std::string, double>& unit_mm() {
  static const std::map<std::string, double> mm{{"inches", 25.4},       {"feet", 304.8},  {"miles", 1609344.0},
                                                {"millimeters", 1.0},   {"centimeters", 10.0}, {"meters", 1000.0},
                                                {"kilometers", 1e6}};
  return mm;
}

// The lens properties that drive a camera's field of view, or none when `fov` itself does.
struct LensProps {
  std::string_view focal, film, zoom;  // zoom empty: the class has none
  double focal_fallback;
};
std::optional<LensProps> focal_drives(const Node& n) {
  if (iequal(n.cls, "Physical") && !bool_prop(n, "specify_fov")) return LensProps{"focal_length_mm", "film_width_mm", "zoom_factor", 40.0};
  if (iequal(n.cls, "VRayPhysicalCamera") && !bool_prop(n, "specify_fov")) return LensProps{"focal_length", "film_width", "zoom_factor", 40.0};
  if (iequal(n.cls, "CoronaCam") && num_prop(n, "fovSource", 0.0) != 0.0) return LensProps{"focalLength", "sensorWidth", {}, 43.4558};
  return std::nullopt;
}
double lens_zoom(const Node& n, const LensProps& lens) { return lens.zoom.empty() ? 1.0 : num_prop(n, lens.zoom, 1.0); }

Viewport default_view(std::string type, const Vec3& eye, const Vec3& up) {
  Viewport v;
  v.type = std::move(type);
  v.view_tm = Matrix3::look_at(eye, {0, 0, 0}, up).inverse();
  v.focal_distance = length(eye);
  return v;
}

}  // namespace

double fov_to_mm(double fov_deg) { return focal_of(fov_deg, FOV_FILM_MM); }
double mm_to_fov(double mm) { return fov_of(mm, FOV_FILM_MM); }

double Units::mm_per_unit() const {
  auto it = unit_mm().find(lower(type));
  return (it == unit_mm().end() ? 1.0 : it->second) * scale;
}

// ---------------------------------------------------------------------------------------------
// Construction and content

Scene::Scene(Options opts) : opts_(std::move(opts)) {}
Scene::~Scene() = default;

std::shared_ptr<Scene> Scene::create(Options opts) {
  std::shared_ptr<Scene> s(new Scene(std::move(opts)));
  s->c_ = s->default_content(false);
  return s;
}

bool Scene::available(Family f) const {
  switch (f) {
    case Family::Corona: return opts_.corona;
    case Family::VRay: return opts_.vray;
    default: return true;
  }
}

void Scene::set_available(Family f, bool on) {
  if (f == Family::Corona) opts_.corona = on;
  if (f == Family::VRay) opts_.vray = on;
}

SceneContent Scene::default_content(bool keep_settings) {
  SceneContent c;
  c.root = std::make_shared<Node>();
  c.root->handle = next_handle();
  c.root->name = "Scene Root";
  c.root->cls = "RootNode";
  auto layer0 = std::make_shared<Layer>();
  layer0->serial = next_layer_serial();
  layer0->name = "0";
  c.layers.push_back(layer0);
  c.current_layer = layer0;
  if (keep_settings) {
    c.render = c_.render;
    c.renderer = c_.renderer;
    c.corona = c_.corona;
    c.vray = c_.vray;
    c.env = c_.env;
    c.elements = c_.elements;
    c.units = c_.units;
    c.views = c_.views;
    for (auto& v : c.views.views)
      if (v.type == "view_camera") {
        v.type = "view_persp_user";
        v.camera = 0;
      }
    return c;
  }
  const ClassInfo* r = find_class(opts_.renderer);
  if (!r || r->kind != ClassKind::Renderer || !available(r->family)) r = find_class(SCANLINE_RENDERER);
  c.renderer = make_bag(r->name);
  c.views.views[0] = default_view("view_top", {0, 0, 1000}, {0, 1, 0});
  c.views.views[1] = default_view("view_front", {0, -1000, 0}, {0, 0, 1});
  c.views.views[2] = default_view("view_left", {-1000, 0, 0}, {0, 0, 1});
  c.views.views[3] = default_view("view_persp_user", {-400, -500, 300}, {0, 0, 1});
  c.views.active = 4;
  return c;
}

void Scene::replace_content(SceneContent c) {
  SceneContent old = std::move(c_);
  c_ = std::move(c);
  for (auto& [h, n] : old.nodes) n->deleted = true;
  graveyard_.clear();
  undo_stack_.clear();
  redo_stack_.clear();
  pending_ = {};
  std::erase_if(callbacks_, [](const CallbackEntry& e) { return e.persistent; });
  layer_values_.clear();
  ref_targ_values_.clear();
}

std::shared_ptr<BagObject> Scene::make_bag(std::string_view cls) {
  const ClassInfo* ci = find_class(cls);
  if (!ci || ci->kind == ClassKind::Node) throw HostError("-- Unknown class: " + std::string(cls));
  auto b = std::make_shared<BagObject>(ci->name, ci->superclass);
  b->props = class_defaults(ci->name);
  if (ci->kind == ClassKind::Renderer) watch_renderer(*b);
  return b;
}

void Scene::watch_renderer(BagObject& renderer) {
  std::weak_ptr<Scene> weak = weak_from_this();
  renderer.on_change = [weak](std::string_view) {
    if (auto s = weak.lock()) s->mark_changed();
  };
  // A property written while an undo record is open is part of that step. The step keeps the
  // renderer alive, as it keeps a deleted node.
  BagObject* self = &renderer;
  renderer.on_write = [weak, self](std::string_view prop, const HostValue& before, const HostValue& after) {
    auto s = weak.lock();
    if (!s || !s->recording()) return;
    std::shared_ptr<BagObject> bag = s->content().renderer;
    if (bag.get() != self) return;  // only the current renderer's writes are recorded
    const std::string name(prop);
    s->record([bag, name, before] { bag->props.set(name, before); },
              [bag, name, after] { bag->props.set(name, after); });
  };
}

// ---------------------------------------------------------------------------------------------
// Undo

void Scene::changed(std::function<void()> undo, std::function<void()> redo) {
  mark_changed();
  if (recording()) {
    pending_.undo.push_back(std::move(undo));
    pending_.redo.push_back(std::move(redo));
  }
}

void Scene::record(std::function<void()> undo, std::function<void()> redo) { changed(std::move(undo), std::move(redo)); }

void Scene::hold_begin() { ++hold_depth_; }

void Scene::hold_accept(std::string label) {
  if (hold_depth_ == 0) throw HostError("-- Runtime error: theHold.Accept without theHold.Begin");
  if (--hold_depth_ > 0) return;
  UndoStep step = std::move(pending_);
  pending_ = {};
  if (step.undo.empty()) return;  // nothing changed: no step
  step.label = std::move(label);
  undo_stack_.push_back(std::move(step));
  redo_stack_.clear();
}

namespace {
// Marks undo steps as being applied (their writes are not recorded), also when a step throws.
struct ApplyingSteps {
  bool& flag;
  explicit ApplyingSteps(bool& f) : flag(f) { flag = true; }
  ~ApplyingSteps() { flag = false; }
};
}  // namespace

void Scene::hold_cancel() {
  if (hold_depth_ == 0) throw HostError("-- Runtime error: theHold.Cancel without theHold.Begin");
  hold_depth_ = 0;
  UndoStep step = std::move(pending_);
  pending_ = {};
  ApplyingSteps applying(applying_);
  for (auto it = step.undo.rbegin(); it != step.undo.rend(); ++it) (*it)();
}

void Scene::hold_suspend() { ++suspend_depth_; }

void Scene::hold_resume() {
  if (suspend_depth_ > 0) --suspend_depth_;
}

bool Scene::undo() {
  if (holding()) throw HostError("-- Runtime error: cannot undo while an undo record is open");
  if (undo_stack_.empty()) return false;
  UndoStep step = std::move(undo_stack_.back());
  undo_stack_.pop_back();
  {
    ApplyingSteps applying(applying_);
    for (auto it = step.undo.rbegin(); it != step.undo.rend(); ++it) (*it)();
  }
  std::string label = step.label;
  redo_stack_.push_back(std::move(step));
  mark_changed();
  fire("sceneUndo", label);
  return true;
}

bool Scene::redo() {
  if (holding()) throw HostError("-- Runtime error: cannot redo while an undo record is open");
  if (redo_stack_.empty()) return false;
  UndoStep step = std::move(redo_stack_.back());
  redo_stack_.pop_back();
  {
    ApplyingSteps applying(applying_);
    for (auto& f : step.redo) f();
  }
  std::string label = step.label;
  undo_stack_.push_back(std::move(step));
  mark_changed();
  fire("sceneRedo", label);
  return true;
}

std::vector<std::string> Scene::undo_labels() const {
  std::vector<std::string> out;
  for (const auto& s : undo_stack_) out.push_back(s.label);
  return out;
}

void Scene::user_edit(const std::string& label, const std::function<void()>& edit) {
  UndoBlock block(*this, label);
  edit();
}

// ---------------------------------------------------------------------------------------------
// Callbacks and events

void Scene::add_callback(std::string event, HostValue handler, std::string id, bool persistent) {
  if (!handler.is_function() && !handler.is_string())
    throw HostError("-- Runtime error: callbacks.addScript needs a function or script text, got " + handler.text());
  callbacks_.push_back({std::move(event), std::move(handler), std::move(id), persistent});
}

std::size_t Scene::remove_callbacks(std::string_view event, std::string_view id) {
  return std::erase_if(callbacks_, [&](const CallbackEntry& e) {
    return (event.empty() || iequal(e.event, event)) && (id.empty() || iequal(e.id, id));
  });
}

HostValue Scene::notification_param() const {
  return notification_stack_.empty() ? HostValue() : notification_stack_.back();
}

void Scene::fire(std::string_view event, HostValue param) {
  event_log.emplace_back(event);
  // Handlers may add or remove callbacks: run the ones registered now, skipping any that a
  // handler removed meanwhile.
  std::vector<CallbackEntry> now;
  for (const auto& e : callbacks_)
    if (iequal(e.event, event)) now.push_back(e);
  notification_stack_.push_back(std::move(param));
  struct Pop {
    std::vector<HostValue>& s;
    ~Pop() { s.pop_back(); }
  } pop{notification_stack_};
  for (const auto& e : now) {
    const bool still = std::any_of(callbacks_.begin(), callbacks_.end(), [&](const CallbackEntry& c) {
      return c.handler == e.handler && iequal(c.event, e.event) && c.id == e.id;
    });
    if (!still) continue;
    try {
      if (e.handler.is_function()) {
        e.handler(HostArgs{});
      } else if (execute_text) {
        execute_text(e.handler.as_string());
      } else {
        throw HostError("-- Runtime error: no script runner for callback text");
      }
    } catch (const std::exception& ex) {
      callback_errors.push_back(std::string(event) + ": " + ex.what());
    } catch (...) {
      callback_errors.push_back(std::string(event) + ": unknown failure");
    }
  }
}

std::shared_ptr<NodeEventListener> Scene::add_node_listener(std::map<std::string, HostValue> handlers) {
  auto l = std::make_shared<NodeEventListener>();
  for (auto& [k, v] : handlers) l->handlers[lower(k)] = std::move(v);
  node_listeners_.push_back(l);
  return l;
}

void Scene::node_event(std::string_view event, const std::vector<std::int64_t>& handles) {
  if (handles.empty() || node_listeners_.empty()) return;
  HostArray hs;
  for (auto h : handles) hs.emplace_back(h);
  const std::string key = lower(event);
  const auto listeners = node_listeners_;
  for (const auto& l : listeners) {
    if (!l->enabled) continue;
    auto it = l->handlers.find(key);
    if (it == l->handlers.end()) it = l->handlers.find("all");
    if (it == l->handlers.end()) continue;
    try {
      HostArgs a;
      a.positional = {HostName{std::string(event)}, hs};
      it->second(a);
    } catch (const std::exception& ex) {
      callback_errors.push_back("NodeEventCallback " + std::string(event) + ": " + ex.what());
    } catch (...) {
      callback_errors.push_back("NodeEventCallback " + std::string(event) + ": unknown failure");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Values

HostValue Scene::value_of(const std::shared_ptr<Node>& n) {
  if (!n) return {};
  return HostValue(std::make_shared<NodeRef>(weak_from_this(), n));
}

HostValue Scene::value_of(const std::shared_ptr<Layer>& l) {
  if (!l) return {};
  if (auto v = layer_values_[l.get()].lock()) return HostValue(v);
  auto v = std::make_shared<LayerRef>(weak_from_this(), l);
  layer_values_[l.get()] = v;
  return HostValue(v);
}

HostValue Scene::ref_targ_of(const std::shared_ptr<Layer>& l) {
  if (!l) return {};
  if (auto v = ref_targ_values_[l.get()].lock()) return HostValue(v);
  auto v = std::make_shared<LayerRefTarg>(l);
  ref_targ_values_[l.get()] = v;
  return HostValue(v);
}

std::shared_ptr<Node> Scene::node_of(const HostValue& v) const {
  if (!v.is_node()) return nullptr;
  auto ref = std::dynamic_pointer_cast<NodeRef>(v.as_node());
  if (!ref || ref->scene().get() != this) return nullptr;
  return ref->node();
}

std::shared_ptr<Layer> Scene::layer_of(const HostValue& v) const {
  if (v.kind() != HostValue::Kind::Object) return nullptr;
  auto o = v.as_object();
  if (auto l = std::dynamic_pointer_cast<LayerRef>(o)) return l->layer();
  if (auto t = std::dynamic_pointer_cast<LayerRefTarg>(o)) return t->layer();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Nodes

std::shared_ptr<Node> Scene::node(std::int64_t handle) const {
  auto it = c_.nodes.find(handle);
  return it == c_.nodes.end() ? nullptr : it->second;
}

std::shared_ptr<Node> Scene::any_node(std::int64_t handle) const {
  if (auto n = node(handle)) return n;
  if (c_.root && c_.root->handle == handle) return c_.root;
  auto it = graveyard_.find(handle);
  return it == graveyard_.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Node> Scene::node_by_name(std::string_view name, bool exact) const {
  for (const auto& [h, n] : c_.nodes)
    if (exact ? n->name == name : iequal(n->name, name)) return n;
  return nullptr;
}

std::vector<std::shared_ptr<Node>> Scene::nodes() const {
  std::vector<std::shared_ptr<Node>> out;
  out.reserve(c_.nodes.size());
  for (const auto& [h, n] : c_.nodes) out.push_back(n);
  return out;
}

std::vector<std::shared_ptr<Node>> Scene::children(const Node& p) const {
  std::vector<std::shared_ptr<Node>> out;
  if (&p == c_.root.get()) {
    for (const auto& [h, n] : c_.nodes)
      if (n->parent == 0) out.push_back(n);
    return out;
  }
  for (const auto& [h, n] : c_.nodes)
    if (n->parent == p.handle) out.push_back(n);
  return out;
}

std::string Scene::unique_name(std::string_view base) const {
  // A base that already ends in a number counts on from its stem ("Box001" -> "Box002").
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.remove_suffix(1);
  for (int i = 1;; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", i);
    std::string candidate = std::string(base) + digits;
    if (!node_by_name(candidate)) return candidate;
  }
}

void Scene::insert_node(const std::shared_ptr<Node>& n) {
  auto raw_insert = [this, n] {
    n->deleted = false;
    graveyard_.erase(n->handle);
    c_.nodes[n->handle] = n;
  };
  auto raw_remove = [this, n] {
    c_.nodes.erase(n->handle);
    n->deleted = true;
    graveyard_[n->handle] = n;
    std::erase(c_.selection, n->handle);
  };
  raw_insert();
  changed(raw_remove, raw_insert);
  fire("sceneNodeAdded", value_of(n));
  node_event("added", {n->handle});
}

std::shared_ptr<Node> Scene::add_node(std::string cls, std::string superclass, std::string name, const Matrix3& tm) {
  auto n = std::make_shared<Node>();
  n->handle = next_handle();
  n->cls = std::move(cls);
  n->superclass = std::move(superclass);
  n->name = name.empty() ? unique_name(n->cls) : std::move(name);
  n->layer = c_.current_layer;
  n->transform = tm;
  insert_node(n);
  return n;
}

std::shared_ptr<Node> Scene::create_node(std::string_view cls, std::string name, const Matrix3& tm) {
  const ClassInfo* ci = find_class(cls);
  if (!ci || ci->kind != ClassKind::Node || !available(ci->family))
    throw HostError("-- Type error: Call needs function or class, got: undefined (" + std::string(cls) + ")");
  if (before_create_node) before_create_node(*ci);
  auto n = std::make_shared<Node>();
  n->handle = next_handle();
  n->cls = ci->name;
  n->superclass = ci->superclass;
  n->props = class_defaults(ci->name);
  n->name = name.empty() ? unique_name(ci->name) : std::move(name);
  n->layer = c_.current_layer;
  n->transform = tm;
  if (n->is(SUPER_CAMERA)) n->wirecolor = {87, 120, 204, 255};
  if (n->is(SUPER_LIGHT)) n->wirecolor = {255, 255, 0, 255};
  insert_node(n);
  finish_node(*n);
  return n;
}

void Scene::finish_node(Node& n) {
  const ClassInfo* ci = find_class(n.cls);
  if (ci && (ci->target == TargetStyle::Always || (ci->target != TargetStyle::None && bool_prop(n, "targeted"))))
    make_target(n);
  if (mesh_builder && n.is(SUPER_GEOMETRY))
    if (auto m = mesh_builder(n)) n.mesh = std::move(*m);
}

void Scene::make_target(Node& n) {
  if (n.target && node(n.target)) return;
  auto t = std::make_shared<Node>();
  t->handle = next_handle();
  t->cls = std::string(TARGET_CLASS);
  t->superclass = std::string(SUPER_GEOMETRY);
  t->name = n.name + ".Target";
  t->layer = n.layer;
  t->wirecolor = n.wirecolor;
  const std::string_view dp = target_distance_prop(n);
  const double dist = dp.empty() ? 100.0 : num_prop(n, dp, 100.0);
  t->transform = Matrix3::translation(n.transform.position() - normalize(n.transform[2]) * dist);
  insert_node(t);
  set_target(n, t.get());
}

void Scene::drop_target(Node& n) {
  auto t = node(n.target);
  if (!t) return;
  set_target(n, nullptr);
  delete_node(t);
}

void Scene::delete_node(const std::shared_ptr<Node>& n) {
  if (!n || n->deleted || n == c_.root) return;
  // A camera and its target go together.
  std::vector<std::shared_ptr<Node>> doomed{n};
  if (auto cam = node(n->target_of)) doomed.push_back(cam);
  if (auto t = node(n->target)) doomed.push_back(t);
  for (const auto& d : doomed) fire("nodePreDelete", value_of(d));
  std::vector<std::int64_t> handles;
  for (const auto& d : doomed) {
    if (d->deleted) continue;
    handles.push_back(d->handle);
    // What the deletion changes besides the node itself.
    std::vector<std::shared_ptr<Node>> kids = children(*d);
    std::vector<int> views;
    for (int i = 0; i < 4; ++i)
      if (c_.views.views[static_cast<std::size_t>(i)].type == "view_camera" &&
          c_.views.views[static_cast<std::size_t>(i)].camera == d->handle)
        views.push_back(i);
    const bool was_selected = std::find(c_.selection.begin(), c_.selection.end(), d->handle) != c_.selection.end();
    const std::vector<Viewport> old_views(c_.views.views.begin(), c_.views.views.end());
    auto apply = [this, d, kids, views] {
      for (const auto& k : kids) {
        k->parent = 0;
        k->group_member = false;
      }
      for (int i : views) {
        Viewport& v = c_.views.views[static_cast<std::size_t>(i)];
        v.view_tm = d->transform.inverse();
        v.fov = camera_fov(*d);
        v.type = "view_persp_user";
        v.camera = 0;
      }
      c_.nodes.erase(d->handle);
      d->deleted = true;
      graveyard_[d->handle] = d;
      std::erase(c_.selection, d->handle);
    };
    std::vector<std::pair<std::shared_ptr<Node>, bool>> kid_state;
    for (const auto& k : kids) kid_state.emplace_back(k, k->group_member);
    auto revert = [this, d, kid_state, views, old_views, was_selected] {
      d->deleted = false;
      graveyard_.erase(d->handle);
      c_.nodes[d->handle] = d;
      for (const auto& [k, member] : kid_state) {
        k->parent = d->handle;
        k->group_member = member;
      }
      for (int i : views) c_.views.views[static_cast<std::size_t>(i)] = old_views[static_cast<std::size_t>(i)];
      if (was_selected) c_.selection.push_back(d->handle);
    };
    apply();
    changed(revert, apply);
  }
  for (std::size_t i = 0; i < handles.size(); ++i) fire("nodePostDelete");
  node_event("deleted", handles);
}

std::shared_ptr<Node> Scene::copy_node(const std::shared_ptr<Node>& src) {
  if (!src || src->deleted) throw_deleted();
  auto n = std::make_shared<Node>();
  n->handle = next_handle();
  n->name = unique_name(src->name);
  n->cls = src->cls;
  n->superclass = src->superclass;
  n->layer = src->layer;
  n->hidden = src->hidden;
  n->transform = src->transform;
  for (const auto& [k, v] : src->props.items()) n->props.set(k, copy_value(v));
  n->app_data = src->app_data;
  n->hide_refs = src->hide_refs;
  n->wirecolor = src->wirecolor;
  n->mesh = src->mesh;
  if (n->props.has("targeted")) n->props.set("targeted", false);
  if (iequal(n->cls, "Targetcamera")) {
    n->cls = "Freecamera";
    n->props.set("type", HostName{"free"});
  }
  insert_node(n);
  return n;
}

void Scene::set_name(Node& n, std::string name) {
  if (n.name == name) return;
  std::string old = n.name;
  auto self = any_node(n.handle);
  n.name = name;
  changed([self, old] { self->name = old; }, [self, name] { self->name = name; });
  fire("nodeRenamed", HostArray{old, name});
  node_event("nameChanged", {n.handle});
}

void Scene::set_hidden(Node& n, bool hidden) {
  if (n.hidden == hidden) return;
  auto self = any_node(n.handle);
  n.hidden = hidden;
  changed([self, hidden] { self->hidden = !hidden; }, [self, hidden] { self->hidden = hidden; });
  fire(hidden ? "nodeHide" : "nodeUnhide", value_of(self));
  node_event("hideChanged", {n.handle});
}

void Scene::move_children(Node& n, const Matrix3& delta) {
  for (const auto& k : children(n)) {
    k->transform = k->transform * delta;
    move_children(*k, delta);
  }
}

void Scene::set_transform(Node& n, const Matrix3& tm) {
  const Matrix3 old = n.transform;
  const Matrix3 delta = old.inverse() * tm;
  // The node and everything linked below it, with their transforms before and after.
  std::vector<std::pair<std::shared_ptr<Node>, Matrix3>> before;
  std::function<void(const Node&)> collect = [&](const Node& p) {
    for (const auto& k : children(p)) {
      before.emplace_back(k, k->transform);
      collect(*k);
    }
  };
  collect(n);
  n.transform = tm;
  move_children(n, delta);
  auto self = any_node(n.handle);
  std::vector<std::pair<std::shared_ptr<Node>, Matrix3>> after;
  std::vector<std::int64_t> handles{n.handle};
  for (const auto& [k, m] : before) {
    after.emplace_back(k, k->transform);
    handles.push_back(k->handle);
  }
  changed(
      [self, old, before] {
        self->transform = old;
        for (const auto& [k, m] : before) k->transform = m;
      },
      [self, tm, after] {
        self->transform = tm;
        for (const auto& [k, m] : after) k->transform = m;
      });
  node_event("controllerOtherEvent", handles);
}

void Scene::set_parent(Node& n, Node* parent) {
  const std::int64_t want = parent && parent != c_.root.get() ? parent->handle : 0;
  if (n.parent == want) return;
  for (std::int64_t p = want; p != 0;) {
    if (p == n.handle) throw HostError("-- Runtime error: cannot link a node to its own descendant");
    auto pn = node(p);
    p = pn ? pn->parent : 0;
  }
  const std::int64_t old = n.parent;
  auto self = any_node(n.handle);
  n.parent = want;
  changed([self, old] { self->parent = old; }, [self, want] { self->parent = want; });
  fire(want ? "nodeLinked" : "nodeUnlinked", value_of(self));
  node_event("linkChanged", {n.handle});
}

void Scene::set_layer(Node& n, const std::shared_ptr<Layer>& layer) {
  if (!layer || n.layer == layer) return;
  auto old = n.layer;
  auto self = any_node(n.handle);
  n.layer = layer;
  changed([self, old] { self->layer = old; }, [self, layer] { self->layer = layer; });
  fire("nodeLayerChanged", HostArray{value_of(self), value_of(old), value_of(layer)});
  node_event("layerChanged", {n.handle});
}

void Scene::set_target(Node& n, Node* target) {
  const std::int64_t want = target ? target->handle : 0;
  if (n.target == want) return;
  auto self = any_node(n.handle);
  auto old_t = any_node(n.target);
  auto new_t = target ? any_node(target->handle) : nullptr;
  const std::int64_t old_handle = n.target;
  const std::int64_t new_old_owner = new_t ? new_t->target_of : 0;
  auto apply = [self, old_t, new_t, want] {
    if (old_t) old_t->target_of = 0;
    self->target = want;
    if (new_t) new_t->target_of = self->handle;
  };
  auto revert = [self, old_t, new_t, old_handle, new_old_owner] {
    if (new_t) new_t->target_of = new_old_owner;
    self->target = old_handle;
    if (old_t) old_t->target_of = self->handle;
  };
  apply();
  changed(revert, apply);
  // The targeting properties (and a standard camera's class) follow the target.
  const ClassInfo* ci = find_class(self->cls);
  const bool on = want != 0;
  auto sync = [&](const std::string& key, HostValue v) {
    HostValue* slot = self->props.find(key);
    if (!slot || *slot == v) return;
    HostValue old = *slot;
    *slot = v;
    changed([self, key, old] { self->props.set(key, old); }, [self, key, v] { self->props.set(key, v); });
  };
  if (ci && ci->target == TargetStyle::Property) sync("targeted", on);
  if (ci && ci->target == TargetStyle::Standard) {
    sync("targeted", on);
    sync("type", HostName{on ? "target" : "free"});
    const std::string cls = on ? "Targetcamera" : "Freecamera";
    if (self->cls != cls) {
      const std::string old = self->cls;
      self->cls = cls;
      changed([self, old] { self->cls = old; }, [self, cls] { self->cls = cls; });
    }
  }
  node_event("controllerOtherEvent", {n.handle});
}

void Scene::set_wirecolor(Node& n, const Color& c) {
  if (n.wirecolor == c) return;
  const Color old = n.wirecolor;
  auto self = any_node(n.handle);
  n.wirecolor = c;
  changed([self, old] { self->wirecolor = old; }, [self, c] { self->wirecolor = c; });
  node_event("wireColorChanged", {n.handle});
}

void Scene::set_mesh(Node& n, Mesh mesh) {
  const bool topology = mesh.triangles.size() != n.mesh.triangles.size() || mesh.vertices.size() != n.mesh.vertices.size();
  auto self = any_node(n.handle);
  Mesh old = std::move(n.mesh);
  n.mesh = std::move(mesh);
  changed([self, old] { self->mesh = old; }, [self, now = n.mesh] { self->mesh = now; });
  node_event("geometryChanged", {n.handle});
  if (topology) node_event("topologyChanged", {n.handle});
}

void Scene::set_hide_refs(Node& n, std::optional<HideRefs> refs) {
  auto self = any_node(n.handle);
  auto old = n.hide_refs;
  n.hide_refs = std::move(refs);
  changed([self, old] { self->hide_refs = old; }, [self, now = n.hide_refs] { self->hide_refs = now; });
}

std::shared_ptr<Node> Scene::group(const std::vector<std::shared_ptr<Node>>& members, std::string name) {
  Vec3 lo{}, hi{};
  bool first = true;
  for (const auto& m : members) {
    auto [a, b] = bounds(*m);
    lo = first ? a : min_of(lo, a);
    hi = first ? b : max_of(hi, b);
    first = false;
  }
  auto head = create_node("Dummy", std::move(name), Matrix3::translation((lo + hi) * 0.5));
  head->group_head = true;
  for (const auto& m : members) {
    set_parent(*m, head.get());
    m->group_member = true;
  }
  return head;
}

// ---------------------------------------------------------------------------------------------
// Class properties

double Scene::camera_fov(const Node& n) const {
  if (auto lens = focal_drives(n))
    return fov_of(num_prop(n, lens->focal, lens->focal_fallback) * lens_zoom(n, *lens), num_prop(n, lens->film, 36.0));
  return num_prop(n, "fov", 45.0);
}

bool Scene::has_prop(const Node& n, std::string_view prop) const { return n.props.has(prop); }

HostValue Scene::get_prop(const Node& n, std::string_view prop) const {
  const HostValue* v = n.props.find(prop);
  if (!v) throw_unknown_property("$" + n.name, prop);
  if (iequal(prop, "fov") && n.is(SUPER_CAMERA)) return camera_fov(n);
  if (iequal(prop, target_distance_prop(n)))
    if (auto t = node(n.target)) return length(t->transform.position() - n.transform.position());
  return copy_value(*v);
}

void Scene::set_prop(Node& n, std::string_view prop, HostValue value) {
  HostValue* cur = n.props.find(prop);
  if (!cur) throw_unknown_property("$" + n.name, prop);
  const std::string name = n.props.spelling(prop);
  const ClassInfo* ci = find_class(n.cls);
  const TargetStyle ts = ci ? ci->target : TargetStyle::None;
  HostValue v = coerce_for(*cur, std::move(value), prop);
  auto self = any_node(n.handle);

  auto store = [&](const std::string& key, HostValue nv) {
    HostValue* slot = self->props.find(key);
    HostValue old = slot ? *slot : HostValue();
    self->props.set(key, nv);
    changed([self, key, old] { self->props.set(key, old); }, [self, key, nv] { self->props.set(key, nv); });
  };
  auto set_class = [&](const std::string& cls) {
    if (self->cls == cls) return;
    std::string old = self->cls;
    self->cls = cls;
    changed([self, old] { self->cls = old; }, [self, cls] { self->cls = cls; });
  };

  // Targeting: `targeted`, and for the standard cameras `type` #target / #free.
  std::optional<bool> targeted;
  if (ts != TargetStyle::None && iequal(prop, "targeted")) targeted = v.as_bool();
  if (ts == TargetStyle::Standard && iequal(prop, "type")) {
    const std::string t = lower(v.as_name().text);
    if (t != "target" && t != "free") throw HostError("-- Runtime error: type must be #target or #free, got #" + t);
    targeted = t == "target";
  }
  if (targeted) {
    // Making or removing the target sets `targeted` (and a standard camera's `type` and class).
    if (*targeted) make_target(*self);
    else drop_target(*self);
    if (ts == TargetStyle::Standard) {
      store(self->props.spelling("type"), HostName{*targeted ? "target" : "free"});
      store(self->props.spelling("targeted"), *targeted);
      set_class(*targeted ? "Targetcamera" : "Freecamera");
    } else {
      store(name, *targeted);
    }
    node_event("modelOtherEvent", {self->handle});
    return;
  }

  if (iequal(prop, "fov") && self->is(SUPER_CAMERA)) {
    const double fov = v.as_number();
    if (!(fov > 0.0 && fov < 180.0)) throw HostError("-- Runtime error: fov out of range: " + v.text());
    store(name, fov);
    if (auto lens = focal_drives(*self)) {
      const double zoom = lens_zoom(*self, *lens);
      store(self->props.spelling(lens->focal), focal_of(fov, num_prop(*self, lens->film, 36.0)) / (zoom > 0 ? zoom : 1.0));
    }
    node_event("modelOtherEvent", {self->handle});
    return;
  }

  store(name, v);
  if (iequal(prop, target_distance_prop(*self)))
    if (auto t = node(self->target)) {
      const double d = v.as_number();
      set_transform(*t, Matrix3::translation(self->transform.position() - normalize(self->transform[2]) * d));
    }
  if (self->is(SUPER_GEOMETRY)) {
    std::optional<Mesh> rebuilt = mesh_builder ? mesh_builder(*self) : std::nullopt;
    if (rebuilt) set_mesh(*self, std::move(*rebuilt));  // fires geometryChanged itself
    else node_event("geometryChanged", {self->handle});
  } else {
    node_event("modelOtherEvent", {self->handle});
  }
}

std::pair<Vec3, Vec3> Scene::bounds(const Node& n) const {
  if (n.mesh.vertices.empty()) return {n.transform.position(), n.transform.position()};
  Vec3 lo = n.transform.apply_point(n.mesh.vertices[0]), hi = lo;
  for (const auto& v : n.mesh.vertices) {
    const Vec3 w = n.transform.apply_point(v);
    lo = min_of(lo, w);
    hi = max_of(hi, w);
  }
  return {lo, hi};
}

Mesh Scene::world_mesh(const Node& n) const { return transformed(n.mesh, n.transform); }

bool Scene::visible(const Node& n) const { return !n.hidden && (!n.layer || layer_shown(*n.layer)); }

// ---------------------------------------------------------------------------------------------
// Application data

std::optional<std::string> Scene::app_data(const AppData& owner, std::int64_t slot) const {
  auto it = owner.find(slot);
  if (it == owner.end()) return std::nullopt;
  return it->second;
}

void Scene::set_app_data(AppData& owner, std::int64_t slot, std::string text) { owner[slot] = std::move(text); }

bool Scene::delete_app_data(AppData& owner, std::int64_t slot) { return owner.erase(slot) > 0; }

// ---------------------------------------------------------------------------------------------
// Layers

std::shared_ptr<Layer> Scene::layer_by_name(std::string_view name) const {
  for (const auto& l : c_.layers)
    if (iequal(l->name, name)) return l;
  return nullptr;
}

std::shared_ptr<Layer> Scene::new_layer(std::string name) {
  if (name.empty() || layer_by_name(name)) return nullptr;
  auto l = std::make_shared<Layer>();
  l->serial = next_layer_serial();
  l->name = std::move(name);
  c_.layers.push_back(l);
  mark_changed();
  fire("layerCreated", value_of(l));
  return l;
}

void Scene::set_layer_on(Layer& l, bool on) {
  if (l.on == on) return;
  Layer* p = &l;
  l.on = on;
  changed([p, on] { p->on = !on; }, [p, on] { p->on = on; });
  std::vector<std::int64_t> hs;
  for (const auto& n : layer_nodes(l)) hs.push_back(n->handle);
  node_event("displayPropertiesChanged", hs);
}

void Scene::set_layer_name(Layer& l, std::string name) {
  if (l.name == name) return;
  if (name.empty()) throw HostError("-- Runtime error: a layer needs a name");
  if (auto other = layer_by_name(name); other && other.get() != &l)
    throw HostError("-- Runtime error: a layer named " + name + " exists already");
  Layer* p = &l;
  std::string old = l.name;
  l.name = name;
  changed([p, old] { p->name = old; }, [p, name] { p->name = name; });
}

void Scene::set_layer_parent(Layer& l, const std::shared_ptr<Layer>& parent) {
  for (auto p = parent; p; p = p->parent.lock())
    if (p.get() == &l) throw HostError("-- Runtime error: a layer cannot be its own parent");
  Layer* self = &l;
  std::weak_ptr<Layer> old = l.parent;
  std::weak_ptr<Layer> now = parent;
  l.parent = now;
  changed([self, old] { self->parent = old; }, [self, now] { self->parent = now; });
}

std::vector<std::shared_ptr<Node>> Scene::layer_nodes(const Layer& l) const {
  std::vector<std::shared_ptr<Node>> out;
  for (const auto& [h, n] : c_.nodes)
    if (n->layer.get() == &l) out.push_back(n);
  return out;
}

bool Scene::layer_shown(const Layer& l) const {
  int depth = 0;
  for (const Layer* p = &l; p && depth < 1000; ++depth) {
    if (!p->on) return false;
    auto parent = p->parent.lock();
    p = parent.get();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Selection

std::vector<std::shared_ptr<Node>> Scene::selection() const {
  std::vector<std::shared_ptr<Node>> out;
  for (auto h : c_.selection)
    if (auto n = node(h)) out.push_back(n);
  return out;
}

namespace {
std::vector<std::int64_t> handles_of(const std::vector<std::shared_ptr<Node>>& nodes) {
  std::vector<std::int64_t> out;
  for (const auto& n : nodes)
    if (n && !n->deleted && std::find(out.begin(), out.end(), n->handle) == out.end()) out.push_back(n->handle);
  return out;
}
}  // namespace

void Scene::select(const std::vector<std::shared_ptr<Node>>& nodes) {
  auto old = c_.selection;
  auto now = handles_of(nodes);
  if (old == now) return;
  c_.selection = now;
  changed([this, old] { c_.selection = old; }, [this, now] { c_.selection = now; });
  fire("selectionSetChanged");
}

void Scene::select_more(const std::vector<std::shared_ptr<Node>>& nodes) {
  auto now = c_.selection;
  for (auto h : handles_of(nodes))
    if (std::find(now.begin(), now.end(), h) == now.end()) now.push_back(h);
  std::vector<std::shared_ptr<Node>> all;
  for (auto h : now) all.push_back(node(h));
  select(all);
}

void Scene::deselect(const std::vector<std::shared_ptr<Node>>& nodes) {
  auto drop = handles_of(nodes);
  std::vector<std::shared_ptr<Node>> keep;
  for (auto h : c_.selection)
    if (std::find(drop.begin(), drop.end(), h) == drop.end()) keep.push_back(node(h));
  select(keep);
}

void Scene::clear_selection() { select({}); }

// ---------------------------------------------------------------------------------------------
// Viewports

const Viewport& Scene::viewport(int index) const {
  if (index < 1 || index > 4) throw HostError("-- Runtime error: viewport index out of range: " + std::to_string(index));
  return c_.views.views[static_cast<std::size_t>(index - 1)];
}

Viewport& Scene::viewport(int index) { return const_cast<Viewport&>(std::as_const(*this).viewport(index)); }

void Scene::set_active_viewport(int index) {
  viewport(index);
  c_.views.active = index;
}

void Scene::set_viewport_camera(int index, const std::shared_ptr<Node>& cam) {
  Viewport& v = viewport(index);
  if (!cam || cam->deleted || !(cam->is(SUPER_CAMERA) || cam->is(SUPER_LIGHT)))
    throw HostError("-- Runtime error: viewport.setCamera needs a camera or light node");
  if (v.type == "view_camera" && v.camera == cam->handle) return;
  v.type = "view_camera";
  v.camera = cam->handle;
  mark_changed();
}

void Scene::set_viewport_type(int index, std::string type) {
  Viewport& v = viewport(index);
  type = lower(without_hash(std::move(type)));
  if (type.rfind("view_", 0) != 0) throw HostError("-- Runtime error: unknown view type #" + type);
  if (type == v.type) return;
  if (type == "view_camera") {
    if (!node(v.camera)) throw HostError("-- Runtime error: no camera for a camera view");
  } else if (v.type == "view_camera") {
    // Leaving a camera view keeps looking from where the camera stood.
    v.view_tm = viewport_view(index).inverse();
    v.fov = viewport_fov(index);
  }
  v.type = type;
  mark_changed();
}

void Scene::set_viewport_tm(int index, const Matrix3& view_tm) { viewport(index).view_tm = view_tm; }

void Scene::set_viewport_fov(int index, double fov) {
  if (!(fov > 0.0 && fov < 180.0)) throw HostError("-- Runtime error: viewport FOV out of range");
  Viewport& v = viewport(index);
  if (v.type == "view_camera") {
    if (auto cam = node(v.camera)) {
      set_prop(*cam, "fov", fov);
      return;
    }
  }
  v.fov = fov;
}

void Scene::set_safe_frames(bool on) {
  if (c_.views.safe_frames == on) return;
  c_.views.safe_frames = on;
  mark_changed();
}

std::shared_ptr<Node> Scene::viewport_camera(int index) const {
  const Viewport& v = viewport(index);
  if (v.type != "view_camera") return nullptr;
  return any_node(v.camera);
}

Matrix3 Scene::viewport_view(int index) const {
  const Viewport& v = viewport(index);
  if (v.type == "view_camera")
    if (auto cam = any_node(v.camera)) return cam->transform;
  return v.view_tm.inverse();
}

double Scene::viewport_fov(int index) const {
  const Viewport& v = viewport(index);
  if (v.type == "view_camera")
    if (auto cam = any_node(v.camera)) return cam->is(SUPER_CAMERA) ? camera_fov(*cam) : 45.0;
  return v.fov;
}

// ---------------------------------------------------------------------------------------------
// Settings

void Scene::set_render_size(std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0) throw HostError("-- Runtime error: render size must be above 0");
  if (c_.render.width == w && c_.render.height == h) return;
  c_.render.width = w;
  c_.render.height = h;
  mark_changed();
}

void Scene::set_renderer(std::string_view cls) {
  const ClassInfo* ci = find_class(cls);
  if (!ci || ci->kind != ClassKind::Renderer || !available(ci->family))
    throw HostError("-- Runtime error: no renderer class " + std::string(cls));
  set_renderer(make_bag(ci->name));
}

void Scene::set_renderer(std::shared_ptr<BagObject> renderer) {
  if (!renderer || !iequal(renderer->superclass, SUPER_RENDERER))
    throw HostError("-- Runtime error: renderers.current needs a renderer");
  watch_renderer(*renderer);
  c_.renderer = std::move(renderer);
  mark_changed();
}

void Scene::set_units(std::string type, double scale) {
  type = lower(without_hash(std::move(type)));
  if (!unit_mm().count(type)) throw HostError("-- Runtime error: unknown unit type #" + type);
  if (!(scale > 0.0)) throw HostError("-- Runtime error: unit scale must be above 0");
  c_.units.type = type;
  c_.units.scale = scale;
  mark_changed();
  fire("unitsChange");
}

// ---------------------------------------------------------------------------------------------
// Keys and posted messages

void Scene::press_esc(bool held) {
  host.esc_held = held;
  if (held && rendering_) render_esc_ = true;
  if (on_esc) on_esc(held);
}

void Scene::post(std::function<void()> action) { posted_.push_back(std::move(action)); }

void Scene::process_posted_messages() {
  auto now = std::move(posted_);
  posted_.clear();
  for (auto& a : now) {
    try {
      a();
    } catch (const std::exception& e) {
      callback_errors.push_back(std::string("posted message: ") + e.what());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rendering

RenderOutcome Scene::quick_render() {
  RenderRequest req;
  req.from_user = true;
  if (c_.render.save_file) req.output_file = c_.render.output_filename;
  return render(req);
}

void Scene::queue_during_next_render(std::function<void()> action) { during_render_.push_back(std::move(action)); }

namespace {
bool save_image(const QImage& img, const std::string& path) {
  const QString p = QString::fromStdString(path);
  if (img.save(p)) return true;
  return img.save(p, "PNG");  // a format Qt cannot write: the picture as PNG under that name
}
}  // namespace

RenderOutcome Scene::render(RenderRequest req) {
  if (rendering_) throw HostError("-- Runtime error: a render is already running");
  std::shared_ptr<Node> cam;
  if (req.camera) {
    cam = node(req.camera);
    if (!cam) throw HostError("-- Runtime error: the render camera is not a valid node");
  }
  if (req.width <= 0) req.width = c_.render.width;
  if (req.height <= 0) req.height = c_.render.height;
  req.view = cam ? cam->transform : viewport_view(c_.views.active);
  req.fov_deg = cam ? (cam->is(SUPER_CAMERA) ? camera_fov(*cam) : 45.0) : viewport_fov(c_.views.active);

  rendering_ = true;
  render_esc_ = req.esc;
  host.esc_pressed = false;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{rendering_};

  HostArray pre;
  if (cam && req.camera_in_notice) pre.push_back(value_of(cam));
  fire("preRender", pre);
  fire("preRenderFrame", HostArray{make_matrix3(req.view)});
  auto actions = std::move(during_render_);
  during_render_.clear();
  for (auto& a : actions) {
    try {
      a();
    } catch (const std::exception& e) {
      callback_errors.push_back(std::string("during render: ") + e.what());
    }
  }
  // ---- Render pace ----
  if (while_rendering) {
    try {
      while_rendering(*this);
    } catch (const std::exception& e) {
      callback_errors.push_back(std::string("during render: ") + e.what());
    }
  }

  RenderOutcome out;
  out.cancelled = render_esc_;
  if (render_image) {
    out.image = render_image(*this, req);
  } else {
    out.image = QImage(static_cast<int>(req.width), static_cast<int>(req.height), QImage::Format_RGB32);
    out.image.fill(Qt::black);
  }
  if (!out.cancelled && !req.output_file.empty()) {
    out.written = save_image(out.image, req.output_file);
    if (c_.elements.active) {
      const std::string& main = req.output_file;
      const auto dot = main.find_last_of('.');
      const auto slash = main.find_last_of('/');
      const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
      const std::string base = has_ext ? main.substr(0, dot) : main, ext = has_ext ? main.substr(dot) : "";
      for (const auto& e : c_.elements.list) {
        const HostValue* on = e.element->props.find("enabled");
        if (on && on->is_bool() && !on->as_bool()) continue;
        const HostValue* en = e.element->props.find("elementName");
        std::string path = e.filename;
        if (path.empty()) path = base + "_" + (en && en->is_string() ? en->as_string() : e.element->cls) + ext;
        save_image(out.image, path);
      }
    }
    for (const auto& write : output_writers) write(req, out.image);
  }
  fire("postRenderFrame", HostArray{make_matrix3(req.view)});
  host.esc_pressed = out.cancelled;
  last_rendered_image = out.image;
  rendering_ = false;
  fire("postRender");
  return out;
}

}  // namespace standin
