// The registry's invariants, checked when the plug-in is compiled: a list edit that breaks
// the grouping fails the build instead of shipping a wrong load order.
#include "foundation/orvex_modules.h"

#include <algorithm>

namespace orvex_modules {
namespace {

template <class List>
constexpr bool contains(const List& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

template <class A, class B>
constexpr bool disjoint(const A& a, const B& b) {
  for (std::string_view n : a)
    if (contains(b, n)) return false;
  return true;
}

template <class List>
constexpr bool unique(const List& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (list[i] == list[j]) return false;
  return true;
}

template <class Group>
constexpr bool inside_core_or_ui(const Group& group) {
  for (std::string_view n : group)
    if (!contains(CORE_SERVICE_MODULES, n) && !contains(UI_MODULES, n)) return false;
  return true;
}

static_assert(unique(CORE_SERVICE_MODULES) && unique(UI_MODULES) && unique(AI_PROMPT_MODULES) &&
              unique(AI_HUB_MODULES));
static_assert(disjoint(CORE_SERVICE_MODULES, UI_MODULES));
static_assert(disjoint(AI_PROMPT_MODULES, AI_HUB_MODULES));
static_assert(inside_core_or_ui(AI_PROMPT_MODULES) && inside_core_or_ui(AI_HUB_MODULES));
static_assert(!contains(AI_PROMPT_MODULES, "orvex_aiprogress") && !contains(AI_HUB_MODULES, "orvex_aiprogress"));
static_assert(!contains(AI_PROMPT_MODULES, "orvex_aiprogress_ui") && !contains(AI_HUB_MODULES, "orvex_aiprogress_ui"));
static_assert(contains(UI_MODULES, CONTROLLERS_MODULE_) && !contains(CORE_SERVICE_MODULES, CONTROLLERS_MODULE_));
static_assert(UI_MODULES.back() == "orvex_main");
static_assert(unique(BUILD_MODULE_ORDER));
static_assert(!contains(BUILD_MODULE_ORDER, "orvex_modules") && !contains(BUILD_MODULE_ORDER, "_vlm_orx_core"));

}  // namespace
}  // namespace orvex_modules
