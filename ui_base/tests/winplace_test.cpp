// Window placement and place memory: the pure geometry on two fake screens, and the
// QWidget operations on the offscreen platform's screen.
#include "ui_base/orvex_winplace.h"

#include "two_screens.h"

#include "core/orx_error.h"
#include "core/orx_json.h"
#include "platform/orx_platform.h"
#include "ui_base/orvex_data.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>
#include <QWidget>

#include <gtest/gtest.h>

namespace W = orvex_winplace;
using orx::Json;

namespace {

// Left: a plain 1080p monitor with a task bar. Right: a taller, scaled monitor standing a
// little higher on the desktop.
const W::ScreenInfo LEFT{"DISPLAY1", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0};
const W::ScreenInfo RIGHT{"DISPLAY2", QRect(1920, -200, 2560, 1440), QRect(1920, -200, 2560, 1400), 1.5};
const std::vector<W::ScreenInfo> TWO{LEFT, RIGHT};
const QMargins FRAME(8, 31, 8, 8);

class ScaleGuard {
 public:
  explicit ScaleGuard(double s) { orvex_data::set_ui_scale_for_tests(s); }
  ~ScaleGuard() { orvex_data::reset_ui_scale(); }
};

class WinplacePure : public ::testing::Test {
 protected:
  ScaleGuard scale{1.0};
};

TEST_F(WinplacePure, ClampRectMovesAndShrinksIntoTheArea) {
  struct Case {
    const char* what;
    QRect rect, area;
    bool size;
    QRect want;
  };
  const QRect a = LEFT.available, b = RIGHT.available;
  const Case cases[] = {
      {"inside stays", QRect(100, 100, 400, 300), a, true, QRect(100, 100, 400, 300)},
      {"past the right edge moves left", QRect(1800, 100, 400, 300), a, true, QRect(1520, 100, 400, 300)},
      {"above the top moves down", QRect(100, -50, 400, 300), a, true, QRect(100, 0, 400, 300)},
      {"larger is shrunk", QRect(-100, -100, 3000, 2000), a, true, QRect(0, 0, 1920, 1040)},
      {"larger without size keeps size at the top-left", QRect(500, 500, 3000, 2000), a, false,
       QRect(0, 0, 3000, 2000)},
      {"second screen with offset origin", QRect(100, 100, 400, 300), b, true, QRect(1920, 100, 400, 300)},
      {"bottom of the second screen", QRect(4000, 1100, 400, 300), b, true, QRect(4000, 900, 400, 300)},
  };
  for (const auto& c : cases) EXPECT_EQ(W::clamp_rect(c.rect, c.area, c.size), c.want) << c.what;
}

TEST_F(WinplacePure, MarginsUseInclusiveEdgesAndTheBound) {
  const QRect client(108, 131, 400, 300);
  const QRect frame(100, 100, 416, 339);
  EXPECT_EQ(W::margins_between(frame, client), QMargins(8, 31, 8, 8));
  EXPECT_TRUE(W::margins_within(QMargins(0, 0, 0, 0), 80));
  EXPECT_TRUE(W::margins_within(QMargins(80, 80, 80, 80), 80));
  EXPECT_FALSE(W::margins_within(QMargins(81, 0, 0, 0), 80));
  EXPECT_FALSE(W::margins_within(QMargins(0, -1, 0, 0), 80));
}

TEST_F(WinplacePure, ClientForFrameNeverGoesBelowTheMinimum) {
  EXPECT_EQ(W::client_for_frame(QRect(100, 100, 416, 339), FRAME, QSize(0, 0)), QRect(108, 131, 400, 300));
  EXPECT_EQ(W::client_for_frame(QRect(100, 100, 116, 139), FRAME, QSize(380, 480)), QRect(108, 131, 380, 480));
}

TEST_F(WinplacePure, CentreOnParentOrArea) {
  const QRect frame(0, 0, 400, 500);
  // No parent: centred on the area.
  EXPECT_EQ(W::center_frame(frame, LEFT.available, std::nullopt, true).center(), LEFT.available.center());
  // Parent on the area, partly off its bottom: centred on the parent, then pulled inside.
  const QRect parent(1000, 700, 800, 600);
  const QRect got = W::center_frame(frame, LEFT.available, parent, true);
  EXPECT_EQ(got.center().x(), parent.center().x());
  EXPECT_EQ(got.bottom(), LEFT.available.bottom());
  // Parent entirely on the other screen: centred on this area.
  EXPECT_EQ(W::center_frame(frame, LEFT.available, QRect(2500, 100, 800, 600), true).center(),
            LEFT.available.center());
  // A window larger than the area: shrunk with size, kept at the top-left without.
  EXPECT_EQ(W::center_frame(QRect(0, 0, 3000, 2000), LEFT.available, std::nullopt, true), LEFT.available);
  EXPECT_EQ(W::center_frame(QRect(0, 0, 3000, 2000), LEFT.available, std::nullopt, false), QRect(0, 0, 3000, 2000));
}

TEST_F(WinplacePure, BesideChoosesTheSideRightWinningTies) {
  struct Case {
    const char* what;
    QRect frame, area, parent;
    int min_w;
    bool size;
    std::optional<QRect> want;
  };
  const QRect area(0, 0, 1920, 1040);
  const QMargins none(0, 0, 0, 0);
  const Case cases[] = {
      {"room on the right", QRect(0, 0, 400, 500), area, QRect(100, 50, 800, 600), 100, true,
       QRect(908, 50, 400, 500)},
      {"room only on the left", QRect(0, 0, 400, 500), area, QRect(1200, 50, 700, 600), 100, true,
       QRect(792, 50, 400, 500)},
      // right_x = 1108, room_right = 812 exactly the frame's width; room_left = 892 is wider.
      {"exact fit on the right beats a wider left", QRect(0, 0, 812, 500), area, QRect(900, 50, 200, 600), 100,
       true, QRect(1108, 50, 812, 500)},
      // Parent in the middle: rooms 552 and 552, frame 700 fits neither; narrowest 100.
      {"equal rooms shrink to the right", QRect(0, 0, 700, 500), area, QRect(560, 50, 800, 600), 100, true,
       QRect(1368, 50, 552, 500)},
      {"larger room on the left shrinks left", QRect(0, 0, 1000, 500), area, QRect(900, 50, 900, 600), 100, true,
       QRect(0, 50, 892, 500)},
      {"no side wide enough without size: over the parent", QRect(0, 0, 1000, 500), area,
       QRect(560, 50, 800, 600), 100, false, QRect(460, 100, 1000, 500)},
      {"too narrow rooms: over the parent", QRect(0, 0, 700, 500), area, QRect(560, 50, 800, 600), 600, true,
       QRect(610, 100, 700, 500)},
      {"bottom overrun is pulled up", QRect(0, 0, 400, 500), area, QRect(100, 900, 800, 100), 100, true,
       QRect(908, 540, 400, 500)},
      {"parent off the area", QRect(0, 0, 400, 500), area, QRect(2500, 50, 800, 600), 100, true, std::nullopt},
      {"on the second screen", QRect(0, 0, 400, 500), RIGHT.available, QRect(2000, 0, 800, 600), 100, true,
       QRect(2808, 0, 400, 500)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(W::beside_frame(c.frame, c.area, c.parent, none, c.min_w, 8, c.size), c.want) << c.what;
}

TEST_F(WinplacePure, BesideCountsTheFrameInTheNarrowestWidth) {
  // Rooms of 552: a minimum client width of 540 plus 16 of frame no longer fits.
  const QRect area(0, 0, 1920, 1040), parent(560, 50, 800, 600);
  EXPECT_EQ(W::beside_frame(QRect(0, 0, 700, 500), area, parent, FRAME, 536, 8, true), QRect(1368, 50, 552, 500));
  const auto over = W::beside_frame(QRect(0, 0, 700, 500), area, parent, FRAME, 540, 8, true);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->center(), parent.center());
}

TEST_F(WinplacePure, ScreenNamesMatchExactlyAndFirstWins) {
  std::vector<W::ScreenInfo> list{LEFT, RIGHT, {"DISPLAY2", QRect(), QRect(), 1.0}};
  EXPECT_EQ(W::index_named(list, "DISPLAY2"), 1);
  EXPECT_EQ(W::index_named(list, "display2"), -1);
  EXPECT_EQ(W::index_named(list, ""), -1);
  EXPECT_EQ(W::index_named({}, "DISPLAY1"), -1);
}

TEST_F(WinplacePure, CaptureRecordIsRelativeToTheAvailableArea) {
  const Json rec = W::place_record(RIGHT, QRect(2000, -150, 640, 480), false, true);
  EXPECT_EQ(rec, Json::parse(R"({"screen": "DISPLAY2", "x": 80, "y": 50, "max": false, "w": 640, "h": 480})"));
  std::vector<std::string> keys;
  for (auto& [k, v] : rec.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"screen", "x", "y", "max", "w", "h"}));
  const Json no_size = W::place_record(LEFT, QRect(10, 20, 640, 480), true, false);
  EXPECT_FALSE(no_size.contains("w"));
  EXPECT_FALSE(no_size.contains("h"));
  EXPECT_EQ(no_size["max"], true);
}

