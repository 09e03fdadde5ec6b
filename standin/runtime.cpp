#include "standin/runtime.h"

#include "standin/mesh_gen.h"
#include "standin/objects.h"
#include "standin/runtime_args.h"

#include <cmath>
#include <filesystem>
#include <regex>

namespace standin {

namespace {

using orvex_runtime::NamedArg;

// A world-space triangle mesh value (snapshotAsMesh).
class TriMeshValue : public HostObject {
 public:
  explicit TriMeshValue(Mesh m) : mesh(std::move(m)) {}
  HostValue get(std::string_view p) override {
    if (iequal(p, "numfaces")) return static_cast<std::int64_t>(mesh.triangles.size());
    if (iequal(p, "numverts")) return static_cast<std::int64_t>(mesh.vertices.size());
    throw_unknown_property(text(), p);
  }
  bool has(std::string_view p) override { return iequal(p, "numfaces") || iequal(p, "numverts"); }
  void set(std::string_view p, HostValue) override { throw HostError("-- Runtime error: cannot set " + std::string(p) + " of a mesh"); }
  std::string text() const override { return "TriMesh"; }
  Mesh mesh;
};

const Mesh& mesh_arg(const HostValue& v, std::string_view fn) {
  if (v.kind() == HostValue::Kind::Object)
    if (auto m = std::dynamic_pointer_cast<TriMeshValue>(v.as_object())) return m->mesh;
  need(fn, "a mesh", v);
}

std::size_t index_arg(const HostValue& v, std::size_t count, std::string_view fn) {
  const std::int64_t i = int_arg(v, fn);
  if (i < 1 || static_cast<std::size_t>(i) > count) throw HostError("-- Runtime error: " + std::string(fn) + " index out of range: " + std::to_string(i));
  return static_cast<std::size_t>(i - 1);
}

// A frame count that prints the way the host prints time values ("0f").
class TimeValue : public ValueObject {
 public:
  explicit TimeValue(std::int64_t f) : frame(f) {}
  HostValue get(std::string_view p) override {
    if (iequal(p, "frame")) return frame;
    throw_unknown_property("Time", p);
  }
  bool has(std::string_view p) override { return iequal(p, "frame"); }
  void set(std::string_view p, HostValue) override { throw_unknown_property("Time", p); }
  std::string text() const override { return std::to_string(frame) + "f"; }
  std::shared_ptr<ValueObject> clone() const override { return std::make_shared<TimeValue>(frame); }
  std::int64_t frame;
};

std::string class_text_of(const HostValue& v) {
  using K = HostValue::Kind;
  switch (v.kind()) {
    case K::None: return "UndefinedClass";
    case K::Bool: return "BooleanClass";
    case K::Int: return "Integer";
    case K::Double: return "Float";
    case K::String: return "String";
    case K::Name: return "Name";
    case K::Array: return "Array";
    case K::Function: return "MAXScriptFunction";
    default: return "Value";
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SimRuntime::SimRuntime(std::shared_ptr<Scene> scene, std::shared_ptr<ScriptDispatcher> scripts)
    : scene_(std::move(scene)), scripts_(std::move(scripts)) {
  install_builtins();
}

SimRuntime::Entry* SimRuntime::find(std::string_view name) {
  auto it = builtins_.find(lower(name));
  return it == builtins_.end() ? nullptr : &it->second;
}

bool SimRuntime::defines(std::string_view name) const { return builtins_.count(lower(name)) > 0; }

void SimRuntime::define(std::string name, MemberObject::Getter get, MemberObject::Setter set) {
  builtins_[lower(name)] = Entry{std::move(get), std::move(set), Family::Builtin};
}

void SimRuntime::define_function(std::string name, HostFunction fn) {
  HostValue f(std::move(fn));
  define(std::move(name), [f] { return f; });
}

void SimRuntime::define_class(std::string name, std::shared_ptr<SimClass> cls, Family family) {
  HostValue c(std::move(cls));
  builtins_[lower(name)] = Entry{[c] { return c; }, {}, family};
}

void SimRuntime::set_missing(std::string_view name, bool missing) {
  if (missing) missing_.insert(lower(name));
  else missing_.erase(lower(name));
}

void SimRuntime::check_thread(std::string_view name) const {
  if (!on_main_thread())
    throw HostError("-- Runtime error: " + std::string(name) +
                    " was reached from a thread other than the host's main thread; the host runs scripts on its main thread only");
}

HostValue SimRuntime::get(std::string_view name) {
  check_thread(name);
  if (missing_.count(lower(name)))
    throw MissingAttribute("-- Unknown property: \"" + std::string(name) + "\" in <RuntimeObject>");
  if (Entry* e = find(name); e && scene_->available(e->family)) return e->get();
  if (const HostValue* v = globals_.find(name)) return *v;
  return {};
}

void SimRuntime::set(std::string_view name, HostValue value) {
  check_thread(name);
  if (Entry* e = find(name); e && scene_->available(e->family)) {
    if (!e->set) throw HostError("-- Runtime error: cannot assign to the read-only system global " + std::string(name));
    e->set(std::move(value));
    return;
  }
  globals_.set(name, std::move(value));
}

// ---------------------------------------------------------------------------------------------
// Built-ins

void SimRuntime::install_builtins() {
  attach_viewports(*this);
  attach_viewport_settings(*this);
  attach_camera_fov(*this);

  const W w = scene_;
  auto value = [this](std::string name, HostValue v) { define(std::move(name), [v] { return v; }); };
  auto object = [&](std::shared_ptr<MemberObject> o) { value(o->text(), HostValue(o)); };

  // ---- scripts, values, classes ------------------------------------------------------------
  std::weak_ptr<ScriptDispatcher> scripts = scripts_;
  define_function("execute", [scripts](const HostArgs& a) -> HostValue {
    return lock_session(scripts)->execute(text_arg(arg(a, 0), "execute"));
  });
  define_function("Name", [](const HostArgs& a) -> HostValue { return HostName{text_arg(arg(a, 0), "Name")}; });

  define_class("Point3", make_class("Point3", "Value", [](const HostArgs& a) -> HostValue {
    return make_point3({to_number(arg(a, 0)), to_number(arg(a, 1)), to_number(arg(a, 2))});
  }));
  define_class("Point2", make_class("Point2", "Value", [](const HostArgs& a) -> HostValue {
    return HostValue(std::make_shared<Point2Value>(to_number(arg(a, 0)), to_number(arg(a, 1))));
  }));
  define_class("Box2", make_class("Box2", "Value", [](const HostArgs& a) -> HostValue {
    if (a.positional.size() == 2) {  // box2 <point2 corner> <point2 corner>
      auto p = std::dynamic_pointer_cast<Point2Value>(arg(a, 0).as_object());
      auto q = std::dynamic_pointer_cast<Point2Value>(arg(a, 1).as_object());
      if (!p || !q) throw HostError("-- Runtime error: box2 needs two point2 values or four numbers");
      return HostValue(std::make_shared<Box2Value>(p->x, p->y, q->x - p->x, q->y - p->y));
    }
    return HostValue(std::make_shared<Box2Value>(to_number(arg(a, 0)), to_number(arg(a, 1)), to_number(arg(a, 2)),
                                                 to_number(arg(a, 3))));
  }));
  define_class("Color", make_class("Color", "Value", [](const HostArgs& a) -> HostValue {
    return make_color({to_number(arg(a, 0)), to_number(arg(a, 1)), to_number(arg(a, 2)),
                       a.positional.size() > 3 ? to_number(arg(a, 3)) : 255.0});
  }));
  define_class("Matrix3", make_class("Matrix3", "Value", [](const HostArgs& a) -> HostValue {
    if (a.positional.size() == 1) {  // matrix3 1 (identity) or matrix3 0
      const double k = to_number(arg(a, 0));
      if (k == 1.0) return make_matrix3(Matrix3::identity());
      if (k == 0.0) return make_matrix3(Matrix3({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
    }
    if (a.positional.size() != 4) throw HostError("-- Runtime error: matrix3 needs 1, or 4 rows");
    return make_matrix3({to_vec3(arg(a, 0)), to_vec3(arg(a, 1)), to_vec3(arg(a, 2)), to_vec3(arg(a, 3))});
  }));
  for (const char* super : {"camera", "light", "GeometryClass", "helper", "shape", "textureMap", "RendererClass"})
    define_class(super, make_class(super, "Value"));

  // Host classes of the class table: nodes, renderers, texmaps, render elements.
  for (const ClassInfo& ci : class_table()) {
    const ClassInfo* info = &ci;
    SimClass::Ctor ctor;
    if (ci.kind == ClassKind::Node) {
      ctor = [w, info](const HostArgs& a) -> HostValue {
        auto s = lock_session(w);
        std::string name;
        Matrix3 tm;
        if (const NamedArg* n = kwarg(a, "name")) name = text_arg(n->value, info->name);
        if (const NamedArg* t = kwarg(a, "transform")) tm = to_matrix3(t->value);
        if (const NamedArg* p = kwarg(a, "pos")) tm[3] = to_vec3(p->value);
        auto node = s->create_node(info->name, name, tm);
        HostValue v = s->value_of(node);
        for (const auto& n : a.named)
          if (!iequal(n.name, "name") && !iequal(n.name, "transform") && !iequal(n.name, "pos")) v.set(n.name, n.value);
        return v;
      };
    } else {
      ctor = [w, info](const HostArgs& a) -> HostValue {
        auto bag = lock_session(w)->make_bag(info->name);
        for (const auto& n : a.named) bag->set(n.name, n.value);
        return HostValue(bag);
      };
    }
    define_class(ci.name, make_class(ci.name, ci.superclass, std::move(ctor)), ci.family);
  }

  define_function("classOf", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    const HostValue v = arg(a, 0);
    if (auto n = s.node_of(v)) return HostValue(make_class(n->cls, n->superclass));
    if (v.is_class()) {
      auto c = std::dynamic_pointer_cast<SimClass>(v.as_class());
      return HostValue(make_class(c && !c->superclass().empty() ? c->superclass() : "Value", "Value"));
    }
    if (v.is_object()) {
      auto o = v.as_object();
      if (auto b = std::dynamic_pointer_cast<BagObject>(o)) return HostValue(make_class(b->cls, b->superclass));
      if (std::dynamic_pointer_cast<Point3Value>(o)) return HostValue(make_class("Point3", "Value"));
      if (std::dynamic_pointer_cast<Point2Value>(o)) return HostValue(make_class("Point2", "Value"));
      if (std::dynamic_pointer_cast<Box2Value>(o)) return HostValue(make_class("Box2", "Value"));
      if (std::dynamic_pointer_cast<ColorValue>(o)) return HostValue(make_class("Color", "Value"));
      if (std::dynamic_pointer_cast<Matrix3Value>(o)) return HostValue(make_class("Matrix3", "Value"));
      if (std::dynamic_pointer_cast<MonitorObject>(o)) return HostValue(make_class("nodeTransformMonitor", "ReferenceTarget"));
      if (std::dynamic_pointer_cast<LayerRef>(o)) return HostValue(make_class("MixinInterface", "Value"));
      if (std::dynamic_pointer_cast<TriMeshValue>(o)) return HostValue(make_class("TriMesh", "Value"));
      return HostValue(make_class("Value", "Value"));
    }
    return HostValue(make_class(class_text_of(v), "Value"));
  }));
  define_function("superClassOf", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    const HostValue v = arg(a, 0);
    if (auto n = s.node_of(v)) return HostValue(make_class(n->superclass.empty() ? "node" : n->superclass, "Value"));
    if (v.kind() == HostValue::Kind::Object)
      if (auto b = std::dynamic_pointer_cast<BagObject>(v.as_object())) return HostValue(make_class(b->superclass, "Value"));
    return HostValue(make_class("Value", "Value"));
  }));

  // ---- properties --------------------------------------------------------------------------
  auto prop_name = [](const HostArgs& a, std::string_view fn) {
    std::string n = name_text(arg(a, 1));
    if (n.empty()) need(fn, "a property name", arg(a, 1));
    return n;
  };
  define_function("hasProperty", [prop_name](const HostArgs& a) -> HostValue { return arg(a, 0).has(prop_name(a, "hasProperty")); });
  define_function("isProperty", [prop_name](const HostArgs& a) -> HostValue { return arg(a, 0).has(prop_name(a, "isProperty")); });
  define_function("getProperty", [prop_name](const HostArgs& a) -> HostValue { return arg(a, 0).get(prop_name(a, "getProperty")); });
  define_function("setProperty", [prop_name](const HostArgs& a) -> HostValue {
    arg(a, 0).set(prop_name(a, "setProperty"), arg(a, 2));
    return true;
  });

  // ---- application data --------------------------------------------------------------------
  define_function("getAppData", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    AppData& owner = app_owner(s, arg(a, 0), "getAppData");
    auto text = s.app_data(owner, int_arg(arg(a, 1), "getAppData"));
    return text ? HostValue(*text) : HostValue();
  }));
  define_function("setAppData", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    AppData& owner = app_owner(s, arg(a, 0), "setAppData");
    const std::int64_t slot = int_arg(arg(a, 1), "setAppData");
    const HostValue text = arg(a, 2);
    if (!text.is_string()) need("setAppData", "a text", text);
    s.set_app_data(owner, slot, text.as_string());
    return true;
  }));
  define_function("deleteAppData", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    AppData& owner = app_owner(s, arg(a, 0), "deleteAppData");
    s.delete_app_data(owner, int_arg(arg(a, 1), "deleteAppData"));
    return true;
  }));
  define_function("clearAllAppData", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    app_owner(s, arg(a, 0), "clearAllAppData").clear();
    return true;
  }));

  // ---- nodes and handles -------------------------------------------------------------------
  define_function("getAnimByHandle", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    const HostValue h = arg(a, 0);
    if (!h.is_number()) return {};
    return s.value_of(s.any_node(int_arg(h, "getAnimByHandle")));
  }));
  define_function("getHandleByAnim", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    auto n = s.node_of(arg(a, 0));
    if (!n) need("getHandleByAnim", "a scene object", arg(a, 0));
    return n->handle;
  }));
  define_function("isDeleted", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    const HostValue v = arg(a, 0);
    if (v.is_node()) {
      auto n = s.node_of(v);
      return !n || n->deleted;
    }
    if (v.is_none()) need("isDeleted", "a scene object", v);
    return false;
  }));
  define_function("isValidNode", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    auto n = s.node_of(arg(a, 0));
    return n && !n->deleted;
  }));
  define_function("isValidObj", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    const HostValue v = arg(a, 0);
    if (v.is_node()) {
      auto n = s.node_of(v);
      return n && !n->deleted;
    }
    return v.is_object();
  }));
  define_function("getNodeByName", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    const std::string name = text_arg(arg(a, 0), "getNodeByName");
    const NamedArg* exact = kwarg(a, "exact");
    const bool ex = exact && exact->value.is_bool() && exact->value.as_bool();
    if (const NamedArg* all = kwarg(a, "all"); all && all->value.is_bool() && all->value.as_bool()) {
      HostArray out;
      for (const auto& n : s.nodes())
        if (ex ? n->name == name : iequal(n->name, name)) out.push_back(s.value_of(n));
      return out;
    }
    return s.value_of(s.node_by_name(name, ex));
  }));
  define_function("uniqueName", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    return s.unique_name(text_arg(arg(a, 0), "uniqueName"));
  }));
  define_function("delete", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    for (const auto& n : nodes_arg(s, arg(a, 0), "delete")) s.delete_node(n);
    return true;
  }));
  define_function("copy", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    const HostValue v = arg(a, 0);
    if (v.is_node()) return s.value_of(s.copy_node(node_arg(s, v, "copy")));
    if (v.kind() == HostValue::Kind::Object)
      if (auto b = std::dynamic_pointer_cast<BagObject>(v.as_object())) return HostValue(b->clone());
    return copy_value(v);
  }));
  define_function("isGroupHead", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    return node_arg(s, arg(a, 0), "isGroupHead")->group_head;
  }));
  define_function("isGroupMember", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    return node_arg(s, arg(a, 0), "isGroupMember")->group_member;
  }));
  define("rootNode", [w] { auto s = lock_session(w); return s->value_of(s->root()); });

  auto collection = [&](std::string name, std::function<bool(Scene&, const Node&)> pick) {
    auto c = std::make_shared<CollectionObject>(name, [w, pick]() {
      auto s = lock_session(w);
      HostArray out;
      for (const auto& n : s->nodes())
        if (pick(*s, *n)) out.push_back(s->value_of(n));
      return out;
    });
    value(std::move(name), HostValue(c));
  };
  auto target_of_kind = [](Scene& s, const Node& n, std::string_view super) {
    if (!n.is_target()) return false;
    auto owner = s.node(n.target_of);
    return owner && owner->is(super);
  };
  collection("objects", [](Scene&, const Node&) { return true; });
  collection("cameras", [target_of_kind](Scene& s, const Node& n) { return n.is(SUPER_CAMERA) || target_of_kind(s, n, SUPER_CAMERA); });
  collection("lights", [target_of_kind](Scene& s, const Node& n) { return n.is(SUPER_LIGHT) || target_of_kind(s, n, SUPER_LIGHT); });
  collection("geometry", [](Scene&, const Node& n) { return n.is(SUPER_GEOMETRY); });
  collection("helpers", [](Scene&, const Node& n) { return n.is(SUPER_HELPER); });
  collection("shapes", [](Scene&, const Node& n) { return n.is(SUPER_SHAPE); });
  value("selection", HostValue(std::make_shared<CollectionObject>("selection", [w]() {
          auto s = lock_session(w);
          HostArray out;
          for (const auto& n : s->selection()) out.push_back(s->value_of(n));
          return out;
        })));

  // ---- selection ---------------------------------------------------------------------------
  define_function("select", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    s.select(nodes_arg(s, arg(a, 0), "select"));
    return true;
  }));
  define_function("selectMore", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    s.select_more(nodes_arg(s, arg(a, 0), "selectMore"));
    return true;
  }));
  define_function("deselect", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    s.deselect(nodes_arg(s, arg(a, 0), "deselect"));
    return true;
  }));
  define_function("clearSelection", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
    s.clear_selection();
    return true;
  }));
  define("subObjectLevel", [w] { return HostValue(lock_session(w)->host.sub_object_level); },
         [w](HostValue v) { lock_session(w)->host.sub_object_level = int_arg(v, "subObjectLevel"); });

  // ---- meshes ------------------------------------------------------------------------------
  define_function("getPolygonCount", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    auto n = node_arg(s, arg(a, 0), "getPolygonCount");
    return HostArray{static_cast<std::int64_t>(n->mesh.triangles.size()), static_cast<std::int64_t>(n->mesh.vertices.size())};
  }));
  define_function("snapshotAsMesh", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    auto n = node_arg(s, arg(a, 0), "snapshotAsMesh");
    return HostValue(std::make_shared<TriMeshValue>(s.world_mesh(*n)));
  }));
  define_function("getNumFaces", [](const HostArgs& a) -> HostValue {
    return static_cast<std::int64_t>(mesh_arg(arg(a, 0), "getNumFaces").triangles.size());
  });
  define_function("getNumVerts", [](const HostArgs& a) -> HostValue {
    return static_cast<std::int64_t>(mesh_arg(arg(a, 0), "getNumVerts").vertices.size());
  });
  define_function("getFace", [](const HostArgs& a) -> HostValue {
    const Mesh& m = mesh_arg(arg(a, 0), "getFace");
    const auto& t = m.triangles[index_arg(arg(a, 1), m.triangles.size(), "getFace")];
    return make_point3({t[0] + 1.0, t[1] + 1.0, t[2] + 1.0});
  });
  define_function("getVert", [](const HostArgs& a) -> HostValue {
    const Mesh& m = mesh_arg(arg(a, 0), "getVert");
    return make_point3(m.vertices[index_arg(arg(a, 1), m.vertices.size(), "getVert")]);
  });
  define_function("getFaceNormal", [](const HostArgs& a) -> HostValue {
    const Mesh& m = mesh_arg(arg(a, 0), "getFaceNormal");
    return make_point3(face_normal(m, index_arg(arg(a, 1), m.triangles.size(), "getFaceNormal")));
  });
  define_function("free", [](const HostArgs&) -> HostValue { return true; });

  // ---- layers ------------------------------------------------------------------------------
  auto layers = std::make_shared<MemberObject>("LayerManager");
  layers->value("count", [w] { return HostValue(static_cast<std::int64_t>(lock_session(w)->layers().size())); })
      .function("getLayer", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        const std::int64_t i = int_arg(arg(a, 0), "getLayer");
        if (i < 0 || static_cast<std::size_t>(i) >= s.layers().size()) return {};
        return s.value_of(s.layers()[static_cast<std::size_t>(i)]);
      }))
      .function("getLayerFromName", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        return s.value_of(s.layer_by_name(text_arg(arg(a, 0), "getLayerFromName")));
      }))
      .function("newLayerFromName", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        return s.value_of(s.new_layer(text_arg(arg(a, 0), "newLayerFromName")));
      }))
      .function("newLayer", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
        for (int i = 1;; ++i) {
          const std::string name = "Layer" + std::to_string(1000 + i).substr(1);  // Layer001, Layer002 ...
          if (!s.layer_by_name(name)) return s.value_of(s.new_layer(name));
        }
      }))
      .value("current", [w] { auto s = lock_session(w); return s->value_of(s->content().current_layer); });
  object(layers);

  // ---- undo (theHold) ----------------------------------------------------------------------
  auto hold = std::make_shared<MemberObject>("theHold");
  hold->function("Begin", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.hold_begin(); return true; }))
      .function("Accept", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        s.hold_accept(a.positional.empty() ? std::string() : text_arg(arg(a, 0), "theHold.Accept"));
        return true;
      }))
      .function("Cancel", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.hold_cancel(); return true; }))
      .function("Suspend", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.hold_suspend(); return true; }))
      .function("Resume", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.hold_resume(); return true; }))
      .function("Holding", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.holding(); }))
      .function("IsSuspended", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.suspended(); }));
  object(hold);

  // ---- callbacks ---------------------------------------------------------------------------
  auto callbacks = std::make_shared<MemberObject>("callbacks");
  callbacks
      ->function("addScript", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        const std::string event = without_hash(name_text(arg(a, 0)));
        if (event.empty()) need("callbacks.addScript", "an event name", arg(a, 0));
        const NamedArg* id = kwarg(a, "id");
        const NamedArg* persistent = kwarg(a, "persistent");
        s.add_callback(event, arg(a, 1), id && !id->value.is_none() ? without_hash(name_text(id->value)) : std::string(),
                       persistent && persistent->value.is_bool() && persistent->value.as_bool());
        return true;
      }))
      .function("removeScripts", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        const NamedArg* id = kwarg(a, "id");
        const std::string event = a.positional.empty() ? std::string() : without_hash(name_text(arg(a, 0)));
        s.remove_callbacks(event, id && !id->value.is_none() ? without_hash(name_text(id->value)) : std::string());
        return true;
      }))
      .function("notificationParam", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.notification_param(); }));
  object(callbacks);

  define_class("NodeEventCallback", make_class("NodeEventCallback", "Value", [w](const HostArgs& a) -> HostValue {
    auto s = lock_session(w);
    std::map<std::string, HostValue> handlers;
    for (const auto& n : a.named)
      if (n.value.is_function()) handlers[n.name] = n.value;
    auto listener = s->add_node_listener(std::move(handlers));
    auto o = std::make_shared<MemberObject>("NodeEventCallback");
    o->value("enabled", [listener] { return HostValue(listener->enabled); },
             [listener](HostValue v) { listener->enabled = bool_arg(v, "enabled"); });
    return HostValue(o);
  }));

  // ---- custom attributes -------------------------------------------------------------------
  auto cas = std::make_shared<MemberObject>("custAttributes");
  cas->function("add", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
       auto n = node_arg(s, arg(a, 0), "custAttributes.add");
       const HostValue def = arg(a, 1);
       std::shared_ptr<AttribDefObject> d;
       if (def.kind() == HostValue::Kind::Object) d = std::dynamic_pointer_cast<AttribDefObject>(def.as_object());
       if (!d || !iequal(d->name, HIDE_REFS_ATTR)) need("custAttributes.add", "the orxHideRefs definition", def);
       if (!n->hide_refs) s.set_hide_refs(*n, HideRefs{});
       return true;
     }))
      .function("count", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        return static_cast<std::int64_t>(node_arg(s, arg(a, 0), "custAttributes.count")->hide_refs ? 1 : 0);
      }));
  object(cas);
  define_class("nodeTransformMonitor", make_class("nodeTransformMonitor", "ReferenceTarget", [w](const HostArgs& a) -> HostValue {
    auto s = lock_session(w);
    const NamedArg* n = kwarg(a, "node");
    auto node = n ? s->node_of(n->value) : nullptr;
    return HostValue(std::make_shared<MonitorObject>(w, node && !node->deleted ? node->handle : 0));
  }));

  // ---- render settings and rendering -------------------------------------------------------
  auto setting = [&](std::string name, auto get, auto put) {
    define(std::move(name), [w, get] { return get(*lock_session(w)); }, [w, put](HostValue v) { put(*lock_session(w), v); });
  };
  setting("renderWidth", [](Scene& s) { return HostValue(s.content().render.width); },
          [](Scene& s, const HostValue& v) { s.set_render_size(int_arg(v, "renderWidth"), s.content().render.height); });
  setting("renderHeight", [](Scene& s) { return HostValue(s.content().render.height); },
          [](Scene& s, const HostValue& v) { s.set_render_size(s.content().render.width, int_arg(v, "renderHeight")); });
  setting("renderPixelAspect", [](Scene& s) { return HostValue(s.content().render.pixel_aspect); },
          [](Scene& s, const HostValue& v) { s.content().render.pixel_aspect = to_number(v); s.mark_changed(); });
  setting("rendTimeType", [](Scene& s) { return HostValue(s.content().render.time_type); },
          [](Scene& s, const HostValue& v) { s.content().render.time_type = int_arg(v, "rendTimeType"); s.mark_changed(); });
  setting("rendUseActiveView", [](Scene& s) { return HostValue(s.content().render.use_active_view); },
          [](Scene& s, const HostValue& v) { s.content().render.use_active_view = bool_arg(v, "rendUseActiveView"); s.mark_changed(); });
  setting("rendSaveFile", [](Scene& s) { return HostValue(s.content().render.save_file); },
          [](Scene& s, const HostValue& v) { s.content().render.save_file = bool_arg(v, "rendSaveFile"); s.mark_changed(); });
  setting("rendOutputFilename", [](Scene& s) { return HostValue(s.content().render.output_filename); },
          [](Scene& s, const HostValue& v) { s.content().render.output_filename = text_arg(v, "rendOutputFilename"); s.mark_changed(); });
  setting("rendHidden", [](Scene& s) { return HostValue(s.content().render.hidden); },
          [](Scene& s, const HostValue& v) { s.content().render.hidden = bool_arg(v, "rendHidden"); s.mark_changed(); });
  define_function("getRenderType", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return HostName{s.content().render.render_type}; }));

  auto renderers = std::make_shared<MemberObject>("renderers");
  auto current_get = [w] { return HostValue(lock_session(w)->content().renderer); };
  auto current_set = [w](HostValue v) {
    auto s = lock_session(w);
    std::shared_ptr<BagObject> b;
    if (v.kind() == HostValue::Kind::Object) b = std::dynamic_pointer_cast<BagObject>(v.as_object());
    if (!b) need("renderers.current", "a renderer", v);
    s->set_renderer(b);
  };
  renderers->value("current", current_get, current_set).value("production", current_get, current_set);
  object(renderers);

  define_function("render", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    RenderRequest req;
    if (const NamedArg* c = kwarg(a, "camera"); c && !c->value.is_none()) req.camera = node_arg(s, c->value, "render")->handle;
    if (const NamedArg* f = kwarg(a, "outputFile"); f && !f->value.is_none()) req.output_file = text_arg(f->value, "render");
    if (const NamedArg* v = kwarg(a, "vfb"); v && v->value.is_bool()) req.frame_buffer = v->value.as_bool();
    if (const NamedArg* x = kwarg(a, "outputwidth")) req.width = int_arg(x->value, "render");
    if (const NamedArg* y = kwarg(a, "outputheight")) req.height = int_arg(y->value, "render");
    const RenderOutcome out = s.render(req);
    if (a.has_by_ref()) {
      HostArray result{true};
      for (const auto& n : a.named)
        if (n.by_ref) result.push_back(iequal(n.name, "cancelled") ? HostValue(out.cancelled) : n.value);
      return result;
    }
    return true;
  }));
  auto keyboard = std::make_shared<MemberObject>("keyboard");
  keyboard->value("escPressed", [w] { return HostValue(lock_session(w)->host.esc_pressed); },
                  [w](HostValue v) { lock_session(w)->host.esc_pressed = bool_arg(v, "escPressed"); })
      .value("shiftPressed", [] { return HostValue(false); })
      .value("controlPressed", [] { return HostValue(false); })
      .value("altPressed", [] { return HostValue(false); });
  object(keyboard);
  define("escapeEnable", [w] { return HostValue(lock_session(w)->host.escape_enable); },
         [w](HostValue v) { lock_session(w)->host.escape_enable = bool_arg(v, "escapeEnable"); });
  define_function("GetQuietMode", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.host.quiet_mode; }));
  define_function("SetQuietMode", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    s.host.quiet_mode = bool_arg(arg(a, 0), "SetQuietMode");
    s.host.calls.push_back("SetQuietMode " + arg(a, 0).text());
    return true;
  }));
  define_function("freeSceneBitmaps", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
    s.host.calls.push_back("freeSceneBitmaps");
    return true;
  }));
  auto sme = std::make_shared<MemberObject>("sme");
  sme->function("isOpen", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.host.sme_open; }))
      .function("Open", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.host.sme_open = true; s.host.calls.push_back("sme.Open"); return true; }))
      .function("Close", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.host.sme_open = false; s.host.calls.push_back("sme.Close"); return true; }));
  object(sme);
  auto dialog = std::make_shared<MemberObject>("renderSceneDialog");
  dialog->function("isOpen", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.host.scene_dialog_open; }))
      .function("open", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.host.scene_dialog_open = true; s.host.calls.push_back("renderSceneDialog.open"); return true; }))
      .function("close", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.host.scene_dialog_open = false; s.host.calls.push_back("renderSceneDialog.close"); return true; }))
      .function("commit", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { s.host.calls.push_back("renderSceneDialog.commit"); return true; }));
  object(dialog);
  auto windows = std::make_shared<MemberObject>("windows");
  windows->function("processPostedMessages", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
           s.process_posted_messages();
           return true;
         }))
      .function("getMAXHWND", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.host.main_window; }));
  object(windows);

  auto element_mgr = std::make_shared<MemberObject>("RenderElementMgr");
  auto element_at = [](Scene& s, const HostValue& i) -> RenderElement& {
    const std::int64_t k = int_arg(i, "render element index");
    auto& list = s.content().elements.list;
    if (k < 0 || static_cast<std::size_t>(k) >= list.size()) throw HostError("-- Runtime error: no render element " + std::to_string(k));
    return list[static_cast<std::size_t>(k)];
  };
  element_mgr->function("GetElementsActive", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.content().elements.active; }))
      .function("SetElementsActive", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        s.content().elements.active = bool_arg(arg(a, 0), "SetElementsActive");
        s.mark_changed();
        return true;
      }))
      .function("NumRenderElements", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
        return static_cast<std::int64_t>(s.content().elements.list.size());
      }))
      .function("GetRenderElement", sfn(w, [element_at](Scene& s, const HostArgs& a) -> HostValue {
        return HostValue(element_at(s, arg(a, 0)).element);
      }))
      .function("GetRenderElementFilename", sfn(w, [element_at](Scene& s, const HostArgs& a) -> HostValue {
        return element_at(s, arg(a, 0)).filename;
      }))
      .function("SetRenderElementFilename", sfn(w, [element_at](Scene& s, const HostArgs& a) -> HostValue {
        element_at(s, arg(a, 0)).filename = text_arg(arg(a, 1), "SetRenderElementFilename");
        s.mark_changed();
        return true;
      }))
      .function("AddRenderElement", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        std::shared_ptr<BagObject> e;
        if (arg(a, 0).kind() == HostValue::Kind::Object) e = std::dynamic_pointer_cast<BagObject>(arg(a, 0).as_object());
        if (!e || !iequal(e->superclass, SUPER_RENDER_ELEMENT)) need("AddRenderElement", "a render element", arg(a, 0));
        s.content().elements.list.push_back({e, {}});
        s.mark_changed();
        return true;
      }));
  auto max_ops = std::make_shared<MemberObject>("maxOps");
  max_ops->function("GetCurRenderElementMgr", [element_mgr](const HostArgs&) -> HostValue { return HostValue(element_mgr); });
  object(max_ops);

  // ---- environment -------------------------------------------------------------------------
  define("environmentMap", [w] { return lock_session(w)->content().env.map; },
         [w](HostValue v) {
           auto s = lock_session(w);
           if (!v.is_none()) {
             std::shared_ptr<BagObject> b;
             if (v.kind() == HostValue::Kind::Object) b = std::dynamic_pointer_cast<BagObject>(v.as_object());
             if (!b || !iequal(b->superclass, SUPER_TEXMAP)) need("environmentMap", "a texmap or undefined", v);
           }
           std::weak_ptr<Scene> weak = s;
           const HostValue before = s->content().env.map;
           s->content().env.map = v;
           s->record([weak, before] { if (auto x = weak.lock()) x->content().env.map = before; },
                     [weak, v] { if (auto x = weak.lock()) x->content().env.map = v; });
         });
  define("useEnvironmentMap", [w] { return HostValue(lock_session(w)->content().env.use_map); },
         [w](HostValue v) {
           auto s = lock_session(w);
           std::weak_ptr<Scene> weak = s;
           const bool before = s->content().env.use_map, after = bool_arg(v, "useEnvironmentMap");
           s->content().env.use_map = after;
           s->record([weak, before] { if (auto x = weak.lock()) x->content().env.use_map = before; },
                     [weak, after] { if (auto x = weak.lock()) x->content().env.use_map = after; });
         });
  define("backgroundColor", [w] { return make_color(lock_session(w)->content().env.background); },
         [w](HostValue v) {
           auto s = lock_session(w);
           s->content().env.background = to_color(v);
           s->mark_changed();
         });
  auto map_paths = std::make_shared<MemberObject>("mapPaths");
  map_paths->function("getFullFilePath", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
              const std::string name = text_arg(arg(a, 0), "mapPaths.getFullFilePath");
              if (name.empty()) return "";
              std::error_code ec;
              if (std::filesystem::is_regular_file(name, ec)) return name;
              const std::string file = std::filesystem::path(name).filename().string();
              for (const auto& dir : s.host.map_paths) {
                const auto p = std::filesystem::path(dir) / file;
                if (std::filesystem::is_regular_file(p, ec)) return p.string();
              }
              return "";
            }))
      .function("count", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return static_cast<std::int64_t>(s.host.map_paths.size()); }))
      .function("get", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        return s.host.map_paths.at(index_arg(arg(a, 0), s.host.map_paths.size(), "mapPaths.get"));
      }))
      .function("add", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        s.host.map_paths.push_back(text_arg(arg(a, 0), "mapPaths.add"));
        return true;
      }));
  object(map_paths);

  // ---- scene file, version, units, time ----------------------------------------------------
  define("maxFileName", [w] { return HostValue(lock_session(w)->file_name); });
  define("maxFilePath", [w] { return HostValue(lock_session(w)->file_path); });
  define_function("getSaveRequired", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.save_required; }));
  define_function("setSaveRequired", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    s.save_required = bool_arg(arg(a, 0), "setSaveRequired");
    return true;
  }));
  define_function("maxVersion", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
    HostArray out;
    for (auto v : s.host.max_version) out.emplace_back(v);
    return out;
  }));
  auto units = std::make_shared<MemberObject>("units");
  units->value("SystemType", [w] { return HostValue(HostName{lock_session(w)->content().units.type}); },
               [w](HostValue v) { auto s = lock_session(w); s->set_units(name_text(v), s->content().units.scale); })
      .value("SystemScale", [w] { return HostValue(lock_session(w)->content().units.scale); },
             [w](HostValue v) { auto s = lock_session(w); s->set_units(s->content().units.type, to_number(v)); })
      .function("decodeValue", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        // "<number><unit>" into system units; a bare number is already in system units.
        static const std::regex re(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*(mm|cm|m|km|in|ft|mi|"|')?\s*$)");
        const std::string text = text_arg(arg(a, 0), "units.decodeValue");
        std::smatch m;
        if (!std::regex_match(text, m, re)) throw HostError("-- Runtime error: units.decodeValue cannot read " + text);
        static const std::map<std::string, double> mm{{"mm", 1.0},  {"cm", 10.0},    {"m", 1000.0},     {"km", 1e6},
                                                      {"in", 25.4}, {"\"", 25.4},    {"ft", 304.8},     {"'", 304.8},
                                                      {"mi", 1609344.0}};
        const double n = std::stod(m[1].str());
        if (!m[2].matched) return n;
        return n * mm.at(m[2].str()) / s.content().units.mm_per_unit();
      }));
  object(units);
  define("sliderTime", [w] { return HostValue(std::make_shared<TimeValue>(lock_session(w)->content().slider_time)); },
         [w](HostValue v) {
           auto s = lock_session(w);
           if (v.kind() == HostValue::Kind::Object)
             if (auto t = std::dynamic_pointer_cast<TimeValue>(v.as_object())) {
               s->content().slider_time = t->frame;
               return;
             }
           s->content().slider_time = int_arg(v, "sliderTime");
         });
}

}  // namespace standin
