// Scene files: the stand-in's own JSON format, and the file operations with their events.
//
// The format (README.md has the full description): one JSON object with "format"
// "orvex-standin-scene" and "version" 1; nodes refer to each other (parent, target, monitors of
// the hide-reference attribute, node values inside properties) by the handle they had when
// the file was written. Texts are stored as JSON strings, except texts that are not valid
// UTF-8, which are stored as {"#bytes": base64} so that application data survives byte for byte.
// Host values that are not plain data are tagged objects: {"#name": text}, {"#point3": [x,y,z]},
// {"#point2": [x,y]}, {"#box2": [x,y,w,h]}, {"#color": [r,g,b,a]}, {"#matrix3": [12 numbers]},
// {"#node": handle}, {"#class": name}, {"#object": {"class", "superclass", "props"}};
// functions are not stored.
#include "standin/scene.h"

#include "core/orx_json.h"
#include "core/orx_text.h"
#include "platform/orx_platform.h"

#include <QByteArray>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace standin {

using orx::Json;

namespace {

constexpr const char* FORMAT = "orvex-standin-scene";
constexpr std::int64_t VERSION = 1;

[[noreturn]] void bad(const std::string& what) { throw HostError("-- Runtime error: not a valid scene file: " + what); }

// ---- texts ----------------------------------------------------------------------------------

Json text_json(const std::string& s) {
  if (orx::is_valid_utf8(s)) return s;
  QByteArray b = QByteArray(s.data(), static_cast<qsizetype>(s.size())).toBase64();
  return Json::object({{"#bytes", b.toStdString()}});
}

std::string json_text(const Json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_object() && j.contains("#bytes") && j["#bytes"].is_string()) {
    QByteArray b = QByteArray::fromBase64(QByteArray::fromStdString(j["#bytes"].get<std::string>()));
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
  }
  bad("a text was expected");
}

// ---- numbers and small records ---------------------------------------------------------------

double num(const Json& j) {
  if (!j.is_number()) bad("a number was expected");
  return j.get<double>();
}

std::int64_t inum(const Json& j) {
  if (!j.is_number_integer()) bad("an integer was expected");
  return j.get<std::int64_t>();
}

bool flag(const Json& obj, const char* key, bool fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_boolean()) bad(std::string(key) + " must be true or false");
  return it->get<bool>();
}

double number_at(const Json& obj, const char* key, double fallback) {
  auto it = obj.find(key);
  return it == obj.end() ? fallback : num(*it);
}

std::int64_t int_at(const Json& obj, const char* key, std::int64_t fallback) {
  auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? fallback : inum(*it);
}

std::string text_at(const Json& obj, const char* key, std::string fallback = {}) {
  auto it = obj.find(key);
  return it == obj.end() ? fallback : json_text(*it);
}

const Json& member(const Json& obj, const char* key) {
  static const Json null_json;
  auto it = obj.find(key);
  return it == obj.end() ? null_json : *it;
}

// The list, or an empty list for a value that is absent or null.
const Json& list(const Json& j, const char* what) {
  static const Json empty = Json::array();
  if (j.is_null()) return empty;
  if (!j.is_array()) bad(std::string(what) + " must be a list");
  return j;
}

Json vec_json(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
Vec3 json_vec(const Json& j) {
  if (!j.is_array() || j.size() != 3) bad("a point needs 3 numbers");
  return {num(j[0]), num(j[1]), num(j[2])};
}

Json matrix_json(const Matrix3& m) {
  Json out = Json::array();
  for (double d : m.numbers()) out.push_back(d);
  return out;
}
Matrix3 json_matrix(const Json& j) {
  if (!j.is_array() || j.size() != 12) bad("a matrix needs 12 numbers");
  std::array<double, 12> n{};
  for (std::size_t i = 0; i < 12; ++i) n[i] = num(j[i]);
  return Matrix3::from_numbers(n);
}

Json color_json(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
Color json_color(const Json& j) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) bad("a colour needs 3 or 4 numbers");
  return {num(j[0]), num(j[1]), num(j[2]), j.size() == 4 ? num(j[3]) : 255.0};
}

