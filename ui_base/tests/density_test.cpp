// Adaptive density: the profile table by screen measure, the size limits, the padding of
// button roles, and the mixin on a small stand-in dialog on the offscreen platform.
#include "density_test_dialog.h"
#include "two_screens.h"

#include "i18n/orvex_i18n.h"
#include "platform/orx_platform.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_density.h"
#include "ui_base/orvex_winplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace Dn = orvex_density;
namespace W = orvex_winplace;

namespace {

class ScaleGuard {
 public:
  explicit ScaleGuard(double s) { orvex_data::set_ui_scale_for_tests(s); }
  ~ScaleGuard() { orvex_data::reset_ui_scale(); }
};

TEST(DensityProfile, ChosenFromTheScreenMeasure) {
  struct Case {
    int w, h;
    double dpr, scale;
    const char* profile;
    int normalized_h;
  };
  const Case cases[] = {
      {1920, 1040, 1.0, 1.0, "compact", 1040},       // short full-HD screen
      {2560, 1400, 1.0, 1.0, "comfortable", 1400},
      {1920, 1200, 1.0, 1.0, "compact", 1200},       // the limit is inclusive
      {1920, 1201, 1.0, 1.0, "comfortable", 1201},
      {2560, 1350, 1.0, 1.5, "compact", 1350},       // own UI scale: 900 design pixels high
      {2560, 1400, 1.0, 1.5, "comfortable", 1400},   // 933 design pixels
      {1706, 800, 1.5, 1.0, "compact", 1200},        // Qt scales: 800 x 1.5
      {2560, 1440, 1.5, 3.0, "comfortable", 2160},   // the UI scale is not consulted at 1.5
      {1920, 1300, 0.8, 1.0, "comfortable", 1300},   // a ratio below 1 counts as 1
      {1920, 1003, 1.5, 1.0, "comfortable", 1504},   // 1504.5: halves go to even
      {0, 0, 1.0, 1.0, "compact", 1},                // an empty area still measures 1
  };
  for (const auto& c : cases) {
    const W::ScreenInfo s{"S", QRect(0, 0, c.w, c.h), QRect(0, 0, c.w, c.h), c.dpr};
    const Dn::ScreenMeasure m = Dn::measure_screen(&s, c.scale);
    EXPECT_EQ(m.profile, c.profile) << c.w << "x" << c.h << " dpr " << c.dpr << " scale " << c.scale;
    EXPECT_EQ(m.normalized_h, c.normalized_h) << c.h << " dpr " << c.dpr;
    EXPECT_EQ(m.logical_w, std::max(1, c.w));
    EXPECT_GE(m.dpr, 1.0);
  }
  const Dn::ScreenMeasure none = Dn::measure_screen(nullptr, 2.0);
  EXPECT_EQ(none.profile, "comfortable");
  EXPECT_EQ(none.logical_w, 0);
  EXPECT_EQ(none.logical_h, 0);
  EXPECT_EQ(none.dpr, 1.0);
  EXPECT_EQ(none.normalized_h, 0);
}

TEST(DensitySizing, LimitsFollowProfileScreenAndLayout) {
  ScaleGuard scale(1.0);
  struct Case {
    const char* profile;
    int lw, lh;
    QSize hint, wanted;
    int cap_w, cap_h, min_w, min_h;
    QSize target;
  };
  const Case cases[] = {
      // Tiny screen: the cap wins over the fixed minimum.
      {"compact", 300, 300, QSize(100, 100), QSize(460, 680), 282, 276, 282, 276, QSize(282, 276)},
      // Stored size larger than the screen: 94 % and 92 % of the available area.
      {"comfortable", 1920, 1040, QSize(100, 100), QSize(4000, 3000), 1804, 956, 380, 480, QSize(1804, 956)},
      // A layout minimum above the fixed minimum, capped by the preferred size.
      {"compact", 1920, 1040, QSize(500, 900), QSize(100, 100), 1804, 956, 460, 680, QSize(460, 680)},
      {"comfortable", 1920, 1040, QSize(400, 500), QSize(100, 100), 1804, 956, 400, 500, QSize(400, 500)},
      // No layout: an invalid hint leaves the fixed minimum.
      {"comfortable", 2560, 1400, QSize(-1, -1), QSize(660, 620), 2406, 1288, 380, 480, QSize(660, 620)},
  };
  for (const auto& c : cases) {
    const Dn::SizeLimits lim = Dn::size_limits(c.profile, c.lw, c.lh, c.hint);
    EXPECT_EQ(lim.cap_w, c.cap_w) << c.profile << " " << c.lw;
    EXPECT_EQ(lim.cap_h, c.cap_h) << c.profile << " " << c.lh;
    EXPECT_EQ(lim.min_w, c.min_w) << c.profile << " " << c.lw;
    EXPECT_EQ(lim.min_h, c.min_h) << c.profile << " " << c.lh;
    EXPECT_EQ(Dn::limited_size(lim, c.wanted), c.target) << c.profile << " " << c.lw;
  }
  const Dn::SizeLimits compact = Dn::size_limits("compact", 1920, 1040, QSize());
  EXPECT_EQ(QSize(compact.design_pref_w, compact.design_pref_h), QSize(460, 680));
  const Dn::SizeLimits comfortable = Dn::size_limits("comfortable", 1920, 1040, QSize());
  EXPECT_EQ(QSize(comfortable.design_pref_w, comfortable.design_pref_h), QSize(660, 620));
}

TEST(DensitySizing, PreferredSizeScalesWithTheUi) {
  ScaleGuard scale(1.25);
  const Dn::SizeLimits lim = Dn::size_limits("compact", 2560, 1400, QSize());
  EXPECT_EQ(QSize(lim.pref_w, lim.pref_h), QSize(575, 850));
  EXPECT_EQ(QSize(lim.min_w, lim.min_h), QSize(475, 600));
}

TEST(DensityRoles, PaddingTextGivesVerticalAndHorizontal) {
  struct Case {
    const char* text;
    std::optional<int> v, h;
  };
  const Case cases[] = {
      {"0px 8px", 0, 8},        {"6px", 6, 6},           {"4px 8px 2px", 4, 8},
      {"  10px   12px ", 10, 12}, {"8.5px", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt}, {"wide", std::nullopt, std::nullopt},
      {"4px auto", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto [v, h] = Dn::parse_padding(QString::fromUtf8(c.text));
    EXPECT_EQ(v, c.v) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
  }
}

// ---------------------------------------------------------------------------------------
// The mixin on the stand-in dialog (offscreen platform: one screen)

class DensityDialog : public ::testing::Test {
 protected:
  ScaleGuard scale{1.0};
  QScreen* screen = QGuiApplication::primaryScreen();
  Dn::ScreenMeasure measure = [this] {
    const W::ScreenInfo info = W::screen_info(screen);
    return Dn::measure_screen(&info, 1.0);
  }();

  void SetUp() override { DensityTestDialog::clear_store(); }
  void TearDown() override { DensityTestDialog::clear_store(); }

  Dn::SizeLimits limits(const DensityTestDialog& d) const {
    return Dn::size_limits(measure.profile, measure.logical_w, measure.logical_h, d.minimumSizeHint());
  }
  QSize preferred() const {
    return measure.profile == "compact" ? QSize(460, 680) : QSize(660, 620);
  }
  static void show_and_settle(DensityTestDialog& d) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 100);  // the show's reflow and settle pass
  }
};

