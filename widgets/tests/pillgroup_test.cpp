// The pill group: construction, selection by mouse, keyboard and call (with exactly one
// signal per change), items, icon-only mode, accessible description, density and sizing.
#include "widgets/tests/widgets_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace W = orvex_widgets;

namespace {

QStringList texts(const W::PillGroup& g) {
  QStringList out;
  for (const W::PillButton_* b : g.buttons()) out << b->text();
  return out;
}

std::vector<bool> checks(const W::PillGroup& g) {
  std::vector<bool> out;
  for (const W::PillButton_* b : g.buttons()) out.push_back(b->isChecked());
  return out;
}

}  // namespace

class PillGroupTest : public ScaleFixture {
 protected:
  QStringList three{QStringLiteral("16:9"), QStringLiteral("4:3"), QStringLiteral("1:1")};
};

TEST_F(PillGroupTest, construction_by_kind) {
  EXPECT_EQ(W::PillGroup({"a", "b"}, 5).currentIndex(), 0);
  EXPECT_EQ(W::PillGroup({"a", "b"}, 5, nullptr, true).currentIndex(), -1);
  EXPECT_EQ(W::PillGroup({}, 0).currentIndex(), -1);
  EXPECT_TRUE(W::PillGroup({}, 0).buttons().empty());

  W::PillGroup value(three, 1, nullptr, false, QStringLiteral("chip"));
  EXPECT_EQ(value.kind(), "value");
  EXPECT_EQ(value.objectName(), "OrxPillGroup");
  EXPECT_EQ(texts(value), three);
  EXPECT_EQ(checks(value), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(value.buttons()[0]->objectName(), "OrxPill");
  EXPECT_EQ(value.buttons()[0]->accessibleName(), "16:9");
  EXPECT_EQ(value.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
  EXPECT_TRUE(value.sizePolicy().hasHeightForWidth());

  W::PillGroup seg(three, 0, nullptr, false, QStringLiteral("segment"));
  EXPECT_EQ(seg.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
  EXPECT_EQ(seg.buttons()[0]->objectName(), "OrxSegItem");
  EXPECT_EQ(seg.buttons()[0]->pill_padding, 12);
  W::PillGroup tab(three, 0, nullptr, false, QStringLiteral("tab"));
  EXPECT_EQ(tab.buttons()[0]->objectName(), "OrxTab");
  EXPECT_EQ(tab.buttons()[0]->maximumHeight(), 32);
}

TEST_F(PillGroupTest, mouse_keyboard_and_call_each_emit_once) {
  W::PillGroup g(three);
  QSignalSpy spy(&g, &W::PillGroup::currentIndexChanged);

  QTest::mouseClick(g.buttons()[2], Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.takeFirst().at(0).toInt(), 2);
  EXPECT_EQ(checks(g), (std::vector<bool>{false, false, true}));

  QTest::mouseClick(g.buttons()[2], Qt::LeftButton);  // the chosen pill stays chosen
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(checks(g), (std::vector<bool>{false, false, true}));

  QTest::keyClick(g.buttons()[1], Qt::Key_Space);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.takeFirst().at(0).toInt(), 1);
  QTest::keyClick(g.buttons()[0], Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(spy.count(), 0);

  g.setCurrentIndex(0);
  g.setCurrentIndex(0);
  g.setCurrentIndex(3);
  g.setCurrentIndex(-2);
  g.setCurrentIndex(-1);  // not allowed without allow_none
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(g.currentIndex(), 0);
  EXPECT_EQ(g.currentText(), "16:9");

  // A listener sees the pills already synced.
  std::vector<bool> seen;
  QObject::connect(&g, &W::PillGroup::currentIndexChanged, &g, [&](int) { seen = checks(g); });
  g.setCurrentIndex(1);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(PillGroupTest, allow_none_clears_only_by_call) {
  W::PillGroup g(three, 0, nullptr, true);
  QSignalSpy spy(&g, &W::PillGroup::currentIndexChanged);
  QTest::mouseClick(g.buttons()[0], Qt::LeftButton);
  EXPECT_EQ(g.currentIndex(), 0);
  EXPECT_EQ(spy.count(), 0);
  g.setCurrentIndex(-1);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), -1);
  EXPECT_EQ(checks(g), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(g.currentText(), "");
}

TEST_F(PillGroupTest, items_replace_without_signal) {
  W::PillGroup g(three, 2);
  QSignalSpy spy(&g, &W::PillGroup::currentIndexChanged);
  g.setItemToolTip(0, QStringLiteral("mine"));
  W::PillButton_* first = g.buttons()[0];
  g.setItems(three);  // same texts: the pills stay
  EXPECT_EQ(g.buttons()[0], first);
  EXPECT_EQ(first->toolTip(), "mine");

  g.setItems({"a", "b"});
  EXPECT_EQ(g.currentIndex(), 1);  // the new last item
  EXPECT_TRUE(first->isHidden());
  EXPECT_EQ(g.buttons()[0]->toolTip(), "");
  g.setItems({});
  EXPECT_EQ(g.currentIndex(), 0);
  EXPECT_EQ(g.currentText(), "");
  g.setItems({"x", "y"});
  EXPECT_EQ(checks(g), (std::vector<bool>{true, false}));
  EXPECT_EQ(spy.count(), 0);

  // Clicks reach the rebuilt pills with their own index.
  QTest::mouseClick(g.buttons()[1], Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 1);

  g.setItemText(1, QStringLiteral("why"));
  EXPECT_EQ(g.itemText(1), "why");
  EXPECT_EQ(g.buttons()[1]->text(), "why");
  EXPECT_EQ(g.itemText(5), "");
  g.setItemText(7, QStringLiteral("no"));
  g.setItemToolTip(7, QStringLiteral("no"));
}

TEST_F(PillGroupTest, accessible_description_follows_the_choice) {
  W::PillGroup g(three);
  EXPECT_EQ(g.accessibleDescription(), "16:9");
  g.setAccessibleName(QStringLiteral("Ratio"));
  g.setToolTip(QStringLiteral("Image aspect"));
  g.setCurrentIndex(0);
  EXPECT_EQ(g.accessibleDescription(), "Ratio: 16:9. Image aspect");
  g.setToolTip(QStringLiteral(" Ratio "));
  g.setCurrentIndex(1);
  EXPECT_EQ(g.accessibleDescription(), "Ratio: 4:3");
  W::PillGroup empty({}, 0);
  EXPECT_EQ(empty.accessibleDescription(), "");
}

TEST_F(PillGroupTest, icon_only_mode_keeps_callers_tooltips) {
  W::PillGroup g({"List", "Grid"});
  EXPECT_FALSE(g.set_icon_only(true));  // no icon names yet
  g.set_item_icons({"list", "grid"});
  EXPECT_FALSE(g.buttons()[0]->icon().isNull());
  g.setItemToolTip(1, QStringLiteral("Show a grid"));
  EXPECT_TRUE(g.set_icon_only(true));
  EXPECT_FALSE(g.set_icon_only(true));
  EXPECT_EQ(texts(g), (QStringList{"", ""}));
  EXPECT_EQ(g.buttons()[0]->toolTip(), "List");
  EXPECT_TRUE(g.buttons()[0]->property("orxAutoTip").toBool());
  EXPECT_EQ(g.buttons()[1]->toolTip(), "Show a grid");
  EXPECT_EQ(g.buttons()[0]->accessibleName(), "List");

  g.set_item_icons({"list"});  // no longer covers every item: the mode goes off
  EXPECT_FALSE(g.is_icon_only());
  EXPECT_EQ(texts(g), (QStringList{"List", "Grid"}));
  EXPECT_EQ(g.buttons()[0]->toolTip(), "");
  EXPECT_EQ(g.buttons()[1]->toolTip(), "Show a grid");
  EXPECT_TRUE(g.buttons()[1]->icon().isNull());

  scale(2.0);
  g.set_item_icons({"list", "grid"}, 13);
  EXPECT_EQ(g.buttons()[0]->iconSize(), QSize(26, 26));
}

TEST_F(PillGroupTest, checked_pill_shows_the_chosen_colour) {
  W::PillGroup g({"A", "B"}, 0, nullptr, false, QStringLiteral("tab"));
  g.set_item_icons({"stop", "stop"}, 13);
  const QIcon icon = g.buttons()[0]->icon();
  const QImage on = icon.pixmap(QSize(13, 13), 2.0, QIcon::Normal, QIcon::On).toImage();
  const QImage off = icon.pixmap(QSize(13, 13), 2.0, QIcon::Normal, QIcon::Off).toImage();
  auto brightest = [](const QImage& img) {
    int best = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, y)) == 255) best = std::max(best, qGray(img.pixel(x, y)));
    return best;
  };
  EXPECT_GT(brightest(on), brightest(off));  // tab_on #f2f2f2 against text_muted #a0a0a0
}