Json app_data_json(const AppData& d) {
  Json out = Json::array();
  for (const auto& [slot, text] : d) out.push_back(Json::object({{"slot", slot}, {"text", text_json(text)}}));
  return out;
}
AppData json_app_data(const Json& j) {
  AppData out;
  if (j.is_null()) return out;
  if (!j.is_array()) bad("app_data must be a list");
  for (const auto& e : j) {
    if (!e.is_object()) bad("an app_data entry must be a record");
    out[inum(member(e, "slot"))] = json_text(member(e, "text"));
  }
  return out;
}

// ---- host values -----------------------------------------------------------------------------

Json bag_json(const BagObject& b);

Json value_json(const HostValue& v) {
  using K = HostValue::Kind;
  switch (v.kind()) {
    case K::None: return nullptr;
    case K::Bool: return v.as_bool();
    case K::Int: return v.as_int();
    case K::Double: return v.as_number();
    case K::String: return text_json(v.as_string());
    case K::Name: return Json::object({{"#name", text_json(v.as_name().text)}});
    case K::Array: {
      Json out = Json::array();
      for (const auto& item : v.as_array()) out.push_back(value_json(item));
      return out;
    }
    case K::Node: return Json::object({{"#node", v.as_node()->handle()}});
    case K::Class: return Json::object({{"#class", v.as_class()->name()}});
    case K::Object: {
      auto o = v.as_object();
      if (auto p = std::dynamic_pointer_cast<Point3Value>(o)) return Json::object({{"#point3", vec_json(p->v)}});
      if (auto p = std::dynamic_pointer_cast<Point2Value>(o)) return Json::object({{"#point2", Json::array({p->x, p->y})}});
      if (auto b = std::dynamic_pointer_cast<Box2Value>(o))
        return Json::object({{"#box2", Json::array({b->x, b->y, b->w, b->h})}});
      if (auto c = std::dynamic_pointer_cast<ColorValue>(o)) return Json::object({{"#color", color_json(c->c)}});
      if (auto m = std::dynamic_pointer_cast<Matrix3Value>(o)) return Json::object({{"#matrix3", matrix_json(m->m)}});
      if (auto b = std::dynamic_pointer_cast<BagObject>(o)) return Json::object({{"#object", bag_json(*b)}});
      return nullptr;
    }
    case K::Function: return nullptr;
  }
  return nullptr;
}

Json props_json(const PropBag& bag) {
  Json out = Json::object();
  for (const auto& [k, v] : bag.items()) out[k] = value_json(v);
  return out;
}

Json bag_json(const BagObject& b) {
  return Json::object({{"class", b.cls}, {"superclass", b.superclass}, {"props", props_json(b.props)}});
}

struct Decoder {
  Scene& scene;
  const std::map<std::int64_t, std::shared_ptr<Node>>& by_file_handle;

  std::shared_ptr<Node> node(const Json& j) const {
    if (j.is_null()) return nullptr;
    auto it = by_file_handle.find(inum(j));
    return it == by_file_handle.end() ? nullptr : it->second;
  }