TEST_F(WinplacePure, PlaceRoundTripsOnBothScreensAtScaleOne) {
  for (const auto& [screen, client] : {std::pair{LEFT, QRect(300, 200, 640, 480)},
                                       std::pair{RIGHT, QRect(2500, 100, 900, 700)}}) {
    const Json rec = W::place_record(screen, client, false, true);
    const auto plan = W::restore_plan(rec, TWO, QSize(100, 100), QSize(0, 0), FRAME, true);
    ASSERT_TRUE(plan) << screen.name;
    EXPECT_EQ(TWO[static_cast<std::size_t>(plan->screen)].name, screen.name);
    EXPECT_EQ(plan->client, client.size());
    EXPECT_EQ(W::client_for_frame(plan->frame, FRAME, QSize(0, 0)), client) << screen.name;
    EXPECT_FALSE(plan->maximise);
  }
}

TEST_F(WinplacePure, PlaceSurvivesTheSortedJsonTextForm) {
  const Json rec = W::place_record(RIGHT, QRect(2000, -150, 640, 480), true, true);
  const std::string text = orx::dumps(rec, {.sort_keys = true});
  EXPECT_EQ(text, R"({"h": 480, "max": true, "screen": "DISPLAY2", "w": 640, "x": 80, "y": 50})");
  const auto plan = W::restore_plan(orx::loads(text), TWO, QSize(100, 100), QSize(0, 0), QMargins(), true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->frame, QRect(2000, -150, 640, 480));
  EXPECT_TRUE(plan->maximise);
}

