#include "standin/runtime_args.h"

#include "core/orx_numbers.h"

namespace standin {

// A host function working on the scene.
HostFunction sfn(W w, std::function<HostValue(Scene&, const HostArgs&)> body) {
  return [w = std::move(w), body = std::move(body)](const HostArgs& a) -> HostValue { return body(*lock_session(w), a); };
}

std::string text_arg(const HostValue& v, std::string_view fn) {
  if (v.is_string()) return v.as_string();
  if (v.is_name()) return v.as_name().text;
  need(fn, "a text", v);
}

std::int64_t int_arg(const HostValue& v, std::string_view fn) {
  if (v.is_int()) return v.as_int();
  if (v.is_double())
    if (auto i = orx::trunc_int(v.as_number())) return *i;
  need(fn, "a number", v);
}

bool bool_arg(const HostValue& v, std::string_view fn) {
  if (v.is_bool()) return v.as_bool();
  need(fn, "true or false", v);
}

// A live node of this scene.
std::shared_ptr<Node> node_arg(Scene& s, const HostValue& v, std::string_view fn) {
  auto n = s.node_of(v);
  if (!n) need(fn, "a scene node", v);
  if (n->deleted) throw_deleted();
  return n;
}

// A node or an array of nodes.
std::vector<std::shared_ptr<Node>> nodes_arg(Scene& s, const HostValue& v, std::string_view fn) {
  std::vector<std::shared_ptr<Node>> out;
  if (v.is_array()) {
    for (const auto& item : v.as_array()) out.push_back(node_arg(s, item, fn));
  } else if (v.is_object() && !v.is_node()) {
    for (const auto& item : v.as_object()->items()) out.push_back(node_arg(s, item, fn));
  } else {
    out.push_back(node_arg(s, v, fn));
  }
  return out;
}

AppData& app_owner(Scene& s, const HostValue& v, std::string_view fn) {
  if (auto n = s.node_of(v)) {
    if (n->deleted) throw_deleted();
    return n->app_data;
  }
  if (auto l = s.layer_of(v)) return l->app_data;
  need(fn, "a scene object", v);
}

std::string name_text(const HostValue& v) {
  if (v.is_name()) return v.as_name().text;
  if (v.is_string()) return v.as_string();
  return v.text();
}

}  // namespace standin
