// Pill looks, the pill button's width reservation and keys, and the pill toggle.
#include "widgets/tests/widgets_fixture.h"

#include "platform/orx_platform.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <stdexcept>

namespace W = orvex_widgets;
namespace S = orvex_style;

class Pills : public ScaleFixture {};

TEST_F(Pills, kind_styles) {
  const auto [hc, sc] = W::_pill_style("compact");
  EXPECT_EQ(hc, 22);
  EXPECT_EQ(sc, S::value_qss(QStringLiteral("QPushButton#OrxPill"), 22, 11, 7));
  const auto [h, s] = W::_pill_style("anything");
  EXPECT_EQ(h, 24);
  EXPECT_EQ(s, S::value_qss(QStringLiteral("QPushButton#OrxPill"), 24, 12, 8));

  const auto tab_c = W::_pill_kind_style("tab", "compact");
  EXPECT_EQ(tab_c.height, 28);
  EXPECT_EQ(tab_c.object_name, "OrxTab");
  EXPECT_EQ(W::_pill_kind_style("tab", "comfortable").height, 32);
  const auto seg_c = W::_pill_kind_style("segment", "compact");
  const auto seg = W::_pill_kind_style("segment", "comfortable");
  EXPECT_EQ(seg_c.height, 24);
  EXPECT_EQ(seg_c.style, seg.style);
  EXPECT_TRUE(seg.style.startsWith(QStringLiteral("QWidget#OrxNoTrack")));
  EXPECT_EQ(W::_pill_kind_style("chip", "compact").object_name, "OrxPill");
  EXPECT_EQ(W::_pill_kind_style("value", "compact").style, sc);
}

TEST_F(Pills, value_pills_stay_round_at_every_scale) {
  for (double s : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
    scale(s);
    for (const char* density : {"compact", "comfortable"}) {
      QWidget ground;
      ground.setStyleSheet(QStringLiteral("background:#ff0000;"));
      auto* pill = new W::PillToggle(QStringLiteral("16:9"), density, &ground);
      pill->resize(pill->sizeHint().width(), pill->maximumHeight());
      ground.resize(pill->size());
      const QImage img = ground.grab().toImage();
      // The top-left corner pixel lies outside a rounded pill: the ground shows there.
      EXPECT_EQ(QColor(img.pixel(0, 0)).name(), "#ff0000") << "scale " << s << " " << density;
    }
  }
}

TEST_F(Pills, reserves_bold_text_and_icon_width) {
  W::PillButton_ b(QStringLiteral("Resolution"));
  b.pill_padding = 7;
  QFont bold = b.font();
  bold.setBold(true);
  const int text_w = QFontMetrics(bold).horizontalAdvance(b.text());
  EXPECT_EQ(b._bold_hint_width(), text_w + 18);
  EXPECT_GE(b.sizeHint().width(), text_w + 18);
  EXPECT_EQ(b.sizeHint().height(), b.QPushButton::sizeHint().height());

  b.setIcon(W::action_icon(QStringLiteral("gear"), QStringLiteral("#ffffff"), 13));
  b.setIconSize(QSize(13, 13));
  EXPECT_EQ(b._bold_hint_width(), text_w + 18 + 17);

  b.reserve_bold = false;
  b.setIcon(QIcon());
  EXPECT_EQ(b._bold_hint_width(), QFontMetrics(b.font()).horizontalAdvance(b.text()) + 18);
}

TEST_F(Pills, space_return_enter_click_once_on_the_press_without_modifiers) {
  W::PillButton_ b(QStringLiteral("A"));
  b.setCheckable(true);
  QSignalSpy clicks(&b, &QAbstractButton::clicked);
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    EXPECT_TRUE(press.isAccepted());
    QApplication::sendEvent(&b, &release);
    EXPECT_FALSE(release.isAccepted());
  }
  EXPECT_EQ(clicks.count(), 3);
  EXPECT_TRUE(b.isChecked());  // three toggles

  struct Modified {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  for (const Modified& m : {Modified{Qt::Key_Space, Qt::ShiftModifier}, Modified{Qt::Key_Return, Qt::ControlModifier},
                            Modified{Qt::Key_Enter, Qt::KeypadModifier}}) {
    QKeyEvent press(QEvent::KeyPress, m.key, m.mods);
    QApplication::sendEvent(&b, &press);
    EXPECT_FALSE(press.isAccepted());
  }
  EXPECT_EQ(clicks.count(), 3);
}

TEST_F(Pills, toggle_follows_density) {
  W::PillToggle t(QStringLiteral("HUD"));
  EXPECT_EQ(t.objectName(), "OrxPill");
  EXPECT_TRUE(t.isCheckable());
  EXPECT_TRUE(t.property("orxCustomDensity").toBool());
  EXPECT_EQ(t.property("orxDensityRole").toString(), "pill");
  EXPECT_EQ(t.maximumHeight(), 24);
  EXPECT_EQ(t.pill_padding, 8);
  EXPECT_EQ(t.apply_density("compact"), 22);
  EXPECT_EQ(t.property("orxDensity").toString(), "compact");
  EXPECT_EQ(t.pill_padding, 7);
  EXPECT_EQ(t.maximumHeight(), 22);
  EXPECT_EQ(W::PillButton_(QString()).pill_padding, 8);  // the class default stays
  scale(2.0);
  t.apply_density("comfortable");
  EXPECT_EQ(t.maximumHeight(), 48);
}

// A listener that fails while a key selects must not unwind through Qt's event dispatch: the
// key handler keeps it, logs one line and the widget stays usable. (Listeners of Qt's own
// signals, such as a button's clicked, contain their own failures: nothing may unwind through
// Qt's emitting code, so that case cannot be exercised here.)
TEST_F(Pills, failing_listener_stays_in_the_key_handler) {
  std::vector<std::string> console;
  const auto previous = orx::platform::set_console_sink([&](std::string_view line) { console.emplace_back(line); });
  const auto fail = [] { throw std::runtime_error("listener broke"); };

  W::LanguageSwitch sw;
  sw.addItems({"VI", "EN"});
  QObject::connect(&sw, &W::LanguageSwitch::currentIndexChanged, &sw, fail);

  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  EXPECT_NO_THROW(QApplication::sendEvent(&sw, &press));
  orx::platform::set_console_sink(previous);
  EXPECT_EQ(sw.currentIndex(), 1);
  const auto broke = std::count_if(console.begin(), console.end(),
                                   [](const std::string& line) { return line.find("listener broke") != std::string::npos; });
  EXPECT_EQ(broke, 1) << ::testing::PrintToString(console);
}
