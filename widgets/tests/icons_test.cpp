// Icons by name (icon set first, vector painter as the fallback), the application icon, the
// Esc-hint look, the vector icon button and opaque images.
#include "widgets/tests/widgets_fixture.h"

#include "core/orx_loader.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

namespace W = orvex_widgets;
namespace D = orvex_data;

namespace {

QImage painted(const QString& name, double size, const QString& color = QStringLiteral("#ffffff"),
               bool checked = false) {
  QImage img(static_cast<int>(size) + 2, static_cast<int>(size) + 2, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  W::draw_icon_fallback(p, name, QColor(color), size, checked);
  return img;
}

int inked(const QImage& img) { return opaque_pixels(QPixmap::fromImage(img)); }

// The set stays away while a test checks the painter's own pictures.
struct NoIconSet {
  NoIconSet() { orvex_qt::set_qtsvg_for_tests(false), D::set_icon_root(QString()); }
  ~NoIconSet() { orvex_qt::set_qtsvg_for_tests(std::nullopt), D::set_icon_root(QString()); }
};

}  // namespace

class Icons : public ScaleFixture {};

TEST_F(Icons, painter_knows_every_action_name_and_draws_each) {
  const auto& names = W::fallback_icon_names();
  EXPECT_EQ(names.size(), 75u);
  for (const auto& row : D::LUCIDE_ACTION_ICON_MAP) {
    const QString name = QString::fromLatin1(row.key.data(), static_cast<qsizetype>(row.key.size()));
    if (name == QLatin1String("key")) continue;  // drawn from the icon set only
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << row.key;
  }
  for (const QString& name : names)
    for (double size : {12.0, 24.0, 37.0})
      EXPECT_GT(inked(painted(name, size)), 0) << name.toStdString() << " at " << size;
}

TEST_F(Icons, painter_keeps_the_painter_state_and_ignores_unknown_names) {
  QImage img(24, 24, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.translate(1, 2);
  const QPen pen(Qt::red, 3);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  for (const char* name : {"more", "list", "Gear", "", "nothing"}) {
    W::draw_icon_fallback(p, QString::fromLatin1(name), Qt::white, 20);
    EXPECT_EQ(p.transform(), QTransform::fromTranslate(1, 2));
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.brush().style(), Qt::NoBrush);
  }
  p.end();
  EXPECT_EQ(inked(painted(QStringLiteral("GEAR"), 24)), 0);
}

TEST_F(Icons, painter_variants) {
  EXPECT_EQ(painted(QStringLiteral("gear"), 24, "#ffffff", true), painted(QStringLiteral("gear"), 24));
  EXPECT_EQ(painted(QStringLiteral("follow_project"), 24), painted(QStringLiteral("undo"), 24));
  EXPECT_NE(painted(QStringLiteral("lock"), 24), painted(QStringLiteral("unlock"), 24));
  EXPECT_NE(painted(QStringLiteral("ratio_lock"), 24), painted(QStringLiteral("ratio_free"), 24));
  EXPECT_GT(inked(painted(QStringLiteral("to_fix"), 24)), inked(painted(QStringLiteral("comment"), 24)));
  // A 24-unit icon at size 12 draws with a one-pixel stroke: about half the ink of size 24 per length.
  EXPECT_LT(inked(painted(QStringLiteral("close"), 12)), inked(painted(QStringLiteral("close"), 24)));
}

namespace {

// The colour of the most opaque pixel: a recoloured or painted icon carries the asked colour.
QColor ink(const QPixmap& pm) {
  const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  QColor best(Qt::transparent);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > best.alpha()) best = QColor::fromRgba(img.pixel(x, y));
  return best;
}

}  // namespace

