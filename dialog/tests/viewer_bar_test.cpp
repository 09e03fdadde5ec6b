// The view bar above the centre preview: the state it shows, its signals, its texts after a
// language change and its fitting to the width (caption, second row, tight padding).
#include "dialog/orvex_viewer_ui.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <set>

namespace {

using orvex_viewer_ui::ViewBar;
using orvex_viewer_ui::ViewBarState;

class ViewBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    bar = std::make_unique<ViewBar>();
  }
  void TearDown() override { orvex_i18n::set_lang("en"); }

  QPushButton* kind(const char* k) { return bar->buttons.at(QString::fromLatin1(k)); }
  std::vector<bool> checks() {
    return {kind("viewport")->isChecked(), kind("render")->isChecked(), kind("ai")->isChecked(),
            bar->btn_set->isChecked()};
  }
  // Sets the width and runs the fitting pass as a resize would.
  void fit(int width) {
    bar->resize(width, bar->height());
    bar->_fit_label();
  }

  std::unique_ptr<ViewBar> bar;
};

TEST_F(ViewBarTest, BeforeAnyStateAndWithTheDefaultState) {
  EXPECT_EQ(bar->current(), "viewport");
  EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(kind("viewport")->text(), "Viewport");
  EXPECT_EQ(kind("ai")->text(), "AI");
  EXPECT_TRUE(kind("render")->isEnabled() && kind("ai")->isEnabled());
  EXPECT_FALSE(bar->btn_prev->isHidden());
  EXPECT_TRUE(bar->frame_set->isHidden() && bar->btn_file->isHidden());

  bar->set_state();
  EXPECT_EQ(checks(), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(kind("viewport")->isEnabled());
  EXPECT_FALSE(kind("render")->isEnabled());
  EXPECT_FALSE(kind("ai")->isEnabled());
  for (const char* k : {"viewport", "render", "ai"}) EXPECT_TRUE(kind(k)->toolTip().isEmpty()) << k;
  EXPECT_EQ(kind("render")->text(), "Render");
  EXPECT_TRUE(bar->btn_prev->isHidden() && bar->btn_next->isHidden());
  EXPECT_TRUE(bar->frame_set->isHidden() && bar->btn_set->isHidden() && bar->btn_file->isHidden());
}

TEST_F(ViewBarTest, StateDecidesLabelsMarkersEnablingAndChecks) {
  struct Case {
    const char* name;
    ViewBarState state;
    std::vector<QString> labels;  // viewport, render, ai
    std::vector<bool> enabled;
    std::vector<bool> checked;  // viewport, render, ai, set
    bool set_shown;
  };
  const QString dot = QStringLiteral(" \u25CF");
  const std::vector<Case> cases{
      {"enabled map without viewport", {.current = "render", .enabled = QMap<QString, bool>{{"render", true}}},
       {"Viewport", "Render", "AI"}, {true, true, false}, {false, true, false, false}, false},
      {"viewport switched off", {.enabled = QMap<QString, bool>{{"viewport", false}, {"ai", true}}},
       {"Viewport", "Render", "AI"}, {false, false, true}, {true, false, false, false}, false},
      {"markers on the plain names", {.dots = {"render", "ai"}},
       {"Viewport", "Render" + dot, "AI" + dot}, {true, false, false}, {true, false, false, false}, false},
      {"version caption with a marker", {.current = "ai", .ai_text = "AI · v03 / 5", .dots = {"ai"}},
       {"Viewport", "Render", "AI · v03 / 5" + dot}, {true, false, false}, {false, false, true, false}, false},
      {"set kind without the offer", {.current = "set"},
       {"Viewport", "Render", "AI"}, {true, false, false}, {false, false, false, true}, false},
      {"set kind offered", {.current = "set", .set_item = true, .set_enabled = true, .set_tip = "tip"},
       {"Viewport", "Render", "AI"}, {true, false, false}, {false, false, false, true}, true},
  };
  for (const Case& c : cases) {
    bar->set_state(c.state);
    int i = 0;
    for (const char* k : {"viewport", "render", "ai"}) {
      EXPECT_EQ(kind(k)->text(), c.labels[i]) << c.name << " " << k;
      EXPECT_EQ(kind(k)->accessibleName(), c.labels[i]) << c.name << " " << k;
      EXPECT_EQ(kind(k)->isEnabled(), c.enabled[i]) << c.name << " " << k;
      ++i;
    }
    EXPECT_EQ(checks(), c.checked) << c.name;
    EXPECT_EQ(!bar->frame_set->isHidden(), c.set_shown) << c.name;
    EXPECT_EQ(!bar->btn_file->isHidden(), c.set_shown) << c.name;
    EXPECT_EQ(bar->current(), c.state.current) << c.name;
  }
  EXPECT_EQ(bar->btn_set->toolTip(), "tip");
  EXPECT_TRUE(bar->btn_set->isEnabled());
}

TEST_F(ViewBarTest, ClicksReportEveryTimeAndDisabledButtonsStayQuiet) {
  bar->set_state({.current = "render",
                  .enabled = QMap<QString, bool>{{"render", true}},
                  .can_prev = true,
                  .can_next = false,
                  .steps = true,
                  .set_item = true,
                  .set_enabled = true});
  QSignalSpy kinds(bar.get(), &ViewBar::kindChosen);
  QSignalSpy steps(bar.get(), &ViewBar::stepAi);
  QSignalSpy files(bar.get(), &ViewBar::fileMenuAsked);
  kind("render")->click();  // already checked
  kind("ai")->click();      // disabled
  bar->btn_set->click();
  bar->btn_prev->click();
  bar->btn_next->click();  // disabled
  bar->btn_file->click();
  ASSERT_EQ(kinds.count(), 2);
  EXPECT_EQ(kinds[0][0].toString(), "render");
  EXPECT_EQ(kinds[1][0].toString(), "set");
  ASSERT_EQ(steps.count(), 1);
  EXPECT_EQ(steps[0][0].toInt(), -1);
  bar->set_state({.can_next = true, .steps = true});
  bar->btn_next->click();
  ASSERT_EQ(steps.count(), 2);
  EXPECT_EQ(steps[1][0].toInt(), +1);
  EXPECT_EQ(files.count(), 1);
}

TEST_F(ViewBarTest, DisabledStepShowsTheGreyIcon) {
  bar->set_state({.steps = true});
  // The colours of the most opaque pixels of one mode of the icon.
  auto colours = [&](QIcon::Mode mode) {
    const QImage image = bar->btn_prev->icon().pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    int top = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) top = std::max(top, qAlpha(image.pixel(x, y)));
    std::set<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (top > 0 && qAlpha(image.pixel(x, y)) == top) out.insert(image.pixel(x, y) & 0xffffff);
    return out;
  };
  EXPECT_EQ(colours(QIcon::Disabled), (std::set<QRgb>{0x5a5a5a}));
  EXPECT_FALSE(colours(QIcon::Normal).contains(0x5a5a5a));
}

