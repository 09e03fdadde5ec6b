// The test-render row's footer buttons on the layout's own footer (offscreen): the four states,
// the menu of the merged button, the switch between the two forms, the tooltips and the
// language.
#include "layout_fixture.h"

#include "dialog/orvex_testrow.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

namespace tr = orvex_testrow;
using orx::Json;
using orvex_widgets::ResponsivePushButton;

class TestRowButtons : public layout_test::LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    build();
    test_all = w<ResponsivePushButton>("btn_test_all");
    more = w<ResponsivePushButton>("btn_footer_more");
    capture = w<ResponsivePushButton>("capture_btn");
    ASSERT_TRUE(test_all && more && capture);
    act_capture = more->menu()->findChild<QAction*>("OrxFooterMoreCapture");
    act_test = more->menu()->findChild<QAction*>("OrxFooterMoreTest");
    ASSERT_TRUE(act_capture && act_test);
  }
  void TearDown() override {
    LayoutTest::TearDown();
    orvex_i18n::set_lang("en");
  }
  void row(const Json& record) { d->_test_row = std::make_shared<Json>(record); }

  ResponsivePushButton *test_all = nullptr, *more = nullptr, *capture = nullptr;
  QAction *act_capture = nullptr, *act_test = nullptr;
};

TEST_F(TestRowButtons, BuiltAsTheFooterNeedsThem) {
  EXPECT_EQ(more->objectName(), "OrxFooterMoreButton");
  EXPECT_EQ(more->menu()->objectName(), "OrxFooterMoreMenu");
  EXPECT_TRUE(more->menu()->toolTipsVisible());
  const auto actions = more->menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0], act_capture);
  EXPECT_EQ(actions[1], act_test);
  for (auto* b : {test_all, more}) {
    EXPECT_EQ(b->property("class").toString(), "secondary");
    EXPECT_FALSE(b->icon().isNull());
  }
}

TEST_F(TestRowButtons, StatesByTheRowRecord) {
  struct Case {
    const char* what;
    Json record;
    QString text;
    bool enabled, hint;
  } cases[] = {
      {"running, first camera", {{"on", true}, {"total", 3}, {"done", 0}}, "Stop · 1/3", true, false},
      {"running, last camera", {{"on", true}, {"total", 3}, {"done", 2}}, "Stop · 3/3", true, false},
      {"done past total", {{"on", true}, {"total", 3}, {"done", 7}}, "Stop · 3/3", true, false},
      {"stopping", {{"on", true}, {"stop", true}, {"total", 4}, {"done", 1}}, "Stop · 2/4", false, false},
      {"esc only", {{"on", true}, {"esc", true}, {"total", 4}, {"done", 0}}, "Esc to stop · 1/4", false, true},
      {"ended", {{"on", false}, {"esc", true}, {"total", 4}}, "Test render", false, false},
  };
  capture->setEnabled(true);
  for (const Case& c : cases) {
    row(c.record);
    tr::sync(*d);
    EXPECT_EQ(test_all->text(), c.text) << c.what;
    EXPECT_EQ(test_all->isEnabled(), c.enabled) << c.what;
    EXPECT_EQ(test_all->property("orxEscHint").toBool(), c.hint) << c.what;
    EXPECT_FALSE(test_all->icon().isNull()) << c.what;  // the hint look keeps the icon
    // The merged button mirrors: its test entry as the button, quick export off while a row is on.
    const bool on = c.record["on"].get<bool>();
    EXPECT_EQ(act_test->text(), c.text) << c.what;
    EXPECT_EQ(act_test->isEnabled(), c.enabled) << c.what;
    EXPECT_EQ(act_capture->isEnabled(), !on) << c.what;
    EXPECT_EQ(more->isEnabled(), !on || c.enabled) << c.what;
  }
  // Quick export's words as the batch controller sets them, even while it shows its icon only.
  capture->set_icon_only(true);
  d->set_batch_action("capture", QStringLiteral("Quick export 2 cameras"), QStringLiteral("tip"));
  EXPECT_EQ(act_capture->text(), "Quick export 2 cameras");
  EXPECT_EQ(act_capture->toolTip(), "tip");
}

