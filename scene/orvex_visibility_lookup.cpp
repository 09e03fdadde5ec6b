// Read-only scene lookups of the visibility service: nodes by handle, listed layers against the
// scene, lights, groups and layer chains.
#include "core/orx_error.h"
#include "core/orx_text.h"
#include "scene/orvex_visibility_p.h"

#include <cmath>

namespace orvex_visibility {

using namespace detail;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

HostValue _node(const HostValue& handle) {
  try {
    const HostValue n = rt.call("getAnimByHandle", handle);
    if (n.is_none() || (n.is_bool() && !n.as_bool())) return {};
    if (is_deleted(n)) return {};
    return n;
  } catch (const std::exception&) {
    return {};
  }
}

HostValue _node(std::int64_t handle) { return _node(HostValue(handle)); }

std::int64_t _anim_handle(const HostValue& node) {
  try {
    const HostValue h = rt.call("getHandleByAnim", node);
    if (h.is_int()) return h.as_int();
    const double d = h.as_number();
    if (std::isfinite(d) && std::fabs(d) < 9.0e18) return static_cast<std::int64_t>(d);
  } catch (const std::exception&) {
  }
  // The object's identity: negative, so it never equals a host handle.
  const void* id = node.is_object() ? static_cast<const void*>(node.as_object().get()) : nullptr;
  return -static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(id) >> 1) - 1;
}

std::vector<ResolvedLayer> _resolve_layers(const Json& app_data, const SceneLayerIndex* scene, bool* complete) {
  if (complete) *complete = true;
  const std::vector<std::string> names = stored_layer_names(app_data);
  if (names.empty()) return {};
  const std::vector<std::string> ids = stored_layer_ids(app_data);
  SceneLayerIndex own;
  if (!scene) {
    own = _scene_layers();
    scene = &own;
  }
  if (complete) *complete = scene->complete;
  std::vector<ResolvedLayer> rows;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ResolvedLayer row{names[i], {}, i < ids.size() ? ids[i] : std::string()};
    if (!row.lid.empty())
      if (auto it = scene->by_id.find(row.lid); it != scene->by_id.end()) row.layer = it->second;
    if (row.layer.is_none())
      if (auto it = scene->by_name.find(row.name); it != scene->by_name.end()) row.layer = it->second;
    rows.push_back(std::move(row));
  }
  return rows;
}

bool _is_light(const HostValue& node) {
  try {
    return orx::py_lower(rt.call("superClassOf", node).text()) == "light";
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<std::string> _light_prop(const HostValue& node) {
  for (const char* name : {"on", "enabled"}) {
    try {
      if (host_truth(rt.call("hasProperty", node, std::string(name)))) return std::string(name);
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

std::vector<HostValue> _expand_group(const HostValue& node) {
  std::vector<HostValue> out{node};
  try {
    if (!host_truth(rt.call("isGroupHead", node))) return out;
    std::vector<HostValue> stack;
    for (const HostValue& c : items_of(node.get("children"))) stack.push_back(c);
    while (!stack.empty()) {
      const HostValue n = stack.back();
      stack.pop_back();
      if (!host_truth(rt.call("isGroupMember", n))) continue;
      out.push_back(n);
      for (const HostValue& c : items_of(n.get("children"))) stack.push_back(c);
    }
  } catch (const std::exception&) {
  }
  return out;
}

std::vector<std::string> _layer_chain_names(const HostValue& node) {
  std::vector<std::string> names;
  try {
    HostValue layer = node.get("layer");
    for (int guard = 0; !layer.is_none() && guard < LAYER_CHAIN_MAX; ++guard) {
      names.push_back(text_or_empty(layer.get("name")));
      HostValue parent;
      try {
        parent = layer.get("getParent").call();
      } catch (const std::exception&) {
      }
      layer = parent;
    }
  } catch (const std::exception&) {
  }
  return names;
}

std::vector<HostValue> _scene_lights() {
  std::vector<HostValue> out;
  try {
    for (const HostValue& n : items_of(rt.get("lights")))
      if (_is_light(n)) out.push_back(n);
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

}  // namespace orvex_visibility
