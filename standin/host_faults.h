// Host faults the scene services must survive, switched on by tests: a render size that does
// not read back what was written, a viewport that refuses to be put back, a callback that the
// host refuses to register.
#pragma once

namespace standin {

class Host;

// The `nth` write of `renderWidth` from now on (1: the next) lands `short_by` pixels short.
void short_render_width_write(Host& host, int nth, int short_by);
// `viewport.setType`, `setTM` and `setFOV` raise from now on (a capture switches the view with
// `setCamera` alone, so only putting a non-camera view back fails).
void fail_viewport_restore(Host& host);
// The `nth` call of `callbacks.addScript` from now on (1: the next) raises.
void refuse_callback_add(Host& host, int nth);

}  // namespace standin
