#include "standin/script_vfb.h"

#include "standin/classes.h"
#include "standin/standin.h"

#include <utility>

namespace standin {
namespace {

bool corona_renders(const Scene& s) {
  const auto& r = s.content().renderer;
  const ClassInfo* ci = r ? find_class(r->cls) : nullptr;
  return ci && ci->family == Family::Corona && s.available(Family::Corona);
}

}  // namespace

void attach_vfb_scripts(Host& host) {
  std::weak_ptr<Scene> weak_scene = host.scene_ptr();
  host.scripts().on_text("CoronaRenderer.CoronaFp.showVfb false", [weak_scene](const ScriptCall& c) -> HostValue {
    auto s = lock_session(weak_scene);
    if (!s->available(Family::Corona))
      throw HostError("-- Type error: Call needs function or class, got: undefined (CoronaRenderer in " + c.text + ")");
    s->content().corona.vfb_shown = false;
    return HostValue(true);
  }, "corona frame buffer");

  // Every render asks the scene for its picture: the frame buffer opens as it starts.
  Scene& scene = host.scene();
  auto picture = std::move(scene.render_image);
  scene.render_image = [weak_scene, picture](const Scene& rendered, const RenderRequest& req) {
    if (req.frame_buffer && corona_renders(rendered)) lock_session(weak_scene)->content().corona.vfb_shown = true;
    if (picture) return picture(rendered, req);
    QImage black(static_cast<int>(req.width), static_cast<int>(req.height), QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
  };
}

}  // namespace standin
