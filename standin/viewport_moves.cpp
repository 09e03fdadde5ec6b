#include "standin/viewport_moves.h"

#include "standin/runtime.h"
#include "standin/standin.h"

#include <memory>

namespace standin {

void move_active_view(Host& host, double step) {
  Scene& s = host.scene();
  Viewport& v = s.active_viewport();
  const Matrix3 shift = Matrix3::translation({step, 0, 0});
  if (v.type == "view_camera") {
    if (auto cam = s.node(v.camera)) {
      s.set_transform(*cam, cam->transform * shift);
      return;
    }
  }
  v.view_tm = v.view_tm * shift;
}

void fail_next_viewport_restore(Host& host) {
  auto vp = std::dynamic_pointer_cast<MemberObject>(host.runtime().get("viewport").as_object());
  if (!vp) return;
  auto spent = std::make_shared<bool>(false);
  for (const char* fn : {"setType", "setTM", "setFOV"}) {
    const HostValue original = vp->get(fn);
    vp->function(fn, [name = std::string(fn), original, spent](const HostArgs& a) -> HostValue {
      if (!*spent) {
        *spent = true;
        throw HostError("-- Runtime error: viewport." + name + " refused");
      }
      return original(a);
    });
  }
}

}  // namespace standin
