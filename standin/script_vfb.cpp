#include "standin/script_vfb.h"

#include "standin/standin.h"

namespace standin {

void attach_vfb_scripts(Host& host) {
  std::weak_ptr<Scene> weak_scene = host.scene_ptr();
  host.scripts().on_text("CoronaRenderer.CoronaFp.showVfb false", [weak_scene](const ScriptCall& c) -> HostValue {
    auto s = lock_session(weak_scene);
    if (!s->available(Family::Corona))
      throw HostError("-- Type error: Call needs function or class, got: undefined (CoronaRenderer in " + c.text + ")");
    s->content().corona.vfb_shown = false;
    return HostValue(true);
  }, "corona frame buffer");
}

}  // namespace standin
