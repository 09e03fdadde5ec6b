// The body reflow, the column handles and the preview strip on a dialog built by the real
// layout builders: which layout a width gives, where the three detail blocks go, what a drag
// stores in the sandboxed settings store, and the strip's looks.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/testsupport/layout_host.h"

#include "i18n/orvex_i18n.h"
#include "platform/orx_settings.h"
#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using dialog_test::LayoutHost;
using orvex_widgets::ColumnHandle;

class Reflow : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    clear_store();
  }
  void TearDown() override {
    host.reset();
    clear_store();
    orvex_data::reset_ui_scale();
    orvex_i18n::set_lang("vi");
  }
  static void clear_store() {
    orx::Settings store;
    store.remove("Window");
    store.sync();
  }
  LayoutHost& make(double scale = 1.0) {
    orvex_data::set_ui_scale_for_tests(scale);
    host = std::make_unique<LayoutHost>();
    host->show();
    return *host;
  }
  // Resizes the dialog, reflows it and lets its layouts apply the new sizes.
  void size(int w, int h = 800) {
    host->resize(w, h);
    host->_reflow_body();
    host->layout()->activate();
  }
  template <class T = QWidget>
  T* w(const char* name) {
    T* found = host->opt<T>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  int index_in(const char* layout, const char* widget) { return w<QBoxLayout>(layout)->indexOf(w(widget)); }
  static std::optional<long long> stored(const char* key) {
    orx::Settings store;
    if (!store.contains(key)) return std::nullopt;
    return store.get_int(key, -1);
  }
  bool saved() {
    const auto calls = host->take_calls();
    return std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("save_column", 0) == 0; });
  }

  std::unique_ptr<LayoutHost> host;
};

TEST_F(Reflow, WidthChoosesNarrowTwoOrThreeColumns) {
  make();
  size(619);
  EXPECT_TRUE(host->_narrow_layout);
  EXPECT_EQ(w<QBoxLayout>("body_layout")->direction(), QBoxLayout::TopToBottom);
  EXPECT_FALSE(w<ColumnHandle>("_column_divider")->is_draggable());
  EXPECT_EQ(w("list_widget")->maximumHeight(), 260);

  size(620);  // exactly 620 is wide
  EXPECT_FALSE(host->_narrow_layout);
  EXPECT_EQ(w<QBoxLayout>("body_layout")->direction(), QBoxLayout::LeftToRight);
  EXPECT_TRUE(w<ColumnHandle>("_column_divider")->is_draggable());
  EXPECT_EQ(w("list_widget")->width(), 248);

  size(1000, 300);  // the height caps the preview; its width follows 16:9
  auto* preview = w<orvex_widgets::HeroPreviewBox>("preview");
  EXPECT_EQ(preview->_max_h, 171);
  EXPECT_EQ(preview->_max_w, 304);

  // Three columns move the detail blocks to the settings column, and back after the banner,
  // each as shown or hidden as it was.
  w("w_indiv")->hide();
  const bool recipe_hidden = w("w_recipe")->isHidden();
  size(1400, 900);
  EXPECT_TRUE(host->_three_columns);
  EXPECT_EQ(index_in("cam_settings_layout", "w_detail_tabs"), 0);
  EXPECT_EQ(index_in("cam_settings_layout", "w_indiv"), 1);
  EXPECT_EQ(index_in("cam_settings_layout", "w_recipe"), 2);
  EXPECT_EQ(w("cam_settings_scroll")->width(), 460);
  EXPECT_EQ(w("list_widget")->width(), 360);
  EXPECT_FALSE(w("_settings_divider")->isHidden());
  size(1000);
  EXPECT_FALSE(host->_three_columns);
  const int banner = index_in("prop_layout", "w_shift_fix_box");
  EXPECT_EQ(index_in("prop_layout", "w_detail_tabs"), banner + 1);
  EXPECT_EQ(index_in("prop_layout", "w_indiv"), banner + 2);
  EXPECT_EQ(index_in("prop_layout", "w_recipe"), banner + 3);
  EXPECT_TRUE(w("w_indiv")->isHidden());
  EXPECT_EQ(w("w_recipe")->isHidden(), recipe_hidden);
  EXPECT_FALSE(w("w_detail_tabs")->isHidden());
  EXPECT_TRUE(w("cam_settings_scroll")->isHidden());
}

