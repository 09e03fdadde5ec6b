// The smart camera's scene change watch, run natively: the watch script text sets up the
// counter, the touched records, the node event callback, the general callbacks under the id
// orxGeoWatch (whose script texts are answered here too) and the off-layer handle function,
// as the script does in the host. The reset text of the touched records is answered as well.
#include "revirazo/orvex_revirazo_max.h"
#include "standin/runtime.h"
#include "standin/runtime_args.h"
#include "standin/scripts.h"
#include "standin/smartcam_host.h"

#include <algorithm>

namespace standin {

namespace {

namespace rm = orvex_revirazo_max;
constexpr const char* WATCH_ID = "orxGeoWatch";
constexpr std::size_t TOUCHED_MAX = 1000;

std::shared_ptr<SimRuntime> runtime_of(const std::weak_ptr<SimRuntime>& w) {
  auto r = w.lock();
  if (!r) throw HostError("-- Runtime error: the host session is gone");
  return r;
}

// `orxGeoCounts n`: only a childless camera, light or camera/light target does not count.
bool counts(Scene& s, const HostValue& v) {
  try {
    if (v.is_none()) return true;
    auto n = s.node_of(v);
    if (!n || n->deleted) return true;
    if (!s.children(*n).empty()) return true;
    return !(n->is(SUPER_CAMERA) || n->is(SUPER_LIGHT) || n->is_target());
  } catch (...) {
    return true;
  }
}

void bump(SimRuntime& rt) { rt.set("orxGeoEvents", rt.get("orxGeoEvents").as_int() + 1); }

}  // namespace

void attach_geo_watch(const std::shared_ptr<SimRuntime>& runtime, ScriptDispatcher& scripts) {
  const std::weak_ptr<SimRuntime> wr = runtime;
  const std::weak_ptr<Scene> ws = runtime->scene_ptr();

  scripts.on_text(std::string(rm::WATCH_MXS_), [wr, ws](const ScriptCall&) -> HostValue {
    auto rt = runtime_of(wr);
    auto s = lock_session(ws);
    if (smartcam(*s).watch_raises) throw HostError("-- Runtime error: NodeEventCallback: not available (test switch)");
    // 1-2: the counter survives a second run; the touched records start empty.
    if (rt->get("orxGeoEvents").is_none()) rt->set("orxGeoEvents", 0);
    rt->set("orxGeoTouched", HostArray{});
    rt->set("orxGeoTouchedAll", false);
    // 3
    rt->set("orxGeoCounts", HostFunction([ws](const HostArgs& a) -> HostValue { return counts(*lock_session(ws), arg(a, 0)); }));
    // 4: the node event handler.
    const HostFunction on_event = [wr, ws](const HostArgs& a) -> HostValue {
      auto rt = runtime_of(wr);
      auto s = lock_session(ws);
      const std::string ev = name_text(arg(a, 0));
      const HostValue handles = arg(a, 1);
      const HostArray& nd = handles.as_array();
      const bool any = std::any_of(nd.begin(), nd.end(), [&](const HostValue& h) {
        return counts(*s, h.is_number() ? s->value_of(s->any_node(h.as_int())) : HostValue());
      });
      if (!any) return true;
      bump(*rt);
      if (iequal(ev, "geometryChanged") || iequal(ev, "topologyChanged") || iequal(ev, "controllerOtherEvent")) {
        HostArray touched = rt->get("orxGeoTouched").as_array();
        bool all = rt->get("orxGeoTouchedAll").as_bool();
        for (const HostValue& h : nd) {
          if (all) break;
          if (touched.size() < TOUCHED_MAX) {
            if (std::find(touched.begin(), touched.end(), h) == touched.end()) touched.push_back(h);
          } else {
            all = true;
          }
        }
        rt->set("orxGeoTouched", touched);
        rt->set("orxGeoTouchedAll", all);
      }
      return true;
    };
    rt->set("orxGeoBump", on_event);
    // 5
    rt->set("orxGeoBumpNode", HostFunction([wr, ws](const HostArgs& a) -> HostValue {
              if (counts(*lock_session(ws), arg(a, 0))) bump(*runtime_of(wr));
              return true;
            }));
    // 6: an earlier callback object is switched off; a new one takes every node event.
    const HostValue old = rt->get(WATCH_ID);
    if (old.is_object()) {
      try {
        old.set("enabled", false);
      } catch (...) {
      }
    }
    orvex_runtime::HostArgs ctor;
    for (const char* ev : {"added", "deleted", "hideChanged", "layerChanged", "linkChanged", "geometryChanged",
                           "topologyChanged", "controllerOtherEvent"})
      ctor.named.push_back(orvex_runtime::kw(ev, on_event));
    rt->set(WATCH_ID, rt->get("NodeEventCallback")(ctor));
    // 7-9: the general callbacks, registered once.
    s->remove_callbacks("", WATCH_ID);
    for (const char* ev : {"nodeHide", "nodeUnhide", "sceneNodeAdded"})
      s->add_callback(ev, HostValue(std::string(rm::WATCH_BUMP_NODE_MXS)), WATCH_ID, false);
    for (const char* ev : {"nodePostDelete", "sceneUndo", "sceneRedo", "filePostOpen", "filePostMerge", "systemPostNew",
                           "systemPostReset", "unitsChange"})
      s->add_callback(ev, HostValue(std::string(rm::WATCH_COUNT_MXS)), WATCH_ID, false);
    // 10
    rt->set("orxGeoOffLayerHandles", HostFunction([ws](const HostArgs&) -> HostValue {
              auto s = lock_session(ws);
              HostArray out;
              for (const auto& layer : s->layers())
                if (!layer->on)
                  for (const auto& n : s->layer_nodes(*layer)) out.emplace_back(n->handle);
              return out;
            }));
    // 11-12
    bump(*rt);
    return true;
  }, "orxGeoWatch");

  scripts.on_text(std::string(rm::TOUCHED_RESET_MXS), [wr](const ScriptCall&) -> HostValue {
    auto rt = runtime_of(wr);
    rt->set("orxGeoTouched", HostArray{});
    rt->set("orxGeoTouchedAll", false);
    return true;
  }, "orxGeoWatch reset");
  scripts.on_text(std::string(rm::WATCH_BUMP_NODE_MXS), [wr, ws](const ScriptCall&) -> HostValue {
    auto rt = runtime_of(wr);
    return rt->get("orxGeoBumpNode")(orvex_runtime::detail::make_args(lock_session(ws)->notification_param()));
  }, "orxGeoWatch callback");
  scripts.on_text(std::string(rm::WATCH_COUNT_MXS), [wr](const ScriptCall&) -> HostValue {
    bump(*runtime_of(wr));
    return true;
  }, "orxGeoWatch callback");
}

}  // namespace standin
