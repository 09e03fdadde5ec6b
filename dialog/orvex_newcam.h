// New cameras: the camera type chosen for new cameras (interim: the type change alone, which
// does nothing yet).
#pragma once

#include "dialog/orvex_host.h"

#include <optional>

namespace orvex_newcam {

// The user picked a camera type in `add_type_combo` of `host`.
void on_type_changed(orvex_host::LegacyWidgetView& host, std::optional<int> _index = std::nullopt);

}  // namespace orvex_newcam