TEST_F(Reflow, EmptySceneLetsTheListFillTheBody) {
  make();
  size(1000);
  host->_apply_scene_empty_layout(true);
  EXPECT_TRUE(w("details_panel")->isHidden());
  EXPECT_EQ(w("list_widget")->maximumWidth(), 16777215);
  host->_apply_scene_empty_layout(false);
  EXPECT_FALSE(w("details_panel")->isHidden());
  EXPECT_EQ(w("list_widget")->maximumWidth(), 248);
}

TEST_F(Reflow, ListHandleDragStoresTheUnscaledWidthThePlanGave) {
  make(2.0);
  size(2000, 1400);
  auto* handle = w<ColumnHandle>("_column_divider");
  ASSERT_EQ(w("list_widget")->width(), 496);
  host->take_calls();

  Q_EMIT handle->released();  // a press without a drag writes nothing
  EXPECT_FALSE(saved());

  Q_EMIT handle->dragged(50);
  EXPECT_EQ(host->_column_prefs()[0], 273);
  host->layout()->activate();
  Q_EMIT handle->released();
  EXPECT_TRUE(saved());
  EXPECT_EQ(stored("Window/comfortable/list_w"), 273);
  EXPECT_EQ(w("list_widget")->width(), 546);

  Q_EMIT handle->resetRequested();
  EXPECT_EQ(stored("Window/comfortable/list_w"), std::nullopt);
  host->layout()->activate();
  EXPECT_EQ(w("list_widget")->width(), 496);
}

TEST_F(Reflow, DragsAreClampedIgnoredWhenNarrowAndKeptWhenTheStoreFails) {
  make();
  size(1000);
  auto* list = w<ColumnHandle>("_column_divider");
  Q_EMIT list->dragged(-100);  // the plan keeps the pane at its least width
  EXPECT_EQ(host->_column_prefs()[0], 148);
  host->layout()->activate();
  Q_EMIT list->released();
  EXPECT_EQ(stored("Window/comfortable/list_w"), 248);

  size(1400, 900);
  auto* settings = w<ColumnHandle>("_settings_divider");
  host->column_save_fails = true;
  Q_EMIT settings->dragged(40);  // dragging right narrows the settings column
  EXPECT_EQ(host->_column_prefs()[1], 420);
  host->layout()->activate();
  Q_EMIT settings->released();
  EXPECT_EQ(host->_column_prefs()[1], 420);  // kept for this dialog
  EXPECT_EQ(stored("Window/comfortable/settings_w"), std::nullopt);
  host->column_save_fails = false;
  Q_EMIT list->resetRequested();  // the next save writes the cached width
  EXPECT_EQ(stored("Window/comfortable/settings_w"), 420);
  EXPECT_EQ(stored("Window/comfortable/list_w"), std::nullopt);

  size(600);
  const auto before = host->_column_prefs();
  Q_EMIT list->dragged(80);
  EXPECT_EQ(host->_column_prefs(), before);
}

TEST_F(Reflow, StoredWidthsAreReadOncePerProfile) {
  {
    orx::Settings store;
    store.set_int("Window/comfortable/list_w", 300);
    store.set_str("Window/comfortable/settings_w", "99999999999");  // beyond int: no stored width
    store.sync();
  }
  make();
  EXPECT_EQ(host->_column_prefs()[0], 300);
  EXPECT_EQ(host->_column_prefs()[1], std::nullopt);
  size(1400, 900);
  EXPECT_EQ(w("list_widget")->width(), 300);
  EXPECT_EQ(w("cam_settings_scroll")->width(), 460);
}

TEST_F(Reflow, HiddenPreviewPacksTheStripInARow) {
  make();
  size(1000);
  host->_apply_preview_visibility(false);
  EXPECT_TRUE(w("preview")->isHidden());
  EXPECT_TRUE(w("btn_zoom_preview")->isHidden());
  auto* actions = w<QBoxLayout>("preview_actions");
  EXPECT_EQ(actions->direction(), QBoxLayout::LeftToRight);
  EXPECT_EQ(actions->stretch(0), 0);
  auto* toggle = w<QToolButton>("btn_toggle_preview");
  EXPECT_EQ(toggle->text(), "Show image");
  EXPECT_EQ(toggle->height(), 26);
  EXPECT_FALSE(host->_decide_strip_side3(2000));
  EXPECT_FALSE(host->responsive_states().contains("strip_side3"));

  host->_apply_preview_visibility(true);
  EXPECT_EQ(actions->direction(), QBoxLayout::TopToBottom);
  EXPECT_EQ(actions->stretch(0), 1);
  EXPECT_EQ(toggle->text(), "Hide image");
}