TEST_F(DensityDialog, FirstProfileBeforeWidgetsThenSizedAfterThem) {
  DensityTestDialog d;
  EXPECT_EQ(d.profile_when_widgets_built, measure.profile);
  ASSERT_EQ(d.height_calls.size(), 2u);
  EXPECT_EQ(d.height_calls[0].profile, measure.profile);
  EXPECT_EQ(d.height_calls[0].role, "cta");
  EXPECT_EQ(d.height_calls[0].selector, "QPushButton");
  EXPECT_EQ(d.height_calls[0].vertical, 0);
  EXPECT_EQ(d.height_calls[0].horizontal, 8);
  EXPECT_EQ(d.height_calls[0].border, std::nullopt);
  EXPECT_EQ(d.height_calls[1].role, "control");
  EXPECT_EQ(d.height_calls[1].selector, "QLineEdit");
  EXPECT_EQ(d.height_calls[1].border, 1);
  EXPECT_EQ(d.counts.guard_typing, 1);

  EXPECT_EQ(d._density_profile, measure.profile);
  EXPECT_EQ(d.property("orxDensityProfile").toString().toStdString(), measure.profile);
  EXPECT_TRUE(d.property("orxWindowSizingApplied").toBool());
  EXPECT_EQ(d.property("orxScreenLogicalWidth").toInt(), measure.logical_w);
  EXPECT_EQ(d.property("orxScreenNormalizedHeight").toInt(), measure.normalized_h);
  EXPECT_EQ(d.property("orxMinimumHintHeight").toInt(), d.minimumSizeHint().height());
  EXPECT_EQ(d._sized_screen_name, W::screen_name(screen));
  EXPECT_EQ(d.counts.save_size, 0);  // the first pass stores nothing

  const Dn::SizeLimits lim = limits(d);
  EXPECT_EQ(QSize(d._saved_width, d._saved_height), preferred());
  EXPECT_EQ(d.size(), Dn::limited_size(lim, preferred()));
  EXPECT_EQ(d.minimumSize(), QSize(lim.min_w, lim.min_h));
  EXPECT_EQ(d._preferred_window_size(), preferred());
  EXPECT_EQ(d._is_compact_screen(), measure.profile == "compact");
}

