// The scene guard: the host's save, open, new and reset events forwarded to the smart-camera
// dialog's three handlers while it is open.
#include "foundation/orvex_log.h"
#include "revirazo/orvex_revirazo_max_p.h"

namespace orvex_revirazo_max {

using orvex_runtime::HostArgs;
using orvex_runtime::HostName;
using orvex_runtime::kw;
using orvex_runtime::rt;
using namespace detail;

namespace {

// The host calls the targets with whatever it passes; they ignore it and refuse named ones.
HostValue target(const char* slot) {
  const std::string name = slot;
  return HostValue(orvex_runtime::HostFunction([name](const HostArgs& a) -> HostValue {
    if (!a.named.empty()) throw orx::TypeError("scene guard callbacks take no named arguments");
    _guard_call(name);
    return {};
  }));
}

}  // namespace

void _guard_call(const std::string& name) noexcept {
  try {
    const Guard& g = st().guard;
    const GuardFn& fn = name == "pre_save" ? g.pre_save : name == "post_save" ? g.post_save : g.leave;
    if (!fn) return;
    const GuardFn call = fn;  // the handler may install or remove the guard
    try {
      call();
    } catch (const std::exception& e) {
      orvex_log::_err("Smart camera scene guard " + name + " failed: " + e.what());
    } catch (...) {
      orvex_log::_err("Smart camera scene guard " + name + " failed: unknown error");
    }
  } catch (...) {
  }
}

bool scene_guard_install(GuardFn pre_save, GuardFn post_save, GuardFn leave) {
  Guard& g = st().guard;
  g.pre_save = std::move(pre_save);
  g.post_save = std::move(post_save);
  g.leave = std::move(leave);
  if (g.installed) return true;
  try {
    const HostValue id = HostName{SCENE_GUARD_ID};
    const HostValue callbacks = rt.get("callbacks");
    callbacks.get("removeScripts").call(kw("id", id));
    // Qt's slot wrapper hands callables on unchanged in this build: the targets go in as they are.
    const std::pair<const char*, const char*> events[] = {{"filePreSave", "pre_save"},
                                                          {"filePostSave", "post_save"},
                                                          {"filePreOpen", "leave"},
                                                          {"systemPreNew", "leave"},
                                                          {"systemPreReset", "leave"}};
    for (const auto& [event, slot] : events)
      callbacks.get("addScript").call(HostName{event}, target(slot), kw("id", id), kw("persistent", false));
    g.installed = true;
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Smart camera scene guard unavailable: ") + e.what());
    return false;
  }
}

void scene_guard_remove() {
  Guard& g = st().guard;
  g.pre_save = g.post_save = g.leave = nullptr;
  if (!g.installed) return;
  g.installed = false;
  try {
    rt.get("callbacks").get("removeScripts").call(kw("id", HostValue(HostName{SCENE_GUARD_ID})));
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Smart camera scene guard removal failed: ") + e.what());
  }
}

bool scene_guard_installed() { return st().guard.installed; }

}  // namespace orvex_revirazo_max