TEST_F(WinplacePure, RestoreReadsStoredValuesLeniently) {
  struct Case {
    const char* what;
    const char* saved;
    std::optional<QRect> client;  // none: nothing restored
  };
  const QSize current(500, 400);
  const Case cases[] = {
      {"whole numbers", R"({"screen": "DISPLAY1", "x": 100, "y": 50, "w": 640, "h": 480})",
       QRect(100, 50, 640, 480)},
      {"whole numbers as text", R"({"screen": "DISPLAY1", "x": "100", "y": " 50 ", "max": "false"})",
       QRect(100, 50, 500, 400)},
      {"fractions are cut toward zero", R"({"screen": "DISPLAY1", "x": 100.9, "y": -0.5})", QRect(100, 0, 500, 400)},
      {"zero or empty size keeps the current one", R"({"screen": "DISPLAY1", "x": 1, "y": 2, "w": 0, "h": ""})",
       QRect(1, 2, 500, 400)},
      {"zero size as text keeps the current one", R"({"screen": "DISPLAY1", "x": 1, "y": 2, "w": "0", "h": null})",
       QRect(1, 2, 500, 400)},
      {"no size keeps the current one", R"({"screen": "DISPLAY2", "x": 10, "y": 20})", QRect(1930, -180, 500, 400)},
      {"a fraction in text", R"({"screen": "DISPLAY1", "x": "12.5", "y": 50})", std::nullopt},
      {"a word for the width", R"({"screen": "DISPLAY1", "x": 1, "y": 2, "w": "wide"})", std::nullopt},
      {"null position", R"({"screen": "DISPLAY1", "x": null, "y": 2})", std::nullopt},
      {"no y", R"({"screen": "DISPLAY1", "x": 1})", std::nullopt},
      {"screen gone", R"({"screen": "HDMI-3", "x": 1, "y": 2})", std::nullopt},
      {"screen empty", R"({"screen": "", "x": 1, "y": 2})", std::nullopt},
      {"screen missing", R"({"x": 1, "y": 2})", std::nullopt},
      {"screen not a text", R"({"screen": 1, "x": 1, "y": 2})", std::nullopt},
      {"absurd coordinate", R"({"screen": "DISPLAY1", "x": 1e300, "y": 2})", std::nullopt},
      {"not a record", R"([1, 2])", std::nullopt},
      {"null", "null", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto plan = W::restore_plan(orx::loads(c.saved), TWO, current, QSize(0, 0), QMargins(), true);
    ASSERT_EQ(plan.has_value(), c.client.has_value()) << c.what;
    if (plan) {
      EXPECT_EQ(W::client_for_frame(plan->frame, QMargins(), QSize(0, 0)), *c.client) << c.what;
    }
  }
}

TEST_F(WinplacePure, RestorePullsPlacesIntoTheArea) {
  // Stored beyond the right edge of the right screen: back so that the frame ends there.
  auto plan = W::restore_plan(Json::parse(R"({"screen": "DISPLAY2", "x": 2400, "y": 10, "w": 400, "h": 300})"), TWO,
                              QSize(), QSize(0, 0), FRAME, true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->frame.right(), RIGHT.available.right());
  EXPECT_EQ(plan->frame.size(), QSize(416, 339));
  // Far off-screen to the top-left: at the area's top-left.
  plan = W::restore_plan(Json::parse(R"({"screen": "DISPLAY1", "x": -5000, "y": -5000})"), TWO, QSize(400, 300),
                         QSize(0, 0), FRAME, true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->frame.topLeft(), LEFT.available.topLeft());
  // Larger than the area: shrunk with size (never below the minimum), kept without.
  const Json big = Json::parse(R"({"screen": "DISPLAY1", "x": 0, "y": 0, "w": 2500, "h": 1500})");
  plan = W::restore_plan(big, TWO, QSize(), QSize(0, 0), QMargins(), true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->frame, LEFT.available);
  plan = W::restore_plan(big, TWO, QSize(), QSize(0, 0), QMargins(), false);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->frame, QRect(0, 0, 2500, 1500));
  // A stored size below the minimum is raised to it.
  plan = W::restore_plan(Json::parse(R"({"screen": "DISPLAY1", "x": 0, "y": 0, "w": 50, "h": 60})"), TWO, QSize(),
                         QSize(380, 480), QMargins(), true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->client, QSize(380, 480));
}

