// The pace of the stand-in's renders: how long a render takes, and what the host does
// meanwhile. The host keeps delivering the application's events while it renders, so the
// plug-in's dialog stays live (a click on it runs during the render), except under V-Ray,
// which holds the host until the render ends: user input that arrives meanwhile is held and
// delivered once the render is over, and only the Esc key reaches the renderer (it cancels the
// render, as the host's own Esc does).
#pragma once

#include <memory>

namespace standin {

class Scene;

struct RenderPace {
  int delay_ms = 0;  // wall time of one render; 0: the events are delivered once
};

// Installs the pace on the scene (its `while_rendering`); the returned settings stay live.
std::shared_ptr<RenderPace> attach_render_pace(Scene& scene);
// True when the current renderer holds the host while it renders (V-Ray).
bool renderer_holds_host(const Scene& scene);

}  // namespace standin
