#include "dialog/orx_plugin_load.h"

#include "foundation/orvex_core.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_modules.h"
#include "foundation/orvex_runtime.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"

#include <string_view>
#include <utility>

namespace orx {
namespace {

using LoadStep = void (*)();

// Modules with load-time state; every other module of the build order loads nothing.
constexpr std::pair<std::string_view, LoadStep> LOAD_STEPS[] = {
    {"orvex_qt", &orvex_qt::load},
    {"orvex_data", &orvex_data::load},
    {"orvex_i18n", [] { (void)orvex_i18n::get_lang(); }},
    {"orvex_runtime", [] { (void)orvex_runtime::HAS_MAX(); }},
    {"orvex_log", &orvex_log::load},
    {"orvex_core", &orvex_core::load},
};

LoadStep step_of(std::string_view name) {
  for (const auto& [module, step] : LOAD_STEPS)
    if (module == name) return step;
  return nullptr;
}

}  // namespace

std::vector<std::string> load_plugin_modules() {
  std::vector<std::string> ran;
  for (std::string_view name : orvex_modules::BUILD_MODULE_ORDER) {
    if (LoadStep step = step_of(name)) {
      step();
      ran.emplace_back(name);
    }
  }
  return ran;
}

}  // namespace orx
