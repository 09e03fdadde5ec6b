// Link lines, the note line and the note editor: hover and focus decoration over the owner's
// sheet, the clicks from mouse and keys, the note line's text zone, the editor's end of
// editing; the host typing guard and the focus ring of buttons.
#include "widgets/tests/widgets_fixture.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace W = orvex_widgets;

namespace {

const QString DECORATION = QStringLiteral(" color:#80cbc4; text-decoration:underline;");

class LinkTest : public ScaleFixture {
 protected:
  void TearDown() override {
    W::set_typing_guard({});
    ScaleFixture::TearDown();
  }
};

void enter(QWidget& w, QPoint at = {1, 1}) {
  QEnterEvent e(at, w.mapToGlobal(at), w.mapToGlobal(at));
  QCoreApplication::sendEvent(&w, &e);
}
void leave(QWidget& w) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(&w, &e);
}

bool press(QWidget& w, Qt::MouseButton button, QPoint at = {2, 2}) {
  QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
  e.ignore();
  QCoreApplication::sendEvent(&w, &e);
  return e.isAccepted();
}

TEST_F(LinkTest, DecorationLiesOverTheOwnerSheetWhileHovered) {
  W::LinkLine line(QStringLiteral("Recipe: ENV · POST"));
  line.ensurePolished();
  line.setStyleSheet(QStringLiteral("color:#a0a0a0;"));
  EXPECT_EQ(line.styleSheet(), QStringLiteral("color:#a0a0a0;"));
  enter(line);
  EXPECT_EQ(line.styleSheet(), QStringLiteral("color:#a0a0a0;") + DECORATION);
  EXPECT_EQ(line._cached_fg, QColor("#a0a0a0"));  // the owner's colour stays the painted one
  EXPECT_TRUE(line.font().underline());
  line.setStyleSheet(QStringLiteral("font-size:8pt;"));  // a new owner sheet keeps the decoration
  EXPECT_EQ(line.styleSheet(), QStringLiteral("font-size:8pt;") + DECORATION);
  EXPECT_EQ(line._cached_fg, QColor("#80cbc4"));
  leave(line);
  EXPECT_EQ(line.styleSheet(), QStringLiteral("font-size:8pt;"));
  EXPECT_FALSE(line._cached_fg.has_value());
  line.setStyleSheet(QString());
  EXPECT_TRUE(line.styleSheet().isEmpty());
}

TEST_F(LinkTest, LeftPressAndActivationKeysClick) {
  W::LinkLine line(QStringLiteral("link"));
  QSignalSpy clicked(&line, &W::LinkLine::clicked);
  EXPECT_TRUE(press(line, Qt::LeftButton));
  EXPECT_EQ(clicked.count(), 1);
  press(line, Qt::RightButton);
  press(line, Qt::MiddleButton);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(line.hasFocus());  // a click never gives focus
  EXPECT_EQ(line.focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(line.cursor().shape(), Qt::PointingHandCursor);

  struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    bool clicks;
  };
  const Key keys[] = {
      {Qt::Key_Return, Qt::ControlModifier, true}, {Qt::Key_Space, Qt::ShiftModifier, true},
      {Qt::Key_Enter, Qt::KeypadModifier, true},   {Qt::Key_Escape, Qt::NoModifier, false},
      {Qt::Key_A, Qt::NoModifier, false},
  };
  for (const Key& k : keys) {
    clicked.clear();
    QKeyEvent e(QEvent::KeyPress, k.key, k.mods);
    QCoreApplication::sendEvent(&line, &e);
    EXPECT_EQ(clicked.count(), k.clicks ? 1 : 0) << k.key;
  }
  clicked.clear();
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&line, &repeat);
  QCoreApplication::sendEvent(&line, &repeat);
  EXPECT_EQ(clicked.count(), 2);  // once per auto-repeated press
}

TEST_F(LinkTest, FocusByTabShowsTheDecorationUntilFocusLeaves) {
  QWidget window;
  auto* lay = new QVBoxLayout(&window);
  auto* edit = new QLineEdit(&window);
  auto* line = new W::LinkLine(QStringLiteral("link"), &window);
  lay->addWidget(edit);
  lay->addWidget(line);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Tab);
  ASSERT_TRUE(line->hasFocus());
  EXPECT_TRUE(line->styleSheet().endsWith(DECORATION));
  enter(*line);
  leave(*line);
  EXPECT_TRUE(line->styleSheet().endsWith(DECORATION));  // still focused
  edit->setFocus();
  EXPECT_TRUE(line->styleSheet().isEmpty());
}

