// The region outline: the band where the mask changes, its colour and alpha, the failure
// results, degenerate sizes, and agreement with the painter-composition reference.
#include "widgets/orvex_widgets_geometry.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace W = orvex_widgets;

namespace {

QImage square_mask() {
  QImage m(10, 10, QImage::Format_RGB32);
  m.fill(Qt::black);
  for (int y = 3; y <= 6; ++y)
    for (int x = 3; x <= 6; ++x) m.setPixel(x, y, qRgb(255, 255, 255));
  return m;
}

class OutlineFixture : public ::testing::Test {
 protected:
  QString save(const QImage& img, const char* name = "mask.png") {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(img.save(path));
    return path;
  }
  QTemporaryDir dir;
};

std::set<std::pair<int, int>> opaque_pixels(const QImage& img) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const int a = qAlpha(img.pixel(x, y));
      EXPECT_TRUE(a == 0 || a == 255) << x << "," << y << " alpha " << a;
      if (a == 255) out.insert({x, y});
    }
  return out;
}

TEST_F(OutlineFixture, SquareGivesATwoPixelBandWithoutCorners) {
  const auto img = W::region_outline(save(square_mask()), 10, 10);
  ASSERT_TRUE(img.has_value());
  ASSERT_EQ(img->size(), QSize(10, 10));
  EXPECT_EQ(img->format(), QImage::Format_ARGB32_Premultiplied);
  std::set<std::pair<int, int>> want;
  for (int i = 3; i <= 6; ++i) {
    for (int edge : {3, 6}) {  // the square's own outer ring
      want.insert({i, edge});
      want.insert({edge, i});
    }
    for (int out : {2, 7}) {  // the pixels just outside, by edge neighbours only
      want.insert({i, out});
      want.insert({out, i});
    }
  }
  EXPECT_EQ(opaque_pixels(*img), want);
  for (auto [x, y] : want) EXPECT_EQ(img->pixel(x, y), qRgba(224, 242, 241, 255));
}

TEST_F(OutlineFixture, UniformMaskGivesAFullyTransparentImage) {
  for (QRgb c : {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(30, 200, 90)}) {
    QImage m(17, 9, QImage::Format_RGB32);
    m.fill(c);
    const auto img = W::region_outline(save(m), 17, 9);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->size(), QSize(17, 9));
    EXPECT_TRUE(opaque_pixels(*img).empty());
  }
}

TEST_F(OutlineFixture, ImageBorderAddsNoOutline) {
  QImage m(8, 8, QImage::Format_RGB32);
  m.fill(Qt::black);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 3; ++x) m.setPixel(x, y, qRgb(255, 255, 255));  // touches the left edge
  const auto img = W::region_outline(save(m), 8, 8);
  ASSERT_TRUE(img.has_value());
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(qAlpha(img->pixel(0, y)), 0);
    EXPECT_EQ(qAlpha(img->pixel(2, y)), 255);
    EXPECT_EQ(qAlpha(img->pixel(3, y)), 255);
    EXPECT_EQ(qAlpha(img->pixel(4, y)), 0);
  }
}

TEST_F(OutlineFixture, StretchedWithNearestPixelsBandStaysTwoWide) {
  // 2 x 1 mask: left half white. Asked for at 40 x 7, the border falls between columns 19 and 20.
  QImage m(2, 1, QImage::Format_RGB32);
  m.setPixel(0, 0, qRgb(255, 255, 255));
  m.setPixel(1, 0, qRgb(0, 0, 0));
  const auto img = W::region_outline(save(m), 40, 7);
  ASSERT_TRUE(img.has_value());
  ASSERT_EQ(img->size(), QSize(40, 7));
  std::set<std::pair<int, int>> want;
  for (int y = 0; y < 7; ++y) want.insert({{19, y}, {20, y}});
  EXPECT_EQ(opaque_pixels(*img), want);
}

TEST_F(OutlineFixture, SoftMaskAlphaFollowsTheLocalDifference) {
  QImage m(3, 1, QImage::Format_RGB32);
  m.setPixel(0, 0, qRgb(100, 100, 100));
  m.setPixel(1, 0, qRgb(160, 160, 160));
  m.setPixel(2, 0, qRgb(160, 160, 160));
  const QImage img = W::region_outline_image(m, 3, 1);
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 60);
  EXPECT_EQ(qAlpha(img.pixel(1, 0)), 60);
  EXPECT_EQ(qAlpha(img.pixel(2, 0)), 0);
}

