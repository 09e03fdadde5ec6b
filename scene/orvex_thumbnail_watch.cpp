// The thumbnail scene watch: a scene epoch that the host's new, reset and open events raise,
// and the identity of the open scene file.
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_thumbnail_p.h"

namespace orvex_thumbnail {

using namespace detail;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::HostArgs;
using orvex_runtime::HostFunction;
using orvex_runtime::HostName;
using orvex_runtime::kw;
using orvex_runtime::rt;

void _thumbnail_scene_watch_bump(const HostArgs&) { ++st().scene_epoch; }

long long _thumbnail_scene_watch_epoch() { return st().scene_epoch; }

bool _thumbnail_scene_watch_active() { return st().watch_active; }

std::optional<std::string> _thumbnail_scene_identity() {
  if (!HAS_MAX()) return "MOCK";
  try {
    const std::string id = scene_file_identity();
    return id.empty() ? std::string("UNSAVED") : id;
  } catch (const std::exception& e) {
    _err("Thumbnail scene identity unavailable: " + failure_text(e));
    return std::nullopt;
  }
}

bool _thumbnail_scene_watch_start() {
  if (!HAS_MAX()) return true;
  try {
    const HostValue id = rt.call("Name", THUMBNAIL_SCENE_CALLBACK_ID_);
    const HostValue callbacks = rt.get("callbacks");
    callbacks.get("removeScripts").call(kw("id", id));
    for (const char* event : THUMBNAIL_SCENE_EVENTS) {
      // The host calls a native function as it is: the slot wrapper of the Qt shim would hand it
      // back unchanged (and the shim's widgets have no place in a service).
      HostFunction bump([](const HostArgs& a) -> orvex_runtime::HostValue {
        try {
          _thumbnail_scene_watch_bump(a);
        } catch (...) {
        }
        return {};
      });
      callbacks.get("addScript").call(rt.call("Name", event), bump, kw("id", id), kw("persistent", false));
    }
    st().watch_active = true;
    return true;
  } catch (const std::exception& e) {
    _err("Thumbnail scene watcher unavailable: " + failure_text(e));
    _thumbnail_scene_watch_stop();
    return false;
  }
}

bool _thumbnail_scene_watch_stop() {
  st().watch_active = false;
  if (!HAS_MAX()) return true;
  try {
    rt.get("callbacks").get("removeScripts").call(kw("id", rt.call("Name", THUMBNAIL_SCENE_CALLBACK_ID_)));
    return true;
  } catch (const std::exception& e) {
    _err("Thumbnail scene watcher removal failed: " + failure_text(e));
    return false;
  }
}

}  // namespace orvex_thumbnail
