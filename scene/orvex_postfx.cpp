#include "scene/orvex_postfx.h"

#include <atomic>

namespace orvex_postfx {

namespace {
std::atomic<int> g_forgets{0};
}

void forget_applied() { ++g_forgets; }
int forget_applied_calls() { return g_forgets; }

}  // namespace orvex_postfx
