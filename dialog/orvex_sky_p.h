// Helpers the sky offer's files share.
#pragma once

#include "dialog/orvex_sky.h"

#include <exception>
#include <string>

namespace orvex_sky {

// The truth of a host value as the host's scripts take it.
bool truth(const HostValue& v);
// An error's type and full message on one line (line breaks as " | ").
std::string fold(const std::exception& e);
// The host's current renderer object.
HostValue current_renderer();

}  // namespace orvex_sky
