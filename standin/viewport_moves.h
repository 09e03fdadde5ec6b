// What the user does to the host's viewports while the plug-in waits for them: the active view
// moves (its `viewport.getTM()` changes), and the next capture cannot put the viewport back.
#pragma once

namespace standin {

class Host;

// Moves the active viewport's view by `step` units to the side: a camera view moves its camera,
// any other view its own view transform.
void move_active_view(Host& host, double step = 10.0);
// The next capture's restore fails once: the first `viewport.setType`, `setTM` or `setFOV` call
// from now on raises; every later call works again.
void fail_next_viewport_restore(Host& host);

}  // namespace standin
