#include "standin/script_render.h"

#include "standin/classes.h"
#include "standin/standin.h"

namespace standin {

namespace {

bool accepted(const HostValue& v) {
  if (v.is_none()) return true;
  if (v.is_bool()) return v.as_bool();
  return v.is_int() && v.as_int() == 0;
}

}  // namespace

RenderScriptState& render_scripts(Host& host) { return *host.render_scripts; }

void attach_render_scripts(Host& host) {
  host.render_scripts = std::make_shared<RenderScriptState>();
  std::weak_ptr<RenderScriptState> weak_state = host.render_scripts;
  std::weak_ptr<Scene> weak_scene = host.scene_ptr();
  auto stop = [weak_state, weak_scene](ScriptAnswer RenderScriptState::*which, std::string text) {
    return [weak_state, weak_scene, which, text](const ScriptCall&) -> HostValue {
      auto s = lock_session(weak_scene);
      auto st = lock_session(weak_state);
      if (!s->available(Family::Corona))
        throw HostError("-- Unknown property: \"CoronaRenderer\" in undefined (" + text + ")");
      const ScriptAnswer& a = (*st).*which;
      if (a.raise) throw HostError("-- Runtime error: " + text + " failed");
      if (accepted(a.value) && st->stop_cancels_render && s->rendering()) {
        s->press_esc(true);
        s->press_esc(false);
      }
      return a.value;
    };
  };
  host.scripts().on_text("CoronaRenderer.CoronaFp.stopRender()",
                         stop(&RenderScriptState::corona_fp_stop, "CoronaRenderer.CoronaFp.stopRender()"), "corona stop");
  host.scripts().on_text("CoronaRenderer.stopRender()",
                         stop(&RenderScriptState::corona_stop, "CoronaRenderer.stopRender()"), "corona stop");
}

}  // namespace standin
