// Wall-clock time, with a clock a test can set: seconds since 1970-01-01 UTC, and the local
// calendar time of such a moment (the process's time zone).
#pragma once

#include <ctime>
#include <functional>

namespace orx::platform {

// Now, in seconds since 1970-01-01 UTC, with fraction.
double wall_seconds();
// Installs a clock for the rest of the test; an empty function restores the system's.
void set_wall_clock_for_tests(std::function<double()> clock);

// The local calendar time of `epoch` seconds (fraction dropped toward minus infinity).
std::tm local_time(double epoch);

}  // namespace orx::platform
