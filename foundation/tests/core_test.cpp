#include "foundation/orvex_core.h"

#include "foundation/orvex_modules.h"
#include "core/orx_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

namespace core = orvex_core;
using orvex_runtime::HostValue;

// ---- The facade's names are the owners' own ---------------------------------------------

// Same entity: the two addresses make one template argument (no self-comparison).
template <auto A, auto B>
inline constexpr bool same_entity =
    std::is_same_v<std::integral_constant<decltype(A), A>, std::integral_constant<decltype(B), B>>;
using ErrLine = void (*)(std::string_view) noexcept;

static_assert(same_entity<&core::rt, &orvex_runtime::rt>);
static_assert(same_entity<&core::_write_log, &orvex_log::_write_log>);
static_assert(same_entity<&core::log_session_banner, &orvex_log::log_session_banner>);
static_assert(same_entity<static_cast<ErrLine>(&core::_err), static_cast<ErrLine>(&orvex_log::_err)>);
static_assert(same_entity<static_cast<ErrLine>(&core::_dbg), static_cast<ErrLine>(&orvex_log::_dbg)>);
static_assert(same_entity<&core::APP_DATA_CHUNK, &orvex_appdata::APP_DATA_CHUNK>);
static_assert(same_entity<&core::_get_app_data, &orvex_appdata::_get_app_data>);
static_assert(same_entity<&core::_set_app_data, &orvex_appdata::_set_app_data>);
static_assert(!same_entity<&core::HAS_MAX, &orvex_runtime::HAS_MAX>);  // the facade's own copy
static_assert(!same_entity<static_cast<ErrLine>(&core::_err), static_cast<ErrLine>(&orvex_log::_info)>);

// ---- Missing and surplus arguments do not compile ---------------------------------------

static_assert(std::is_invocable_r_v<bool, decltype(&core::HAS_MAX)>);
static_assert(!std::is_invocable_v<decltype(&core::HAS_MAX), int>);
static_assert(!std::is_invocable_v<decltype(&core::_get_app_data)>);
static_assert(!std::is_invocable_v<decltype(&core::_get_app_data), const HostValue&, int>);
static_assert(!std::is_invocable_v<decltype(&core::_set_app_data), const HostValue&>);
static_assert(!std::is_invocable_v<decltype(&core::_set_app_data), const HostValue&, const orx::Json&, int>);
static_assert(!std::is_invocable_v<decltype(&core::log_session_banner)>);

class EmptyRuntime : public orvex_runtime::HostRuntime {
 public:
  HostValue get(std::string_view) override { return {}; }
  void set(std::string_view, HostValue) override {}
};

class Facade : public testing::Test {
 protected:
  void SetUp() override { restart(false); }
  void TearDown() override { restart(false); }
  // A fresh process as far as module loading goes, with or without a host.
  static void restart(bool with_host) {
    orvex_runtime::host::loaded_modules().clear();
    if (with_host) orvex_runtime::host::install(orvex_runtime::interface_of(std::make_shared<EmptyRuntime>()));
    orx::loader::reset_for_tests();
  }
};

TEST_F(Facade, LoadsItsSourcesFirstAndKeepsTheHostFlagOfThatMoment) {
  EXPECT_FALSE(core::HAS_MAX());  // the first use loads the facade
  std::vector<std::string> log = orx::loader::load_log();
  auto at = [&](const char* name) { return std::find(log.begin(), log.end(), name) - log.begin(); };
  ASSERT_LT(at("orvex_runtime"), at("orvex_log"));
  ASSERT_LT(at("orvex_log"), at("orvex_core"));
  EXPECT_EQ(log.back(), "orvex_core");
  for (const std::string& name : log)  // every module loads under its registered name
    EXPECT_NE(std::find(orvex_modules::BUILD_MODULE_ORDER.begin(), orvex_modules::BUILD_MODULE_ORDER.end(), name),
              orvex_modules::BUILD_MODULE_ORDER.end())
        << name;

  // A host that registers after the load does not change the answer.
  orvex_runtime::host::install(orvex_runtime::interface_of(std::make_shared<EmptyRuntime>()));
  EXPECT_FALSE(core::HAS_MAX());

  restart(true);
  core::load();
  EXPECT_TRUE(core::HAS_MAX());
  EXPECT_EQ(core::HAS_MAX(), orvex_runtime::HAS_MAX());
}

}  // namespace
