// The stand-in's scripting runtime: the host globals, functions and classes the plug-in reaches
// through `rt`, over one Scene.
//
// Lookup rules, as the host's:
//   * names are matched without regard to letter case (`setFOV` / `SetFOV`, `Matrix3` /
//     `matrix3`, `TargetObject` / "Targetobject");
//   * a global that is not defined reads as undefined (none);
//   * classes of an absent renderer plug-in (Corona, V-Ray) read as undefined, so the
//     plug-in's fallbacks run;
//   * names listed with `set_missing` raise MissingAttribute instead (for optional host
//     features such as `escapeEnable`);
//   * writing a global the host does not define creates a script global that later reads see;
//     writing a read-only system global raises HostError;
//   * the host runs scripts on its main thread only: a read or write from any other thread than
//     the one that made the runtime raises HostError instead of touching the scene (the real
//     host would crash or corrupt its scene), so a plug-in worker that reaches for `rt` fails
//     loudly in tests. The scene model itself takes no locks.
#pragma once

#include "foundation/orvex_runtime.h"
#include "standin/scene.h"
#include "standin/scripts.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace standin {

class SimRuntime : public orvex_runtime::HostRuntime {
 public:
  SimRuntime(std::shared_ptr<Scene> scene, std::shared_ptr<ScriptDispatcher> scripts);

  HostValue get(std::string_view name) override;
  void set(std::string_view name, HostValue value) override;

  // Adds or replaces a system global: a value read through `get` and, when given, written
  // through `set`. Other parts of the stand-in (the rasteriser's `gw` and bitmaps, the ray
  // grid) add theirs this way.
  void define(std::string name, MemberObject::Getter get, MemberObject::Setter set = {});
  void define_function(std::string name, HostFunction fn);
  // A class that belongs to a renderer plug-in reads as undefined while that plug-in is absent.
  void define_class(std::string name, std::shared_ptr<SimClass> cls, Family family = Family::Builtin);
  bool defines(std::string_view name) const;

  // Makes reads of `name` raise MissingAttribute (on) or behave normally again (off).
  void set_missing(std::string_view name, bool missing = true);

  // Script globals: what was written to names the host does not define.
  const PropBag& script_globals() const { return globals_; }

  Scene& scene() { return *scene_; }
  const std::shared_ptr<Scene>& scene_ptr() const { return scene_; }
  ScriptDispatcher& scripts() { return *scripts_; }

  // Whether the calling thread is the host's main thread (the one that made this runtime).
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

 private:
  struct Entry {
    MemberObject::Getter get;
    MemberObject::Setter set;
    Family family = Family::Builtin;
  };
  void install_builtins();
  Entry* find(std::string_view name);
  void check_thread(std::string_view name) const;

  std::shared_ptr<Scene> scene_;
  std::shared_ptr<ScriptDispatcher> scripts_;
  std::map<std::string, Entry> builtins_;  // lower-cased name
  std::set<std::string> missing_;          // lower-cased names
  PropBag globals_;
  std::thread::id main_thread_ = std::this_thread::get_id();
};

// Host facets kept in files of their own; the runtime adds them when it is made.
void attach_viewports(SimRuntime& rt);   // viewports.cpp: `viewport`, active camera, safe frames, redraws
void attach_viewport_settings(SimRuntime& rt);  // viewport_settings.cpp: labels, shadows, hide by category
void attach_camera_fov(SimRuntime& rt);  // camera_fov.cpp: `cameraFOV`

}  // namespace standin
