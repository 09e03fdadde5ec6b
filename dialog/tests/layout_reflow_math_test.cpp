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

L::ColumnPlanInput wide(int width, std::optional<long long> list = {}, std::optional<long long> settings = {},
                        std::optional<int> last = {}) {
  L::ColumnPlanInput in;
  in.width = width;
  in.prefs = {list, settings};
  in.last_dragged = last;
  return in;
}

L::PreviewInput preview(int detail_w, int dialog_h = 0) {
  L::PreviewInput in;
  in.detail_w = detail_w;
  in.dialog_h = dialog_h;
  return in;
}
L::PreviewInput narrow(int detail_w) {
  L::PreviewInput in = preview(detail_w);
  in.narrow = true;
  return in;
}
L::PreviewInput three(int detail_w, bool side3, int cap3) {
  L::PreviewInput in = preview(detail_w);
  in.three = true;
  in.side3 = side3;
  in.cap3 = cap3;
  return in;
}

L::StripFitInput strip(int label_need, int box_h, bool three = false, bool side3 = false, bool visible = true) {
  L::StripFitInput in;
  in.label_need = label_need;
  in.preview_visible = visible;
  in.three = three;
  in.side3 = side3;
  in.shown = 6;
  in.spacing = 4;
  in.box_h = box_h;
  return in;
}

}  // namespace

TEST_F(LayoutFitMath, ResponsiveRuleHasHysteresisPerSignature) {
  for (double s : {1.0, 2.0}) {
    scale(s);
    const int slack = orvex_data::px(L::DialogLayoutMixin::RESPONSIVE_SLACK);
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
    L::ColumnSplit want;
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
      const L::ColumnSplit got = L::column_plan(wide(int(c.w * s), c.list, c.settings, c.last));
      const L::ColumnSplit want{int(c.want.list_w * s), int(c.want.settings_w * s), c.want.three};
      EXPECT_EQ(got, want) << "scale " << s << " width " << c.w;
    }
  }
}

TEST_F(LayoutFitMath, ColumnPlanNarrowAndHugeStoredWidths) {
  scale(1.0);
  // Narrow or empty scene: the remembered list width, whatever is stored.
  L::ColumnPlanInput in = wide(600, 900, 900);
  in.narrow = true;
  EXPECT_EQ(L::column_plan(in), (L::ColumnSplit{248, 0, false}));
  in = wide(1400, 900, 900);
  in.scene_empty = true;
  in.list_w_dev = 300;
  EXPECT_EQ(L::column_plan(in), (L::ColumnSplit{300, 0, false}));
  // A stored width near the top of the int range is scaled in 64 bits and clamped, not thrown.
  scale(2.0);
  const L::ColumnSplit huge = L::column_plan(wide(2800, INT_MAX, INT_MAX));
  EXPECT_TRUE(huge.three);
  EXPECT_EQ(huge.list_w + huge.settings_w + 2 * 12, 2800 - 1090);  // the middle column keeps its least width
  EXPECT_EQ(L::column_plan(wide(1600, INT_MAX)), (L::ColumnSplit{720, 0, false}));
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
  auto icons = [](L::PreviewInput in) {
    in.icon_by_width = true;
    return in;
  };
  const Case cases[] = {
      {1, narrow(600), {487, 487, 274}},
      {1, preview(746, 800), {633, 633, 356}},
      {1, preview(746, 300), {633, 304, 171}},
      {1, narrow(249), {136, 136, 76}},
      {1, narrow(10), {120, 120, 68}},              // room never below 120
      {1, narrow(900), {787, 520, 292}},            // narrow width cap
      {1, three(568, false, 200), {531, 531, 200}},  // strip under the preview: no room beside
      {1, three(568, true, 100), {491, 491, 171}},
      {1, icons(preview(746, 800)), {669, 669, 376}},
      {2, narrow(1200), {976, 976, 549}},
      {2, preview(1492, 1600), {1268, 1268, 713}},
      {2, preview(1492, 600), {1268, 608, 342}},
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
    const int slack = orvex_data::px(L::DialogLayoutMixin::RESPONSIVE_SLACK);
    L::ResponsiveTable t;
    const L::Decide decide = [&](const std::string& key, int need, int avail) {
      return L::responsive_decide(t, key, need, avail, kEn, slack);
    };
    // Two columns, preview shown: 6 labelled buttons need 260 of a 200-high box.
    L::StripFit f = L::strip_fit(decide, strip(int(40 * s), int(200 * s)));
    EXPECT_FALSE(f.by_width);
    EXPECT_TRUE(f.icon_only);
    EXPECT_EQ(f.icon_h, s == 1.0 ? 30 : 63);
    // A tall box keeps the labels; icon height never above 32 units.
    t.clear();
    f = L::strip_fit(decide, strip(int(40 * s), int(400 * s)));
    EXPECT_FALSE(f.icon_only);
    EXPECT_EQ(f.icon_h, int(32 * s));
    // Under the preview in three columns: no height decision, only the label width counts.
    t.clear();
    f = L::strip_fit(decide, strip(int(69 * s), 10, true));
    EXPECT_TRUE(f.by_width && f.icon_only);
    EXPECT_FALSE(t.contains("strip_h"));
    f = L::strip_fit(decide, strip(int(64 * s), 10, true));
    EXPECT_TRUE(f.icon_only);  // hysteresis: 8 units more are needed to turn labelled again
    f = L::strip_fit(decide, strip(int(60 * s), 10, true));
    EXPECT_FALSE(f.icon_only);
    // Beside the preview in three columns: always icon-only; squeezed to no less than 24 units.
    f = L::strip_fit(decide, strip(1, int(100 * s), true, true));
    EXPECT_TRUE(f.icon_only);
    EXPECT_EQ(f.icon_h, int(24 * s));
    // Preview hidden: the row is not beside anything.
    t.clear();
    f = L::strip_fit(decide, strip(1, 1, false, true, false));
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