TEST_F(DensityDialog, StoredSizeOfTheProfileIsTakenWithinTheLimits) {
  DensityTestDialog::store_size(measure.profile, 500, 600);
  {
    DensityTestDialog d;
    EXPECT_EQ(d.size(), Dn::limited_size(limits(d), QSize(500, 600)));
  }
  DensityTestDialog::store_size(measure.profile, 5000, 5000);
  DensityTestDialog big;
  const Dn::SizeLimits lim = limits(big);
  EXPECT_EQ(big.size(), QSize(lim.cap_w, lim.cap_h));
  EXPECT_EQ(QSize(big._saved_width, big._saved_height), QSize(5000, 5000));
}

TEST_F(DensityDialog, ControlsThatRefuseTheProfileFailTheSizingPass) {
  DensityTestDialog d;
  const QSize before = d.size();
  const std::string other = measure.profile == "compact" ? "comfortable" : "compact";
  d._density_profile = other;
  d.reapply_issues = {"cta", "QLineEdit: too tall"};
  try {
    d._apply_window_size();
    FAIL() << "no failure";
  } catch (const orx::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Invalid density geometry: cta, QLineEdit: too tall");
  }
  EXPECT_EQ(d._density_profile, measure.profile);  // the widgets already carry the new profile
  EXPECT_EQ(d.size(), before);
}

TEST_F(DensityDialog, ProfileChangeStoresTheOldSizeOnlyAfterAFirstPass) {
  const std::string other = measure.profile == "compact" ? "comfortable" : "compact";
  // Before any pass has completed: nothing stored even though the profile changes.
  DensityTestDialog first(nullptr, [&](DensityTestDialog& d) { d._density_profile = other; });
  EXPECT_EQ(first.counts.save_size, 0);

  DensityTestDialog d;
  d.resize(d.width() + 10, d.height() + 10);
  d._density_profile = other;
  d._apply_window_size({.save_previous = false});
  EXPECT_EQ(d.counts.save_size, 0);

  d._density_profile = other;
  d._apply_window_size();
  ASSERT_EQ(d.saved_size_profiles, std::vector<std::string>{other});
  EXPECT_TRUE(DensityTestDialog::stored_size(other).has_value());
}

TEST_F(DensityDialog, PreserveUserSizeKeepsItWhileTheProfileStays) {
  DensityTestDialog::store_size(measure.profile, 470, 690);
  DensityTestDialog d;
  const QSize user(d.minimumWidth() + 37, d.minimumHeight() + 41);
  d.resize(user);
  const int loads = d.counts.load_size;
  EXPECT_TRUE(d._apply_window_size({.preserve_user_size = true}));
  EXPECT_EQ(d.size(), user);
  EXPECT_EQ(d.counts.load_size, loads);

  // The profile switches back to this screen's one: the stored size of the profile is taken.
  d._density_profile = measure.profile == "compact" ? "comfortable" : "compact";
  d._apply_window_size({.preserve_user_size = true, .save_previous = false});
  EXPECT_EQ(d.size(), Dn::limited_size(limits(d), QSize(470, 690)));
}