TEST_F(WinplacePure, MaxCountsOnlyWhenTrue) {
  struct Case {
    const char* saved;
    bool want;
  };
  const Case cases[] = {
      {R"({"max": true})", true},     {R"({"max": false})", false}, {R"({"max": 1})", true},
      {R"({"max": 0})", false},       {R"({"max": "true"})", true}, {R"({"max": "false"})", false},
      {R"({"max": ""})", false},      {R"({"max": null})", false},  {R"({})", false},
      {R"("max")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(W::place_maximised(orx::loads(c.saved)), c.want) << c.saved;
}

TEST(WinplaceScale, PlaceCapturedAtOneComesBackScaledAtOneAndAHalf) {
  Json rec;
  {
    ScaleGuard one(1.0);
    rec = W::place_record(LEFT, QRect(101, 51, 401, 301), false, true);
  }
  ScaleGuard scaled(1.5);
  const auto plan = W::restore_plan(rec, TWO, QSize(), QSize(0, 0), QMargins(), true);
  ASSERT_TRUE(plan);
  // px: magnitude * 1.5 + 0.5, fraction dropped.
  EXPECT_EQ(plan->frame, QRect(152, 77, 602, 452));
  // And a capture at 1.5 stores design pixels (halves to even).
  const Json back = W::place_record(LEFT, QRect(153, 75, 603, 450), false, true);
  EXPECT_EQ(back["x"], 102);
  EXPECT_EQ(back["y"], 50);
  EXPECT_EQ(back["w"], 402);
  EXPECT_EQ(back["h"], 300);
}

// ---------------------------------------------------------------------------------------
// Live windows on the offscreen platform

class WinplaceLive : public ::testing::Test {
 protected:
  ScaleGuard scale{1.0};
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect area = screen->availableGeometry();

  static void shown(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  }
};

TEST_F(WinplaceLive, ScreensAndNames) {
  ASSERT_FALSE(W::screens().empty());
  EXPECT_EQ(W::screens().front(), screen);
  EXPECT_EQ(W::screen_named(""), nullptr);  // even where a screen's name is empty
  EXPECT_EQ(W::screen_named("no such screen"), nullptr);
  EXPECT_EQ(W::screen_name(nullptr), "");
  QWidget w;
  EXPECT_EQ(W::screen_of(&w), screen);
  EXPECT_EQ(W::screen_of(nullptr), screen);
}

TEST_F(WinplaceLive, ApplyFrameOnAHiddenWindowSetsTheClientRectangleOnce) {
  QWidget w;
  w.resize(300, 200);
  W::_apply_frame(&w, QRect(40, 50, 316, 239), FRAME);
  EXPECT_EQ(w.geometry(), QRect(48, 81, 300, 200));
  EXPECT_EQ(W::_frame_of(&w, FRAME), QRect(40, 50, 316, 239));
  EXPECT_EQ(W::_frame_of(&w, FRAME, QPoint(0, 0)), QRect(0, 0, 316, 239));
}

TEST_F(WinplaceLive, HiddenWindowTakesItsVisibleParentsMargins) {
  QWidget parent;
  parent.setGeometry(100, 100, 300, 200);
  shown(parent);
  const QMargins parent_margins = W::margins_between(parent.frameGeometry(), parent.geometry());
  QDialog child(&parent);
  EXPECT_EQ(W::frame_margins(&child, &parent), parent_margins);
  parent.hide();
  EXPECT_EQ(W::frame_margins(&child, &parent), QMargins(0, 0, 0, 0));
}

TEST_F(WinplaceLive, ClampToScreenKeepsAWindowOnItsScreen) {
  QWidget w;
  w.setGeometry(area.right() - 100, area.top() + 50, 300, 200);
  shown(w);
  EXPECT_TRUE(W::clamp_to_screen(&w));
  EXPECT_EQ(w.frameGeometry().right(), area.right());
  const QRect before = w.geometry();
  EXPECT_TRUE(W::clamp_to_screen(&w));  // already inside: nothing moves
  EXPECT_EQ(w.geometry(), before);

  w.showMaximized();
  EXPECT_FALSE(W::clamp_to_screen(&w));
  EXPECT_FALSE(W::clamp_to_screen(nullptr));  // logged, not thrown
}

TEST_F(WinplaceLive, CentreAndBesideOnTheScreen) {
  QWidget parent;
  parent.setGeometry(area.left() + 20, area.top() + 40, 200, 150);
  shown(parent);
  QDialog win(&parent);
  win.resize(180, 120);
  EXPECT_TRUE(W::place_beside(&win, &parent));
  const QMargins m = W::frame_margins(&win, &parent);
  EXPECT_EQ(win.geometry().topLeft(),
            QPoint(parent.frameGeometry().left() + parent.frameGeometry().width() + orvex_data::px(W::BESIDE_GAP) + m.left(),
                   parent.frameGeometry().top() + m.top()));
  EXPECT_TRUE(W::center_on(&win, &parent));
  EXPECT_EQ(W::_frame_of(&win, m).center(), parent.frameGeometry().center());
}

TEST_F(WinplaceLive, CaptureRestoreAndPlaceWindow) {
  QDialog never;
  EXPECT_TRUE(W::capture(&never).is_null());  // no native window yet

  QDialog w;
  w.setGeometry(area.left() + 60, area.top() + 70, 320, 240);
  shown(w);
  const Json rec = W::capture(&w);
  ASSERT_TRUE(rec.is_object());
  EXPECT_EQ(rec["x"], 60);
  EXPECT_EQ(rec["y"], 70);
  EXPECT_EQ(rec["w"], 320);
  EXPECT_EQ(rec["max"], false);
  EXPECT_FALSE(W::capture(&w, false).contains("w"));

  // A record of a screen that has gone: placed afresh, maximised as recorded.
  QDialog fresh;
  fresh.resize(200, 100);
  Json gone = rec;
  gone["screen"] = "unplugged";
  gone["max"] = true;
  EXPECT_EQ(W::restore(&fresh, gone), nullptr);
  EXPECT_EQ(W::place_window(&fresh, nullptr, {.saved = gone}), screen);
  EXPECT_TRUE(fresh.windowState().testFlag(Qt::WindowMaximized));

  // No record: a fresh placement, never maximised.
  QDialog plain;
  plain.resize(200, 100);
  EXPECT_EQ(W::place_window(&plain, nullptr), screen);
  EXPECT_FALSE(plain.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(WinplaceLive, MaximisedWindowRecordsItsNormalGeometry) {
  QDialog w;
  w.setGeometry(area.left() + 30, area.top() + 40, 300, 200);
  shown(w);
  const QRect normal = w.geometry();
  w.showMaximized();
  QTest::qWait(20);
  EXPECT_EQ(W::normal_size(&w), normal.size());
  const Json rec = W::capture(&w);
  ASSERT_TRUE(rec.is_object());
  EXPECT_EQ(rec["max"], true);
  EXPECT_EQ(rec["x"], 30);
  EXPECT_EQ(rec["w"], 300);

  w.showMinimized();
  QTest::qWait(20);
  ASSERT_TRUE(w.isMinimized());
  EXPECT_TRUE(W::capture(&w).is_null());
}

TEST_F(WinplaceLive, FailuresAreLoggedWithTheirTextAndAnswerNothing) {
  std::vector<std::string> console;
  orx::platform::set_console_sink([&](std::string_view line) { console.emplace_back(line); });
  QWidget parent;
  parent.setGeometry(area.left() + 20, area.top() + 40, 200, 150);
  shown(parent);
  const Json rec = Json::parse(R"({"screen": "", "x": 1, "y": 2})");
  EXPECT_FALSE(W::clamp_to_screen(nullptr));
  EXPECT_FALSE(W::center_on(nullptr, &parent));
  EXPECT_FALSE(W::place_beside(nullptr, &parent));
  EXPECT_TRUE(W::capture(nullptr).is_null());
  EXPECT_EQ(W::restore(nullptr, rec), nullptr);  // quietly nothing: the record names no screen
  orx::platform::set_console_sink({});
  EXPECT_EQ(console, (std::vector<std::string>{
                         "[ORX] ERROR: Window clamp failed: no window given",
                         "[ORX] ERROR: Window centre failed: no window given",
                         "[ORX] ERROR: Window beside failed: no window given",
                         "[ORX] ERROR: Window place capture failed: no window given",
                     }));
  EXPECT_THROW(W::normal_size(nullptr), orx::ValueError);
}

// ---------------------------------------------------------------------------------------
// Live windows on a desktop of two named screens (a second run of this program)

QScreen* named(const char* name) {
  QScreen* s = W::screen_named(name);
  EXPECT_NE(s, nullptr) << name;
  return s;
}

void shown(QWidget& w) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

const bool lookups_registered = two_screens::child_test("TwoScreensChild", "WinplaceLookups", [] {
  ScaleGuard scale(1.0);
  ASSERT_EQ(W::screens().size(), 2u);
  QScreen* left = named("DISPLAY1");
  QScreen* right = named("DISPLAY2");
  EXPECT_EQ(W::screens()[0], left);
  EXPECT_EQ(W::screen_named("display2"), nullptr);

  QDialog hidden;  // no native window: the screen at the centre of its frame
  hidden.setGeometry(2400, 300, 300, 200);
  EXPECT_EQ(W::screen_of(&hidden), right);

  QDialog win;
  win.setGeometry(100, 100, 300, 200);
  shown(win);
  QWidget inner(&win);
  EXPECT_EQ(W::screen_of(&win), left);
  EXPECT_EQ(W::screen_of(&inner), left);  // a child widget stands for its window
  win.move(2500, 100);
  QTest::qWait(20);
  EXPECT_EQ(W::screen_of(&win), right);
}, __FILE__, __LINE__);

const bool memory_registered = two_screens::child_test("TwoScreensChild", "WinplacePlaceMemory", [] {
  ScaleGuard scale(1.0);
  QScreen* left = named("DISPLAY1");
  QScreen* right = named("DISPLAY2");
  const QRect right_area = right->availableGeometry();

  QDialog a;
  a.setGeometry(right_area.left() + 280, right_area.top() + 150, 500, 400);
  shown(a);
  const Json rec = W::capture(&a);
  EXPECT_EQ(rec, Json::parse(R"({"screen": "DISPLAY2", "x": 280, "y": 150, "max": false, "w": 500, "h": 400})"));

  // Restored onto its screen from a window on the other one, at the same client rectangle.
  QDialog b;
  b.setGeometry(100, 100, 300, 200);
  shown(b);
  EXPECT_EQ(W::restore(&b, rec), right);
  QTest::qWait(20);
  EXPECT_EQ(b.geometry(), a.geometry());
  EXPECT_EQ(W::screen_of(&b), right);

  // Through the sorted JSON text form, onto a window never shown.
  QDialog c;
  EXPECT_EQ(W::place_window(&c, nullptr, {.saved = orx::loads(orx::dumps(rec, {.sort_keys = true}))}), right);
  EXPECT_EQ(c.geometry(), a.geometry());

  // Partly past the right edge: pulled back so that the frame ends at the edge.
  Json beyond = rec;
  beyond["x"] = right_area.width() - 100;
  QDialog d;
  EXPECT_EQ(W::restore(&d, beyond), right);
  EXPECT_EQ(W::_frame_of(&d, W::frame_margins(&d)).right(), right_area.right());

  // Its screen gone: placed afresh on the parent's screen, maximised as recorded.
  Json gone = rec;
  gone["screen"] = "DISPLAY9";
  gone["max"] = true;
  QWidget parent;
  parent.setGeometry(200, 200, 400, 300);
  shown(parent);
  QDialog e(&parent);
  e.resize(300, 200);
  EXPECT_EQ(W::place_window(&e, &parent, {.saved = gone}), left);
  EXPECT_TRUE(e.windowState().testFlag(Qt::WindowMaximized));

  // A failure past the record's checks is logged and restores nothing.
  std::vector<std::string> console;
  orx::platform::set_console_sink([&](std::string_view line) { console.emplace_back(line); });
  EXPECT_EQ(W::restore(nullptr, rec), nullptr);
  EXPECT_EQ(W::restore(nullptr, gone), nullptr);  // its screen has gone: quietly nothing
  orx::platform::set_console_sink({});
  EXPECT_EQ(console, std::vector<std::string>{"[ORX] ERROR: Window place restore failed: no window given"});
}, __FILE__, __LINE__);

const bool placement_registered = two_screens::child_test("TwoScreensChild", "WinplaceBesideAndClamp", [] {
  ScaleGuard scale(1.0);
  QScreen* right = named("DISPLAY2");
  const QRect area = right->availableGeometry();

  // A parent near the right edge of the right screen: the window goes to its left.
  QWidget parent;
  parent.setGeometry(area.right() - 300, area.top() + 100, 250, 200);
  shown(parent);
  QDialog win(&parent);
  win.resize(400, 300);
  EXPECT_TRUE(W::place_beside(&win, &parent));
  const QMargins m = W::frame_margins(&win, &parent);
  const QRect frame = W::_frame_of(&win, m);
  EXPECT_EQ(frame.right(), parent.frameGeometry().left() - orvex_data::px(W::BESIDE_GAP) - 1);
  EXPECT_EQ(frame.top(), parent.frameGeometry().top());
  EXPECT_EQ(W::screen_of(&win), right);

  // A window hanging off the bottom-right corner is pulled inside, keeping its size.
  QDialog over;
  over.setGeometry(area.right() - 100, area.bottom() - 100, 400, 300);
  shown(over);
  EXPECT_TRUE(W::clamp_to_screen(&over, nullptr, false));
  QTest::qWait(20);
  EXPECT_TRUE(area.contains(over.frameGeometry()));
  EXPECT_EQ(over.size(), QSize(400, 300));
}, __FILE__, __LINE__);

TEST(TwoScreens, WindowPlacementAcrossScreens) { two_screens::expect_passes("TwoScreensChild.Winplace*"); }

}  // namespace
