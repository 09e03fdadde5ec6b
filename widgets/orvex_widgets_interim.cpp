// Interim bodies for members that the widget base calls on classes whose full behaviour
// arrives with the camera card; each is replaced there.
#include "widgets/orvex_widgets.h"

namespace orvex_widgets {

// The card names itself and its parts once its content exists; until then there is nothing
// of its own to describe.
void CameraCard::_update_accessibility() {}

}  // namespace orvex_widgets
