// Visibility per camera: what a camera hides when it is shown (layers and objects).
//
// For now only the counts the camera listing reports exist, and they read the camera's hidden
// layers alone (the record's "hidden_layers"); the hidden object references stored on the
// camera node join them with the hide lists themselves.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

namespace orvex_visibility {

// The number of the record's hidden layers (none counts as no list). Raises for a
// "hidden_layers" value that is no list.
long long item_count(const orvex_runtime::HostValue& cam, const orx::Json& app_data);
// The names of the record's hidden layers that no longer name a scene layer, in stored order;
// a name stored twice appears twice. Host failures reach the caller.
orx::Json missing_names(const orvex_runtime::HostValue& cam, const orx::Json& app_data);

}  // namespace orvex_visibility