TEST_F(DensityDialog, ResetSizeForgetsOnlyThisProfileAndTakesThePreferredSize) {
  const std::string other = measure.profile == "compact" ? "comfortable" : "compact";
  DensityTestDialog::store_size(measure.profile, 500, 600);
  DensityTestDialog::store_size(other, 700, 700);
  DensityTestDialog d;
  EXPECT_EQ(d.size(), Dn::limited_size(limits(d), QSize(500, 600)));

  d._on_reset_size_clicked();
  EXPECT_FALSE(DensityTestDialog::stored_size(measure.profile).has_value());
  EXPECT_TRUE(DensityTestDialog::stored_size(other).has_value());
  EXPECT_TRUE(d.column_prefs_cache.empty());
  EXPECT_EQ(d.size(), Dn::limited_size(limits(d), preferred()));
  EXPECT_EQ(d.status_lbl->text(), orvex_i18n::tq("status_size_reset"));
  EXPECT_TRUE(d._resize_reflow_timer->isActive());
  EXPECT_TRUE(d._resize_settle_timer->isActive());
}

TEST_F(DensityDialog, ResetSizeStopsAtAFailedSizingWithoutReachingQt) {
  DensityTestDialog d;
  d.status_lbl->setText("before");
  d.reapply_issues = {"cta"};
  d._on_reset_size_clicked();  // logged, not thrown
  EXPECT_EQ(d.status_lbl->text(), "before");
  EXPECT_EQ(d.counts.clear_size, 1);
}

TEST_F(DensityDialog, FirstShowPlacesOnceAndQueuesOneScreenReflow) {
  DensityTestDialog d;
  d.move(40, 40);  // before the first show: no place-save timer, nothing saved
  EXPECT_TRUE(d._place_save_timer.isNull());
  EXPECT_FALSE(d._install_screen_change_hook());  // no native window yet: a later show tries again
  EXPECT_FALSE(d.property("orxScreenChangeHookInstalled").toBool());

  d.show();  // the show queues the reflow at once; check before any event runs
  EXPECT_TRUE(d._window_placed);
  EXPECT_EQ(d.counts.load_place, 1);
  EXPECT_TRUE(d.property("orxScreenChangeHookInstalled").toBool());
  EXPECT_TRUE(d._screen_reflow_pending);
  EXPECT_TRUE(d._screen_change_timer->isActive());
  const int reapplied = d.counts.reapply;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTest::qWait(orvex_data::SCREEN_REFLOW_DELAY_MS + 60);
  EXPECT_FALSE(d._screen_reflow_pending);
  EXPECT_EQ(d.counts.reapply, reapplied + 1);  // one sizing pass for the screen it is on

  // Screen-change signals in a burst: one pass 80 ms after the last.
  QWindow* handle = d.windowHandle();
  ASSERT_NE(handle, nullptr);
  for (int i = 0; i < 4; ++i) {
    Q_EMIT handle->screenChanged(screen);
    QTest::qWait(15);
  }
  EXPECT_EQ(d.counts.reapply, reapplied + 1);
  QTest::qWait(orvex_data::SCREEN_REFLOW_DELAY_MS + 60);
  EXPECT_EQ(d.counts.reapply, reapplied + 2);

  // Closed and shown again: no second placement, the hook stays, one reflow queued.
  d.close();
  d.show();
  EXPECT_EQ(d.counts.load_place, 1);
  EXPECT_FALSE(d._density_closing);
  EXPECT_TRUE(d._screen_reflow_pending);
  EXPECT_TRUE(d._screen_change_timer->isActive());
}

