// A gallery of the widget controls and the preview for a person to look at: the hero preview in
// its three image kinds (guide, caption, state label, tag chips, region outline, overlay
// controls), the zoom overlay, and the labels, links, chips, tag bar, switches, hide rows and
// the layer picker, on the dialog's dark style. Rendered to one PNG (ORX_CONTROLS_PNG, else
// controls_gallery.png in the temporary folder).
#include "widgets/tests/widgets_fixture.h"

#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace W = orvex_widgets;
using orx::Json;

namespace {

// A small interior: window light, floor, a sofa and a lamp.
QImage room(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient wall(0, 0, 0, h * 0.65);
  wall.setColorAt(0, QColor(214, 204, 188));
  wall.setColorAt(1, QColor(170, 160, 146));
  p.fillRect(0, 0, w, h, wall);
  p.fillRect(QRectF(w * 0.58, h * 0.12, w * 0.3, h * 0.42), QColor(236, 244, 250));
  QLinearGradient floor(0, h * 0.65, 0, h);
  floor.setColorAt(0, QColor(120, 88, 60));
  floor.setColorAt(1, QColor(84, 60, 40));
  p.fillRect(QRectF(0, h * 0.65, w, h * 0.35), floor);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 96, 110));
  p.drawRoundedRect(QRectF(w * 0.12, h * 0.5, w * 0.4, h * 0.22), 8, 8);
  p.setBrush(QColor(250, 220, 150));
  p.drawEllipse(QPointF(w * 0.62, h * 0.45), w * 0.03, w * 0.03);
  return img;
}

QImage sofa_mask(int w, int h) {
  QImage m(w, h, QImage::Format_RGB32);
  m.fill(Qt::black);
  QPainter p(&m);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(w * 0.12, h * 0.5, w * 0.4, h * 0.22), 8, 8);
  return m;
}

QLabel* caption(const QString& text) {
  auto* l = new QLabel(text);
  l->setStyleSheet(QStringLiteral("color:#a0a0a0; font-size:8pt;"));
  return l;
}

QWidget* column(std::initializer_list<QWidget*> widgets, int width = 0) {
  auto* w = new QWidget();
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(6);
  for (QWidget* x : widgets) lay->addWidget(x);
  lay->addStretch(1);
  if (width > 0) w->setFixedWidth(width);
  return w;
}

