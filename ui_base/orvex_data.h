// Design tokens. Logic folders include this header for the two tokens they read
// (LOG_PREFIX, DEBUG_VERBOSE); both stay header-only so no Qt Widgets link is needed.
#pragma once

#include <atomic>

namespace orvex_data {

inline constexpr const char* LOG_PREFIX = "[ORX]";
inline std::atomic<bool> DEBUG_VERBOSE{false};

}  // namespace orvex_data
