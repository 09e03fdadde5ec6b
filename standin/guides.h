// The viewport guide library the plug-in sends (recognised by its whole text) run natively:
// its four globals and eight functions become script globals of the runtime, so the plug-in's
// calls through `rt` and the redraw callback drawing through `gw` behave as the library does.
#pragma once

namespace standin {

class Host;

void attach_guides(Host& host);

}  // namespace standin