TEST_F(Reflow, CentredBoardTakesThePreviewsPlaceAndEditModeHidesZoom) {
  make();
  auto* board = new QWidget(host.get());
  host->ui["set_board"] = board;
  host->_center_board_on = true;
  host->_apply_preview_visibility(true);
  EXPECT_TRUE(w("preview")->isHidden());
  EXPECT_FALSE(board->isHidden());
  EXPECT_EQ(host->_center_box(), board);
  EXPECT_EQ(w<QToolButton>("btn_zoom_preview")->text(), "Expand");
  EXPECT_EQ(w<QToolButton>("btn_toggle_preview")->text(), "Hide board");
  host->_center_board_on = false;
  host->_edit_on = true;
  host->_apply_preview_visibility(true);
  EXPECT_TRUE(board->isHidden());
  EXPECT_FALSE(w("preview")->isHidden());
  EXPECT_TRUE(w("btn_zoom_preview")->isHidden());
}

TEST_F(Reflow, StripTooltipsArePrefixedOnceAndRestored) {
  make();
  auto* zoom = w<QToolButton>("btn_zoom_preview");
  zoom->setText("Zoom");
  zoom->setToolTip("Bigger");
  auto* view = w<QToolButton>("btn_view_camera");
  view->setText("Go to");
  view->setToolTip(QString());
  host->_strip_icon_only = true;
  host->_sync_strip_tooltips();
  host->_sync_strip_tooltips();
  EXPECT_EQ(zoom->toolTip(), QStringLiteral("Zoom \u2014 Bigger"));
  EXPECT_EQ(view->toolTip(), "Go to");
  host->_strip_icon_only = false;
  host->_sync_strip_tooltips();
  EXPECT_EQ(zoom->toolTip(), "Bigger");
}

TEST_F(Reflow, ResponsiveStatesAreACopyOfTheLastFlags) {
  make();
  EXPECT_TRUE(host->_responsive_state("footer", 200, 100));
  EXPECT_FALSE(host->_responsive_state("create", 100, 200));
  EXPECT_FALSE(host->_responsive_state("never", 500, 0));
  auto states = host->responsive_states();
  EXPECT_TRUE(states.at("footer"));  // the list bar keeps its own states beside these
  EXPECT_FALSE(states.at("create"));
  EXPECT_EQ(states.count("never"), 0u);
  states["footer"] = false;
  EXPECT_TRUE(host->responsive_states().at("footer"));
}

TEST_F(Reflow, RecipeRowsFollowTheirSwitches) {
  make();
  auto* env = w<QAbstractButton>("env_toggle_sw");
  auto* vis = w<QAbstractButton>("vis_toggle_sw");
  env->setChecked(false);
  vis->setChecked(true);
  host->_vis_item_count = 3;
  host->_sync_recipe_rows();
  EXPECT_TRUE(w("lbl_hdri")->isHidden());
  EXPECT_TRUE(w("w_env_opts")->isHidden());
  EXPECT_EQ(w<QLabel>("lbl_env_state")->text(), "Uses the shared settings");
  EXPECT_EQ(w<QLabel>("lbl_vis_state")->text(), "Hiding 3 item(s)");
  env->setChecked(true);
  vis->setChecked(false);
  host->_sync_recipe_rows();
  EXPECT_FALSE(w("w_env_opts")->isHidden());
  EXPECT_EQ(w<QLabel>("lbl_env_state")->text(), "Own HDRI for this camera");
  EXPECT_EQ(w<QLabel>("lbl_vis_state")->text(), "Off \u00b7 as the scene");
  EXPECT_FALSE(w("w_vis_opts")->isHidden());
}

TEST_F(Reflow, SpinWidthHoldsTheWidestValue) {
  make(2.0);
  QSpinBox small;
  small.setRange(0, 9);
  host->_fit_spin_width(&small, 62);
  EXPECT_EQ(small.width(), 124);
  QDoubleSpinBox wide;
  wide.setDecimals(1);
  wide.setRange(0, 999999.0);
  host->_fit_spin_width(&wide, 20);
  EXPECT_EQ(wide.width(), host->fontMetrics().horizontalAdvance("999999.0") + 60);
}

}  // namespace
