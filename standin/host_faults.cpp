#include "standin/host_faults.h"

#include "standin/runtime.h"
#include "standin/standin.h"

namespace standin {

void short_render_width_write(Host& host, int nth, int short_by) {
  const std::weak_ptr<Scene> w = host.scene_ptr();
  auto writes = std::make_shared<int>(0);
  host.runtime().define(
      "renderWidth", [w] { return HostValue(lock_session(w)->content().render.width); },
      [w, writes, nth, short_by](HostValue v) {
        auto s = lock_session(w);
        if (!v.is_number()) need("renderWidth", "a number", v);
        std::int64_t width = static_cast<std::int64_t>(v.as_number());
        if (++*writes == nth) width -= short_by;
        s->set_render_size(width, s->content().render.height);
      });
}

void fail_viewport_restore(Host& host) {
  auto vp = std::dynamic_pointer_cast<MemberObject>(host.runtime().get("viewport").as_object());
  if (!vp) return;
  for (const char* fn : {"setType", "setTM", "setFOV"})
    vp->function(fn, [name = std::string(fn)](const HostArgs&) -> HostValue {
      throw HostError("-- Runtime error: viewport." + name + " refused");
    });
}

void refuse_callback_add(Host& host, int nth) {
  auto cb = std::dynamic_pointer_cast<MemberObject>(host.runtime().get("callbacks").as_object());
  if (!cb) return;
  const HostValue add = cb->get("addScript");
  auto calls = std::make_shared<int>(0);
  cb->function("addScript", [add, calls, nth](const HostArgs& a) -> HostValue {
    if (++*calls == nth) throw HostError("-- Runtime error: callbacks.addScript refused");
    return add(a);
  });
}

}  // namespace standin
