// Centre navigation on the host-less main dialog with a fake AI hub: choosing a view kind,
// stepping through AI versions, showing a version or the viewport, and following new renders.
#include "viewer_board_fakes.h"

#include "widgets/orvex_widgets.h"

namespace main_test {
namespace {

class NavTest : public CentreFakesTest {
 protected:
  void SetUp() override {
    CentreFakesTest::SetUp();
    ASSERT_TRUE(d->view_bar && d->preview);
    plug_hub();
    give_versions("c1", {1, 2, 3, 4, 5});
    centre_on(1001);
    d->center_sync();
  }
  long long chosen() { return d->center_ai_version(1001); }
  QString shown() { return d->view_bar->current(); }
};

TEST_F(NavTest, ChooseTakesOnlyKnownKindsAndAlwaysRedraws) {
  struct Case {
    const char* kind;
    const char* pref;
  };
  const Case cases[] = {{"ai", "ai"}, {"bogus", "ai"}, {"render", "render"}, {"", "render"}, {"viewport", "viewport"},
                        {"set", "set"}};
  for (const Case& c : cases) {
    d->_center_last.reset();
    d->center_choose(c.kind);
    EXPECT_EQ(d->_center_pref, c.pref) << c.kind;
    EXPECT_TRUE(d->_center_last.has_value()) << c.kind << ": synced";
  }
  // "render" without a render in the preview: the viewport shows until one arrives.
  d->center_choose("render");
  EXPECT_EQ(shown(), "viewport");
}

TEST_F(NavTest, StepsMoveWithinTheVersionsAndTheFirstPressOnlyOpensTheAiView) {
  d->_center_ai_v[1001] = 3;
  ASSERT_EQ(shown(), "viewport");
  d->center_step_ai(1);  // from the viewport: the AI view at the chosen version
  EXPECT_EQ(shown(), "ai");
  EXPECT_EQ(chosen(), 3);
  struct Step {
    int step;
    long long then;
  };
  for (const Step& s : {Step{1, 4}, Step{1, 5}, Step{1, 5}, Step{-1, 4}, Step{-7, 1}, Step{-1, 1}}) {
    d->center_step_ai(s.step);
    EXPECT_EQ(chosen(), s.then) << s.step;
    EXPECT_EQ(d->_center_pref, "ai");
  }
}

TEST_F(NavTest, NothingHappensWithoutVersionsOrCentreCamera) {
  for (std::optional<Handle> h : {std::optional<Handle>(1002), std::optional<Handle>()}) {
    centre_on(h);
    d->_center_pref = "viewport";
    d->_center_last.reset();
    d->center_step_ai(1);
    EXPECT_EQ(d->_center_pref, "viewport");
    EXPECT_FALSE(d->_center_last.has_value()) << "no redraw";
  }
  d->center_show_ai(2);  // no centre camera
  EXPECT_EQ(d->_center_pref, "viewport");
  EXPECT_FALSE(d->_center_last.has_value());
  centre_on(1001);
  d->center_show_ai(0);
  EXPECT_EQ(d->_center_pref, "viewport");
  EXPECT_FALSE(d->_center_last.has_value());
}

TEST_F(NavTest, ShowAiStoresTheNumberAsAskedAndTheNewestShowsUntilItExists) {
  d->center_show_ai(2);
  EXPECT_EQ(shown(), "ai");
  EXPECT_EQ(chosen(), 2);
  d->center_show_ai(9);
  EXPECT_EQ(d->_center_ai_v[1001], 9);
  EXPECT_EQ(chosen(), 5);
}

TEST_F(NavTest, ShowViewportOnlyForTheCentreCameraAndNotOverTheSetBoard) {
  d->center_show_ai(2);
  d->center_show_viewport(1002);
  EXPECT_EQ(d->_center_pref, "ai");
  d->center_show_viewport(1001);
  EXPECT_EQ(d->_center_pref, "viewport");
  d->_center_pref = "ai";
  d->center_show_viewport(std::nullopt);
  EXPECT_EQ(d->_center_pref, "viewport");
  d->_center_pref = "set";
  d->_center_last.reset();
  d->center_show_viewport(1001);
  EXPECT_EQ(d->_center_pref, "set");
  EXPECT_TRUE(d->_center_last.has_value());
}

TEST_F(NavTest, ANewRenderLabelSwitchesOnceAndTheSetBoardStays) {
  QImage image(32, 18, QImage::Format_RGB32);
  image.fill(Qt::gray);
  const QString file = QString::fromStdString(dir.path("render.png"));
  ASSERT_TRUE(image.save(file));
  d->preview->set_render(file, "first");
  EXPECT_EQ(d->_center_pref, "render");
  EXPECT_EQ(d->_center_seen_render[1001], "first");
  d->center_choose("viewport");
  d->preview->set_render(file, "first");  // the same render again
  EXPECT_EQ(d->_center_pref, "viewport");
  d->preview->clear_render();
  EXPECT_EQ(d->_center_pref, "viewport");
  d->center_choose("set");
  d->preview->set_render(file, "second");
  EXPECT_EQ(d->_center_pref, "set");
  EXPECT_EQ(d->_center_seen_render[1001], "second");
}

}  // namespace
}  // namespace main_test
