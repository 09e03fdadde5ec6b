// Interim body of the camera type change: nothing follows the type yet.
#include "dialog/orvex_newcam.h"

namespace orvex_newcam {

void on_type_changed(orvex_host::LegacyWidgetView&, std::optional<int>) {}

}  // namespace orvex_newcam
