// The viewports' display settings the host keeps beside the views: the label buttons
// (`ViewportButtonMgr.EnableButtons`), the active viewport's shadows
// (`NitrousGraphicsManager.GetActiveViewportSetting().ShadowsEnabled`) and the object
// categories hidden in viewports (`hideByCategory.<category>`, `.all()`, `.none()`).
// `runtime.h` declares `attach_viewport_settings`; this header adds the switch tests use.
#pragma once

namespace standin {

class Host;

// From now on the host ignores a request to switch the viewport labels off (the labels read
// back as on), as a host that keeps them does.
void refuse_labels_off(Host& host);

}  // namespace standin