  HostValue value(const Json& j) const {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
      HostArray out;
      for (const auto& item : j) out.push_back(value(item));
      return out;
    }
    if (!j.is_object() || j.size() != 1) bad("unknown value form");
    const std::string tag = j.begin().key();
    const Json& body = j.begin().value();
    if (tag == "#bytes") return json_text(j);
    if (tag == "#name") return HostName{json_text(body)};
    if (tag == "#point3") return make_point3(json_vec(body));
    if (tag == "#point2") {
      if (!body.is_array() || body.size() != 2) bad("a point2 needs 2 numbers");
      return HostValue(std::make_shared<Point2Value>(num(body[0]), num(body[1])));
    }
    if (tag == "#box2") {
      if (!body.is_array() || body.size() != 4) bad("a box2 needs 4 numbers");
      return HostValue(std::make_shared<Box2Value>(num(body[0]), num(body[1]), num(body[2]), num(body[3])));
    }
    if (tag == "#color") return make_color(json_color(body));
    if (tag == "#matrix3") return make_matrix3(json_matrix(body));
    if (tag == "#node") return scene.value_of(node(body));
    if (tag == "#class") {
      const std::string name = json_text(body);
      const ClassInfo* ci = find_class(name);
      return HostValue(make_class(ci ? ci->name : name, ci ? ci->superclass : std::string()));
    }
    if (tag == "#object") return HostValue(bag(body));
    bad("unknown value tag " + tag);
  }

  std::shared_ptr<BagObject> bag(const Json& j) const {
    if (!j.is_object()) bad("an object must be a record");
    auto b = std::make_shared<BagObject>(text_at(j, "class"), text_at(j, "superclass"));
    // Properties a file does not list keep the class defaults of renderers, texmaps and
    // render elements.
    if (const ClassInfo* ci = find_class(b->cls); ci && ci->kind != ClassKind::Node) b->props = class_defaults(ci->name);
    props(member(j, "props"), b->props);
    return b;
  }

  void props(const Json& j, PropBag& out) const {
    if (j.is_null()) return;
    if (!j.is_object()) bad("props must be a record");
    for (const auto& [k, v] : j.items()) out.set(k, value(v));
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// One top-level member per line, and one record per line in the lists of records (layers,
// nodes), so that files stay readable and compact.
std::string layout(const Json& doc) {
  std::string out = "{\n";
  bool first = true;
  for (const auto& [key, value] : doc.items()) {
    if (!first) out += ",\n";
    first = false;
    out += " " + orx::dumps(Json(key)) + ": ";
    if (value.is_array() && !value.empty() && value.front().is_object()) {
      out += "[\n";
      for (std::size_t i = 0; i < value.size(); ++i) out += "  " + orx::dumps(value[i]) + (i + 1 < value.size() ? ",\n" : "\n");
      out += " ]";
    } else {
      out += orx::dumps(value);
    }
  }
  return out + "\n}\n";
}

}  // namespace

