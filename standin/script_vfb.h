// Corona's frame buffer window as the plug-in hides it after a draft render: the script text
// "CoronaRenderer.CoronaFp.showVfb false" marks the window hidden (`CoronaState::vfb_shown`);
// without the Corona plug-in the text raises, as the host does for an unknown interface.
#pragma once

namespace standin {

class Host;

void attach_vfb_scripts(Host& host);

}  // namespace standin
