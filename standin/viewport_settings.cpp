#include "standin/viewport_settings.h"

#include "standin/runtime.h"
#include "standin/runtime_args.h"
#include "standin/standin.h"

namespace standin {

namespace {

void set_labels(Scene& s, const HostValue& v, bool refuse_off) {
  const bool on = bool_arg(v, "EnableButtons");
  if (!on && refuse_off) return;
  s.content().views.labels = on;
}

}  // namespace

void attach_viewport_settings(SimRuntime& rt) {
  const W w = rt.scene_ptr();
  auto buttons = std::make_shared<MemberObject>("ViewportButtonMgr");
  buttons->value("EnableButtons", [w] { return HostValue(lock_session(w)->content().views.labels); },
                 [w](HostValue v) { set_labels(*lock_session(w), v, false); });
  rt.define("ViewportButtonMgr", [buttons] { return HostValue(buttons); });

  auto setting = std::make_shared<MemberObject>("ViewportSetting");
  setting->value("ShadowsEnabled", [w] { return HostValue(lock_session(w)->content().views.shadows); },
                 [w](HostValue v) { lock_session(w)->content().views.shadows = bool_arg(v, "ShadowsEnabled"); });
  auto nitrous = std::make_shared<MemberObject>("NitrousGraphicsManager");
  nitrous->function("GetActiveViewportSetting", [setting](const HostArgs&) -> HostValue { return HostValue(setting); });
  rt.define("NitrousGraphicsManager", [nitrous] { return HostValue(nitrous); });

  auto categories = std::make_shared<MemberObject>("hideByCategory");
  for (const auto& [cat, on] : rt.scene().content().views.hide_by_category) {
    const std::string key = cat;
    categories->value(key, [w, key] { return HostValue(lock_session(w)->content().views.hide_by_category[key]); },
                      [w, key](HostValue v) { lock_session(w)->content().views.hide_by_category[key] = bool_arg(v, "hideByCategory"); });
  }
  categories->function("all", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
    for (auto& [k, v] : s.content().views.hide_by_category) v = true;
    return true;
  }));
  categories->function("none", sfn(w, [](Scene& s, const HostArgs&) -> HostValue {
    for (auto& [k, v] : s.content().views.hide_by_category) v = false;
    return true;
  }));
  rt.define("hideByCategory", [categories] { return HostValue(categories); });
}

void refuse_labels_off(Host& host) {
  auto buttons = std::dynamic_pointer_cast<MemberObject>(host.runtime().get("ViewportButtonMgr").as_object());
  if (!buttons) return;
  const W w = host.scene_ptr();
  buttons->value("EnableButtons", [w] { return HostValue(lock_session(w)->content().views.labels); },
                 [w](HostValue v) { set_labels(*lock_session(w), v, true); });
}

}  // namespace standin
