// The host application's look: its windows are dark, and every plug-in window inherits the
// application palette, so text boxes, lists and menus the plug-in does not style itself show
// light text on a dark ground. The stand-in application and the window tests set this palette
// so that the plug-in's windows look as they will in the host.
#pragma once

#include <QPalette>

namespace standin {

QPalette host_palette();

}  // namespace standin
