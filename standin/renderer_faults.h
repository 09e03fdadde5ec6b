// Renderer versions and refusals the sky offer must survive, switched on by tests: a renderer
// of a version without a property, and a renderer that refuses a write.
#pragma once

#include <string>

namespace standin {

class Host;

// The current renderer loses the property (an older or newer version without it).
void drop_renderer_property(Host& host, const std::string& prop);
// From now on the current renderer refuses every write of the property (HostError); its value
// stays as it is.
void refuse_renderer_write(Host& host, const std::string& prop);

}  // namespace standin
