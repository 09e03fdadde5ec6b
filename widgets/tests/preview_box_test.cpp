// The hero preview box: sizing in the camera's aspect within its bounds, the three image slots
// and the display mode with their signals, placeholders, and the two overlay controls.
#include "widgets/tests/widgets_fixture.h"

#include "i18n/orvex_i18n.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace W = orvex_widgets;

namespace {

class PreviewBoxTest : public EnglishFixture {
 protected:
  QString image(const char* name, int w = 160, int h = 90, QColor c = Qt::darkCyan) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(img.save(path));
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(PreviewBoxTest, NewBoxShowsThePlaceholder) {
  W::HeroPreviewBox box;
  EXPECT_EQ(box.objectName(), QStringLiteral("HeroPreviewBox"));
  EXPECT_FALSE(box.has_image());
  EXPECT_TRUE(box.shown().isEmpty());
  EXPECT_EQ(box._text, QStringLiteral("No image yet"));
  EXPECT_EQ(box.mode(), QStringLiteral("auto"));
  EXPECT_EQ(box.guide(), QStringLiteral("Off"));
  EXPECT_EQ(box.frame_size(), std::make_pair(16.0, 9.0));
  EXPECT_EQ(box.size(), QSize(304, 171));
  EXPECT_TRUE(box.btn_recapture->isHidden());
  EXPECT_TRUE(box.chk_region->isHidden());
  EXPECT_TRUE(box.chk_region->isChecked());
  EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
}

TEST_F(PreviewBoxTest, KeepsTheCameraAspectWithinItsBounds) {
  W::HeroPreviewBox box;
  QSignalSpy applied(&box, &W::HeroPreviewBox::sizeApplied);
  struct Case {
    QVariant fw, fh;
    std::pair<double, double> stored;
    QSize size;
  };
  const Case cases[] = {
      {2.39, 1, {2.39, 1.0}, {304, 127}},
      {1, 2, {1.0, 2.0}, {86, 171}},
      {QStringLiteral("4"), QStringLiteral("3"), {4.0, 3.0}, {228, 171}},
      {QStringLiteral("abc"), 5, {16.0, 9.0}, {304, 171}},
      {0, 9, {16.0, 9.0}, {304, 171}},
      {4, -3, {16.0, 9.0}, {304, 171}},
      {QStringLiteral("nan"), 1, {16.0, 9.0}, {304, 171}},
      {1e9, 1, {1e9, 1.0}, {304, 1}},
  };
  for (const Case& c : cases) {
    box.set_frame(c.fw, c.fh);
    EXPECT_EQ(box.frame_size(), c.stored) << c.fw.toString().toStdString();
    EXPECT_EQ(box.size(), c.size) << c.fw.toString().toStdString();
    EXPECT_LE(box.width(), box._max_w);
    EXPECT_LE(box.height(), box._max_h);
  }
  applied.clear();
  box._apply_size();
  box._apply_size();
  EXPECT_EQ(applied.count(), 0);  // nothing changed

  box.set_frame(16, 9);
  box.set_max_size(10, 10);
  EXPECT_EQ(std::make_pair(box._max_w, box._max_h), std::make_pair(40, 24));
  box.set_max_size(500.9, 300.2);
  EXPECT_EQ(std::make_pair(box._max_w, box._max_h), std::make_pair(500, 300));
  EXPECT_EQ(box.size(), QSize(500, 281));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());  // a fixed size
}

TEST_F(PreviewBoxTest, PlaceholderKindsAndRetranslation) {
  W::HeroPreviewBox box;
  QSignalSpy changed(&box, &W::HeroPreviewBox::imageChanged);
  QSignalSpy layers(&box, &W::HeroPreviewBox::layersChanged);
  box.set_render(image("r.png"), QStringLiteral("Test render"));
  box.set_ai(image("a.png"), {QStringLiteral("x")});
  changed.clear();
  layers.clear();
  box.set_placeholder(QStringLiteral("no_camera"));
  EXPECT_EQ(box._text, QStringLiteral("No cameras in scene"));
  EXPECT_FALSE(box.has_render());
  EXPECT_FALSE(box.has_ai());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_FALSE(changed[0][0].toBool());
  EXPECT_EQ(layers.count(), 0);  // a dropped render says nothing
  box.set_placeholder(QStringLiteral("anything"));
  EXPECT_EQ(box._text, QStringLiteral("No image yet"));
  box.set_placeholder(QStringLiteral("no_selected"));
  orvex_i18n::set_lang("vi");
  box.retranslate();
  EXPECT_EQ(box._text, QStringLiteral("Chọn Camera"));
}

TEST_F(PreviewBoxTest, SlotsModesAndWhatIsHandedOn) {
  W::HeroPreviewBox box;
  QSignalSpy changed(&box, &W::HeroPreviewBox::imageChanged);
  QSignalSpy layers(&box, &W::HeroPreviewBox::layersChanged);

  box.set_item(image("v.png"));
  EXPECT_EQ(box.shown(), QStringLiteral("viewport"));
  EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(changed.last()[0].toBool());

  EXPECT_FALSE(box.set_render(dir.filePath("missing.png"), QStringLiteral("x")));
  EXPECT_EQ(layers.count(), 0);  // nothing was held
  EXPECT_TRUE(box.set_render(image("r.png"), QString()));
  EXPECT_EQ(box.shown(), QStringLiteral("render"));  // a render wins in auto
  EXPECT_TRUE(box.render_label().isEmpty());
  EXPECT_EQ(layers.count(), 1);
  EXPECT_EQ(layers.last()[0].toString(), QStringLiteral("render"));

  ASSERT_TRUE(box.set_ai(image("a.png"), {QStringLiteral("a")}, true, QStringLiteral("ai_render")));
  EXPECT_EQ(box.ai_tags(), (QStringList{QStringLiteral("a"), QString(), QString()}));
  EXPECT_EQ(box.shown(), QStringLiteral("render"));  // auto never shows the AI image
  box.set_mode(QStringLiteral("ai"));
  EXPECT_EQ(box.shown(), QStringLiteral("ai"));
  EXPECT_EQ(box.pixmap()->cacheKey(), box._ai_pm->cacheKey());
  changed.clear();
  box.set_mode(QStringLiteral("ai"));
  EXPECT_EQ(changed.count(), 0);  // same mode: nothing
  box.set_mode(QStringLiteral("bogus"));
  EXPECT_EQ(box.mode(), QStringLiteral("auto"));

  box.set_ai(image("a2.png"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("5")});
  EXPECT_EQ(box.ai_tags(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
  box.set_ai(image("a3.png"), {});
  EXPECT_EQ(box.ai_tags(), (QStringList{QString(), QString(), QString()}));

  layers.clear();
  EXPECT_FALSE(box.set_render(QString(), QStringLiteral("x")));  // held: dropped with its signals
  EXPECT_EQ(layers.count(), 1);
  EXPECT_FALSE(box.has_render());

  // Mode "ai" without an AI image shows nothing but hands on the thumbnail.
  box.clear_ai();
  box.set_mode(QStringLiteral("ai"));
  EXPECT_FALSE(box.has_image());
  ASSERT_TRUE(box.pixmap().has_value());
  EXPECT_EQ(box.pixmap()->cacheKey(), box._pixmap->cacheKey());
  changed.clear();
  box.set_item(image("v2.png"));
  EXPECT_TRUE(changed.last()[0].toBool());  // true whatever is shown
  EXPECT_TRUE(box.shown().isEmpty());

  // An unusable thumbnail path falls back to the placeholder and drops every slot.
  box.set_render(image("r2.png"), QStringLiteral("x"));
  box.set_item(dir.filePath("nope.png"));
  EXPECT_FALSE(box.has_render());
  EXPECT_FALSE(box._pixmap.has_value());
  EXPECT_EQ(box._text, QStringLiteral("No image yet"));
}

TEST_F(PreviewBoxTest, RecaptureButtonOnlyOverAStaleViewportThumbnail) {
  W::HeroPreviewBox box;
  QSignalSpy recapture(&box, &W::HeroPreviewBox::recaptureRequested);
  box.set_item(image("v.png"));
  box.set_state(QStringLiteral("stale"));
  EXPECT_TRUE(box.btn_recapture->isHidden());  // auto never shows it
  box.set_mode(QStringLiteral("viewport"));
  EXPECT_FALSE(box.btn_recapture->isHidden());
  EXPECT_EQ(box.btn_recapture->text(), QStringLiteral("Update"));
  EXPECT_EQ(box.btn_recapture->x(), box.width() - box.btn_recapture->width() - 5);
  EXPECT_TRUE(box.btn_recapture->styleSheet().contains(QLatin1String("border-radius: 3px; padding: 2px 8px;")));
  box.btn_recapture->click();
  EXPECT_EQ(recapture.count(), 1);
  box.set_item(image("v2.png"));  // a new thumbnail has no state
  EXPECT_TRUE(box.state().isEmpty());
  EXPECT_TRUE(box.btn_recapture->isHidden());
  box.set_state(QStringLiteral("stale"));
  EXPECT_FALSE(box.btn_recapture->isHidden());
  box.set_mode(QStringLiteral("render"));
  EXPECT_TRUE(box.btn_recapture->isHidden());
  box.set_mode(QStringLiteral("viewport"));
  box.set_placeholder();
  EXPECT_TRUE(box.btn_recapture->isHidden());

  scale(1.5);
  W::HeroPreviewBox big;
  big.set_item(image("v3.png"));
  big.set_mode(QStringLiteral("viewport"));
  big.set_state(QStringLiteral("stale"));
  EXPECT_TRUE(big.btn_recapture->styleSheet().contains(QLatin1String("border-radius: 5px; padding: 3px 12px;")));
  big.show();
  big.set_max_size(40, 24);
  EXPECT_EQ(big.btn_recapture->x(), 0);  // narrower than the button
}

TEST_F(PreviewBoxTest, RegionCheckBoxOverAnAiImageWithARegion) {
  W::HeroPreviewBox box;
  box.set_region(image("mask.png"));
  EXPECT_TRUE(box.chk_region->isHidden());  // no AI image shown
  box.set_ai(image("a.png"));
  box.set_mode(QStringLiteral("ai"));
  box.set_region(box.region_path());  // callers re-sync after changing the image
  EXPECT_FALSE(box.chk_region->isHidden());
  EXPECT_EQ(box.chk_region->text(), QStringLiteral("Show edited area"));
  EXPECT_TRUE(box.region_shown());
  box.set_region_on(false);
  EXPECT_FALSE(box.region_shown());
  EXPECT_FALSE(box.chk_region->isHidden());  // unticked, still there to tick again
  box.chk_region->setChecked(true);
  EXPECT_TRUE(box.region_shown());
  box.set_edit_frame(true);
  EXPECT_TRUE(box.chk_region->isHidden());
  EXPECT_FALSE(box.region_shown());
  box.set_edit_frame(false);
  box.set_region(QString());
  EXPECT_TRUE(box.chk_region->isHidden());

  box.set_region(image("mask.png"));
  box._region_cache = W::HeroPreviewBox::RegionCache{box.region_path(), 1, 1, std::nullopt};
  box.set_region(box.region_path());
  EXPECT_TRUE(box._region_cache.has_value());  // same path: the cache stays
  box.set_region(image("mask2.png"));
  EXPECT_FALSE(box._region_cache.has_value());

  box.set_ai(image("a4.png"));
  box.set_region(image("mask3.png"));
  box.show();
  box.set_max_size(40, 24);
  EXPECT_EQ(box.chk_region->y(), 0);  // lower than the check box
}

}  // namespace
