// The toggle switch: state changes and their slide, mouse and keys, density heights, the
// interpolated track colour.
#include "widgets/tests/widgets_fixture.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace W = orvex_widgets;

namespace {

class ToggleTest : public ScaleFixture {};

bool send_key(QWidget& w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(type, key, mods);
  e.setAccepted(false);
  QCoreApplication::sendEvent(&w, &e);
  return e.isAccepted();
}

bool send_press(QWidget& w, Qt::MouseButton button, QPoint at) {
  QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
  e.setAccepted(false);
  QCoreApplication::sendEvent(&w, &e);
  return e.isAccepted();
}

TEST_F(ToggleTest, ConstructedOnRestsRightWithoutSliding) {
  W::ToggleSwitch on(true);
  EXPECT_TRUE(on.isChecked());
  EXPECT_DOUBLE_EQ(on._get_offset(), 1.0);
  EXPECT_EQ(on._anim->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(on.property("orxDensityRole").toString(), QStringLiteral("toggle"));
  EXPECT_TRUE(on.property("orxCustomDensity").toBool());
  EXPECT_EQ(on.sizeHint(), QSize(54, 30));
  EXPECT_EQ(on.minimumWidth(), 54);
  EXPECT_EQ(on.maximumHeight(), 24);
}

TEST_F(ToggleTest, SetCheckedSlidesOnRealChangesOnly) {
  W::ToggleSwitch sw;
  QSignalSpy toggled(&sw, &QCheckBox::toggled);
  sw.setChecked(false);
  EXPECT_EQ(toggled.count(), 0);
  EXPECT_EQ(sw._anim->state(), QAbstractAnimation::Stopped);

  sw.blockSignals(true);
  sw.setChecked(true);
  sw.blockSignals(false);
  EXPECT_EQ(toggled.count(), 0);
  EXPECT_TRUE(sw.isChecked());
  EXPECT_EQ(sw._anim->state(), QAbstractAnimation::Running);  // slides all the same
  EXPECT_DOUBLE_EQ(sw._anim->endValue().toDouble(), 1.0);
  QTRY_COMPARE_WITH_TIMEOUT(sw._get_offset(), 1.0, 1000);
}

TEST_F(ToggleTest, SecondToggleWithinTheSlideTurnsBackFromWhereTheThumbIs) {
  W::ToggleSwitch sw;
  sw.click();
  QTRY_VERIFY_WITH_TIMEOUT(sw._get_offset() > 0.1, 1000);
  sw.click();
  const double start = sw._anim->startValue().toDouble();
  EXPECT_GT(start, 0.0);
  EXPECT_LT(start, 1.0);
  EXPECT_DOUBLE_EQ(sw._anim->endValue().toDouble(), 0.0);
  EXPECT_EQ(sw._anim->duration(), 150);
  QTRY_COMPARE_WITH_TIMEOUT(sw._get_offset(), 0.0, 1000);
}

TEST_F(ToggleTest, LeftPressAnywhereTogglesAndTakesFocus) {
  W::ToggleSwitch sw;
  sw.resize(120, 24);
  EXPECT_TRUE(send_press(sw, Qt::LeftButton, {100, 10}));  // right of the track
  EXPECT_TRUE(sw.isChecked());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 10), sw.mapToGlobal(QPointF(100, 10)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&sw, &release);
  EXPECT_TRUE(sw.isChecked());  // the release does not toggle again
  send_press(sw, Qt::RightButton, {10, 10});
  send_press(sw, Qt::MiddleButton, {10, 10});
  EXPECT_TRUE(sw.isChecked());
}

TEST_F(ToggleTest, ActivationKeysWithoutModifiersToggleOnPress) {
  W::ToggleSwitch sw;
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    const bool before = sw.isChecked();
    EXPECT_TRUE(send_key(sw, QEvent::KeyPress, key));
    EXPECT_NE(sw.isChecked(), before);
    EXPECT_FALSE(send_key(sw, QEvent::KeyRelease, key));
    EXPECT_NE(sw.isChecked(), before);
    EXPECT_FALSE(send_key(sw, QEvent::KeyPress, key, Qt::ShiftModifier));
    EXPECT_NE(sw.isChecked(), before);
  }
}

TEST_F(ToggleTest, DensityHeights) {
  W::ToggleSwitch sw;
  EXPECT_EQ(sw.apply_density("compact"), 22);
  EXPECT_EQ(sw.maximumHeight(), 22);
  EXPECT_EQ(sw.property("orxDensity").toString(), QStringLiteral("compact"));
  EXPECT_EQ(sw.apply_density("comfortable"), 24);
  EXPECT_EQ(sw.apply_density("anything"), 24);
  EXPECT_EQ(sw.minimumWidth(), 54);
  QWidget dialog;
  auto* child = new W::ToggleSwitch(false, &dialog);
  EXPECT_TRUE(W::reapply_registered_density(&dialog, "compact").empty());  // found as a custom-density widget
  EXPECT_EQ(child->maximumHeight(), 22);
  EXPECT_EQ(child->property("orxDensity").toString(), QStringLiteral("compact"));
  scale(2.0);
  W::ToggleSwitch big;
  EXPECT_EQ(big.apply_density("compact"), 44);
  EXPECT_EQ(big.minimumWidth(), 108);
}

TEST_F(ToggleTest, TrackColourFollowsTheOffset) {
  W::ToggleSwitch sw;
  sw.resize(54, 24);
  struct Case {
    double offset;
    QRgb rgb;
  };
  for (const Case& c : {Case{0.0, qRgb(0x6a, 0x6a, 0x6a)}, Case{0.5, qRgb(91, 144, 139)}, Case{1.0, qRgb(0x4d, 0xb6, 0xac)}}) {
    sw._anim->stop();
    sw._set_offset(c.offset);
    const QImage img = sw.grab().toImage();
    // Inside the pill, away from the thumb and the word: the thumb sits at the other end.
    const QPoint probe = c.offset > 0.0 ? QPoint(3, 12) : QPoint(30, 3);
    EXPECT_EQ(img.pixel(probe) & 0xffffff, c.rgb & 0xffffff) << c.offset;
  }
}

}  // namespace
