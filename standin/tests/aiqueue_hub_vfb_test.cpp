// Draft renders against the stand-in: the renderer read from the scene decides whether drafts
// are wanted, a Corona render opens Corona's frame buffer window and it is hidden after a draft.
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

TEST_F(DraftHost, ACoronaRenderWithTheFrameBufferShowsIt) {
  struct Case {
    const char* renderer;
    bool frame_buffer;  // a quick render opens it; `render()` with `vfb:false` does not
    bool shown;
  };
  for (const Case& c : {Case{"CoronaRenderer", true, true}, Case{"CoronaRenderer", false, false},
                        Case{"V_Ray_6", true, false}, Case{"Default_Scanline_Renderer", true, false}}) {
    SCOPED_TRACE(std::string(c.renderer) + (c.frame_buffer ? " quick render" : " render without frame buffer"));
    scene().set_renderer(c.renderer);
    scene().content().corona.vfb_shown = false;
    if (c.frame_buffer) rt.execute("max quick render");
    else rt.call("render", kw("vfb", false));
    EXPECT_EQ(scene().content().corona.vfb_shown, c.shown);
  }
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