TEST_F(PillGroupTest, density_restyles_existing_pills) {
  W::PillGroup g(three, 1);
  W::PillButton_* first = g.buttons()[0];
  g.apply_density("COMPACT");
  EXPECT_EQ(g.property("orxDensity").toString(), "compact");
  EXPECT_EQ(g.buttons()[0], first);
  EXPECT_EQ(first->maximumHeight(), 22);
  EXPECT_EQ(first->pill_padding, 7);
  EXPECT_EQ(checks(g), (std::vector<bool>{false, true, false}));
  g.setItems({"p", "q"});  // later pills take the stored density
  EXPECT_EQ(g.buttons()[0]->maximumHeight(), 22);
}

TEST_F(PillGroupTest, sizing_sums_a_row_for_tabs_and_shrinks_to_icons) {
  W::PillGroup seg({"Viewport", "Render", "AI"}, 0, nullptr, false, QStringLiteral("segment"));
  int sum = 0;
  for (const W::PillButton_* b : seg.buttons()) sum += b->sizeHint().width();
  EXPECT_EQ(seg.sizeHint().width(), sum + 2 * 2 + 2 + 2);
  EXPECT_EQ(seg.sizeHint().height(), 2 + 24 + 2);

  W::PillGroup value({"Viewport", "Render", "AI"});
  EXPECT_EQ(value.sizeHint(), value.flow_layout()->minimumSize());
  const int one_row = value.heightForWidth(10000);
  EXPECT_EQ(one_row, 24);
  EXPECT_EQ(value.heightForWidth(value.requiredContentWidth()), 3 * 24 + 2 * 4);  // one pill a row

  const int wide = seg.sizeHint().width();
  seg.set_item_icons({"view", "render", "ai_render"});
  const int with_icons = seg.sizeHint().width();
  EXPECT_GT(with_icons, wide);
  ASSERT_TRUE(seg.set_icon_only(true));
  EXPECT_LT(seg.sizeHint().width(), wide);
  EXPECT_LT(seg.requiredContentWidth(), W::PillGroup({"Viewport"}).requiredContentWidth());
  EXPECT_EQ(W::PillGroup({}, 0, nullptr, false, QStringLiteral("tab")).requiredContentWidth(), 0);
}

TEST_F(PillGroupTest, tab_group_paints_its_bottom_line) {
  W::PillGroup tab({"A", "B"}, 0, nullptr, false, QStringLiteral("tab"));
  tab.resize(120, 40);
  const QImage img = tab.grab().toImage();
  EXPECT_EQ(QColor(img.pixel(60, 39)).name(), "#555555");
  EXPECT_EQ(QColor(img.pixel(119, 39)).name(), "#555555");
}
