// Image fitting, fill modes and composition guides: exact results on tables of cases,
// degenerate sizes included.
#include "widgets/orvex_widgets_geometry.h"
#include "widgets/orvex_widgets.h"

#include "widgets/tests/preview_recording_device.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace W = orvex_widgets;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(GuideKeys, FiveInMenuOrder) {
  ASSERT_EQ(W::GUIDE_KEYS.size(), 5u);
  EXPECT_EQ(W::GUIDE_KEYS.front(), "Off");
  EXPECT_EQ(W::GUIDE_KEYS.back(), "Diagonals");
  EXPECT_TRUE(W::is_guide_key(QStringLiteral("Golden Ratio")));
  EXPECT_FALSE(W::is_guide_key(QStringLiteral("rule of thirds")));
  EXPECT_FALSE(W::is_guide_key(QString()));
}

struct FitCase {
  std::optional<double> fw, fh;
  double mw, mh;
  int w, h;
};

TEST(FitFrame, LargestSizeOfTheAspectInsideTheArea) {
  const std::vector<FitCase> cases = {
      {1920, 1080, 400, 400, 400, 225},
      {16, 9, 1600, 1600, 1600, 900},
      {4, 1, 10, 10, 10, 2},  // 2.5 goes to the even 2
      {4, 1, 14, 14, 14, 4},  // 3.5 goes to the even 4
      {0, 0, 0, 0, 1, 1},
      {1920, 1080, 0, 500, 1, 1},
      {std::nullopt, std::nullopt, 300, 200, 200, 200},  // absent sides count as 1
      {16, std::nullopt, 160, 100, 160, 10},
      {0.5, 0.25, 100, 100, 100, 100},  // sides below 1 are raised to 1
      {-16, 9, 90, 90, 10, 90},         // a negative side is raised to 1
      {1e9, 1, 1000, 1000, 1000, 1},    // extreme aspect: the short side stays 1
      {1, 1e9, 1000, 1000, 1, 1000},
      {1, 1, 1, 1, 1, 1},
      {NaN, 9, 90, 90, 10, 90},  // not a number counts as absent
      {16, 9, NaN, NaN, 1, 1},   // an area that is not a number counts as 1 x 1
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fw.value_or(-999) << "x" << c.fh.value_or(-999) << " in " << c.mw << "x"
                                    << c.mh);
    EXPECT_EQ(W::fit_frame(c.fw, c.fh, c.mw, c.mh), std::make_pair(c.w, c.h));
  }
}

TEST(FitFrame, InfiniteAreaStaysInsideTheIntRange) {
  const auto [w, h] = W::fit_frame(16, 9, Inf, Inf);
  EXPECT_GE(w, 1);
  EXPECT_GE(h, 1);
  const auto [w2, h2] = W::fit_frame(16, 9, 1e300, 1e300);
  EXPECT_EQ(w2, std::numeric_limits<int>::max());
  EXPECT_GE(h2, 1);
}

struct FillCase {
  double sw, sh, fw, fh;
  std::string_view mode;
};

TEST(FrameFillMode, CoverOnlyWithinTheTolerance) {
  const std::vector<FillCase> cases = {
      {1920, 1080, 400, 225, "cover"},  {1920, 1080, 1600, 900, "cover"}, {101, 100, 100, 100, "cover"},
      {103, 100, 100, 100, "fit"},      {1920, 1080, 1000, 600, "fit"},   {4, 3, 16, 9, "fit"},
      {0, 0, 100, 100, "fit"},          {100, 100, 100, 0, "fit"},        {-4, 3, 16, 9, "fit"},
      {4, -3, 16, -9, "fit"},           {NaN, 1, 1, 1, "fit"},            {Inf, 1, 1, 1, "fit"},
      {1, 1, Inf, Inf, "fit"},          {1e-300, 1e-300, 1, 1, "cover"},  {1, 1e9, 1, 1e9, "cover"},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " in " << c.fw << "x" << c.fh);
    EXPECT_EQ(W::frame_fill_mode(c.sw, c.sh, c.fw, c.fh), c.mode);
  }
}

// ---- Drawing, recorded ----------------------------------------------------------------------

struct Recorded {
  orx_test::RecordingDevice device;
  QPainter painter{&device};
  orx_test::RecordingEngine& engine() { return device.engine(); }
  std::vector<QLineF> lines() {
    painter.end();
    return device.engine().lines;
  }
};

std::vector<QLineF> guide_lines(const QRectF& r, const QString& guide) {
  Recorded rec;
  W::paint_composition_guide(rec.painter, r, guide, QColor(255, 0, 0, 210));
  return rec.lines();
}

std::vector<QLineF> L(std::initializer_list<std::array<double, 4>> pts) {
  std::vector<QLineF> v;
  for (const auto& p : pts) v.emplace_back(p[0], p[1], p[2], p[3]);
  return v;
}

void expect_lines(const std::vector<QLineF>& got, const std::vector<QLineF>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x1(), want[i].x1(), 1e-9) << i;
    EXPECT_NEAR(got[i].y1(), want[i].y1(), 1e-9) << i;
    EXPECT_NEAR(got[i].x2(), want[i].x2(), 1e-9) << i;
    EXPECT_NEAR(got[i].y2(), want[i].y2(), 1e-9) << i;
  }
}

