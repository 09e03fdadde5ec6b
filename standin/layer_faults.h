// A layer fault the scene services must survive: layers found by name that refuse to be
// switched on or off, as a layer locked by the host would.
#pragma once

#include <memory>
#include <string>

namespace standin {

class Host;

// From now on, the layer named `name` as `LayerManager.getLayerFromName` gives it refuses
// writes of `on` (HostError) while the returned switch is true; reads pass through.
std::shared_ptr<bool> refuse_layer_switch(Host& host, std::string name);

}  // namespace standin