// Every name of the action map, from the icon set and, with the set away, from the painter.
TEST_F(Icons, every_mapped_name_gives_a_pixmap_at_several_sizes_and_colours) {
  for (bool with_set : {true, false}) {
    std::optional<NoIconSet> no_set;
    if (!with_set) no_set.emplace();
    for (const auto& row : D::LUCIDE_ACTION_ICON_MAP) {
      const QString name = QString::fromLatin1(row.key.data(), static_cast<qsizetype>(row.key.size()));
      if (!with_set && name == QLatin1String("key")) continue;  // drawn from the icon set only
      for (double size : {11.0, 13.0, 18.0})
        for (const char* color : {"#e0e0e0", "#4db6ac"}) {
          const QPixmap pm = W::icon_pixmap(name, QString::fromLatin1(color), size);
          ASSERT_FALSE(pm.isNull()) << row.key;
          EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 2.0);
          EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(int(size), int(size))) << row.key;
          const QColor c = ink(pm);
          EXPECT_GT(c.alpha(), 200) << row.key << " " << color << " set " << with_set;
          const QColor want(QString::fromLatin1(color));
          EXPECT_LE(std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                        std::abs(c.blue() - want.blue()),
                    6)
              << row.key << " " << color << " got " << c.name().toStdString() << " set " << with_set;
        }
    }
  }
  EXPECT_EQ(W::action_icon(QStringLiteral("gear"), QStringLiteral("#ffffff"), 16).availableSizes().size(), 1);
}

TEST_F(Icons, fallback_pixmap_when_the_set_yields_nothing) {
  NoIconSet no_set;
  const QPixmap gear = W::icon_pixmap(QStringLiteral("gear"), QStringLiteral("#ffffff"), 16);
  EXPECT_EQ(gear.size(), QSize(32, 32));
  EXPECT_DOUBLE_EQ(gear.devicePixelRatio(), 2.0);
  EXPECT_GT(opaque_pixels(gear), 0);
  const QImage img = gear.toImage();
  // The ring of radius 7 units crosses the vertical centre line at 16 - 9.33 device pixels.
  const QColor ring = img.pixelColor(16, 7);
  EXPECT_GT(ring.alpha(), 128);
  EXPECT_EQ(ring.red(), ring.blue());
  const QPixmap unknown = W::icon_pixmap(QStringLiteral("no_such_icon"), QStringLiteral("#ffffff"), 16);
  EXPECT_EQ(unknown.size(), QSize(32, 32));
  EXPECT_EQ(opaque_pixels(unknown), 0);
  scale(1.5);
  EXPECT_EQ(W::icon_pixmap(QStringLiteral("add"), QStringLiteral("#ffffff"), 12).size(), QSize(36, 36));
}

TEST_F(Icons, application_icon_from_the_files_present_built_once) {
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("toolbar")));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("lucide")));
  for (int s : {24, 48}) {
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(root.filePath(QStringLiteral("toolbar/orvex_icon_%1.png").arg(s))));
  }
  orx::loader::reset_for_tests();
  D::set_ui_scale_for_tests(1.0);
  D::set_icon_root(root.path());
  EXPECT_EQ(W::APP_ICON_(), nullptr);
  const QIcon icon = W::app_icon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(24, 24), QSize(48, 48)}));
  QImage img(30, 30, QImage::Format_ARGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(root.filePath(QStringLiteral("toolbar/orvex_icon_30.png"))));
  EXPECT_EQ(W::app_icon().cacheKey(), icon.cacheKey());
  ASSERT_NE(W::APP_ICON_(), nullptr);
  D::set_icon_root(QString());
  orx::loader::reset_for_tests();
}

TEST_F(Icons, shipped_application_icon_has_every_size) {
  orx::loader::reset_for_tests();
  D::set_icon_root(QString());  // the real icon root, found beside the build or in the sources
  const QIcon icon = W::app_icon();
  EXPECT_EQ(icon.availableSizes(),
            (QList<QSize>{QSize(24, 24), QSize(30, 30), QSize(36, 36), QSize(48, 48), QSize(72, 72)}));
  orx::loader::reset_for_tests();
}