std::string Scene::to_file_text() const {
  const SceneContent& c = c_;
  Json doc = Json::object();
  doc["format"] = FORMAT;
  doc["version"] = VERSION;
  doc["units"] = Json::object({{"type", c.units.type}, {"scale", c.units.scale}});
  doc["slider_time"] = c.slider_time;

  // Layers are numbered by their place in the layer manager (from 1), so that saving a scene
  // that was just opened writes the same text again.
  std::map<const Layer*, std::int64_t> layer_id;
  for (std::size_t i = 0; i < c.layers.size(); ++i) layer_id[c.layers[i].get()] = static_cast<std::int64_t>(i) + 1;
  auto id_of = [&](const std::shared_ptr<Layer>& l) -> Json {
    auto it = l ? layer_id.find(l.get()) : layer_id.end();
    return it == layer_id.end() ? Json(nullptr) : Json(it->second);
  };
  Json layers = Json::array();
  for (const auto& l : c.layers) {
    layers.push_back(Json::object({{"id", id_of(l)},
                                   {"name", text_json(l->name)},
                                   {"on", l->on},
                                   {"parent", id_of(l->parent.lock())},
                                   {"app_data", app_data_json(l->app_data)}}));
  }
  doc["layers"] = layers;
  doc["current_layer"] = id_of(c.current_layer);
  doc["root"] = Json::object({{"app_data", app_data_json(c.root->app_data)}});

  auto live_handle = [&](std::int64_t h) -> Json { return h && c.nodes.count(h) ? Json(h) : Json(nullptr); };
  Json nodes = Json::array();
  for (const auto& [h, n] : c.nodes) {
    Json j = Json::object();
    j["handle"] = n->handle;
    j["name"] = text_json(n->name);
    j["class"] = n->cls;
    j["superclass"] = n->superclass;
    j["parent"] = live_handle(n->parent);
    j["layer"] = id_of(n->layer);
    j["hidden"] = n->hidden;
    j["group_head"] = n->group_head;
    j["group_member"] = n->group_member;
    j["transform"] = matrix_json(n->transform);
    j["wirecolor"] = color_json(n->wirecolor);
    j["target"] = live_handle(n->target);
    j["props"] = props_json(n->props);
    j["app_data"] = app_data_json(n->app_data);
    if (n->hide_refs) {
      Json refs = Json::array();
      for (const auto& r : n->hide_refs->refs)
        refs.push_back(r ? Json::object({{"node", live_handle(r->node)}}) : Json(nullptr));
      Json names = Json::array();
      for (const auto& name : n->hide_refs->names) names.push_back(text_json(name));
      j["attributes"] = Json::object({{"orxHideRefs", Json::object({{"refs", refs}, {"names", names}})}});
    }
    if (!n->mesh.vertices.empty() || !n->mesh.triangles.empty()) {
      Json verts = Json::array(), tris = Json::array();
      for (const auto& v : n->mesh.vertices) verts.push_back(vec_json(v));
      for (const auto& t : n->mesh.triangles) tris.push_back(Json::array({t[0], t[1], t[2]}));
      j["mesh"] = Json::object({{"vertices", verts}, {"triangles", tris}});
    }
    nodes.push_back(std::move(j));
  }
  doc["nodes"] = nodes;
  Json sel = Json::array();
  for (auto h : c.selection)
    if (c.nodes.count(h)) sel.push_back(h);
  doc["selection"] = sel;

  doc["render"] = Json::object({{"width", c.render.width},
                                {"height", c.render.height},
                                {"pixel_aspect", c.render.pixel_aspect},
                                {"time_type", c.render.time_type},
                                {"use_active_view", c.render.use_active_view},
                                {"save_file", c.render.save_file},
                                {"output_filename", text_json(c.render.output_filename)},
                                {"hidden", c.render.hidden},
                                {"render_type", c.render.render_type}});
  doc["renderer"] = bag_json(*c.renderer);
  Json stats = Json::object();
  for (const auto& [k, v] : c.corona.statistics) stats[std::to_string(k)] = v;
  doc["corona"] = Json::object({{"post_settings", text_json(c.corona.post_settings)},
                                {"lightmix_settings", text_json(c.corona.lightmix_settings)},
                                {"lightmix_channels", c.corona.lightmix_channels},
                                {"render_type", c.corona.render_type},
                                {"statistics", stats}});
  doc["vray"] = Json::object({{"layers_json", text_json(c.vray.layers_json)}});
  doc["environment"] = Json::object({{"map", value_json(c.env.map)},
                                     {"use_map", c.env.use_map},
                                     {"background", color_json(c.env.background)}});
  Json elements = Json::array();
  for (const auto& e : c.elements.list)
    elements.push_back(Json::object({{"element", bag_json(*e.element)}, {"filename", text_json(e.filename)}}));
  doc["render_elements"] = Json::object({{"active", c.elements.active}, {"list", elements}});

  Json views = Json::array();
  for (const auto& v : c.views.views)
    views.push_back(Json::object({{"type", v.type},
                                  {"camera", v.type == "view_camera" ? live_handle(v.camera) : Json(nullptr)},
                                  {"view_tm", matrix_json(v.view_tm)},
                                  {"fov", v.fov},
                                  {"focal_distance", v.focal_distance},
                                  {"grid", v.grid}}));
  Json cats = Json::object();
  for (const auto& [k, on] : c.views.hide_by_category) cats[k] = on;
  doc["viewports"] = Json::object({{"active", c.views.active},
                                   {"safe_frames", c.views.safe_frames},
                                   {"labels", c.views.labels},
                                   {"shadows", c.views.shadows},
                                   {"hide_by_category", cats},
                                   {"screen_scale", c.views.screen_scale},
                                   {"views", views}});
  return layout(doc);
}

// ---------------------------------------------------------------------------------------------
// Reading