TEST_F(DensityDialog, ResizeBurstsAreGathered) {
  DensityTestDialog d;
  show_and_settle(d);
  const QSize base = d.size();

  // A drag with events 10 ms apart: one re-layout 40 ms and one settle pass 200 ms after the last.
  int reflows = d.counts.reflow_body, saves = d.counts.save_size;
  for (int i = 1; i <= 20; ++i) {
    d.resize(base.width() + i, base.height() + i);
    QTest::qWait(10);
  }
  EXPECT_EQ(d.counts.reflow_body, reflows);
  QTest::qWait(orvex_data::RESPONSIVE_REFLOW_DELAY_MS + 60);
  EXPECT_EQ(d.counts.reflow_body, reflows + 1);
  EXPECT_EQ(d.counts.save_size, saves);
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS);
  EXPECT_EQ(d.counts.reflow_body, reflows + 2);  // the settle pass re-lays out once more
  EXPECT_EQ(d.counts.save_size, saves + 1);
  EXPECT_EQ(DensityTestDialog::stored_size(d._density_profile),
            (std::pair<long long, long long>{d.width(), d.height()}));
  EXPECT_TRUE(d.updatesEnabled());

  // Events further apart than the re-layout delay: a re-layout after each, one settle pass.
  reflows = d.counts.reflow_body;
  saves = d.counts.save_size;
  for (int i = 1; i <= 3; ++i) {
    d.resize(base.width() - 5 * i, base.height() - 5 * i);
    QTest::qWait(orvex_data::RESPONSIVE_REFLOW_DELAY_MS + 50);
  }
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 60);
  EXPECT_EQ(d.counts.reflow_body, reflows + 3 + 1);
  EXPECT_EQ(d.counts.save_size, saves + 1);
}

TEST_F(DensityDialog, MaximisedDialogSavesItsPlaceButNotItsSize) {
  DensityTestDialog d;
  show_and_settle(d);
  const int saves = d.counts.save_size;
  d.showMaximized();
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 100);
  EXPECT_EQ(d.counts.save_size, saves);
  d._remember_window_place();
  EXPECT_GE(d.counts.save_place, 1);
  orx::Settings s;
  EXPECT_TRUE(s.get_bool(DensityTestDialog::key("place_max"), false));
}

TEST_F(DensityDialog, FullScreenDialogDoesNotSaveItsSize) {
  DensityTestDialog d;
  show_and_settle(d);
  const int saves = d.counts.save_size;
  d.showFullScreen();
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 100);
  ASSERT_TRUE(d.isFullScreen());
  d._remember_window_size();
  EXPECT_EQ(d.counts.save_size, saves);
}

// Console lines of the mixin: its debug lines (verbose mode only) and the error lines of its
// handlers, which contain every failure.
class DensityLines : public DensityDialog {
 protected:
  void SetUp() override {
    DensityDialog::SetUp();
    orx::platform::set_console_sink([this](std::string_view line) { console.emplace_back(line); });
  }
  void TearDown() override {
    orvex_data::DEBUG_VERBOSE = false;
    orx::platform::set_console_sink({});
    DensityDialog::TearDown();
  }
  std::vector<std::string> lines_with(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& l : console)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<std::string> console;
};

TEST_F(DensityLines, DebugLinesOnlyInVerboseMode) {
  { DensityTestDialog quiet; }
  EXPECT_TRUE(lines_with("UI profile=").empty());

  orvex_data::DEBUG_VERBOSE = true;
  // A stored place whose screen has gone: placed afresh, and the line still says a record was read.
  DensityTestDialog::store_place("unplugged", "30", "40", false);
  DensityTestDialog d;
  const std::string size = std::to_string(d.width()) + "x" + std::to_string(d.height());
  const std::string hint = std::to_string(d.property("orxMinimumHintWidth").toInt()) + "x" +
                           std::to_string(d.property("orxMinimumHintHeight").toInt());
  char dpr[16];
  std::snprintf(dpr, sizeof dpr, "%.2f", measure.dpr);
  EXPECT_EQ(lines_with("UI profile="),
            std::vector<std::string>{"[ORX] UI profile=" + measure.profile + " available=" +
                                     std::to_string(measure.logical_w) + "x" + std::to_string(measure.logical_h) +
                                     " dpr=" + dpr + " normalized_h=" + std::to_string(measure.normalized_h) +
                                     " window=" + size + " hint=" + hint});
  d.show();
  EXPECT_EQ(lines_with("Window placed"),
            std::vector<std::string>{"[ORX] Window placed on screen " + W::screen_name(screen) + " (saved=True)"});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

  d._on_reset_size_clicked();
  EXPECT_EQ(lines_with("Reset Size"),
            std::vector<std::string>{"[ORX] Reset Size applied: profile=" + measure.profile + " window=" +
                                     std::to_string(d.width()) + "x" + std::to_string(d.height()) +
                                     " settle=200ms"});
  EXPECT_TRUE(lines_with("ERROR").empty());

  DensityTestDialog::clear_store();
  DensityTestDialog fresh;
  fresh.show();
  EXPECT_EQ(lines_with("Window placed").back(),
            "[ORX] Window placed on screen " + W::screen_name(screen) + " (saved=False)");
}