TEST_F(ViewBarTest, RetranslateReplaysTheLastState) {
  bar->retranslate();  // before any state: the plain names
  EXPECT_EQ(kind("render")->text(), "Render");
  EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, false}));

  bar->set_state({.current = "ai",
                  .enabled = QMap<QString, bool>{{"ai", true}},
                  .ai_text = "AI · v02 / 2",
                  .dots = {"render"},
                  .steps = true,
                  .set_item = true});
  orvex_i18n::set_lang("vi");
  bar->retranslate();
  EXPECT_EQ(kind("render")->text(), orvex_i18n::tq("view_render") + QStringLiteral(" \u25CF"));
  EXPECT_EQ(kind("ai")->text(), "AI · v02 / 2");  // computed by the centre: replayed as given
  EXPECT_EQ(bar->btn_set->text(), orvex_i18n::tq("view_set"));
  EXPECT_EQ(bar->lbl->text(), orvex_i18n::tq("view_lbl"));
  EXPECT_EQ(checks(), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(kind("ai")->isEnabled());
  EXPECT_FALSE(kind("render")->isEnabled());
  EXPECT_FALSE(bar->btn_prev->isHidden());
  EXPECT_FALSE(bar->btn_file->isHidden());
}

// ---- Fitting ----

TEST_F(ViewBarTest, WidthDecidesCaptionSecondRowAndTightPadding) {
  bar->set_state({.dots = {"ai"}, .steps = true, .set_item = true, .set_enabled = true});
  fit(0);  // not laid out yet
  EXPECT_FALSE(bar->_two_rows);
  EXPECT_FALSE(bar->_tight);
  EXPECT_TRUE(bar->lbl->isHidden());

  fit(2000);
  const int spacing = bar->_row->spacing();
  const int need = bar->_row1_need();
  const int wraps = bar->_wraps_width(false);
  const int caption = bar->lbl->sizeHint().width();
  ASSERT_GT(wraps, need);
  struct Case {
    int width;
    bool caption, two_rows, tight;
  };
  const std::vector<Case> cases{
      {caption + spacing + wraps, true, false, false},
      {caption + spacing + wraps - 1, false, false, false},
      {wraps, false, false, false},
      {wraps - 1, false, true, false},
      {need, false, true, false},
      {need - 1, false, true, true},
      {caption + spacing + wraps, true, false, false},  // back from tight, by the cached width
  };
  for (const Case& c : cases) {
    fit(c.width);
    EXPECT_EQ(!bar->lbl->isHidden(), c.caption) << c.width;
    EXPECT_EQ(bar->_two_rows, c.two_rows) << c.width;
    EXPECT_EQ(bar->_tight, c.tight) << c.width;
    EXPECT_EQ(bar->frame->styleSheet(), bar->_seg_sheets[c.tight ? 1 : 0]) << c.width;
    EXPECT_EQ(bar->_row2->indexOf(bar->frame_set) >= 0, c.two_rows) << c.width;
    EXPECT_EQ(bar->_row->indexOf(bar->btn_file) >= 0, !c.two_rows) << c.width;
  }
  EXPECT_EQ(bar->_row->indexOf(bar->frame_set), 2);  // back in its place after the control
  EXPECT_EQ(bar->_row->indexOf(bar->btn_file), 3);
  EXPECT_TRUE(bar->_seg_sheets[1].contains("padding:0px 4px"));

  // Without the set segment no width gives two rows.
  bar->set_state({.steps = true});
  fit(1);
  EXPECT_FALSE(bar->_two_rows);
  EXPECT_TRUE(bar->_tight);
}

