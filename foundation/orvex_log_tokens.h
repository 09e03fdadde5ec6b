// The two switches the log and every module below the user interface read: the prefix of
// each console and log line, and the verbose switch of the debug lines. The design tokens
// (ui_base/orvex_data.h) offer them under their own names too; both names are one object.
#pragma once

#include <atomic>

namespace orvex_log {

inline constexpr const char* LOG_PREFIX = "[ORX]";
// Read at every debug line, so it may be switched on while the plug-in runs.
inline std::atomic<bool> DEBUG_VERBOSE{false};

}  // namespace orvex_log
