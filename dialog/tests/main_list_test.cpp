// The list header (filters, search, bulk marks, empty state, quick guide) and the new-camera
// setup fields, host-less.
#include "main_fixture.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace main_test {
namespace {

class ListHeaderTest : public MainDialogTest {
 protected:
  long long refreshes() const { return d->_refresh_gen; }
};

TEST_F(ListHeaderTest, FilterRefreshesOnlyOnChangeAndSearchRefreshesOnceAfterTheLastKey) {
  if (!has_footer_and_settings()) GTEST_SKIP() << "the footer and the settings pages are not built yet";
  QTest::qWait(100);  // the first fill of the list has run
  const long long before = refreshes();
  d->_set_list_filter("batch");
  d->_set_list_filter("batch");
  EXPECT_EQ(refreshes(), before + 1);
  d->_set_list_filter("nonsense");
  EXPECT_EQ(d->_list_filter, "all");
  EXPECT_EQ(refreshes(), before + 2);

  const long long typed = refreshes();
  d->_on_camera_search_changed("  ÀB");
  QTest::qWait(100);
  d->_on_camera_search_changed("  ÀBc  ");
  QTest::qWait(100);
  EXPECT_EQ(refreshes(), typed);
  QTest::qWait(150);
  EXPECT_EQ(refreshes(), typed + 1);
  EXPECT_EQ(d->_search_query, "àbc");
}

TEST_F(ListHeaderTest, BulkMarksCountAbsentMarksAsTickedAndLeaveTheCountForTheRefresh) {
  if (!has_footer_and_settings()) GTEST_SKIP() << "the footer and the settings pages are not built yet";
  QTest::qWait(100);  // the first fill of the list has run
  d->_all_cameras = {cam(1, "A"), cam(2, "B"), cam(3, "C")};
  d->_all_cameras[0]["checked"] = true;
  d->_all_cameras[1]["checked"] = false;  // the third has no mark: ticked
  d->_set_batch_selection("invert");
  // The marks were written into the list's records before the refresh read the scene again.
  EXPECT_TRUE(QTest::qWaitFor([this] { return status().startsWith("Batch updated"); }, 3000)) << status().toStdString();
  EXPECT_TRUE(status().contains("1 camera ticked")) << status().toStdString();
}

TEST_F(ListHeaderTest, EmptyStateModes) {
  auto* panel = w<QWidget>("empty_state");
  auto* scroll = w<QWidget>("scroll_area");
  auto* type = w<QWidget>("btn_empty_type");
  auto* action = w<QAbstractButton>("btn_empty_action");
  ASSERT_TRUE(panel && scroll && type && action);
  d->show();
  struct Case {
    int total, visible;
    bool panel, type, split;
  };
  for (const Case& c : {Case{0, 0, true, true, true}, Case{5, 0, true, false, false}, Case{5, 2, false, false, false},
                        Case{0, 3, true, true, true}}) {
    d->_update_empty_state(c.total, c.visible);
    EXPECT_EQ(panel->isVisible(), c.panel) << c.total << "/" << c.visible;
    EXPECT_EQ(scroll->isVisible(), !c.panel) << c.total << "/" << c.visible;
    EXPECT_EQ(type->isVisible(), c.type) << c.total << "/" << c.visible;
    EXPECT_EQ(action->property("orxSplit").toBool(), c.split) << c.total << "/" << c.visible;
  }
  d->_update_empty_state(5, 0);
  EXPECT_EQ(action->text(), "CLEAR FILTERS");
}

TEST_F(ListHeaderTest, TheCreateRowRefitsWhenTheFirstCamerasBringBackTheAddButtons) {
  auto* add = w<orvex_widgets::ResponsivePushButton>("add_btn");
  auto* smart = w<orvex_widgets::ResponsivePushButton>("btn_revirazo");
  ASSERT_TRUE(add && smart);
  d->resize(1000, 700);  // list and detail side by side: the list has its fixed width
  d->show();
  d->_update_empty_state(0, 0);
  d->_reflow_responsive_buttons();
  ASSERT_FALSE(smart->is_icon_only()) << "alone in the row the smart-camera button keeps its text";
  // The add buttons come back with the first cameras: without a refit the smart-camera button
  // kept its full text and was cut off by the list's fixed width.
  d->_update_empty_state(3, 3);
  const int gap = w<QBoxLayout>("_create_row")->spacing();
  const int need = add->full_width_hint() + w<QWidget>("btn_add_type")->width() + gap + smart->full_width_hint();
  const int list_w = d->_list_w_dev && *d->_list_w_dev ? *d->_list_w_dev : orvex_data::px(orvex_data::LIST_PANE_W);
  const int avail = list_w - orvex_data::px(20);
  ASSERT_GT(need, avail) << "the fixture's fonts leave room for both buttons";
  EXPECT_TRUE(smart->is_icon_only());
}

TEST_F(ListHeaderTest, QuickGuideClosesOnceSelectViewAndBatchWereDone) {
  if (!has_footer_and_settings()) GTEST_SKIP() << "the footer and the settings pages are not built yet";
  auto* bar = w<QWidget>("onboarding_bar");
  ASSERT_NE(bar, nullptr);
  d->show();
  d->_mark_onboarding_step("view");  // bar hidden: not remembered
  d->_on_quick_guide_toggled(true);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(d->_onboarding_steps.empty());
  for (const char* step : {"select", "other", "select", "view"}) d->_mark_onboarding_step(step);
  EXPECT_TRUE(bar->isVisible());
  d->_mark_onboarding_step("batch");
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(orx::Settings().get_bool("Onboarding/seen_v2", false));
}

TEST_F(ListHeaderTest, SetupFieldsKeepTheStoredPrefixForABlankOneAndSaveOnlyChanges) {
  if (!has_footer_and_settings()) GTEST_SKIP() << "the footer and the settings pages are not built yet";
  auto* prefix = w<QLineEdit>("txt_cam_prefix");
  auto* sw = w<QSpinBox>("spin_cam_w");
  ASSERT_TRUE(prefix && sw);
  d->_cam_setup_prefs = orx::Json{{"prefix", "Shot_"}, {"width", "wide"}, {"height", 1200}};
  sw->setValue(1500);
  d->_sync_cam_setup_fields();
  EXPECT_EQ(prefix->text(), "Shot_");
  EXPECT_EQ(sw->value(), 1500);  // not a number: the field keeps its value

  prefix->setText("   ");
  d->_on_cam_setup_field_changed();
  EXPECT_EQ((*d->_cam_setup_prefs)["prefix"], "Shot_");
  EXPECT_EQ((*d->_cam_setup_prefs)["width"], 1500);

  prefix->setText("  Take_ ");
  d->_on_cam_setup_field_changed();
  EXPECT_EQ((*d->_cam_setup_prefs)["prefix"], "Take_");
  EXPECT_EQ((*d->_cam_setup_prefs)["lock_aspect"], false);
}

}  // namespace
}  // namespace main_test
