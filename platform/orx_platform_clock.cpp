#include "platform/orx_platform_clock.h"

#include "core/orx_numbers.h"

#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <thread>

namespace orx::platform {
namespace {

struct ClockState {
  std::mutex mu;
  std::function<double()> wall;
  std::function<double()> mono;
  std::function<void(double)> sleep;
};
ClockState& clock_state() {
  static auto* s = new ClockState;
  return *s;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

double wall_now() {
  std::function<double()> fake;
  {
    auto& s = clock_state();
    std::lock_guard lock(s.mu);
    fake = s.wall;
  }
  if (fake) return fake();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double monotonic_now() {
  std::function<double()> fake;
  {
    auto& s = clock_state();
    std::lock_guard lock(s.mu);
    fake = s.mono;
  }
  if (fake) return fake();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string local_text(double epoch, const char* fmt) {
  // A time beyond the integer range (or not a number) cannot be converted; casting it would
  // be undefined.
  std::optional<long long> whole = orx::trunc_int(std::floor(epoch));
  if (!whole) return {};
  std::time_t t = static_cast<std::time_t>(*whole);
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return {};
  char buf[256];
  std::size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}

std::optional<double> local_epoch(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 61) return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  errno = 0;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
  return static_cast<double>(t);
}

std::optional<double> parse_local_stamp(std::string_view text) {
  // The field forms strptime accepts for "%Y-%m-%d %H:%M:%S"; the blank takes any run of blanks.
  static const QRegularExpression kStamp(QRegularExpression::anchoredPattern(QStringLiteral(
      "([0-9]{4})-(1[0-2]|0[1-9]|[1-9])-(3[01]|[12][0-9]|0[1-9]|[1-9]| [1-9])\\s+"
      "(2[0-3]|[01][0-9]|[0-9]):([0-5][0-9]|[0-9]):(6[01]|[0-5][0-9]|[0-9])")));
  auto m = kStamp.match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (!m.hasMatch()) return std::nullopt;
  auto num = [&](int i) { return m.captured(i).trimmed().toInt(); };
  return local_epoch(num(1), num(2), num(3), num(4), num(5), num(6));
}

void set_wall_clock_for_tests(std::function<double()> clock) {
  auto& s = clock_state();
  std::lock_guard lock(s.mu);
  s.wall = std::move(clock);
}

void sleep_seconds(double seconds) {
  std::function<void(double)> fake;
  {
    auto& s = clock_state();
    std::lock_guard lock(s.mu);
    fake = s.sleep;
  }
  if (fake) return fake(seconds);
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void set_sleep_for_tests(std::function<void(double seconds)> sleep) {
  auto& s = clock_state();
  std::lock_guard lock(s.mu);
  s.sleep = std::move(sleep);
}

void set_monotonic_clock_for_tests(std::function<double()> clock) {
  auto& s = clock_state();
  std::lock_guard lock(s.mu);
  s.mono = std::move(clock);
}

}  // namespace orx::platform
