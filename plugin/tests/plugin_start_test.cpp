// The plug-in as the host loads it: one start sequence fills the seams of the parts above the
// dialog, and the shared library exports its entries.
#include "plugin/orx_plugin_start.h"

#include "dialog/orvex_layout.h"
#include "dialog/orx_providers.h"
#include "scene/orvex_maxrender.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(PluginStart, FillsTheSeamsOfThePartsAboveTheDialogOnce) {
  auto& links = orvex_layout::DialogLayoutMixin::ai_layout_links();
  orx::start_plugin();
  ASSERT_NE(orx::providers::revirazo_ui(), nullptr);
  EXPECT_TRUE(orx::providers::revirazo_ui()->open_for_host);
  EXPECT_TRUE(links.footer_button);
  EXPECT_TRUE(orvex_maxrender::TESTROW_SYNC_());

  // A second start leaves what a caller changed since: the sequence ran once.
  orx::providers::provide(orx::providers::RevirazoUi{});
  orx::start_plugin();
  EXPECT_EQ(orx::providers::revirazo_ui(), nullptr);
}

TEST(PluginLibrary, ExportsTheHostsEntries) {
  void* lib = ::dlopen(ORVEX_PLUGIN_FILE, RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(lib, "show_dialog"), nullptr);
  EXPECT_NE(::dlsym(lib, "shutdown_plugin"), nullptr);
  ::dlclose(lib);
}

}  // namespace
