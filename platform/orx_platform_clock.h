// Time as the plug-in reads it: wall-clock seconds since the Unix epoch (job ids, event
// stamps, file times), a monotonic clock for deadlines, and local-time texts in both
// directions. Tests may install their own wall clock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orx::platform {

// Seconds since the Unix epoch, with fraction.
double wall_now();
// Seconds from an arbitrary start; never goes back.
double monotonic_now();

// `epoch` (seconds, fraction ignored) as local time through strftime (`fmt` as strftime
// reads it). Empty for a time the system cannot convert.
std::string local_text(double epoch, const char* fmt);

// The epoch seconds of a local broken-down time (daylight saving decided by the system).
// Fields are checked: month 1..12, day valid for the month, hour 0..23, minute 0..59,
// second 0..61. nullopt for a field out of range or a time the system cannot convert.
std::optional<double> local_epoch(int year, int month, int day, int hour, int minute, int second);

// Reads "YYYY-MM-DD HH:MM:SS" (the whole text; fields as strptime's "%Y-%m-%d %H:%M:%S"
// takes them: four-digit year, one- or two-digit others) as local time.
std::optional<double> parse_local_stamp(std::string_view text);

// Test seam: a wall clock for the rest of the test (empty restores the real one).
void set_wall_clock_for_tests(std::function<double()> clock);

// Blocks the calling thread for `seconds` (nothing for zero or less). Waits that poll a
// deadline go through here, so a test may install its own sleep (which may advance a fake
// monotonic clock) and run a 3-second wait at once.
void sleep_seconds(double seconds);
void set_sleep_for_tests(std::function<void(double seconds)> sleep);
void set_monotonic_clock_for_tests(std::function<double()> clock);

// A point `seconds` ahead on the monotonic clock; a wall-clock jump never moves it.
class Deadline {
 public:
  explicit Deadline(double seconds) : at_(monotonic_now() + seconds) {}
  bool passed() const { return monotonic_now() > at_; }
  double left() const { return at_ - monotonic_now(); }

 private:
  double at_;
};

}  // namespace orx::platform
