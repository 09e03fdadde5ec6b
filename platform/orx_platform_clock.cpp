#include "platform/orx_platform_clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace orx::platform {

namespace {
std::mutex g_mu;
std::function<double()> g_clock;
}  // namespace

double wall_seconds() {
  {
    std::lock_guard lk(g_mu);
    if (g_clock) return g_clock();
  }
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void set_wall_clock_for_tests(std::function<double()> clock) {
  std::lock_guard lk(g_mu);
  g_clock = std::move(clock);
}

std::tm local_time(double epoch) {
  // Moments beyond any calendar (and no number at all) count as the start of 1970.
  std::time_t t = std::isfinite(epoch) && std::fabs(epoch) < 1e15 ? static_cast<std::time_t>(std::floor(epoch)) : 0;
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace orx::platform
