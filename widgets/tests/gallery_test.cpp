// A gallery of the widget base in both densities and both languages, rendered to one PNG
// (ORX_GALLERY_PNG, else widgets_gallery.png in the temporary folder) for a person to look at.
// The compact panels are made by switching the comfortable ones through the density walk.
#include "widgets/tests/widgets_fixture.h"

#include "i18n/orvex_i18n.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace W = orvex_widgets;
namespace D = orvex_data;

namespace {

QLabel* caption(const QString& text) {
  auto* l = new QLabel(text);
  l->setStyleSheet(QStringLiteral("color:#a0a0a0; font-size:8pt;"));
  return l;
}

QWidget* row(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget();
  auto* lay = new QHBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(6);
  for (QWidget* x : widgets) lay->addWidget(x);
  lay->addStretch(1);
  return w;
}

QWidget* icon_sheet() {
  auto* w = new QWidget();
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(4);
  const auto& names = W::fallback_icon_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    QPixmap pm(36, 36);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    W::draw_icon_fallback(p, names[i], QColor(QStringLiteral("#e0e0e0")), 18);
    p.end();
    auto* l = new QLabel();
    l->setPixmap(pm);
    l->setToolTip(names[i]);
    grid->addWidget(l, static_cast<int>(i / 15), static_cast<int>(i % 15));
  }
  return w;
}

QWidget* set_icon_sheet() {
  auto* w = new QWidget();
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(4);
  int i = 0;
  for (const auto& r : D::LUCIDE_ACTION_ICON_MAP) {
    auto* l = new QLabel();
    l->setPixmap(W::icon_pixmap(QString::fromLatin1(r.key.data(), static_cast<qsizetype>(r.key.size())),
                                QStringLiteral("#4db6ac"), 18));
    grid->addWidget(l, i / 15, i % 15);
    ++i;
  }
  return w;
}

QWidget* panel(const std::string& lang) {
  auto* p = new QWidget();
  p->setObjectName(QStringLiteral("GalleryPanel"));
  p->setAttribute(Qt::WA_StyledBackground, true);
  p->setStyleSheet(D::qss(D::DARK_STYLE()) + QStringLiteral("QWidget#GalleryPanel { background:#3c3c3c; }"));
  auto* lay = new QVBoxLayout(p);
  lay->setContentsMargins(10, 10, 10, 10);
  lay->setSpacing(8);

  auto* sw = new W::LanguageSwitch();
  sw->addItem(QStringLiteral("VI"), QStringLiteral("vi"));
  sw->addItem(QStringLiteral("EN"), QStringLiteral("en"));
  sw->setCurrentIndex(lang == "en" ? 1 : 0);
  auto* gear = new W::VectorIconButton(QStringLiteral("gear"));
  auto* lock = new W::VectorIconButton(QStringLiteral("ratio_lock"));
  lock->setCheckable(true);
  lock->setChecked(true);
  W::apply_density_square(gear);
  W::apply_density_square(lock);
  lay->addWidget(row({caption(QString::fromStdString(lang)), sw, gear, lock}));

  auto* tabs = new W::PillGroup({orvex_i18n::tq("tab_general"), orvex_i18n::tq("tab_output"),
                                 orvex_i18n::tq("tab_camera"), orvex_i18n::tq("tab_ai")},
                                1, nullptr, false, QStringLiteral("tab"));
  lay->addWidget(tabs);

  auto* views = new W::PillGroup({"Viewport", "Render", "AI"}, 0, nullptr, false, QStringLiteral("segment"));
  views->set_item_icons({"view", "render", "ai_render"});
  auto* views_small = new W::PillGroup({"Viewport", "Render", "AI"}, 2, nullptr, false, QStringLiteral("segment"));
  views_small->set_item_icons({"view", "render", "ai_render"});
  views_small->set_icon_only(true);
  lay->addWidget(row({views, views_small}));

  auto* ratios = new W::PillGroup({"16:9", "4:3", "1:1", "21:9", "3:2", "Custom"}, 0);
  ratios->setMaximumWidth(220);
  lay->addWidget(ratios);

  auto* hud = new W::PillToggle(QStringLiteral("HUD"));
  hud->setChecked(true);
  auto* render = new QPushButton(orvex_i18n::tq("sec_output"));
  render->setProperty("class", QStringLiteral("primary"));
  W::apply_density_height(render, "cta");
  auto* plain = new QPushButton(orvex_i18n::tq("sec_preferences"));
  plain->setProperty("class", QStringLiteral("secondary"));
  W::apply_density_height(plain);
  auto* esc = new QPushButton(QStringLiteral("Esc"));
  esc->setIcon(W::action_icon(QStringLiteral("render"), QStringLiteral("#e0e0e0"), 13));
  W::apply_density_height(esc);
  W::set_hint_look(esc, true);
  lay->addWidget(row({hud, render, plain, esc}));

  auto* open = new W::CollapsibleSection(orvex_i18n::tq("sec_frame"), true);
  open->set_summary(QStringLiteral("16:9 · 1920×1080 · Rule of Thirds"));
  open->body_layout()->addWidget(new W::PillGroup({"Off", "Thirds", "Golden"}, 1));
  auto* closed = new W::CollapsibleSection(orvex_i18n::tq("sec_env"));
  closed->set_summary(QStringLiteral("HDRI · 1.5"));
  auto* amp = new W::CollapsibleSection(orvex_i18n::tq("sec_lens"));
  lay->addWidget(open);
  lay->addWidget(closed);
  lay->addWidget(amp);

  lay->addWidget(caption(QStringLiteral("painter")));
  lay->addWidget(icon_sheet());
  lay->addWidget(caption(QStringLiteral("icon set")));
  lay->addWidget(set_icon_sheet());
  lay->addStretch(1);
  return p;
}

}  // namespace

