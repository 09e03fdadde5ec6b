// Reading hide lists: display rows, the summary a camera record carries, and which cameras
// hide given objects.
#include "foundation/orvex_appdata.h"
#include "scene/orvex_visibility_p.h"

#include <set>

namespace orvex_visibility {

using namespace detail;
using orvex_runtime::HAS_MAX;

Json hide_items(std::int64_t handle) {
  Json result = {{"on", false}, {"items", Json::array()}, {"missing", 0}};
  if (!HAS_MAX()) return result;
  const HostValue cam = _node(handle);
  if (cam.is_none()) return result;
  const Json data = orvex_appdata::_get_app_data(cam);
  result["on"] = orx::truthy(orx::get(data, "vis_override"));

  Json& items = result["items"];
  bool lights_read = false;
  std::vector<std::vector<std::string>> light_chains;
  std::set<std::string> listed_layers;
  long long index = 0, missing = 0;
  for (const ResolvedLayer& row : _resolve_layers(data)) {
    const bool found = !row.layer.is_none();
    const std::string name = found ? text_or_empty(row.layer.get("name")) : row.name;
    long long lights = 0;
    if (found) {
      if (!lights_read) {
        for (const HostValue& light : _scene_lights()) light_chains.push_back(_layer_chain_names(light));
        lights_read = true;
      }
      for (const auto& chain : light_chains)
        for (const auto& n : chain)
          if (n == name) {
            ++lights;
            break;
          }
      listed_layers.insert(name);
    } else {
      ++missing;
    }
    items.push_back({{"kind", "layer"}, {"index", index++}, {"stored", row.name}, {"name", name}, {"missing", !found},
                     {"light", false}, {"lights", lights}, {"layer", ""}});
  }
  index = 0;
  for (const HideRef& ref : _sync_names(cam, _read_refs(cam))) {
    const bool present = !ref.node.is_none();
    std::string name = ref.name, layer, via;
    bool light = false;
    if (present) {
      name = name_of(ref.node);
      light = _is_light(ref.node);
      const std::vector<std::string> chain = _layer_chain_names(ref.node);
      if (!chain.empty()) layer = chain.front();
      for (const auto& n : chain)
        if (listed_layers.count(n)) {
          via = n;
          break;
        }
    } else {
      ++missing;
    }
    items.push_back({{"kind", "node"}, {"index", index++}, {"stored", ref.name}, {"name", name}, {"missing", !present},
                     {"light", light}, {"lights", 0}, {"layer", layer}, {"via_layer", via}});
  }
  result["missing"] = missing;
  return result;
}

Json missing_names(const HostValue& cam, const Json& app_data) {
  Json out = Json::array();
  for (const ResolvedLayer& row : _resolve_layers(app_data))
    if (row.layer.is_none()) out.push_back(row.name);
  for (const HideRef& ref : _read_refs(cam))
    if (ref.node.is_none()) out.push_back(ref.name);
  return out;
}

long long item_count(const HostValue& cam, const Json& app_data) {
  return static_cast<long long>(stored_layer_names(app_data).size() + _read_refs(cam).size());
}

Json cameras_hiding(const std::vector<HostValue>& nodes, const Json& cameras) {
  std::map<std::int64_t, std::string> wanted;
  for (const HostValue& n : nodes) {
    try {
      const std::string name = name_of(n);
      wanted.try_emplace(_anim_handle(n), name);
    } catch (const std::exception&) {
    }
  }
  Json out = Json::object();
  if (wanted.empty() || !cameras.is_array()) return out;
  for (const Json& rec : cameras) {
    const Json h = orx::get(rec, "handle");
    if (!h.is_number_integer()) continue;
    const HostValue cam = _node(h.get<std::int64_t>());
    if (cam.is_none()) continue;
    const std::string cam_name = json_text(orx::get(rec, "name", ""));
    for (const HideRef& ref : _read_refs(cam)) {
      if (ref.node.is_none()) continue;
      auto it = wanted.find(_anim_handle(ref.node));
      if (it == wanted.end()) continue;
      if (!out.contains(cam_name)) out[cam_name] = Json::array();
      out[cam_name].push_back(it->second);
    }
  }
  return out;
}

}  // namespace orvex_visibility
