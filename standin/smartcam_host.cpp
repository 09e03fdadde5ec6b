// The smart camera's control record per scene session, and the host facets that are not the
// watch or the grid: the polygon count override, deleting a layer by name, and the fault hooks
// on camera construction and node property writes.
#include "standin/smartcam_host.h"

#include "standin/runtime.h"
#include "standin/runtime_args.h"
#include "standin/scripts.h"

#include <algorithm>
#include <mutex>

namespace standin {

SmartCamControl& smartcam(const Scene& scene) {
  struct Entry {
    std::weak_ptr<const Scene> scene;
    std::shared_ptr<SmartCamControl> control;
  };
  static std::mutex mu;
  static std::map<const Scene*, Entry> all;
  std::lock_guard<std::mutex> lock(mu);
  // Sessions that ended leave their records; a new session at the same address starts anew.
  std::erase_if(all, [](const auto& kv) { return kv.second.scene.expired(); });
  Entry& e = all[&scene];
  if (!e.control) e = Entry{scene.weak_from_this(), std::make_shared<SmartCamControl>()};
  return *e.control;
}

void attach_smartcam(const std::shared_ptr<SimRuntime>& rt, ScriptDispatcher& scripts) {
  attach_geo_watch(rt, scripts);
  Scene& scene = rt->scene();
  const std::weak_ptr<Scene> w = rt->scene_ptr();

  scene.before_create_node = [w](const ClassInfo& ci) {
    auto s = lock_session(w);
    SmartCamControl& c = smartcam(*s);
    if (!iequal(ci.superclass, SUPER_CAMERA) || c.camera_fails_in <= 0) return;
    if (--c.camera_fails_in == 0) throw HostError("-- Runtime error: cannot create " + ci.name + " (test switch)");
  };
  scene.before_prop_write = [w](const Node& n, std::string_view prop) {
    auto s = lock_session(w);
    if (smartcam(*s).prop_write_raises.count(lower(prop)))
      throw HostError("-- Runtime error: cannot set " + std::string(prop) + " of " + n.name + " (test switch)");
  };

  const HostValue polygons = rt->get("getPolygonCount");
  rt->define_function("getPolygonCount", [w, polygons](const HostArgs& a) -> HostValue {
    auto s = lock_session(w);
    const SmartCamControl& c = smartcam(*s);
    if (auto n = s->node_of(arg(a, 0)); n && !n->deleted)
      if (auto it = c.polygon_count.find(n->handle); it != c.polygon_count.end())
        return HostArray{it->second, static_cast<std::int64_t>(n->mesh.vertices.size())};
    return polygons(a);
  });

  // `LayerManager.deleteLayerByName name`: true when deleted; false for no such layer, the
  // default layer "0", the current layer and a layer that still holds nodes or layers.
  auto layers = std::dynamic_pointer_cast<MemberObject>(rt->get("LayerManager").as_object());
  layers->function("deleteLayerByName", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    auto layer = s.layer_by_name(text_arg(arg(a, 0), "LayerManager.deleteLayerByName"));
    auto& list = s.content().layers;
    if (!layer || list.empty() || layer == list.front() || layer == s.content().current_layer) return false;
    if (!s.layer_nodes(*layer).empty()) return false;
    for (const auto& other : list)
      if (other->parent.lock() == layer) return false;
    const auto at = std::find(list.begin(), list.end(), layer) - list.begin();
    list.erase(list.begin() + at);
    Scene* sp = &s;
    s.record([sp, layer, at] {
      auto& l = sp->content().layers;
      l.insert(l.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(l.size())), layer);
    }, [sp, layer] { std::erase(sp->content().layers, layer); });
    s.mark_changed();
    return true;
  }));
}

}  // namespace standin
