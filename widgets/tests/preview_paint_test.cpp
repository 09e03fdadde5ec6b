// The hero preview box's painting and input: clicks, keys and right clicks become its signals
// (not in edit-frame mode); guide and state setters; the region outline drawn over the AI image
// from a cache; the tag chips and label boxes.
#include "widgets/tests/widgets_fixture.h"

#include "widgets/tests/preview_recording_device.h"

#include "i18n/orvex_i18n.h"

#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace W = orvex_widgets;

namespace {

class PreviewPaintTest : public EnglishFixture {
 protected:
  QString save(const QImage& img, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(img.save(path));
    return path;
  }
  QString image(const char* name, int w = 320, int h = 180) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(40, 90, 120));
    return save(img, name);
  }
  QString square_mask(int w = 320, int h = 180) {
    QImage m(w, h, QImage::Format_RGB32);
    m.fill(Qt::black);
    for (int y = h / 4; y < h * 3 / 4; ++y)
      for (int x = w / 4; x < w * 3 / 4; ++x) m.setPixel(x, y, qRgb(255, 255, 255));
    return save(m, "mask.png");
  }
  QTemporaryDir dir;
};

void release(QWidget& w, Qt::MouseButton b, QPoint at) {
  QMouseEvent e(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

bool key(QWidget& w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, k, mods);
  e.setAccepted(false);
  QCoreApplication::sendEvent(&w, &e);
  return e.isAccepted();
}

bool context(QWidget& w) {
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(505, 305));
  e.setAccepted(false);
  QCoreApplication::sendEvent(&w, &e);
  return e.isAccepted();
}

TEST_F(PreviewPaintTest, ClickKeyAndRightClickBecomeSignals) {
  W::HeroPreviewBox box;
  QSignalSpy clicked(&box, &W::HeroPreviewBox::clicked);
  QSignalSpy menu(&box, &W::HeroPreviewBox::menuAsked);

  release(box, Qt::LeftButton, {10, 10});
  EXPECT_TRUE(key(box, Qt::Key_Space));  // taken without an image, but no click
  EXPECT_EQ(clicked.count(), 0);

  box.set_item(image("v.png"));
  release(box, Qt::LeftButton, {10, 10});
  EXPECT_EQ(clicked.count(), 1);
  release(box, Qt::RightButton, {10, 10});
  release(box, Qt::LeftButton, {-3, 10});  // released outside after a drag
  EXPECT_EQ(clicked.count(), 1);
  for (int k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) EXPECT_TRUE(key(box, k));
  EXPECT_EQ(clicked.count(), 4);
  EXPECT_FALSE(key(box, Qt::Key_Return, Qt::ShiftModifier));
  EXPECT_FALSE(key(box, Qt::Key_Enter, Qt::KeypadModifier));
  EXPECT_EQ(clicked.count(), 4);

  EXPECT_FALSE(context(box));  // a viewport thumbnail asks for no menu
  box.set_ai(image("a.png"));
  box.set_mode(QStringLiteral("ai"));
  EXPECT_TRUE(context(box));
  ASSERT_EQ(menu.count(), 1);
  EXPECT_EQ(menu[0][0].toPoint(), QPoint(505, 305));

  box.set_edit_frame(true);  // a mode: no clicks, no menu
  release(box, Qt::LeftButton, {10, 10});
  EXPECT_TRUE(key(box, Qt::Key_Return));
  EXPECT_FALSE(context(box));
  EXPECT_EQ(clicked.count(), 4);
  EXPECT_EQ(menu.count(), 1);
}

TEST_F(PreviewPaintTest, AFailingListenerStaysInsideTheHandler) {
  W::HeroPreviewBox box;
  box.set_ai(image("a.png"));
  box.set_mode(QStringLiteral("ai"));
  int calls = 0;
  auto fail = [&] {
    ++calls;
    throw std::runtime_error("listener failed");
  };
  QObject::connect(&box, &W::HeroPreviewBox::clicked, &box, fail);
  QObject::connect(&box, &W::HeroPreviewBox::menuAsked, &box, fail);
  EXPECT_NO_THROW({
    EXPECT_TRUE(key(box, Qt::Key_Return));
    release(box, Qt::LeftButton, {10, 10});
    context(box);
  });
  EXPECT_EQ(calls, 3);
}

TEST_F(PreviewPaintTest, GuideAndStateSetters) {
  W::HeroPreviewBox box;
  box.set_guide(QStringLiteral("Golden Ratio"));
  EXPECT_EQ(box.guide(), QStringLiteral("Golden Ratio"));
  box.set_guide(QStringLiteral("golden ratio"));
  EXPECT_EQ(box.guide(), QStringLiteral("Off"));
  box.set_state(QStringLiteral("updating"));
  EXPECT_EQ(box.state(), QStringLiteral("updating"));
  box.set_state(QStringLiteral("weird"));
  EXPECT_TRUE(box.state().isEmpty());
  box.set_caption(QStringLiteral("Cam01"));
  EXPECT_EQ(box.caption(), QStringLiteral("Cam01"));
}

