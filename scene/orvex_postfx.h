// Camera post presets applied to the scene. For now only what the batch run needs: forgetting
// what was applied when the scene it was applied to is gone.
#pragma once

namespace orvex_postfx {

// Drops the record of post presets applied to the scene, so nothing later puts them back.
void forget_applied();
// How often `forget_applied` ran (tests).
int forget_applied_calls();

}  // namespace orvex_postfx