TEST_F(DensityLines, HandlerFailuresAreLoggedAndGoNoFurther) {
  DensityTestDialog d;
  d.fail_load_place = true;
  show_and_settle(d);  // placement fails: logged, not retried, the dialog shows where it is
  EXPECT_TRUE(d._window_placed);
  EXPECT_TRUE(d.isVisible());

  d.fail_save_place = true;
  d.move(d.x() + 5, d.y() + 5);
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 80);

  d.fail_save_size = true;
  d.resize(d.width() + 5, d.height() + 5);
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 80);
  EXPECT_TRUE(d.updatesEnabled());

  d.reapply_issues = {"cta"};
  d._queue_screen_reflow();
  QTest::qWait(orvex_data::SCREEN_REFLOW_DELAY_MS + 60);
  EXPECT_FALSE(d._screen_reflow_pending);
  d._on_reset_size_clicked();

  EXPECT_EQ(lines_with("ERROR"), (std::vector<std::string>{
                                     "[ORX] ERROR: First window placement failed: settings store failed",
                                     "[ORX] ERROR: Window place save failed: settings store failed",
                                     "[ORX] ERROR: Window size save failed: settings store failed",
                                     "[ORX] ERROR: Screen density reflow failed: Invalid density geometry: cta",
                                     "[ORX] ERROR: Reset size failed: Invalid density geometry: cta",
                                 }));
  d.fail_save_place = d.fail_save_size = false;
  d.reapply_issues.clear();
}

TEST_F(DensityDialog, ClosingStopsEveryTimerAndEveryHandler) {
  DensityTestDialog d;
  show_and_settle(d);
  d.move(d.x() + 3, d.y() + 3);
  d.resize(d.width() + 3, d.height() + 3);
  QTest::qWait(5);
  ASSERT_FALSE(d._place_save_timer.isNull());

  d._stop_screen_reflow();
  for (QTimer* t : {d._screen_change_timer.data(), d._resize_reflow_timer.data(), d._resize_settle_timer.data(),
                    d._place_save_timer.data()})
    EXPECT_FALSE(t->isActive());

  const auto before = d.counts;
  d.resize(d.width() + 7, d.height() + 7);
  d.move(d.x() + 7, d.y() + 7);
  d._queue_screen_reflow();
  QTest::qWait(5);
  for (QTimer* t : {d._screen_change_timer.data(), d._resize_reflow_timer.data(), d._resize_settle_timer.data(),
                    d._place_save_timer.data()})
    EXPECT_FALSE(t->isActive());
  d._apply_resize_reflow();
  d._finish_resize_settle_redraw();
  d._remember_window_place();
  d._remember_window_size();
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 50);
  EXPECT_EQ(d.counts.reflow_body, before.reflow_body);
  EXPECT_EQ(d.counts.save_size, before.save_size);
  EXPECT_EQ(d.counts.save_place, before.save_place);
}

TEST_F(DensityDialog, StopWithoutAPlaceSaveTimerIsQuiet) {
  DensityTestDialog d;
  EXPECT_TRUE(d._place_save_timer.isNull());
  d._stop_screen_reflow();
  EXPECT_TRUE(d._density_closing);
  EXPECT_FALSE(d._resize_settle_timer->isActive());
}

// ---------------------------------------------------------------------------------------
// The mixin on a desktop of two named screens (a second run of this program): DISPLAY1 is
// compact, DISPLAY2 comfortable.

void settle(DensityTestDialog& d) {
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 100);
}

struct ChildStore {
  ScaleGuard scale{1.0};
  ChildStore() { DensityTestDialog::clear_store(); }
  ~ChildStore() { DensityTestDialog::clear_store(); }
};

