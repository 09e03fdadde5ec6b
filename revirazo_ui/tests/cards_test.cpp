// The frame view, the shot card, the shot thumbnail and the window's shortcuts, offscreen.
#include "revirazo_ui/tests/revirazo_ui_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace R = orvex_revirazo_ui;

namespace {

R::ShotRef shot(double aspect) {
  auto s = std::make_shared<R::Shot>();
  s->eye = {0, -3000, 1600};
  s->target = {0, 0, 700};
  s->kind = "level";
  s->lens_mm = 35;
  s->aspect = aspect;
  s->eye_z_mm = 1600;
  return s;
}

QPixmap picture(int w = 64, int h = 36) {
  QPixmap pm(w, h);
  pm.fill(Qt::red);
  return pm;
}

// Sends one mouse event through the application, so an unaccepted press travels to the parent.
void send(QWidget* w, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent e(type, at, w->mapToGlobal(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void double_click(QWidget* w) {
  send(w, QEvent::MouseButtonPress);
  send(w, QEvent::MouseButtonRelease);
  send(w, QEvent::MouseButtonDblClick);
  send(w, QEvent::MouseButtonRelease);
}

}  // namespace

class ResultWidgets : public EnglishFixture {};

TEST_F(ResultWidgets, frame_geometry) {
  struct Case {
    int w, h;
    double aspect;
    QRect frame;
  };
  const Case cases[] = {
      {220, 165, 16.0 / 9.0, {0, 20, 220, 124}},
      {220, 165, 0.8, {44, 0, 132, 165}},
      {320, 180, 16.0 / 9.0, {0, 0, 320, 180}},
      {0, 0, 16.0 / 9.0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    R::FrameView v(c.aspect);
    v.resize(c.w, c.h);
    EXPECT_EQ(v.frame_rect(), c.frame) << c.w << "x" << c.h << " @" << c.aspect;
  }
  EXPECT_DOUBLE_EQ(R::FrameView(0.0).aspect, 16.0 / 9.0);
  EXPECT_DOUBLE_EQ(R::FrameView(std::nullopt).aspect, 16.0 / 9.0);
  EXPECT_DOUBLE_EQ(R::FrameView(0.1).aspect, 0.3);

  // An owner's assignment is not clamped; one that would divide by zero draws as 16/9.
  R::FrameView v;
  v.resize(220, 165);
  for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    v.aspect = bad;
    EXPECT_EQ(v.frame_rect(), QRect(0, 20, 220, 124)) << bad;
  }
}

TEST_F(ResultWidgets, frame_picture_scaling_and_text) {
  EXPECT_EQ(R::FrameView::_scaled_size(QRect(0, 0, 220, 124), 1.5), QSize(330, 186));
  EXPECT_EQ(R::FrameView::_scaled_size(QRect(0, 0, 221, 124), 1.5), QSize(331, 186));

  R::FrameView v;
  v.resize(220, 124);
  const QPixmap pm = picture();
  v.set_pixmap(pm);
  v.grab();
  ASSERT_TRUE(v._scaled_pixmap());
  EXPECT_EQ(v._scaled_pixmap()->size(), QSize(220, 124));
  const qint64 scaled_key = v._scaled_pixmap()->cacheKey();
  v.set_pixmap(pm);  // the very pixmap again: nothing is rescaled
  v.grab();
  EXPECT_EQ(v._scaled_pixmap()->cacheKey(), scaled_key);
  v.set_pixmap(picture());  // equal content, another pixmap: rescaled once
  EXPECT_FALSE(v._scaled_pixmap());

  v.set_text(QStringLiteral("Capturing…"));
  v.set_pixmap(QPixmap());  // a null pixmap removes the picture; the text shows again
  EXPECT_FALSE(v.has_image());
  EXPECT_EQ(v.text(), QStringLiteral("Capturing…"));
  EXPECT_TRUE(v.text_fits());
  v.set_text(QString(40, QLatin1Char('W')));  // one word wider than the frame
  EXPECT_FALSE(v.text_fits());
}

TEST_F(ResultWidgets, click_sequences) {
  QWidget parent;
  std::vector<std::string> log;
  auto* v = new R::FrameView(16.0 / 9.0, false, &parent);
  v->resize(100, 60);
  QObject::connect(v, &R::FrameView::clicked, [&] { log.push_back("clicked"); });
  QObject::connect(v, &R::FrameView::double_clicked, [&] { log.push_back("double"); });
  double_click(v);
  EXPECT_EQ(log, (std::vector<std::string>{"clicked", "double", "clicked"}));
  log.clear();
  send(v, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_TRUE(log.empty());

  // A press on a card's picture reaches the card twice: relayed, and passed on unaccepted.
  R::ShotCard card("hero34", shot(16.0 / 9.0), "interior");
  std::vector<std::string> card_log;
  QObject::connect(&card, &R::ShotCard::clicked, [&](const QString& k) { card_log.push_back("c:" + k.toStdString()); });
  QObject::connect(&card, &R::ShotCard::double_clicked,
                   [&](const QString& k) { card_log.push_back("d:" + k.toStdString()); });
  send(card.image, QEvent::MouseButtonPress);
  EXPECT_EQ(card_log, (std::vector<std::string>{"c:hero34", "c:hero34"}));
  card_log.clear();
  send(card.title, QEvent::MouseButtonPress);
  EXPECT_EQ(card_log, (std::vector<std::string>{"c:hero34"}));
  card_log.clear();
  double_click(card.image);
  EXPECT_EQ(std::count(card_log.begin(), card_log.end(), "d:hero34"), 2);
  card_log.clear();
  send(card.image, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_TRUE(card_log.empty());

  // The thumbnail has no double-click signal: a double click is clicks only.
  R::ShotThumb thumb("alt0", shot(16.0 / 9.0));
  int clicks = 0;
  QObject::connect(&thumb, &R::ShotThumb::clicked, [&](const QString&) { ++clicks; });
  send(thumb.image, QEvent::MouseButtonPress);
  EXPECT_EQ(clicks, 2);
  clicks = 0;
  double_click(thumb.image);
  EXPECT_EQ(clicks, 4);
}

TEST_F(ResultWidgets, card_sizes_texts_and_looks) {
  struct Case {
    double scale;
    int cell;
    double aspect;
    bool error;
    QSize image;
    int width;
  };
  const Case cases[] = {
      {1.0, 220, 16.0 / 9.0, false, {220, 124}, 232},
      {1.0, 220, 0.8, false, {220, 165}, 232},
      {1.0, 220, 0.8, true, {220, 165}, 232},
      // px(216) is 270 at 1.25: a portrait image is 202 high (202.5 to even), the card 270 + px(12).
      {1.25, 216, 0.8, false, {270, 202}, 285},
  };
  for (const Case& c : cases) {
    scale(c.scale);
    auto s = shot(c.aspect);
    if (c.error) s->error = "no_position";
    R::ShotCard card("frontal", s, "interior", nullptr, c.cell);
    EXPECT_EQ(card.image->size(), c.image) << c.scale << " " << c.aspect;
    EXPECT_EQ(card.minimumWidth(), c.width);
    EXPECT_EQ(card.maximumWidth(), c.width);
  }
  scale(1.0);

  auto s = shot(16.0 / 9.0);
  R::ShotCard card("hero34", s, "exterior");
  EXPECT_EQ(card.title->text(), QStringLiteral("Two-facade view"));
  EXPECT_EQ(card.meta->text(), QString::fromUtf8("35 mm · 16:9 · eye 1.6 m"));
  EXPECT_EQ(card.image->text(), QStringLiteral("Capturing…"));
  EXPECT_EQ(card.title->styleSheet(), QStringLiteral("color:#e0e0e0; font-size:9pt; font-weight:bold; background:transparent;"));
  EXPECT_EQ(card.meta->styleSheet(), QStringLiteral("color:#a0a0a0; font-size:8pt; background:transparent;"));
  EXPECT_EQ(card.styleSheet(),
            QStringLiteral("QFrame#OrxShotCard { background:#424242; border:2px solid #323232; border-radius:6px; }"));
  card.set_selected(true);
  EXPECT_EQ(card.styleSheet(),
            QStringLiteral("QFrame#OrxShotCard { background:#3a5452; border:2px solid #4db6ac; border-radius:6px; }"));
  card.setStyleSheet(QString());
  card.set_selected(true);  // already selected: nothing is applied again
  EXPECT_TRUE(card.styleSheet().isEmpty());

  s->tight = true;
  card.set_image(picture());
  card.refresh("interior");
  EXPECT_EQ(card.meta->text(), QString::fromUtf8("35 mm · 16:9 · eye 1.6 m\nCropped"));
  EXPECT_EQ(card.image->text(), QStringLiteral("Capturing…"));  // the picture stays, no new text
  card.set_image(QPixmap());
  EXPECT_EQ(card.image->text(), QStringLiteral("Preview could not be captured."));
  EXPECT_TRUE(card.image->has_image());

  auto miss = R::error_shot();
  miss->of = "hero34";  // an error shot is titled by its own key alone
  miss->alt = "lens";
  R::ShotCard missed("frontal", miss, "interior");
  EXPECT_EQ(missed.title->text(), QStringLiteral("Front view"));
  EXPECT_EQ(missed.meta->text(), QStringLiteral("No camera position found"));
  EXPECT_EQ(missed.image->text(), QStringLiteral("Walls, other objects or a small room block this shot."));
  EXPECT_FALSE(missed.check->isEnabled());
  EXPECT_FALSE(missed.check->isHidden());
}

TEST_F(ResultWidgets, thumbnail_sizes_and_looks) {
  struct Case {
    double aspect;
    bool error;
    int w;
  };
  for (const Case& c : {Case{16.0 / 9.0, false, 110}, Case{0.8, false, 50}, Case{0.8, true, 70}}) {
    auto s = shot(c.aspect);
    if (c.error) s->error = "no_position";
    R::ShotThumb t("hero34", s);
    EXPECT_EQ(t.size(), QSize(c.w + 4, 66)) << c.aspect;
    EXPECT_EQ(t.image->geometry(), QRect(2, 2, c.w, 62));
    EXPECT_EQ(t.check->isHidden(), c.error);
    EXPECT_EQ(t.image->text(), c.error ? QStringLiteral("!") : QString());
    const int box = std::max(16, t.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, t.check));
    EXPECT_EQ(t.check->geometry(), QRect(c.w + 2 - box - 4, 62 + 2 - box - 4, box, box));
  }

  R::ShotThumb t("hero34", shot(16.0 / 9.0));
  EXPECT_EQ(t.styleSheet(),
            QStringLiteral("QFrame#OrxShotThumb { background:transparent; border:2px solid transparent; border-radius:5px; }"));
  t.set_current(true);
  EXPECT_EQ(t.styleSheet(),
            QStringLiteral("QFrame#OrxShotThumb { background:transparent; border:2px solid #4db6ac; border-radius:5px; }"));
  t.set_image(QPixmap());  // nothing to show: nothing changes
  EXPECT_FALSE(t.image->has_image());
  t.set_image(picture());
  EXPECT_TRUE(t.image->has_image());

  std::vector<std::pair<QString, bool>> toggles;
  QObject::connect(&t, &R::ShotThumb::toggled, [&](const QString& k, bool on) { toggles.emplace_back(k, on); });
  t.check->setChecked(true);
  EXPECT_EQ(toggles, (std::vector<std::pair<QString, bool>>{{"hero34", true}}));
}

TEST_F(ResultWidgets, shortcut_fires_only_with_the_focus_inside) {
  // Buttons, not line edits: a line edit takes Ctrl+A for itself.
  QWidget window;
  auto* inside = new QPushButton(&window);
  int fired = 0;
  QShortcut* sc = R::_shortcut(QStringLiteral("Ctrl+A"), &window, [&] { ++fired; });
  EXPECT_EQ(sc->context(), Qt::WidgetWithChildrenShortcut);
  EXPECT_EQ(sc->parent(), &window);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  inside->setFocus();
  QTest::keyClick(inside, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(fired, 1);

  QWidget other;  // a separate window with the focus does not trigger it
  auto* outside = new QPushButton(&other);
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  outside->setFocus();
  QTest::keyClick(outside, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(fired, 1);
}