SceneContent Scene::content_from_file_text(const std::string& text, bool keep_handles) {
  Json doc;
  try {
    doc = orx::loads(text);
  } catch (const std::exception& e) {
    bad(e.what());
  }
  if (!doc.is_object() || member(doc, "format") != FORMAT) bad("no scene format marker");
  if (int_at(doc, "version", 0) != VERSION) bad("unsupported version " + member(doc, "version").dump());

  // Kept handles: every handle of the file is reserved before the new root node (or any node
  // the file gives no usable handle) takes one, so that no two nodes ever share a handle.
  if (keep_handles)
    if (const Json& nj = member(doc, "nodes"); nj.is_array())
      for (const auto& j : nj)
        if (const Json& h = member(j, "handle"); h.is_number_integer() && h.get<std::int64_t>() >= next_handle_)
          next_handle_ = h.get<std::int64_t>() + 1;

  SceneContent c = default_content(false);
  try {
    const Json& units = member(doc, "units");
    if (units.is_object()) {
      c.units.type = text_at(units, "type", c.units.type);
      c.units.scale = number_at(units, "scale", c.units.scale);
    }
    c.slider_time = int_at(doc, "slider_time", 0);

    // Layers, by their file ids.
    std::map<std::int64_t, std::shared_ptr<Layer>> layers;
    const Json& lj = member(doc, "layers");
    if (!lj.is_array() || lj.empty()) bad("a scene needs its layer list");
    c.layers.clear();
    for (const auto& l : lj) {
      if (!l.is_object()) bad("a layer must be a record");
      auto layer = std::make_shared<Layer>();
      layer->serial = next_layer_serial();
      layer->name = text_at(l, "name");
      layer->on = flag(l, "on", true);
      layer->app_data = json_app_data(member(l, "app_data"));
      // Layer names are unique without regard to case, as the layer manager keeps them.
      for (const auto& other : c.layers)
        if (iequal(other->name, layer->name)) bad("two layers are named " + layer->name);
      if (!layers.emplace(inum(member(l, "id")), layer).second) bad("a layer id appears twice");
      c.layers.push_back(layer);
    }
    for (const auto& l : lj)
      if (const Json& p = member(l, "parent"); !p.is_null()) {
        auto it = layers.find(inum(p));
        if (it != layers.end()) layers[inum(member(l, "id"))]->parent = it->second;
      }
    auto layer_for = [&](const Json& id) -> std::shared_ptr<Layer> {
      if (id.is_null()) return c.layers.front();
      auto it = layers.find(inum(id));
      return it == layers.end() ? c.layers.front() : it->second;
    };
    c.current_layer = layer_for(member(doc, "current_layer"));
    if (const Json& root = member(doc, "root"); root.is_object()) c.root->app_data = json_app_data(member(root, "app_data"));

    // Nodes: handles first, so that references can be mapped.
    const Json& nj = list(member(doc, "nodes"), "nodes");
    std::map<std::int64_t, std::shared_ptr<Node>> by_file;
    std::vector<std::pair<const Json*, std::shared_ptr<Node>>> made;
    for (const auto& j : nj) {
      if (!j.is_object()) bad("a node must be a record");
      const std::int64_t fh = inum(member(j, "handle"));
      if (by_file.count(fh)) bad("handle " + std::to_string(fh) + " appears twice");
      auto n = std::make_shared<Node>();
      if (keep_handles && fh > 0) {
        n->handle = fh;
      } else {
        n->handle = next_handle();
      }
      by_file[fh] = n;
      made.emplace_back(&j, n);
    }
    Decoder dec{*this, by_file};
    for (auto& [jp, n] : made) {
      const Json& j = *jp;
      n->name = text_at(j, "name");
      n->cls = text_at(j, "class");
      n->superclass = text_at(j, "superclass");
      auto parent = dec.node(member(j, "parent"));
      n->parent = parent ? parent->handle : 0;
      n->layer = layer_for(member(j, "layer"));
      n->hidden = flag(j, "hidden", false);
      n->group_head = flag(j, "group_head", false);
      n->group_member = flag(j, "group_member", false);
      if (const Json& tm = member(j, "transform"); !tm.is_null()) n->transform = json_matrix(tm);
      if (const Json& wc = member(j, "wirecolor"); !wc.is_null()) n->wirecolor = json_color(wc);
      if (auto t = dec.node(member(j, "target"))) {
        n->target = t->handle;
        t->target_of = n->handle;
      }
      // Properties a file does not list keep their class defaults.
      n->props = class_defaults(n->cls);
      dec.props(member(j, "props"), n->props);
      n->app_data = json_app_data(member(j, "app_data"));
      if (const Json& attrs = member(j, "attributes"); attrs.is_object())
        if (const Json& hr = member(attrs, "orxHideRefs"); hr.is_object()) {
          HideRefs refs;
          for (const auto& r : list(member(hr, "refs"), "refs")) {
            if (r.is_null()) {
              refs.refs.emplace_back(std::nullopt);
            } else {
              auto target = dec.node(member(r, "node"));
              refs.refs.emplace_back(HideRefs::Monitor{target ? target->handle : 0});
            }
          }
          for (const auto& name : list(member(hr, "names"), "names"))
            refs.names.push_back(json_text(name));
          n->hide_refs = std::move(refs);
        }
      if (const Json& mesh = member(j, "mesh"); mesh.is_object()) {
        for (const auto& v : list(member(mesh, "vertices"), "vertices")) n->mesh.vertices.push_back(json_vec(v));
        const auto nv = static_cast<std::int64_t>(n->mesh.vertices.size());
        for (const auto& t : list(member(mesh, "triangles"), "triangles")) {
          if (!t.is_array() || t.size() != 3) bad("a triangle needs 3 vertex numbers");
          std::array<int, 3> tri{};
          for (std::size_t k = 0; k < 3; ++k) {
            const std::int64_t i = inum(t[k]);
            if (i < 0 || i >= nv) bad("a triangle refers to a missing vertex");
            tri[k] = static_cast<int>(i);
          }
          n->mesh.triangles.push_back(tri);
        }
      }
      c.nodes[n->handle] = n;
    }
    for (const auto& h : list(member(doc, "selection"), "selection"))
      if (auto n = dec.node(h)) c.selection.push_back(n->handle);

    if (const Json& r = member(doc, "render"); r.is_object()) {
      c.render.width = int_at(r, "width", c.render.width);
      c.render.height = int_at(r, "height", c.render.height);
      c.render.pixel_aspect = number_at(r, "pixel_aspect", c.render.pixel_aspect);
      c.render.time_type = int_at(r, "time_type", c.render.time_type);
      c.render.use_active_view = flag(r, "use_active_view", c.render.use_active_view);
      c.render.save_file = flag(r, "save_file", c.render.save_file);
      c.render.output_filename = text_at(r, "output_filename");
      c.render.hidden = flag(r, "hidden", c.render.hidden);
      c.render.render_type = text_at(r, "render_type", c.render.render_type);
    }
    if (const Json& r = member(doc, "renderer"); r.is_object()) {
      auto bag = dec.bag(r);
      const ClassInfo* ci = find_class(bag->cls);
      if (ci && ci->kind == ClassKind::Renderer && available(ci->family)) {
        bag->cls = ci->name;
        watch_renderer(*bag);
        c.renderer = bag;
      }
    }
    if (const Json& cj = member(doc, "corona"); cj.is_object()) {
      c.corona.post_settings = text_at(cj, "post_settings");
      c.corona.lightmix_settings = text_at(cj, "lightmix_settings");
      c.corona.lightmix_channels = int_at(cj, "lightmix_channels", 0);
      c.corona.render_type = int_at(cj, "render_type", 0);
      if (const Json& st = member(cj, "statistics"); st.is_object())
        for (const auto& [k, v] : st.items()) c.corona.statistics[std::stoll(k)] = num(v);
    }
    if (const Json& vj = member(doc, "vray"); vj.is_object()) c.vray.layers_json = text_at(vj, "layers_json", c.vray.layers_json);
    if (const Json& e = member(doc, "environment"); e.is_object()) {
      c.env.map = dec.value(member(e, "map"));
      c.env.use_map = flag(e, "use_map", true);
      if (const Json& bg = member(e, "background"); !bg.is_null()) c.env.background = json_color(bg);
    }
    if (const Json& re = member(doc, "render_elements"); re.is_object()) {
      c.elements.active = flag(re, "active", true);
      for (const auto& item : list(member(re, "list"), "render element list"))
        c.elements.list.push_back({dec.bag(member(item, "element")), text_at(item, "filename")});
    }
    if (const Json& vp = member(doc, "viewports"); vp.is_object()) {
      c.views.active = static_cast<int>(int_at(vp, "active", 4));
      if (c.views.active < 1 || c.views.active > 4) bad("the active viewport must be 1 to 4");
      c.views.safe_frames = flag(vp, "safe_frames", false);
      c.views.labels = flag(vp, "labels", true);
      c.views.shadows = flag(vp, "shadows", true);
      c.views.screen_scale = number_at(vp, "screen_scale", 1.0);
      if (const Json& cats = member(vp, "hide_by_category"); cats.is_object())
        for (const auto& [k, v] : cats.items()) c.views.hide_by_category[k] = v.is_boolean() && v.get<bool>();
      const Json& views = member(vp, "views");
      if (views.is_array()) {
        if (views.size() != 4) bad("a scene has 4 viewports");
        for (std::size_t i = 0; i < 4; ++i) {
          Viewport& v = c.views.views[i];
          const Json& j = views[i];
          v.type = text_at(j, "type", v.type);
          auto cam = dec.node(member(j, "camera"));
          v.camera = cam ? cam->handle : 0;
          if (v.type == "view_camera" && !cam) v.type = "view_persp_user";
          if (const Json& tm = member(j, "view_tm"); !tm.is_null()) v.view_tm = json_matrix(tm);
          v.fov = number_at(j, "fov", v.fov);
          v.focal_distance = number_at(j, "focal_distance", v.focal_distance);
          v.grid = flag(j, "grid", true);
        }
      }
    }
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    bad(e.what());
  }
  return c;
}

