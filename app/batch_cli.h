// `--batch DIR`: the camera manager's batch render of the open scene's marked cameras into DIR,
// without a window, checking that the scene is the same before and after.
#pragma once

#include "standin/standin.h"

#include <string>

namespace orvex_app {

// Renders, prints what was written and what failed, and returns the exit code: 0 when every
// marked camera was written and the scene is unchanged.
int run_batch(standin::Host& host, const std::string& dir);

}  // namespace orvex_app