const bool stored_place_registered = two_screens::child_test("TwoScreensChild", "DensityStoredPlace", [] {
  ChildStore store;
  QScreen* right = W::screen_named("DISPLAY2");
  ASSERT_NE(right, nullptr);
  QPoint where;
  {
    DensityTestDialog d;
    EXPECT_EQ(d._density_profile, "compact");
    EXPECT_EQ(d._sized_screen_name, "DISPLAY1");
    settle(d);
    const int saves = d.counts.save_place;
    for (int i = 0; i < 5; ++i) {  // a drag onto the right screen, events 10 ms apart
      d.move(right->availableGeometry().left() + 200 + 10 * i, 100 + i);
      QTest::qWait(10);
    }
    EXPECT_EQ(d.counts.save_place, saves);
    QTest::qWait(orvex_data::RESIZE_SETTLE_REDRAW_DELAY_MS + 80);
    EXPECT_EQ(d.counts.save_place, saves + 1);  // one save after the drag
    where = d.geometry().topLeft();
  }
  // The next dialog is sized for the remembered screen before it appears there, without
  // storing its first size under the other profile.
  DensityTestDialog next;
  EXPECT_EQ(next._density_profile, "compact");
  next.show();
  EXPECT_EQ(next._sized_screen_name, "DISPLAY2");
  EXPECT_EQ(next._density_profile, "comfortable");
  EXPECT_TRUE(next.saved_size_profiles.empty());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  EXPECT_EQ(next.geometry().topLeft(), where);
  EXPECT_EQ(next.size(), QSize(660, 620));
}, __FILE__, __LINE__);

const bool bad_place_registered = two_screens::child_test("TwoScreensChild", "DensityBadStoredPlace", [] {
  ChildStore store;
  struct Case {
    const char* screen;
    const char* x;
    const char* placed_on;
  };
  for (const Case& c : {Case{"DISPLAY2", "12.5", "DISPLAY2"}, Case{"DISPLAY2", "left", "DISPLAY2"},
                        Case{"DISPLAY9", "30", "DISPLAY1"}}) {
    DensityTestDialog::store_place(c.screen, c.x, "40", false);
    DensityTestDialog d;
    settle(d);
    // Not restored: centred afresh on the remembered screen when it is there, else on the
    // dialog's own screen, and sized for that screen.
    QScreen* screen = W::screen_named(c.placed_on);
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(d._sized_screen_name, c.placed_on) << c.screen << " " << c.x;
    EXPECT_LE(std::abs(d.frameGeometry().center().x() - area.center().x()), 1) << c.screen << " " << c.x;
    EXPECT_LE(std::abs(d.frameGeometry().center().y() - area.center().y()), 1) << c.screen << " " << c.x;
  }
}, __FILE__, __LINE__);

const bool switch_registered = two_screens::child_test("TwoScreensChild", "DensityFollowsTheScreen", [] {
  ChildStore store;
  DensityTestDialog::store_size("comfortable", 700, 650);
  DensityTestDialog d;
  settle(d);
  ASSERT_EQ(d._density_profile, "compact");
  const QSize compact_size = d.size();
  const std::size_t saved_before = d.saved_size_profiles.size();

  d.move(2300, 200);  // onto the comfortable screen: one reflow 80 ms after the screen change
  QTest::qWait(orvex_data::SCREEN_REFLOW_DELAY_MS + 120);
  EXPECT_EQ(d._density_profile, "comfortable");
  EXPECT_EQ(d.property("orxDensityProfile").toString(), "comfortable");
  EXPECT_EQ(d._sized_screen_name, "DISPLAY2");
  EXPECT_EQ(d.size(), QSize(700, 650));
  ASSERT_GT(d.saved_size_profiles.size(), saved_before);
  EXPECT_EQ(d.saved_size_profiles[saved_before], "compact");  // the old profile's size first
  EXPECT_EQ(DensityTestDialog::stored_size("compact"),
            (std::pair<long long, long long>{compact_size.width(), compact_size.height()}));
  EXPECT_EQ(d.cta_btn->height(), orvex_data::CTA_H_COMFORTABLE);
}, __FILE__, __LINE__);

TEST(TwoScreens, DensityFollowsTheDialogAcrossScreens) { two_screens::expect_passes("TwoScreensChild.Density*"); }

}  // namespace