TEST_F(Icons, hint_look_keeps_and_restores_the_icon) {
  QPushButton b(QStringLiteral("Render"));
  const QIcon first = W::action_icon(QStringLiteral("render"), QStringLiteral("#ffffff"), 13);
  b.setIcon(first);
  EXPECT_FALSE(W::set_hint_look(&b, false));
  EXPECT_EQ(b.icon().cacheKey(), first.cacheKey());
  EXPECT_TRUE(W::set_hint_look(&b, true));
  EXPECT_TRUE(b.icon().isNull());
  EXPECT_TRUE(b.property("orxEscHint").toBool());
  EXPECT_FALSE(W::set_hint_look(&b, true));
  b.setIcon(W::action_icon(QStringLiteral("stop"), QStringLiteral("#ffffff"), 13));
  EXPECT_TRUE(W::set_hint_look(&b, false));
  EXPECT_EQ(b.icon().cacheKey(), first.cacheKey());

  QPushButton keep(QStringLiteral("Test"));
  keep.setIcon(first);
  EXPECT_TRUE(W::set_hint_look(&keep, true, false));
  EXPECT_EQ(keep.icon().cacheKey(), first.cacheKey());
  QPushButton never(QStringLiteral("x"));
  never.setProperty("orxEscHint", true);
  EXPECT_TRUE(W::set_hint_look(&never, false));
  EXPECT_TRUE(never.icon().isNull());
  EXPECT_FALSE(W::set_hint_look(nullptr, true));
}

TEST_F(Icons, hint_look_shows_the_dialog_style) {
  QWidget dlg;
  dlg.setStyleSheet(D::qss(D::DARK_STYLE()));
  auto* b = new QPushButton(QStringLiteral("Esc"), &dlg);
  b->resize(80, 30);
  W::set_hint_look(b, true);
  const QImage img = b->grab().toImage();
  EXPECT_EQ(QColor(img.pixel(2, 2)).name(), QColor(img.pixel(40, 2)).name());  // no chrome at the edge
}

TEST_F(Icons, vector_icon_button_square_and_names) {
  W::VectorIconButton lock(QStringLiteral("ratio_lock"));
  EXPECT_EQ(lock.size(), QSize(26, 26));
  EXPECT_EQ(lock.property("class").toString(), "icon_btn");
  EXPECT_EQ(lock._lucide_name(), "ratio_free");
  lock.setCheckable(true);
  lock.setChecked(true);
  EXPECT_EQ(lock._lucide_name(), "ratio_lock");
  EXPECT_GT(opaque_pixels(lock.grab()), 0);
  lock.setProperty("class", QStringLiteral("plain"));
  lock.setSquareSize(24);
  EXPECT_EQ(lock.styleSheet(), D::qss(D::square_button_constraints(24, 0)));
}

TEST(OpaqueImages, alpha_is_dropped_and_plain_images_are_shared) {
  QImage plain(4, 4, QImage::Format_RGB32);
  plain.fill(Qt::red);
  const QImage same = W::opaque_image(plain);
  EXPECT_EQ(same.constBits(), plain.constBits());
  QImage alpha(4, 3, QImage::Format_ARGB32);
  alpha.fill(QColor(10, 20, 30, 0));
  const QImage flat = W::opaque_image(alpha);
  EXPECT_EQ(flat.format(), QImage::Format_RGB32);
  EXPECT_EQ(flat.size(), QSize(4, 3));
  EXPECT_FALSE(flat.hasAlphaChannel());
  EXPECT_TRUE(W::opaque_image(QImage()).isNull());

  EXPECT_TRUE(W::load_opaque_image(QString()).isNull());
  EXPECT_TRUE(W::load_opaque_image(QStringLiteral("/no/such/file.png")).isNull());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.png"));
  ASSERT_TRUE(alpha.save(path));
  const QImage loaded = W::load_opaque_image(path);
  EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
  EXPECT_EQ(qAlpha(loaded.pixel(0, 0)), 255);
}