// ---------------------------------------------------------------------------------------------
// File operations

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("-- Runtime error: cannot open scene file: " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `maxFileName` and `maxFilePath`: the file's name, and its folder as an absolute path with a
// trailing "/" (the host always reports where the scene lives, whatever path it was given).
void set_identity(Scene& s, const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) p = std::filesystem::path(path);
  p = p.lexically_normal();
  s.file_name = p.filename().string();
  std::string folder = p.parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  s.file_path = folder;
}

}  // namespace

void Scene::save(const std::string& path) {
  fire("filePreSave", path);
  const std::string text = to_file_text();
  try {
    orx::platform::atomic_write(path, text);
  } catch (const std::exception& e) {
    throw HostError("-- Runtime error: cannot save scene file " + path + ": " + e.what());
  }
  set_identity(*this, path);
  save_required = false;
  fire("filePostSave", path);
}

void Scene::open(const std::string& path) {
  SceneContent next = content_from_file_text(read_file(path), opts_.keep_handles_on_open);
  fire("filePreOpen", path);
  replace_content(std::move(next));
  set_identity(*this, path);
  save_required = false;
  fire("filePostOpen", path);
  fire("filePostOpenProcessFinalized", path);
}

void Scene::reset() {
  fire("systemPreReset");
  replace_content(default_content(false));
  file_name.clear();
  file_path.clear();
  save_required = false;
  fire("systemPostReset");
}

