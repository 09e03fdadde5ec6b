// The host's viewports: the `viewport` interface (count, active index, type, camera, view
// matrix, field of view, grid per viewport), the active camera, the safe-frame display and the
// redraw calls, which the scene counts (`Scene::redraws`, `Scene::complete_redraws`).
// Viewports are counted from 1; `index:` picks one, the active viewport answers otherwise.
#include "standin/runtime.h"
#include "standin/runtime_args.h"

namespace standin {

using orvex_runtime::NamedArg;

void attach_viewports(SimRuntime& rt) {
  const W w = rt.scene_ptr();
  auto index_of = [](Scene& s, const HostArgs& a) {
    const NamedArg* i = kwarg(a, "index");
    return i ? static_cast<int>(int_arg(i->value, "index")) : s.content().views.active;
  };
  auto vp = std::make_shared<MemberObject>("viewport");
  vp->value("numViews", [] { return HostValue(std::int64_t{4}); })
      .value("activeViewport", [w] { return HostValue(std::int64_t{lock_session(w)->content().views.active}); },
             [w](HostValue v) { lock_session(w)->set_active_viewport(static_cast<int>(int_arg(v, "activeViewport"))); })
      .function("getType", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        return HostName{s.viewport(index_of(s, a)).type};
      }))
      .function("setType", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        s.set_viewport_type(index_of(s, a), name_text(arg(a, 0)));
        return true;
      }))
      .function("getCamera", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        return s.value_of(s.viewport_camera(index_of(s, a)));
      }))
      .function("setCamera", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        s.set_viewport_camera(index_of(s, a), node_arg(s, arg(a, 0), "viewport.setCamera"));
        return true;
      }))
      .function("getTM", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        return make_matrix3(s.viewport_view(index_of(s, a)).inverse());
      }))
      .function("setTM", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        s.set_viewport_tm(index_of(s, a), to_matrix3(arg(a, 0)));
        return true;
      }))
      .function("getFOV", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue { return s.viewport_fov(index_of(s, a)); }))
      .function("setFOV", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        s.set_viewport_fov(index_of(s, a), to_number(arg(a, 0)));
        return true;
      }))
      .function("GetFocalDistance", sfn(w, [index_of](Scene& s, const HostArgs& a) -> HostValue {
        return s.viewport(index_of(s, a)).focal_distance;
      }))
      .function("getGridVisibility", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        return s.viewport(static_cast<int>(int_arg(arg(a, 0), "getGridVisibility"))).grid;
      }))
      .function("setGridVisibility", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
        const HostValue which = arg(a, 0);
        const bool on = bool_arg(arg(a, 1), "setGridVisibility");
        if (which.is_name() && iequal(which.as_name().text, "all")) {
          for (auto& v : s.content().views.views) v.grid = on;
        } else {
          s.viewport(static_cast<int>(int_arg(which, "setGridVisibility"))).grid = on;
        }
        return true;
      }))
      .function("GetScreenScaleFactor", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { return s.content().views.screen_scale; }));
  rt.define("viewport", [vp] { return HostValue(vp); });
  rt.define_function("getActiveCamera", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
    auto cam = s.viewport_camera(s.content().views.active);
    return cam && !cam->deleted ? s.value_of(cam) : HostValue();
  }));
  rt.define("displaySafeFrames", [w] { return HostValue(lock_session(w)->content().views.safe_frames); },
         [w](HostValue v) { lock_session(w)->set_safe_frames(bool_arg(v, "displaySafeFrames")); });
  rt.define_function("completeRedraw", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { ++s.complete_redraws; return true; }));
  rt.define_function("redrawViews", sfn(w, [](Scene& s, const HostArgs&) -> HostValue { ++s.redraws; return true; }));
  rt.define_function("registerRedrawViewsCallback", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    s.host.redraw_callbacks.push_back(arg(a, 0));
    return true;
  }));
  rt.define_function("unregisterRedrawViewsCallback", sfn(w, [](Scene& s, const HostArgs& a) -> HostValue {
    std::erase(s.host.redraw_callbacks, arg(a, 0));
    return true;
  }));
}

}  // namespace standin