class GalleryTest : public EnglishFixture {
 protected:
  QString save(const QImage& img, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(img.save(path));
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(GalleryTest, RendersTheControlsAndThePreview) {
  const QString photo = save(room(960, 540), "room.png");
  const QString render = save(room(1280, 720).mirrored(true, false), "render.png");
  const QString ai = save(room(1200, 900), "ai.png");  // 4:3 in a 16:9 box: fitted
  const QString mask = save(sofa_mask(1200, 900), "mask.png");

  QWidget page;
  page.setObjectName(QStringLiteral("page"));
  page.setStyleSheet(orvex_data::qss(orvex_data::DARK_STYLE()) +
                     QStringLiteral("QWidget#page { background:#3c3c3c; }"));
  auto* grid = new QGridLayout(&page);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(20);
  grid->setVerticalSpacing(10);

  // ---- The preview in its three kinds, and its placeholder ----
  auto* viewport = new W::HeroPreviewBox();
  viewport->set_item(photo);
  viewport->set_mode(QStringLiteral("viewport"));
  viewport->set_state(QStringLiteral("stale"));
  viewport->set_guide(QStringLiteral("Rule of Thirds"));
  viewport->set_caption(QStringLiteral("Cam_Living_01 · 28 mm · 16:9"));

  auto* rendered = new W::HeroPreviewBox();
  rendered->set_item(photo);
  rendered->set_render(render, QStringLiteral("Test render · 14:32 · 41 s"));
  rendered->set_guide(QStringLiteral("Golden Ratio"));
  rendered->set_caption(QStringLiteral("Cam_Living_01"));

  auto* edited = new W::HeroPreviewBox();
  edited->set_ai(ai, {QStringLiteral("Warm evening"), QStringLiteral("\u2693 Hero shot"), QStringLiteral("v3 · sofa fabric")},
                 false, QStringLiteral("ai_render"));
  edited->set_mode(QStringLiteral("ai"));
  edited->set_region(mask);
  edited->setFocus();

  auto* empty = new W::HeroPreviewBox();
  empty->set_placeholder(QStringLiteral("no_selected"));
  empty->set_max_size(200, 112);

  grid->addWidget(column({caption(QStringLiteral("Viewport, stale, thirds")), viewport}), 0, 0);
  grid->addWidget(column({caption(QStringLiteral("Test render, golden ratio")), rendered}), 0, 1);
  grid->addWidget(column({caption(QStringLiteral("AI image, tags, edited area")), edited}), 0, 2);

  // ---- Zoom overlay over a small dialog ----
  auto* host = new QWidget();
  host->setFixedSize(480, 300);
  host->setStyleSheet(QStringLiteral("background:#3c3c3c;"));
  auto* overlay = new W::PreviewZoomOverlay(host);
  grid->addWidget(column({caption(QStringLiteral("Zoom overlay")), host}), 1, 0);
  grid->addWidget(column({caption(QStringLiteral("Placeholder")), empty}), 1, 1);

  // ---- Labels and links ----
  auto* elided = new W::ElidedLabel_(QStringLiteral("Camera_Interior_Livingroom_Wide_Angle_01"));
  elided->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
  elided->setFixedWidth(170);
  auto* icon = new W::IconLabel(QStringLiteral("Waiting for the bridge"));
  icon->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
  icon->set_icon(QStringLiteral("state_wait"), QStringLiteral("#ffa500"), QStringLiteral("check"));
  auto* meta = new W::MetaLabel(QStringLiteral("28 mm · 16:9 · Physical"));
  meta->setStyleSheet(QStringLiteral("color:#a0a0a0;"));
  W::MetaTail tail;
  tail.anchor = true;
  tail.state = QStringLiteral("Drawing");
  tail.icon = QStringLiteral("state_drawing");
  meta->set_tail(tail);
  meta->setFixedWidth(260);
  auto* meta_first = new W::MetaLabel(QStringLiteral("28 mm · 16:9"));
  meta_first->setStyleSheet(QStringLiteral("color:#a0a0a0;"));
  tail.first = true;
  tail.state = QStringLiteral("Needs redo");
  tail.color = QStringLiteral("#f44336");
  tail.icon = QStringLiteral("state_redo");
  meta_first->set_tail(tail);
  auto* link = new W::LinkLine(QStringLiteral("Recipe: ENV · HIDE 3 · POST"));
  link->setStyleSheet(QStringLiteral("color:#80cbc4;"));
  auto* note_line = new W::NoteLine();
  note_line->setText(QStringLiteral("Check the sofa fabric before the final render"));
  note_line->setStyleSheet(QStringLiteral("color:#dcdcdc;"));
  auto* note = new W::NoteEdit(QStringLiteral("Client wants warmer light.\nKeep the plant."));
  note->setFixedHeight(54);
  // The dialog's sheet leaves plain-text editors to their owners; styled as the note panel does.
  note->setStyleSheet(QStringLiteral("QPlainTextEdit { background:#323232; color:#e0e0e0; border:1px solid #555555; "
                                     "border-radius:6px; }"));
  grid->addWidget(column({caption(QStringLiteral("Labels, links, note")), elided, icon, meta, meta_first, link,
                          note_line, note},
                         300),
                  1, 2);

  // ---- Chips, tag bar, switches ----
  auto* dots = new W::RecipeDots();
  dots->update_from_appdata(Json{{"env_override", true}, {"env_hdri_path", "D:\\hdri\\dusk.exr"},
                                 {"_vis_missing", Json::array({"Plant_02"})}, {"_vis_count", 3},
                                 {"post_override", true}, {"post_name", "Warm"}, {"note", "Keep the plant"}});
  auto* dots_ok = new W::RecipeDots();
  dots_ok->update_from_appdata(Json{{"vis_override", true}, {"hidden_layers", Json::array({"a", "b"})}});
  auto* tags = new W::TagBar();
  tags->setTags({QStringLiteral("28 mm"), QStringLiteral("16:9"), QStringLiteral("Physical"), QStringLiteral("Corona"),
                 QStringLiteral("Exterior")});
  // Crowded: room for three chips and the "..." chip.
  tags->setFixedWidth(tags->_tag_widths[0] + tags->_tag_widths[1] + tags->_tag_widths[2] + 3 * 4 + tags->_dots_w + 4);
  auto* on = new W::ToggleSwitch(true);
  auto* off = new W::ToggleSwitch(false);
  auto* switches = new QWidget();
  auto* sl = new QHBoxLayout(switches);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addWidget(on);
  sl->addWidget(off);
  sl->addStretch(1);
  auto* chips = new QWidget();  // as on a card: the chips keep their own width
  auto* cl = new QHBoxLayout(chips);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(dots);
  cl->addWidget(dots_ok);
  cl->addStretch(1);
  grid->addWidget(column({caption(QStringLiteral("Recipe chips, tag bar, switches")), chips, tags, switches}), 2, 0);

  // ---- Hide rows ----
  auto* rows = column({caption(QStringLiteral("Hide list")),
                       new W::HideItemRow(Json{{"kind", "layer"}, {"index", 0}, {"name", "Furniture_Loose"}},
                                          QStringLiteral("layer · 42 objects"), QStringLiteral("Stop hiding")),
                       new W::HideItemRow(Json{{"kind", "node"}, {"index", 1}, {"name", "Lamp_Floor"}, {"light", true}},
                                          QStringLiteral("light"), QStringLiteral("Stop hiding")),
                       new W::HideItemRow(Json{{"kind", "node"}, {"index", 2}, {"name", "Plant_02"}, {"missing", true}},
                                          QStringLiteral("missing"), QStringLiteral("Stop hiding"))},
                      300);
  grid->addWidget(rows, 2, 1);

  page.show();
  QCoreApplication::processEvents();
  overlay->show_preview(QPixmap::fromImage(room(960, 540)), 16, 9, QStringLiteral("Crosshair"),
                        QStringLiteral("Cam_Living_01"));
  QImage shot = page.grab().toImage();

  // The layer picker as a window of its own, beside the page.
  W::LayerPickerDialog picker({QStringLiteral("0"), QStringLiteral("Furniture"), QStringLiteral("Furniture_Loose"),
                               QStringLiteral("Lights"), QStringLiteral("Plants")},
                              {QStringLiteral("Furniture_Loose"), QStringLiteral("Plants")}, QStringLiteral("Cam_Living_01"),
                              nullptr, {{QStringLiteral("Furniture_Loose"), 1}});
  picker.resize(320, 330);
  picker.show();
  QCoreApplication::processEvents();  // the scroll area settles its bars on posted layout requests
  const QImage dlg = picker.grab().toImage();

  QImage out(shot.width() + dlg.width() + 16, std::max(shot.height(), dlg.height()), QImage::Format_RGB32);
  out.fill(QColor(0x2b, 0x2b, 0x2b));
  QPainter p(&out);
  p.drawImage(0, 0, shot);
  p.drawImage(shot.width() + 16, 0, dlg);
  p.end();

  const QByteArray env = qgetenv("ORX_CONTROLS_PNG");
  const QString path = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("controls_gallery.png")) : QString::fromLocal8Bit(env);
  ASSERT_TRUE(out.save(path)) << path.toStdString();
  std::printf("controls gallery: %s\n", path.toLocal8Bit().constData());
}

}  // namespace
