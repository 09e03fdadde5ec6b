// The updater's question to the host: has the pending-update notice been given already?
#include "foundation/orvex_runtime.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

namespace {

TEST(StandinUpdaterScript, PendingNoticeGlobal) {
  auto sim = standin::install_fresh();
  const auto ask = [] { return orvex_runtime::rt.execute("g_ORX_PENDING_NOTICE == true"); };
  EXPECT_EQ(ask(), orvex_runtime::HostValue(false));  // never set: undefined is not true
  sim->runtime().set("g_ORX_PENDING_NOTICE", true);   // what the start-up scripts would do
  EXPECT_EQ(ask(), orvex_runtime::HostValue(true));
  sim->runtime().set("g_ORX_PENDING_NOTICE", 1);
  EXPECT_EQ(ask(), orvex_runtime::HostValue(false));
  EXPECT_EQ(sim->scripts().runs("updater pending notice"), 3u);
  standin::uninstall_all();
}

}  // namespace
