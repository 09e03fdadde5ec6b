// The fitting arithmetic of the main dialog at UI scales 1 and 2: the wide-or-compact rule, the
// column plan, the preview size, the strip decisions and the spin box width.
#include "dialog/orvex_layout_frame_p.h"

#include "ui_base/orvex_data.h"

#include <gtest/gtest.h>

#include <climits>

namespace L = orvex_layout;

namespace {

struct LayoutFitMath : ::testing::Test {
  void TearDown() override { orvex_data::reset_ui_scale(); }
  static void scale(double s) { orvex_data::set_ui_scale_for_tests(s); }
};

const L::ResponsiveSignature kEn{std::string("comfortable"), "en"};
const L::ResponsiveSignature kVi{std::string("comfortable"), "vi"};

}  // namespace

TEST_F(LayoutFitMath, ResponsiveRuleHasHysteresisPerSignature) {
  for (double s : {1.0, 2.0}) {
    scale(s);
    const int slack = orvex_data::px(L::RESPONSIVE_SLACK);
    L::ResponsiveTable table;
    EXPECT_FALSE(L::responsive_decide(table, "a", 100, 100, kEn, slack));   // need == avail: wide
    EXPECT_TRUE(L::responsive_decide(table, "b", 101, 100, kEn, slack));    // one more: compact
    // Compact stays until avail reaches need + slack.
    EXPECT_TRUE(L::responsive_decide(table, "b", 100, 100 + slack - 1, kEn, slack));
    EXPECT_FALSE(L::responsive_decide(table, "b", 100, 100 + slack, kEn, slack));
    // After a language change the first decision has no slack, and records the new signature.
    EXPECT_TRUE(L::responsive_decide(table, "c", 101, 100, kEn, slack));
    EXPECT_FALSE(L::responsive_decide(table, "c", 100, 103, kVi, slack));
    EXPECT_EQ(table.at("c").signature, kVi);
    // No width yet: the last flag comes back and nothing is recorded.
    EXPECT_FALSE(L::responsive_decide(table, "b2", 1, 0, kEn, slack));
    EXPECT_FALSE(table.contains("b2"));
    EXPECT_TRUE(L::responsive_decide(table, "c", 500, 100, kVi, slack));
    EXPECT_TRUE(L::responsive_decide(table, "c", 0, -5, kVi, slack));
    EXPECT_TRUE(table.at("c").compact);
  }
}

TEST_F(LayoutFitMath, ColumnPlanFollowsTheExamples) {
  struct Case {
    int w;
    std::optional<long long> list, settings;
    std::optional<int> last;
    L::ColumnPlan want;
  };
  const Case cases[] = {
      {1179, {}, {}, {}, {248, 0, false}},
      {1180, {}, {}, {}, {248, 375, true}},
      {1400, {}, {}, {}, {360, 460, true}},
      {1400, 600, {}, {}, {473, 370, true}},   // list stored, nothing dragged: settings gives first
      {1400, 600, {}, 0, {473, 370, true}},
      {1400, 600, {}, 1, {383, 460, true}},    // settings dragged last: the list gives all
      {620, {}, {}, {}, {248, 0, false}},      // the lower bound wins over the detail limit
      {700, 400, {}, {}, {315, 0, false}},
      {700, 0, {}, {}, {248, 0, false}},       // a stored 0 is no stored width
      {1400, -20, 0, {}, {360, 460, true}},
  };
  for (double s : {1.0, 2.0}) {
    scale(s);
    for (const Case& c : cases) {
      L::ColumnPlanInput in{.width = int(c.w * s), .prefs = {c.list, c.settings}, .last_dragged = c.last};
      const L::ColumnPlan got = L::column_plan(in);
      const L::ColumnPlan want{int(c.want.list_w * s), int(c.want.settings_w * s), c.want.three};
      EXPECT_EQ(got, want) << "scale " << s << " width " << c.w;
    }
  }
}

TEST_F(LayoutFitMath, ColumnPlanNarrowAndHugeStoredWidths) {
  scale(1.0);
  // Narrow or empty scene: the remembered list width, whatever is stored.
  EXPECT_EQ(L::column_plan({.width = 600, .narrow = true, .prefs = {900, 900}}), (L::ColumnPlan{248, 0, false}));
  EXPECT_EQ(L::column_plan({.width = 1400, .scene_empty = true, .list_w_dev = 300}), (L::ColumnPlan{300, 0, false}));
  // A stored width near the top of the int range is scaled in 64 bits and clamped, not thrown.
  scale(2.0);
  const L::ColumnPlan huge = L::column_plan({.width = 2800, .prefs = {INT_MAX, INT_MAX}});
  EXPECT_TRUE(huge.three);
  EXPECT_EQ(huge.list_w + huge.settings_w + 2 * 12, 2800 - 1090);  // the middle column keeps its least width
  EXPECT_EQ(L::column_plan({.width = 1600, .prefs = {INT_MAX, {}}}), (L::ColumnPlan{720, 0, false}));
}