class Gallery : public ScaleFixture {};

TEST_F(Gallery, renders_both_densities_and_languages) {
  const std::string saved = orvex_i18n::get_lang();
  std::vector<QPixmap> shots;
  std::vector<int> heights;
  for (const char* lang : {"en", "vi"}) {
    orvex_i18n::set_lang(lang);
    for (const char* density : {"comfortable", "compact"}) {
      std::unique_ptr<QWidget> p(panel(lang));
      EXPECT_TRUE(W::reapply_registered_density(p.get(), density).empty());
      p->resize(560, 10);
      p->show();
      p->adjustSize();
      p->resize(560, p->sizeHint().height());
      shots.push_back(p->grab());
      heights.push_back(p->sizeHint().height());
    }
  }
  orvex_i18n::set_lang(saved);
  EXPECT_LT(heights[1], heights[0]);  // compact is shorter

  int w = 0, h = 0;
  for (const QPixmap& s : shots) {
    w += s.width() + 8;
    h = std::max(h, s.height());
  }
  QPixmap sheet(w, h);
  sheet.fill(QColor(QStringLiteral("#202020")));
  QPainter painter(&sheet);
  int x = 0;
  for (const QPixmap& s : shots) {
    painter.drawPixmap(x, 0, s);
    x += s.width() + 8;
  }
  painter.end();
  const QByteArray env = qgetenv("ORX_GALLERY_PNG");
  const QString out = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("widgets_gallery.png"))
                                    : QString::fromLocal8Bit(env);
  EXPECT_TRUE(sheet.save(out));
  // Each panel on its own as well, for a closer look.
  const char* names[] = {"en_comfortable", "en_compact", "vi_comfortable", "vi_compact"};
  for (std::size_t i = 0; i < shots.size(); ++i) {
    QString one = out;
    one.replace(QStringLiteral(".png"), QStringLiteral("_%1.png").arg(QString::fromLatin1(names[i])));
    EXPECT_TRUE(shots[i].save(one));
  }
}