TEST_F(LinkTest, NoteLineLinksOnlyItsTextPlusSlack) {
  W::NoteLine line;
  line.resize(300, 20);
  QSignalSpy clicked(&line, &W::LinkLine::clicked);
  EXPECT_TRUE(press(line, Qt::LeftButton, {12, 5}));  // empty text: the zone is px(12)
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_TRUE(press(line, Qt::LeftButton, {13, 5}));  // swallowed, no click
  EXPECT_EQ(clicked.count(), 1);

  line.setText(QStringLiteral("Check the sofa"));
  const int end = line.fontMetrics().horizontalAdvance(line.text()) + 12;
  auto move = [&](int x) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, 5), line.mapToGlobal(QPointF(x, 5)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&line, &e);
  };
  move(end);
  EXPECT_TRUE(line._hot);
  EXPECT_EQ(line.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(line.styleSheet().endsWith(DECORATION));
  move(end + 1);
  EXPECT_FALSE(line._hot);
  EXPECT_EQ(line.cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(line.styleSheet().isEmpty());

  clicked.clear();
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&line, &ret);  // keys click wherever the pointer is
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(press(line, Qt::RightButton, {1, 5}) && clicked.count() != 1);
  EXPECT_EQ(clicked.count(), 1);

  // A text wider than the line (painted elided) links the whole width.
  line.setText(QString(200, QLatin1Char('W')));
  clicked.clear();
  press(line, Qt::LeftButton, {299, 5});
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(LinkTest, NoteEditReportsTheEndOfEditingOncePerFocusLoss) {
  int guarded = 0;
  W::set_typing_guard([&](QWidget*, bool on) { guarded += on ? 1 : 0; });
  QWidget window;
  auto* lay = new QVBoxLayout(&window);
  auto* note = new W::NoteEdit(&window);
  auto* other = new QLineEdit(&window);
  lay->addWidget(note);
  lay->addWidget(other);
  EXPECT_EQ(guarded, 1);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy finished(note, &W::NoteEdit::editingFinished);

  note->setFocus();
  QTest::keyClicks(note, QStringLiteral("Sofa"));
  other->setFocus();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(note->toPlainText(), QStringLiteral("Sofa"));

  note->setFocus();  // clicked in and left again without an edit
  other->setFocus();
  EXPECT_EQ(finished.count(), 2);
}

TEST_F(LinkTest, TypingGuardReportsWhetherTheHostTookTheRequest) {
  QWidget w;
  EXPECT_FALSE(W::guard_max_typing(&w));  // no host
  QWidget* seen = nullptr;
  W::set_typing_guard([&](QWidget* widget, bool on) {
    seen = widget;
    EXPECT_TRUE(on);
  });
  EXPECT_TRUE(W::guard_max_typing(&w));
  EXPECT_EQ(seen, &w);
  EXPECT_FALSE(W::guard_max_typing(nullptr));
  W::set_typing_guard([](QWidget*, bool) { throw std::runtime_error("host refused"); });
  EXPECT_FALSE(W::guard_max_typing(&w));
  W::NoteEdit still_works;  // a failing guard leaves the editor usable
  still_works.setPlainText(QStringLiteral("ok"));
  EXPECT_EQ(still_works.toPlainText(), QStringLiteral("ok"));
}

class OwnPushButton : public QPushButton {
  Q_OBJECT
};
class OwnToolButton : public QToolButton {
  Q_OBJECT
};
class OwnWidget : public QWidget {
  Q_OBJECT
};

TEST_F(LinkTest, FocusRingRuleBySelectorAndWidgetKind) {
  const QString tail = QStringLiteral(":focus { border:1px solid #4db6ac; border-radius:4px; }");
  struct Case {
    QWidget* widget;
    QString selector;
    QString sel_used;
  };
  QPushButton plain;
  OwnPushButton own_push;
  OwnToolButton own_tool;
  OwnWidget own_widget;
  QPushButton named;
  const Case cases[] = {
      {&plain, QString(), QStringLiteral("QPushButton")},
      {&own_push, QString(), QStringLiteral("QPushButton")},
      {&own_tool, QString(), QStringLiteral("QToolButton")},
      {&own_widget, QString(), QStringLiteral("QToolButton")},
      {&named, QStringLiteral("#closeBtn"), QStringLiteral("QPushButton")},
      {&named, QStringLiteral("QPushButton#closeBtn"), QStringLiteral("QPushButton#closeBtn")},
  };
  for (const Case& c : cases) {
    c.widget->setStyleSheet(QStringLiteral("color:red;"));
    W::add_focus_ring(c.widget, c.selector);
    EXPECT_EQ(c.widget->styleSheet(), QStringLiteral("color:red;") + c.sel_used + tail) << c.sel_used.toStdString();
  }
  W::add_focus_ring(&plain);
  EXPECT_EQ(plain.styleSheet().count(tail), 2);  // each call appends one more rule
}

}  // namespace

#include "controls_links_test.moc"