TEST_F(TestRowButtons, IdleCountsLockedKeepsTheWords) {
  tr::sync(*d);
  EXPECT_EQ(test_all->text(), "Test render");  // no camera ticked
  EXPECT_EQ(test_all->toolTip(), orvex_i18n::tq("tt_batch_none"));
  EXPECT_FALSE(test_all->isEnabled());
  d->_all_cameras = {{{"handle", 1}}, {{"handle", 2}, {"checked", true}}, {{"handle", 3}, {"checked", false}}};
  tr::sync(*d);
  EXPECT_EQ(test_all->text(), "Test render 2 cameras");
  EXPECT_EQ(test_all->toolTip(), orvex_host::fill(orvex_i18n::tq("tt_test_all_count"), {{"n", "2"}, {"min", "3"}}) +
                                     " " + orvex_i18n::tq("tt_test_all_guess"));
  EXPECT_TRUE(test_all->isEnabled());
  const QString tip = test_all->toolTip();
  d->_batch_ui_locked = true;
  d->_all_cameras.clear();
  tr::sync(*d);
  EXPECT_EQ(test_all->text(), "Test render 2 cameras");
  EXPECT_EQ(test_all->toolTip(), tip);
  EXPECT_FALSE(test_all->isEnabled());
}

TEST_F(TestRowButtons, RendererBaselineIsRecordedOnce) {
  EXPECT_FALSE(d->_test_row_renderer);
  tr::sync(*d);
  EXPECT_EQ(d->_test_row_renderer, "standard");  // no host
  d->_test_row_renderer = "corona";
  tr::sync(*d);
  EXPECT_EQ(d->_test_row_renderer, "corona");
}

TEST_F(TestRowButtons, MergedFormSwitchesOnceEachWay) {
  EXPECT_TRUE(tr::set_merged(*d, true));
  EXPECT_FALSE(tr::set_merged(*d, true));
  EXPECT_FALSE(more->isHidden());
  EXPECT_TRUE(test_all->isHidden());
  EXPECT_TRUE(capture->isHidden());
  EXPECT_TRUE(tr::set_merged(*d, false));
  EXPECT_TRUE(more->isHidden());
  EXPECT_FALSE(test_all->isHidden());
  EXPECT_FALSE(capture->isHidden());
  EXPECT_TRUE(tr::set_merged(*d, true));
  delete capture;  // a footer without quick export changes nothing
  EXPECT_FALSE(tr::set_merged(*d, false));
  EXPECT_FALSE(more->isHidden());
}

TEST_F(TestRowButtons, IconOnlyTooltipsLeadWithTheText) {
  d->_all_cameras = {{{"handle", 1}}};
  tr::sync(*d);
  const QString words = test_all->toolTip();
  test_all->set_icon_only(true);
  more->set_icon_only(true);
  tr::retip(*d);
  EXPECT_EQ(test_all->toolTip(), "Test render 1 cameras — " + words);
  EXPECT_EQ(more->toolTip(), "Quick export · Test render — " + orvex_i18n::tq("tt_footer_more"));
  test_all->set_icon_only(false);
  tr::retip(*d);
  EXPECT_EQ(test_all->toolTip(), words);
}

TEST_F(TestRowButtons, MenuGoneIsLoggedAndTheTooltipsStillFollow) {
  delete act_capture;
  more->set_icon_only(true);
  tr::sync(*d);  // no crash; the tooltips are refreshed all the same
  EXPECT_TRUE(more->toolTip().startsWith("Quick export · Test render — "));
  delete test_all;
  tr::sync(*d);  // without the test-all button nothing happens
  tr::retip(*d);
}

TEST_F(TestRowButtons, WordsFollowTheLanguage) {
  for (const char* lang : {"vi", "en"}) {
    orvex_i18n::set_lang(lang);
    tr::sync(*d);
    EXPECT_EQ(more->text(), orvex_i18n::tq("btn_footer_more")) << lang;
    EXPECT_EQ(test_all->text(), orvex_i18n::tq("btn_test_all_none")) << lang;
    EXPECT_EQ(act_test->text(), orvex_i18n::tq("btn_test_all_none")) << lang;
  }
}

}  // namespace
