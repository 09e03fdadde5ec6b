// Loading the plug-in: the load step of every module that has one (the Qt binding choice,
// the tokens, the saved language, the host flag, the log file, the core facade's resets),
// run once, in the registry's build order. Modules not yet loaded by an earlier use load
// here; the rest are left as they are.
#pragma once

#include <string>
#include <vector>

namespace orx {

// Names of the modules whose load step this call ran or found done, in the order run.
std::vector<std::string> load_plugin_modules();

}  // namespace orx
