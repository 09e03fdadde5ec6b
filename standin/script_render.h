// The renderer script texts the plug-in sends around renders: Corona's stop commands, render
// type and statistics, and the frame-window save. Each answer is settable by tests; without
// the Corona plug-in every Corona text raises, as the host's script runtime does for an
// interface it does not know.
#pragma once

#include "standin/values.h"

#include <map>
#include <memory>

namespace standin {

class Host;

// What a script answers: a value, or an error raised by the host.
struct ScriptAnswer {
  HostValue value;    // none: `undefined`
  bool raise = false;
};

struct RenderScriptState {
  // "CoronaRenderer.CoronaFp.stopRender()" and "CoronaRenderer.stopRender()".
  ScriptAnswer corona_fp_stop, corona_stop;
  // Called when a stop is accepted (an accepted stop cancels the render in progress).
  bool stop_cancels_render = true;
};

// Registers the handlers with the host's script dispatcher; the state tests change.
void attach_render_scripts(Host& host);
// The watcher's texts (Corona's render type and statistics, the frame-window dumps) and the
// V-Ray raw file written beside a render's output.
void attach_user_render(Host& host);
RenderScriptState& render_scripts(Host& host);

}  // namespace standin