TEST_F(LayoutFitMath, PreviewSizeOfTheReflow) {
  scale(1.0);
  EXPECT_EQ(L::height_16_9(120), 68);  // 67.5: the even neighbour
  EXPECT_EQ(L::height_16_9(136), 76);  // 76.5: the even neighbour, not 77
  struct Case {
    double s;
    L::PreviewInput in;
    L::PreviewFit want;
  };
  const Case cases[] = {
      {1, {.narrow = true, .detail_w = 600}, {487, 487, 274}},
      {1, {.detail_w = 746, .dialog_h = 800}, {633, 633, 356}},
      {1, {.detail_w = 746, .dialog_h = 300}, {633, 304, 171}},
      {1, {.narrow = true, .detail_w = 249}, {136, 136, 76}},
      {1, {.narrow = true, .detail_w = 10}, {120, 120, 68}},           // room never below 120
      {1, {.narrow = true, .detail_w = 900}, {787, 520, 292}},         // narrow width cap
      {1, {.three = true, .detail_w = 568, .cap3 = 200}, {531, 531, 200}},       // strip under: no room
      {1, {.three = true, .side3 = true, .detail_w = 568, .cap3 = 100}, {491, 491, 171}},
      {1, {.icon_by_width = true, .detail_w = 746, .dialog_h = 800}, {669, 669, 376}},
      {2, {.narrow = true, .detail_w = 1200}, {976, 976, 549}},
      {2, {.detail_w = 1492, .dialog_h = 1600}, {1268, 1268, 713}},
      {2, {.detail_w = 1492, .dialog_h = 600}, {1268, 608, 342}},
  };
  for (const Case& c : cases) {
    scale(c.s);
    EXPECT_EQ(L::preview_fit(c.in), c.want) << "scale " << c.s << " detail " << c.in.detail_w;
  }
}

TEST_F(LayoutFitMath, StripDecisions) {
  scale(1.0);
  // The need of "strip_side3": a capped 16:9 height of the inner width (37 px of padding).
  EXPECT_EQ(L::strip_side3_need(200 + 37), 112);
  EXPECT_EQ(L::strip_side3_need(216 + 37), 122);
  EXPECT_EQ(L::strip_side3_need(2000), 171);
  EXPECT_EQ(L::strip_side3_need(0), 68);
  scale(2.0);
  EXPECT_EQ(L::strip_side3_need(2000), 342);

  for (double s : {1.0, 2.0}) {
    scale(s);
    const int slack = orvex_data::px(L::RESPONSIVE_SLACK);
    L::ResponsiveTable t;
    // Two columns, preview shown: 6 labelled buttons need 260 of a 200-high box.
    L::StripFit f = L::strip_fit(t, kEn, slack,
                                 {.label_need = int(40 * s), .shown = 6, .spacing = 4, .box_h = int(200 * s)});
    EXPECT_FALSE(f.by_width);
    EXPECT_TRUE(f.icon_only);
    EXPECT_EQ(f.icon_h, s == 1.0 ? 30 : 63);
    // A tall box keeps the labels; icon height never above 32 units.
    t.clear();
    f = L::strip_fit(t, kEn, slack, {.label_need = int(40 * s), .shown = 6, .spacing = 4, .box_h = int(400 * s)});
    EXPECT_FALSE(f.icon_only);
    EXPECT_EQ(f.icon_h, int(32 * s));
    // Under the preview in three columns: no height decision, only the label width counts.
    t.clear();
    f = L::strip_fit(t, kEn, slack, {.label_need = int(69 * s), .three = true, .shown = 6, .box_h = 10});
    EXPECT_TRUE(f.by_width && f.icon_only);
    EXPECT_FALSE(t.contains("strip_h"));
    f = L::strip_fit(t, kEn, slack, {.label_need = int(64 * s), .three = true, .shown = 6, .box_h = 10});
    EXPECT_TRUE(f.icon_only);  // hysteresis: 8 units more are needed to turn labelled again
    f = L::strip_fit(t, kEn, slack, {.label_need = int(60 * s), .three = true, .shown = 6, .box_h = 10});
    EXPECT_FALSE(f.icon_only);
    // Beside the preview in three columns: always icon-only; squeezed to no less than 24 units.
    f = L::strip_fit(t, kEn, slack, {.label_need = 1, .three = true, .side3 = true, .shown = 6, .spacing = 4,
                                     .box_h = int(100 * s)});
    EXPECT_TRUE(f.icon_only);
    EXPECT_EQ(f.icon_h, int(24 * s));
    // Preview hidden: the row is not beside anything.
    t.clear();
    f = L::strip_fit(t, kEn, slack, {.label_need = 1, .preview_visible = false, .side3 = true, .shown = 6, .box_h = 1});
    EXPECT_FALSE(f.icon_only);
  }
}

TEST_F(LayoutFitMath, SpinWidthHasAScaledFloor) {
  scale(1.0);
  EXPECT_EQ(L::spin_width(20, 66), 66);
  EXPECT_EQ(L::spin_width(20, 58.9), 58);   // the fraction is dropped before scaling
  EXPECT_EQ(L::spin_width(40, 58), 70);
  scale(2.0);
  EXPECT_EQ(L::spin_width(50, 62), 124);
  EXPECT_EQ(L::spin_width(100, 62), 160);  // padding 60 px at scale 2
}