TEST_F(PreviewPaintTest, LabelBoxesAndGuideArePaintedOverTheImage) {
  W::HeroPreviewBox box;
  box.set_item(image("v.png"));
  box.set_guide(QStringLiteral("Crosshair"));
  box.set_caption(QStringLiteral("Cam01 · 35 mm"));
  box.set_state(QStringLiteral("stale"));
  orx_test::RecordingDevice dev(box.width(), box.height());
  box.render(&dev, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  EXPECT_EQ(dev.engine().texts, (QStringList{QStringLiteral("Cam01 · 35 mm"), QStringLiteral("Old image")}));
  EXPECT_EQ(dev.engine().lines.size(), 2u);
  ASSERT_EQ(dev.engine().pixmaps.size(), 1u);
  EXPECT_EQ(dev.engine().pixmaps[0].target, QRectF(box.rect()));  // 16:9 in 16:9: cover

  box.set_render(image("r.png"), QString());
  orx_test::RecordingDevice dev2(box.width(), box.height());
  box.render(&dev2, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  EXPECT_EQ(dev2.engine().texts, QStringList{QStringLiteral("Cam01 · 35 mm")});  // the render label is empty

  box.set_placeholder();
  orx_test::RecordingDevice dev3(box.width(), box.height());
  box.render(&dev3, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  EXPECT_TRUE(dev3.engine().texts.join(QString()).contains(QLatin1String("No image yet")));
  EXPECT_TRUE(dev3.engine().lines.empty());
}

TEST_F(PreviewPaintTest, RegionOutlineIsMadeOnceAndAlignedWithTheImage) {
  W::HeroPreviewBox box;
  box.set_ai(image("a.png", 320, 240));  // 4:3 in 16:9: fitted
  box.set_mode(QStringLiteral("ai"));
  box.set_region(square_mask());
  ASSERT_TRUE(box.region_shown());
  const QImage first = box.grab().toImage();
  ASSERT_TRUE(box._region_cache.has_value());
  EXPECT_EQ(box._region_cache->width, 228);   // 320 x 240 fitted into 304 x 171
  EXPECT_EQ(box._region_cache->height, 171);
  ASSERT_TRUE(box._region_cache->outline.has_value());
  const qint64 key = box._region_cache->outline->cacheKey();
  box.grab();
  EXPECT_EQ(box._region_cache->outline->cacheKey(), key);  // reused, not made again

  // The outline band sits on the mask's border inside the fitted image: light pixels there.
  const int left = (304 - 228) / 2;
  const QRgb on_band = first.pixel(left + 228 / 4, 171 / 2);
  const QRgb inside = first.pixel(left + 228 / 2, 171 / 2);
  EXPECT_GT(qGreen(on_band), qGreen(inside) + 60);

  box.set_region_on(false);
  const QImage off = box.grab().toImage();
  EXPECT_EQ(off.pixel(left + 228 / 4, 171 / 2), inside);

  // An unreadable mask: the empty result is kept, nothing is drawn.
  box.set_region_on(true);
  box.set_region(dir.filePath("nope.png"));
  box.grab();
  ASSERT_TRUE(box._region_cache.has_value());
  EXPECT_FALSE(box._region_cache->outline.has_value());
}

TEST_F(PreviewPaintTest, TagChipsTakeTheirCorners) {
  W::HeroPreviewBox box;
  struct Case {
    QStringList tags;
    QString icon;
    QStringList texts;
    std::size_t icons;
  };
  const QString anchor = QStringLiteral("\u2693  Hero");
  const Case cases[] = {
      {{QStringLiteral("Lead"), QStringLiteral("Right"), QStringLiteral("Bottom")}, QStringLiteral("ai_render"),
       {QStringLiteral("Lead"), QStringLiteral("Right"), QStringLiteral("Bottom")}, 1},
      {{QString(), QStringLiteral("Right"), QStringLiteral("Bottom")}, QStringLiteral("ai_render"),
       {QStringLiteral("Right"), QStringLiteral("Bottom")}, 0},
      {{anchor, QString(), QString()}, QString(), {QStringLiteral("Hero")}, 1},
      {{QStringLiteral("\u2693"), QString(), QString()}, QString(), {}, 1},  // the icon alone
  };
  for (const Case& c : cases) {
    orx_test::RecordingDevice dev(304, 171);
    QPainter p(&dev);
    W::HeroPreviewBox::_paint_tags(p, QRect(0, 0, 304, 171), c.tags, false, c.icon);
    p.end();
    EXPECT_EQ(dev.engine().texts, c.texts);
    EXPECT_EQ(dev.engine().pixmaps.size(), c.icons);
  }
}

}  // namespace
