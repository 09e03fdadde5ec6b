#include "standin/objects.h"

namespace standin {

namespace {

std::shared_ptr<Scene> scene_or_throw(const std::weak_ptr<Scene>& w) {
  auto s = w.lock();
  if (!s) throw HostError("-- Runtime error: the scene of this value is gone");
  return s;
}

// Node properties that every node has, besides its class properties.
constexpr const char* NODE_PROPS[] = {"name",   "isHidden", "layer",     "target",    "parent",     "children",
                                      "transform", "pos",    "position",  "min",       "max",        "center",
                                      "wirecolor", "isSelected", "isTarget", "inode"};

bool is_node_prop(std::string_view p) {
  for (const char* n : NODE_PROPS)
    if (iequal(p, n)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

std::shared_ptr<Scene> NodeRef::live() const {
  auto s = scene_or_throw(scene_);
  if (node_->deleted) throw_deleted();
  return s;
}

std::string NodeRef::text() const {
  if (node_->deleted) return "<Deleted scene node>";
  return "$" + node_->cls + ":" + node_->name;
}

bool NodeRef::has(std::string_view prop) {
  auto s = live();
  if (is_node_prop(prop)) return true;
  if (iequal(prop, HIDE_REFS_ATTR)) return node_->hide_refs.has_value();
  return s->has_prop(*node_, prop);
}

HostValue NodeRef::get(std::string_view p) {
  auto s = live();
  Node& n = *node_;
  if (iequal(p, "name")) return n.name;
  if (iequal(p, "isHidden")) return n.hidden;
  if (iequal(p, "layer")) return s->value_of(n.layer);
  if (iequal(p, "target")) return s->value_of(s->node(n.target));
  if (iequal(p, "parent")) return s->value_of(s->node(n.parent));
  if (iequal(p, "children")) {
    HostArray out;
    for (const auto& k : s->children(n)) out.push_back(s->value_of(k));
    return out;
  }
  if (iequal(p, "transform")) return make_matrix3(n.transform);
  if (iequal(p, "pos") || iequal(p, "position")) return make_point3(n.transform.position());
  if (iequal(p, "min")) return make_point3(s->bounds(n).first);
  if (iequal(p, "max")) return make_point3(s->bounds(n).second);
  if (iequal(p, "center")) {
    auto [lo, hi] = s->bounds(n);
    return make_point3((lo + hi) * 0.5);
  }
  if (iequal(p, "wirecolor")) return make_color(n.wirecolor);
  if (iequal(p, "isSelected")) {
    for (auto h : s->content().selection)
      if (h == n.handle) return true;
    return false;
  }
  if (iequal(p, "isTarget")) return n.is_target();
  if (iequal(p, "inode")) return HostValue(std::static_pointer_cast<HostNode>(std::make_shared<NodeRef>(scene_, node_)));
  if (iequal(p, HIDE_REFS_ATTR) && n.hide_refs) return HostValue(std::make_shared<HideRefsObject>(scene_, node_));
  return s->get_prop(n, p);
}

void NodeRef::set(std::string_view p, HostValue v) {
  auto s = live();
  Node& n = *node_;
  if (s->before_prop_write) s->before_prop_write(n, p);
  if (iequal(p, "name")) {
    if (!v.is_string()) throw HostError("-- Unable to convert: " + v.text() + " to type: String");
    s->set_name(n, v.as_string());
  } else if (iequal(p, "isHidden")) {
    if (!v.is_bool()) throw HostError("-- Unable to convert: " + v.text() + " to type: Boolean");
    s->set_hidden(n, v.as_bool());
  } else if (iequal(p, "target")) {
    if (v.is_none()) {
      s->set_target(n, nullptr);
    } else {
      auto t = s->node_of(v);
      if (!t || t->deleted) throw HostError("-- Runtime error: target must be a node");
      s->set_target(n, t.get());
    }
  } else if (iequal(p, "parent")) {
    if (v.is_none()) {
      s->set_parent(n, nullptr);
    } else {
      auto pn = s->node_of(v);
      if (!pn || pn->deleted) throw HostError("-- Runtime error: parent must be a node");
      s->set_parent(n, pn.get());
    }
  } else if (iequal(p, "transform")) {
    s->set_transform(n, to_matrix3(v));
  } else if (iequal(p, "pos") || iequal(p, "position")) {
    Matrix3 tm = n.transform;
    tm[3] = to_vec3(v);
    s->set_transform(n, tm);
  } else if (iequal(p, "wirecolor")) {
    s->set_wirecolor(n, to_color(v));
  } else if (iequal(p, "isSelected")) {
    if (!v.is_bool()) throw HostError("-- Unable to convert: " + v.text() + " to type: Boolean");
    if (v.as_bool()) s->select_more({node_});
    else s->deselect({node_});
  } else if (iequal(p, HIDE_REFS_ATTR) && n.hide_refs) {
    throw HostError("-- Runtime error: cannot replace the custom attribute orxHideRefs");
  } else if (is_node_prop(p)) {
    throw HostError("-- Runtime error: cannot set " + std::string(p) + " of " + text());
  } else {
    s->set_prop(n, p, std::move(v));
  }
}

// ---------------------------------------------------------------------------------------------
// Layers

std::shared_ptr<Scene> LayerRef::live() const { return scene_or_throw(scene_); }

bool LayerRef::has(std::string_view p) {
  for (const char* n : {"name", "on", "isHidden", "layerAsRefTarg", "current", "getParent", "setParent", "addNode", "nodes"})
    if (iequal(p, n)) return true;
  return false;
}

HostValue LayerRef::get(std::string_view p) {
  auto s = live();
  const std::weak_ptr<Scene> weak = scene_;
  const std::shared_ptr<Layer> layer = layer_;
  if (iequal(p, "name")) return layer_->name;
  if (iequal(p, "on")) return layer_->on;
  if (iequal(p, "isHidden")) return !layer_->on;
  if (iequal(p, "layerAsRefTarg")) return s->ref_targ_of(layer_);
  if (iequal(p, "current")) return s->content().current_layer == layer_;
  if (iequal(p, "getParent"))
    return HostFunction([weak, layer](const HostArgs&) -> HostValue {
      return scene_or_throw(weak)->value_of(layer->parent.lock());
    });
  if (iequal(p, "setParent"))
    return HostFunction([weak, layer](const HostArgs& a) -> HostValue {
      auto sc = scene_or_throw(weak);
      HostValue pv = arg(a, 0);
      std::shared_ptr<Layer> parent;
      if (!pv.is_none()) {
        parent = sc->layer_of(pv);
        if (!parent) throw HostError("-- Runtime error: setParent needs a layer");
      }
      sc->set_layer_parent(*layer, parent);
      return true;
    });
  if (iequal(p, "addNode"))
    return HostFunction([weak, layer](const HostArgs& a) -> HostValue {
      auto sc = scene_or_throw(weak);
      auto n = sc->node_of(arg(a, 0));
      if (!n || n->deleted) throw HostError("-- Runtime error: addNode needs a node, got " + arg(a, 0).text());
      sc->set_layer(*n, layer);
      return true;
    });
  if (iequal(p, "nodes"))
    return HostFunction([weak, layer](const HostArgs& a) -> HostValue {
      auto sc = scene_or_throw(weak);
      HostArray nodes;
      for (const auto& n : sc->layer_nodes(*layer)) nodes.push_back(sc->value_of(n));
      // `layer.nodes &arr`: true, and the array through the by-reference slot.
      if (a.has_by_ref()) return HostArray{true, nodes};
      return true;
    });
  throw_unknown_property(text(), p);
}

void LayerRef::set(std::string_view p, HostValue v) {
  auto s = live();
  if (iequal(p, "name")) {
    if (!v.is_string()) throw HostError("-- Unable to convert: " + v.text() + " to type: String");
    s->set_layer_name(*layer_, v.as_string());
  } else if (iequal(p, "on") || iequal(p, "isHidden")) {
    if (!v.is_bool()) throw HostError("-- Unable to convert: " + v.text() + " to type: Boolean");
    s->set_layer_on(*layer_, iequal(p, "on") ? v.as_bool() : !v.as_bool());
  } else if (iequal(p, "current")) {
    if (!v.is_bool()) throw HostError("-- Unable to convert: " + v.text() + " to type: Boolean");
    if (v.as_bool()) s->content().current_layer = layer_;
  } else if (has(p)) {
    throw HostError("-- Runtime error: cannot set " + std::string(p) + " of a layer");
  } else {
    throw_unknown_property(text(), p);
  }
}

HostValue LayerRefTarg::get(std::string_view p) {
  if (iequal(p, "name")) return layer_->name;
  throw_unknown_property(text(), p);
}
bool LayerRefTarg::has(std::string_view p) { return iequal(p, "name"); }
void LayerRefTarg::set(std::string_view p, HostValue) {
  if (iequal(p, "name")) throw HostError("-- Runtime error: cannot set name of " + text());
  throw_unknown_property(text(), p);
}

// ---------------------------------------------------------------------------------------------
// Monitors and the hide-reference attribute

std::int64_t MonitorObject::handle() const { return handle_; }

HostValue MonitorObject::get(std::string_view p) {
  if (iequal(p, "node")) {
    auto s = scene_.lock();
    if (!s) return {};
    return s->value_of(s->node(handle_));
  }
  if (iequal(p, "forwardTransformChangeMsgs")) return false;
  throw_unknown_property(text(), p);
}
bool MonitorObject::has(std::string_view p) { return iequal(p, "node") || iequal(p, "forwardTransformChangeMsgs"); }
void MonitorObject::set(std::string_view p, HostValue v) {
  if (iequal(p, "node")) {
    auto s = scene_or_throw(scene_);
    auto n = s->node_of(v);
    handle_ = n && !n->deleted ? n->handle : 0;
    return;
  }
  if (iequal(p, "forwardTransformChangeMsgs")) return;
  throw_unknown_property(text(), p);
}

HostValue HideRefsObject::get(std::string_view p) {
  if (!node_->hide_refs) throw_unknown_property(text(), p);
  if (iequal(p, "refs")) {
    HostArray out;
    for (const auto& r : node_->hide_refs->refs)
      out.push_back(r ? HostValue(std::make_shared<MonitorObject>(scene_, r->node)) : HostValue());
    return out;
  }
  if (iequal(p, "names")) {
    HostArray out;
    for (const auto& n : node_->hide_refs->names) out.emplace_back(n);
    return out;
  }
  throw_unknown_property(text(), p);
}

bool HideRefsObject::has(std::string_view p) { return iequal(p, "refs") || iequal(p, "names"); }

void HideRefsObject::set(std::string_view p, HostValue v) {
  auto s = scene_or_throw(scene_);
  if (node_->deleted) throw_deleted();
  if (!node_->hide_refs) throw_unknown_property(text(), p);
  if (!v.is_array()) throw HostError("-- Unable to convert: " + v.text() + " to type: Array");
  HideRefs refs = *node_->hide_refs;
  if (iequal(p, "refs")) {
    refs.refs.clear();
    for (const auto& item : v.as_array()) {
      if (item.is_none()) {
        refs.refs.emplace_back(std::nullopt);
        continue;
      }
      std::shared_ptr<MonitorObject> m;
      if (item.kind() == HostValue::Kind::Object) m = std::dynamic_pointer_cast<MonitorObject>(item.as_object());
      if (!m) throw HostError("-- Runtime error: refs takes node monitors, got " + item.text());
      refs.refs.emplace_back(HideRefs::Monitor{m->handle()});
    }
  } else if (iequal(p, "names")) {
    refs.names.clear();
    for (const auto& item : v.as_array()) refs.names.push_back(item.is_string() ? item.as_string() : item.text());
  } else {
    throw_unknown_property(text(), p);
  }
  s->set_hide_refs(*node_, std::move(refs));
}

HostValue AttribDefObject::get(std::string_view p) {
  if (iequal(p, "name")) return name;
  throw_unknown_property(text(), p);
}
bool AttribDefObject::has(std::string_view p) { return iequal(p, "name"); }
void AttribDefObject::set(std::string_view p, HostValue) { throw_unknown_property(text(), p); }

}  // namespace standin
