// The language switch: items and data, selection by call, mouse and keyboard with one signal
// per change, blocked signals, its own checked state, density.
#include "widgets/tests/widgets_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace W = orvex_widgets;

class LangSwitch : public ScaleFixture {
 protected:
  void SetUp() override {
    ScaleFixture::SetUp();
    sw = std::make_unique<W::LanguageSwitch>();
    sw->addItem(QStringLiteral("VI"), QStringLiteral("vi"));
    sw->addItem(QStringLiteral("EN"), QStringLiteral("en"));
  }
  std::vector<bool> checks() const {
    std::vector<bool> out;
    for (const QPushButton* b : sw->item_buttons()) out.push_back(b->isChecked());
    return out;
  }
  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool* accepted = nullptr) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(sw.get(), &e);
    if (accepted != nullptr) *accepted = e.isAccepted();
  }
  std::unique_ptr<W::LanguageSwitch> sw;
};

TEST(LangSwitchEmpty, new_switch_has_no_items) {
  W::LanguageSwitch sw;
  EXPECT_EQ(sw.currentIndex(), 0);
  EXPECT_EQ(sw.currentText(), "");
  EXPECT_FALSE(sw.itemData(0).isValid());
  EXPECT_EQ(sw.objectName(), "OrxLanguageSwitch");
  EXPECT_EQ(sw.size(), QSize(64, 28));
  bool accepted = false;
  QKeyEvent right(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(&sw, &right);
  accepted = right.isAccepted();
  EXPECT_TRUE(accepted);
  sw.addItems({"A", "B"});
  EXPECT_EQ(sw.count(), 2);
  EXPECT_FALSE(sw.itemData(1).isValid());
}

TEST_F(LangSwitch, adding_checks_the_first_item_silently) {
  W::LanguageSwitch fresh;
  QSignalSpy spy(&fresh, &W::LanguageSwitch::currentIndexChanged);
  fresh.addItem(QStringLiteral("VI"), QStringLiteral("vi"));
  fresh.addItem(QStringLiteral("EN"), QStringLiteral("en"));
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(fresh.currentIndex(), 0);
  EXPECT_FALSE(fresh.isChecked());
  EXPECT_EQ(fresh.accessibleDescription(), "VI");
  EXPECT_EQ(fresh.item_buttons()[1]->accessibleName(), "EN");
  EXPECT_EQ(fresh.itemData(1).toString(), "en");
  EXPECT_EQ(fresh.itemData(-1).toString(), "en");
  EXPECT_FALSE(fresh.itemData(-3).isValid());
}

TEST_F(LangSwitch, call_selects_and_emits_once) {
  QSignalSpy spy(sw.get(), &W::LanguageSwitch::currentIndexChanged);
  sw->setCurrentIndex(1);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
  EXPECT_EQ(checks(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(sw->isChecked());
  EXPECT_EQ(sw->accessibleDescription(), "EN");
  sw->setCurrentIndex(1);
  sw->setCurrentIndex(2);
  sw->setCurrentIndex(-1);
  EXPECT_EQ(spy.count(), 1);

  sw->blockSignals(true);
  sw->setCurrentIndex(0);
  sw->blockSignals(false);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
  EXPECT_FALSE(sw->isChecked());
}

TEST_F(LangSwitch, mouse_on_items) {
  QSignalSpy spy(sw.get(), &W::LanguageSwitch::currentIndexChanged);
  sw->show();
  QTest::mouseClick(sw->item_buttons()[0], Qt::LeftButton);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
  QTest::mouseClick(sw->item_buttons()[1], Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
  EXPECT_EQ(checks(), (std::vector<bool>{false, true}));
  // The frame itself takes focus and never toggles.
  QTest::mouseClick(sw.get(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
  EXPECT_EQ(sw->currentIndex(), 1);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(LangSwitch, keyboard_follows_the_table) {
  QSignalSpy spy(sw.get(), &W::LanguageSwitch::currentIndexChanged);
  bool accepted = false;
  press(Qt::Key_Right);
  press(Qt::Key_End);
  EXPECT_EQ(sw->currentIndex(), 1);
  press(Qt::Key_Home);
  press(Qt::Key_Left);
  EXPECT_EQ(sw->currentIndex(), 0);
  EXPECT_EQ(spy.count(), 2);
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    press(key, Qt::NoModifier, &accepted);
    EXPECT_TRUE(accepted);
  }
  EXPECT_EQ(sw->currentIndex(), 1);  // three alternations
  EXPECT_EQ(spy.count(), 5);

  press(Qt::Key_Space, Qt::ShiftModifier, &accepted);
  EXPECT_FALSE(accepted);
  press(Qt::Key_Enter, Qt::KeypadModifier, &accepted);
  EXPECT_FALSE(accepted);
  press(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(sw->currentIndex(), 1);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(sw.get(), &release);
  EXPECT_FALSE(release.isAccepted());
  EXPECT_EQ(spy.count(), 5);
}

TEST_F(LangSwitch, own_checked_state_selects_and_density_resizes) {
  QSignalSpy spy(sw.get(), &W::LanguageSwitch::currentIndexChanged);
  sw->QAbstractButton::setChecked(true);
  EXPECT_EQ(sw->currentIndex(), 1);
  EXPECT_EQ(spy.count(), 1);

  EXPECT_EQ(sw->apply_density("compact"), 26);
  EXPECT_EQ(sw->size(), QSize(64, 26));
  sw->show();
  EXPECT_EQ(sw->item_buttons()[0]->geometry(), QRect(1, 1, 31, 24));  // the items fill the inner box
  EXPECT_EQ(sw->item_buttons()[1]->geometry(), QRect(32, 1, 31, 24));
  EXPECT_EQ(sw->property("orxDensity").toString(), "compact");
  EXPECT_EQ(sw->apply_density("comfortable"), 28);
  EXPECT_EQ(sw->size(), QSize(64, 28));
  EXPECT_EQ(checks(), (std::vector<bool>{false, true}));

  W::LanguageSwitch one;
  one.addItem(QStringLiteral("VI"));
  bool accepted = false;
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&one, &space);
  accepted = space.isAccepted();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(one.currentIndex(), 0);
  one.QAbstractButton::setChecked(true);
  EXPECT_EQ(one.currentIndex(), 0);
  EXPECT_TRUE(one.isChecked());
}