TEST(CompositionGuide, SegmentsInOrderEdgeToEdge) {
  expect_lines(guide_lines({0, 0, 300, 150}, "Rule of Thirds"),
               L({{100, 0, 100, 150}, {0, 50, 300, 50}, {200, 0, 200, 150}, {0, 100, 300, 100}}));
  expect_lines(guide_lines({0, 0, 1000, 500}, "Golden Ratio"),
               L({{382, 0, 382, 500}, {0, 191, 1000, 191}, {618, 0, 618, 500}, {0, 309, 1000, 309}}));
  expect_lines(guide_lines({10, 20, 100, 50}, "Crosshair"), L({{60, 20, 60, 70}, {10, 45, 110, 45}}));
  expect_lines(guide_lines({10, 20, 100, 50}, "Diagonals"), L({{10, 20, 110, 70}, {110, 20, 10, 70}}));
}

TEST(CompositionGuide, OffEmptyAndUnknownDrawNothing) {
  for (const char* g : {"Off", "", "rule of thirds", "Grid"}) {
    SCOPED_TRACE(g);
    EXPECT_TRUE(guide_lines({0, 0, 300, 150}, QString::fromUtf8(g)).empty());
  }
  Recorded rec;
  const QPen before = rec.painter.pen();
  W::paint_composition_guide(rec.painter, {0, 0, 10, 10}, QStringLiteral("Off"), Qt::red);
  EXPECT_EQ(rec.painter.pen(), before);
  EXPECT_EQ(rec.engine().pen_changes, 0);
}

TEST(CompositionGuide, DegenerateRectsDrawEveryGuideWithoutFailing) {
  const QRectF rects[] = {{0, 0, 0, 0}, {5, 5, -10, -10}, {0, 0, 1, 1}, {0, 0, 1e9, 1e9},
                          {-1e6, -1e6, 3, 3}, {0, 0, NaN, NaN}, {0, 0, Inf, 10}};
  for (const std::string_view key : W::GUIDE_KEYS) {
    for (const QRectF& r : rects) {
      SCOPED_TRACE(testing::Message() << key << " over " << r.width() << "x" << r.height());
      QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(Qt::blue, 3));
      W::paint_composition_guide(p, r, QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                                 QColor(128, 203, 196, 210));
      EXPECT_EQ(p.pen().width(), 3);  // restored on every rectangle
      p.end();
    }
  }
}

TEST(CompositionGuide, CosmeticPenRestoredAfterwards) {
  QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QPen(Qt::blue, 3));
  p.scale(4, 4);
  W::paint_composition_guide(p, {0, 0, 5, 5}, QStringLiteral("Crosshair"), QColor(255, 0, 0));
  EXPECT_EQ(p.pen().color(), QColor(Qt::blue));
  EXPECT_EQ(p.pen().width(), 3);
  p.end();
  // Line at x = 2.5 design units -> 10 device pixels; cosmetic width 1 keeps it one pixel wide.
  EXPECT_GT(qAlpha(img.pixel(10, 2)) + qAlpha(img.pixel(9, 2)), 0);
  EXPECT_EQ(qAlpha(img.pixel(7, 2)), 0);
  EXPECT_EQ(qAlpha(img.pixel(13, 2)), 0);
}

TEST(DrawPixmap, FitCentresCoverCropsTheCentre) {
  QPixmap pm(200, 100);
  {
    Recorded rec;
    W::_draw_pixmap_fit(rec.painter, {10, 20, 100, 100}, pm);
    rec.painter.end();
    ASSERT_EQ(rec.engine().pixmaps.size(), 1u);
    EXPECT_EQ(rec.engine().pixmaps[0].target, QRectF(10, 45, 100, 50));
    EXPECT_EQ(rec.engine().pixmaps[0].source, QRectF(0, 0, 200, 100));
  }
  {
    Recorded rec;
    W::_draw_pixmap_cover(rec.painter, {10, 20, 100, 100}, pm);
    rec.painter.end();
    ASSERT_EQ(rec.engine().pixmaps.size(), 1u);
    EXPECT_EQ(rec.engine().pixmaps[0].target, QRectF(10, 20, 100, 100));
    EXPECT_EQ(rec.engine().pixmaps[0].source, QRectF(50, 0, 100, 100));
  }
}

TEST(DrawPixmap, FrameChoosesByAspectAndRefusesEmptyInput) {
  QPixmap pm(200, 100);
  struct Case {
    QRectF target;
    bool null_pixmap;
    std::string_view mode;
    std::size_t draws;
  };
  const std::vector<Case> cases = {
      {{10, 20, 100, 100}, false, "fit", 1},  {{0, 0, 400, 201}, false, "cover", 1},
      {{0, 0, 0, 100}, false, "", 0},         {{0, 0, 100, 0}, false, "", 0},
      {{0, 0, -5, 100}, false, "", 0},        {{10, 20, 100, 100}, true, "", 0},
      {{0, 0, 1, 100000}, false, "fit", 1},   {{0, 0, 100000, 1}, false, "fit", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.width() << "x" << c.target.height());
    Recorded rec;
    EXPECT_EQ(W::_draw_pixmap_frame(rec.painter, c.target, c.null_pixmap ? QPixmap() : pm), c.mode);
    rec.painter.end();
    EXPECT_EQ(rec.engine().pixmaps.size(), c.draws);
  }
}

TEST(DrawPixmap, OnePixelPixmapFillsATarget) {
  QPixmap pm(1, 1);
  Recorded rec;
  EXPECT_EQ(W::_draw_pixmap_frame(rec.painter, {0, 0, 1, 1}, pm), "cover");
  EXPECT_EQ(W::_draw_pixmap_frame(rec.painter, {0, 0, 300, 1}, pm), "fit");
  rec.painter.end();
  ASSERT_EQ(rec.engine().pixmaps.size(), 2u);
  EXPECT_EQ(rec.engine().pixmaps[1].target, QRectF(149.5, 0, 1, 1));
}

}  // namespace