void Scene::new_scene() {
  fire("systemPreNew");
  replace_content(default_content(true));
  file_name.clear();
  file_path.clear();
  save_required = false;
  fire("systemPostNew");
}

void Scene::merge(const std::string& path) {
  SceneContent other = content_from_file_text(read_file(path), false);
  fire("filePreMerge", path);
  std::map<const Layer*, std::shared_ptr<Layer>> layer_map;
  for (const auto& l : other.layers) {
    auto mine = layer_by_name(l->name);
    if (!mine) {
      mine = l;
      c_.layers.push_back(l);
    }
    layer_map[l.get()] = mine;
  }
  for (const auto& l : other.layers)
    if (layer_map[l.get()] == l)
      if (auto p = l->parent.lock()) l->parent = layer_map[p.get()];
  std::vector<std::int64_t> added;
  for (const auto& [h, n] : other.nodes) {
    n->layer = layer_map[n->layer.get()];
    c_.nodes[h] = n;
    added.push_back(h);
  }
  mark_changed();
  // Merged nodes are added nodes: the general callbacks and the node event callbacks hear of
  // each, as they do of a node made in the scene.
  for (auto h : added) fire("sceneNodeAdded", value_of(node(h)));
  node_event("added", added);
  fire("filePostMerge", path);
}

void Scene::shutdown() { fire("preSystemShutdown"); }

}  // namespace standin
