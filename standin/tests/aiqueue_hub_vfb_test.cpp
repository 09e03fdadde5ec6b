// Draft renders against the stand-in: the renderer read from the scene decides whether drafts
// are wanted, and Corona's frame buffer window is hidden after one.
#include "ai_services/orvex_aiqueue_hub.h"
#include "fixture.h"

namespace standin_test {
namespace {

using namespace orvex_aiqueue_hub;

class DraftHost : public StandinTest {};

TEST_F(DraftHost, CoronaFrameBufferHiddenOnlyUnderCorona) {
  scene().set_renderer("CoronaRenderer");
  EXPECT_TRUE(draft_wanted());
  ASSERT_TRUE(scene().content().corona.vfb_shown);
  EXPECT_TRUE(close_vfb());
  EXPECT_FALSE(scene().content().corona.vfb_shown);

  scene().content().corona.vfb_shown = true;
  scene().set_renderer("V_Ray_6");
  EXPECT_TRUE(draft_wanted());
  EXPECT_FALSE(close_vfb());
  EXPECT_TRUE(scene().content().corona.vfb_shown);

  scene().set_renderer("Default_Scanline_Renderer");
  EXPECT_FALSE(draft_wanted());
  EXPECT_FALSE(close_vfb());
}

TEST_F(DraftHost, WithoutTheCoronaPluginTheScriptRaisesAndNothingIsHidden) {
  scene().set_renderer("CoronaRenderer");
  scene().set_available(standin::Family::Corona, false);
  EXPECT_FALSE(close_vfb());
  EXPECT_TRUE(scene().content().corona.vfb_shown);
  EXPECT_THROW(rt.execute("CoronaRenderer.CoronaFp.showVfb false"), std::exception);
}

}  // namespace
}  // namespace standin_test