TEST_F(ViewBarTest, TightBarMeasuresNewLabelsUnderTheNormalSheet) {
  bar->set_state({.steps = true});
  fit(2000);
  const int plain = bar->_row1_need();
  fit(plain / 2);
  ASSERT_TRUE(bar->_tight);
  ASSERT_EQ(bar->_need.size(), 1u);

  bar->set_state({.ai_text = "AI · v12 / 12", .dots = {"ai"}, .steps = true});
  EXPECT_TRUE(bar->_tight);  // still too narrow after the fresh measurement
  ASSERT_EQ(bar->_need.size(), 2u);
  int longest = 0;
  for (const auto& [key, width] : bar->_need) longest = std::max(longest, width);
  EXPECT_GT(longest, plain);  // measured with the normal padding, not the tight one

  bar->retranslate();  // a new language: the cache starts again
  EXPECT_EQ(bar->_need.size(), 1u);
}

TEST_F(ViewBarTest, MinimumSizeCoversBothRowsInTwoRowMode) {
  bar->set_state({.steps = true, .set_item = true, .set_enabled = true});
  fit(2000);
  const QSize one_row = bar->minimumSizeHint();
  fit(bar->_wraps_width(false) - 1);
  ASSERT_TRUE(bar->_two_rows);
  const QSize two_rows = bar->minimumSizeHint();
  EXPECT_LT(two_rows.width(), one_row.width());
  EXPECT_GE(two_rows.width(), bar->frame->minimumSizeHint().width());
  EXPECT_GE(two_rows.height(), one_row.height() + bar->btn_file->height());
}

TEST_F(ViewBarTest, ResizingAShownBarFitsIt) {
  bar->set_state({.steps = true, .set_item = true});
  bar->show();
  bar->resize(bar->_row1_need() - 1, bar->height());
  QApplication::processEvents();
  EXPECT_TRUE(bar->_tight);
  EXPECT_TRUE(bar->_two_rows);
}

}  // namespace