TEST_F(OutlineFixture, MissingFileOrEmptyPathGiveNoImage) {
  EXPECT_FALSE(W::region_outline(QString(), 10, 10).has_value());
  EXPECT_FALSE(W::region_outline(dir.filePath("nope.png"), 10, 10).has_value());
  QFile junk(dir.filePath("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an image");
  junk.close();
  EXPECT_FALSE(W::region_outline(junk.fileName(), 10, 10).has_value());
  EXPECT_FALSE(W::region_outline(dir.path(), 10, 10).has_value());  // a folder
}

TEST_F(OutlineFixture, SizesBelowOneGiveAnEmptyImageNotNoImage) {
  const QString path = save(square_mask());
  for (auto [w, h] : std::vector<std::pair<double, double>>{
           {0, 10}, {10, 0}, {0, 0}, {-5, 10}, {0.99, 10}, {std::nan(""), 10}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const auto img = W::region_outline(path, w, h);
    ASSERT_TRUE(img.has_value());
    EXPECT_TRUE(img->isNull());
    EXPECT_EQ(img->size(), QSize(0, 0));
  }
  const auto cut = W::region_outline(path, 10.9, 10.2);  // reals are cut toward zero
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->size(), QSize(10, 10));
}

TEST_F(OutlineFixture, OnePixelAndExtremeAspectSizesWork) {
  const QString path = save(square_mask());
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {1, 5000}, {5000, 1}, {2, 1}, {1, 2}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const auto img = W::region_outline(path, w, h);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->size(), QSize(w, h));
    EXPECT_EQ(img->convertToFormat(QImage::Format_ARGB32_Premultiplied), W::region_outline_reference(square_mask(), w, h));
  }
  const auto one = W::region_outline(path, 1, 1);
  EXPECT_EQ(qAlpha(one->pixel(0, 0)), 0);  // a single pixel has no neighbour to differ from
}

TEST_F(OutlineFixture, MaskWithAlphaIsMadeOpaqueFirst) {
  QImage m(6, 6, QImage::Format_ARGB32);
  m.fill(Qt::transparent);
  m.setPixel(2, 2, qRgba(255, 255, 255, 255));
  const QImage fast = W::region_outline_image(m, 6, 6);
  EXPECT_EQ(fast, W::region_outline_reference(m, 6, 6));
  EXPECT_EQ(qAlpha(fast.pixel(2, 2)), 255);
  EXPECT_EQ(qAlpha(fast.pixel(1, 2)), 255);
  EXPECT_EQ(qAlpha(fast.pixel(1, 1)), 0);
}

TEST(OutlineKernel, MatchesThePainterReferenceOnRandomMasks) {
  QRandomGenerator rng(20240611);
  for (int round = 0; round < 12; ++round) {
    const int w = 1 + rng.bounded(60), h = 1 + rng.bounded(60);
    QImage m(w, h, QImage::Format_RGB32);
    const bool grey = round % 2 == 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = rng.bounded(256);
        m.setPixel(x, y, grey ? qRgb(v, v, v) : qRgb(v, rng.bounded(256), rng.bounded(256)));
      }
    const int ow = 1 + rng.bounded(80), oh = 1 + rng.bounded(80);
    SCOPED_TRACE(testing::Message() << "round " << round << " " << w << "x" << h << " -> " << ow << "x" << oh);
    const QImage scaled = m.scaled(ow, oh);
    EXPECT_EQ(W::edge_image(scaled), W::edge_image_reference(scaled));
    EXPECT_EQ(W::region_outline_image(m, ow, oh), W::region_outline_reference(m, ow, oh));
  }
}

TEST(OutlineKernel, GrownTakesTheNeighbourhoodExtremes) {
  QImage m(3, 3, QImage::Format_RGB32);
  m.fill(qRgb(50, 50, 50));
  m.setPixel(1, 1, qRgb(200, 10, 90));
  const QImage up = W::grown(m, QPainter::CompositionMode_Lighten);
  const QImage down = W::grown(m, QPainter::CompositionMode_Darken);
  EXPECT_EQ(up.pixel(1, 0), qRgb(200, 50, 90));
  EXPECT_EQ(up.pixel(0, 0), qRgb(50, 50, 50));  // corners are not neighbours
  EXPECT_EQ(down.pixel(1, 0), qRgb(50, 10, 50));
  EXPECT_EQ(W::edge_image(m).pixel(1, 0), qRgb(150, 40, 40));
  EXPECT_TRUE(W::edge_image(QImage()).isNull());
}

}  // namespace
