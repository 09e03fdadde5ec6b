// The host stand-in: a scene session, the scripting runtime over it and the script dispatcher,
// registered as the host's scripting interface so that `rt` reaches it.
//
//   auto sim = standin::install_fresh();      // tests: registry cleared, stand-in installed,
//                                             // modules loaded anew (HAS_MAX() is true)
//   auto cam = sim->scene().create_node("Physical", "Cam01");
//   sim->scene().save(path);                  // user actions fire the host's events
//   sim->user_render({.camera = cam->handle});
//
// Handles after reopening a file: by default a reopened scene's nodes get new handles, as the
// host gives them (handles are never stored in the host's files); Options::keep_handles_on_open
// keeps the handles written in the file instead.
#pragma once

#include "standin/runtime.h"
#include "standin/scene.h"
#include "standin/scripts.h"

#include <memory>

namespace standin {

struct RenderScriptState;
struct PostScriptState;

struct UserRender {
  std::int64_t camera = 0;  // 0: the active view (named as its camera when it shows one)
  bool region = false;      // a region render (getRenderType answers #region)
  bool esc = false;         // the user presses Esc while it renders (held until it ends)
  bool corona_interactive = false;  // Corona's interactive render (render type 3)
  bool camera_in_notice = true;     // false: preRender names no camera (the viewport guess)
};

class Host {
 public:
  static std::shared_ptr<Host> create(Options opts = {});

  Scene& scene() { return *scene_; }
  const std::shared_ptr<Scene>& scene_ptr() const { return scene_; }
  SimRuntime& runtime() { return *runtime_; }
  const std::shared_ptr<SimRuntime>& runtime_ptr() const { return runtime_; }
  ScriptDispatcher& scripts() { return *scripts_; }

  // Registers this stand-in as the host's scripting interface (before the plug-in's modules
  // load, to make HAS_MAX() true).
  void install();

  // The user's Render button: renders the camera or the active view into the frame window
  // (and to the output file when Render Setup saves one), firing the render events.
  RenderOutcome user_render(const UserRender& r = {});

  // Answers of the renderer script texts (standin/script_render.h).
  std::shared_ptr<RenderScriptState> render_scripts;
  // Answers of the post preset script texts (standin/script_post.h).
  std::shared_ptr<PostScriptState> post_scripts;

 private:
  Host() = default;
  std::shared_ptr<Scene> scene_;
  std::shared_ptr<ScriptDispatcher> scripts_;
  std::shared_ptr<SimRuntime> runtime_;
};

// Tests: clears the host registry, creates and installs a stand-in, and makes every module
// load anew, so the plug-in sees this stand-in as its host.
std::shared_ptr<Host> install_fresh(Options opts = {});
// Tests: clears the host registry and makes every module load anew (host-less from then on).
void uninstall_all();

}  // namespace standin
