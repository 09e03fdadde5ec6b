// The preview zoom overlay: refusing a null image, the frame and guide fallbacks, the image
// rectangle, the caption line, and closing by any press or the four keys.
#include "widgets/tests/widgets_fixture.h"

#include "widgets/tests/preview_recording_device.h"

#include "i18n/orvex_i18n.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace W = orvex_widgets;

namespace {

class ZoomTest : public ScaleFixture {
 protected:
  void SetUp() override {
    ScaleFixture::SetUp();
    orvex_i18n::set_lang("en");
    dialog.resize(1000, 700);
    pm.fill(Qt::darkGreen);
  }
  void TearDown() override {
    orvex_i18n::set_lang("vi");
    ScaleFixture::TearDown();
  }
  QWidget dialog;
  W::PreviewZoomOverlay overlay{&dialog};
  QPixmap pm{640, 360};
};

struct Painted {
  QStringList texts;
  std::vector<QLineF> lines;
  std::vector<orx_test::DrawnPixmap> pixmaps;
};

QStringList painted(W::PreviewZoomOverlay& o, Painted* out = nullptr) {
  orx_test::RecordingDevice dev(o.width(), o.height());
  o.render(&dev, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  if (out) *out = {dev.engine().texts, dev.engine().lines, dev.engine().pixmaps};
  return dev.engine().texts;
}

TEST_F(ZoomTest, NullImageIsRefusedAndChangesNothing) {
  EXPECT_TRUE(overlay.isHidden());
  EXPECT_FALSE(overlay.show_preview(QPixmap(), 4, 3, QStringLiteral("Crosshair")));
  EXPECT_TRUE(overlay.isHidden());
  EXPECT_FALSE(overlay._pixmap.has_value());
  EXPECT_EQ(overlay._frame, std::make_pair(16.0, 9.0));
  EXPECT_EQ(overlay._guide, QStringLiteral("Off"));
}

TEST_F(ZoomTest, CoversTheParentAndFitsTheImageInItsFrame) {
  ASSERT_TRUE(overlay.show_preview(pm, 16, 9, QStringLiteral("Rule of Thirds"), QStringLiteral("Cam01")));
  EXPECT_FALSE(overlay.isHidden());
  EXPECT_EQ(overlay.geometry(), QRect(0, 0, 1000, 700));
  EXPECT_EQ(overlay.image_rect(), QRect(20, 68, 960, 540));

  Painted rec;
  EXPECT_EQ(painted(overlay, &rec), QStringList{QStringLiteral("Cam01 \u00b7 Click anywhere or press Esc to close")});
  EXPECT_EQ(rec.lines.size(), 4u);
  ASSERT_EQ(rec.pixmaps.size(), 2u);  // the image, then the close mark
  EXPECT_EQ(rec.pixmaps[0].target, QRectF(20, 68, 960, 540));

  overlay.show_preview(pm, 0, 0, QStringLiteral("rule of thirds"));
  EXPECT_EQ(overlay._frame, std::make_pair(16.0, 9.0));
  EXPECT_EQ(overlay._guide, QStringLiteral("Off"));
  EXPECT_EQ(painted(overlay, &rec), QStringList{QStringLiteral("Click anywhere or press Esc to close")});
  EXPECT_TRUE(rec.lines.empty());
  overlay.show_preview(pm, 4, std::nullopt);
  EXPECT_EQ(overlay._frame, std::make_pair(4.0, 9.0));
}

TEST_F(ZoomTest, NarrowDialogShrinksTheImageInsteadOfFailing) {
  dialog.resize(30, 50);
  ASSERT_TRUE(overlay.show_preview(pm, 16, 9));
  const QRect r = overlay.image_rect();
  EXPECT_EQ(r.width(), 1);
  EXPECT_GE(r.height(), 1);
  EXPECT_FALSE(painted(overlay).isEmpty());  // the hint is still elided into px(40)
}

TEST_F(ZoomTest, AnyPressAndTheFourKeysClose) {
  struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    bool closes;
  };
  const Key keys[] = {{Qt::Key_Escape, Qt::ShiftModifier, true}, {Qt::Key_Return, Qt::NoModifier, true},
                      {Qt::Key_Enter, Qt::KeypadModifier, true}, {Qt::Key_Space, Qt::NoModifier, true},
                      {Qt::Key_Left, Qt::NoModifier, false},     {Qt::Key_A, Qt::NoModifier, false}};
  for (const Key& k : keys) {
    overlay.show_preview(pm, 16, 9);
    QKeyEvent e(QEvent::KeyPress, k.key, k.mods);
    QCoreApplication::sendEvent(&overlay, &e);
    EXPECT_EQ(overlay.isHidden(), k.closes) << k.key;
  }
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    overlay.show_preview(pm, 16, 9);
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(500, 300), QPointF(500, 300), b, b, Qt::NoModifier);
    e.ignore();
    QCoreApplication::sendEvent(&overlay, &e);
    EXPECT_TRUE(overlay.isHidden());
    EXPECT_TRUE(e.isAccepted());
  }
  ASSERT_TRUE(overlay._pixmap.has_value());  // kept while hidden, for the next zoom
  QPixmap other(100, 100);
  other.fill(Qt::red);
  dialog.resize(800, 600);
  overlay.show_preview(other, 1, 1, QStringLiteral("Diagonals"));
  EXPECT_EQ(overlay._pixmap->cacheKey(), other.cacheKey());
  EXPECT_EQ(overlay.geometry(), QRect(0, 0, 800, 600));
}

}  // namespace
