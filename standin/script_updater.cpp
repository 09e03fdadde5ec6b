// The host side of the plug-in updater: its one script text asks whether the plug-in's
// start-up scripts have already told the user about a pending update. They would have set the
// script global g_ORX_PENDING_NOTICE to true; an unset global is `undefined`, which is not
// equal to true. Tests set the global through the runtime, as those scripts would.
#include "standin/runtime.h"
#include "standin/scripts.h"

#include <memory>

namespace standin {

void attach_updater_scripts(ScriptDispatcher& scripts, const std::shared_ptr<SimRuntime>& runtime) {
  std::weak_ptr<SimRuntime> weak = runtime;
  scripts.on_text(
      "g_ORX_PENDING_NOTICE == true",
      [weak](const ScriptCall&) -> HostValue {
        const HostValue v = lock_session(weak)->get("g_ORX_PENDING_NOTICE");
        return v.is_bool() && v.as_bool();
      },
      "updater pending notice");
}

}  // namespace standin
