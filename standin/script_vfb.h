// Corona's frame buffer window: a render under Corona that opens the frame buffer (a quick
// render, a user render, `render()` without `vfb:false`) shows the window
// (`CoronaState::vfb_shown`), and the plug-in hides it after a draft render with the script
// text "CoronaRenderer.CoronaFp.showVfb false"; without the Corona plug-in that text raises, as
// the host does for an unknown interface.
#pragma once

namespace standin {

class Host;

// The script text, and the window shown by renders. The renders are watched through the scene's
// picture function, so call it after the rasteriser is attached; a test that puts in its own
// picture function leaves the window as it stands.
void attach_vfb_scripts(Host& host);

}  // namespace standin
