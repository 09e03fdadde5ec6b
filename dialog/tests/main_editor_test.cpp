// The resolution editor's sizes, pills and debounced save, host-less.
#include "main_fixture.h"

#include "widgets/orvex_widgets.h"

#include <QAbstractButton>
#include <QSpinBox>

namespace main_test {
namespace {

class EditorTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    ws = w<QSpinBox>("w_spin");
    hs = w<QSpinBox>("h_spin");
    ratio = w<orvex_widgets::PillGroup>("ratio_combo");
    presets = w<orvex_widgets::PillGroup>("res_presets");
    lock = w<QAbstractButton>("btn_lock");
    ASSERT_TRUE(ws && hs && ratio && presets && lock);
  }
  void size(int width, int height) {
    ws->blockSignals(true);
    hs->blockSignals(true);
    ws->setValue(width);
    hs->setValue(height);
    ws->blockSignals(false);
    hs->blockSignals(false);
  }
  std::pair<int, int> shown() const { return {ws->value(), hs->value()}; }

  QSpinBox *ws = nullptr, *hs = nullptr;
  orvex_widgets::PillGroup *ratio = nullptr, *presets = nullptr;
  QAbstractButton* lock = nullptr;
};

TEST_F(EditorTest, RatioAndPresetPillsGiveTheirSizes) {
  struct Case {
    std::pair<int, int> from;
    void (OrvexDialog::*pick)(int);
    int index;
    std::pair<int, int> to;
  };
  const Case cases[] = {
      {{1920, 1080}, &OrvexDialog::_on_ratio_changed, 1, {1920, 1440}},  // 4:3
      {{1920, 1080}, &OrvexDialog::_on_ratio_changed, 3, {1080, 1920}},  // 9:16
      {{1920, 1080}, &OrvexDialog::_on_ratio_changed, 8, {1920, 817}},   // 2.35:1, truncated
      {{1920, 1080}, &OrvexDialog::_on_ratio_changed, 9, {1920, 1080}},  // Custom changes nothing
      {{512, 5}, &OrvexDialog::_on_res_preset_changed, 0, {1280, 12}},    // 12.5 to even
      {{1920, 1080}, &OrvexDialog::_on_res_preset_changed, 3, {3840, 2160}},
      {{1080, 1920}, &OrvexDialog::_on_res_preset_changed, 0, {720, 1280}},
  };
  for (const Case& c : cases) {
    size(c.from.first, c.from.second);
    (d.get()->*c.pick)(c.index);
    EXPECT_EQ(shown(), c.to) << c.from.first << "x" << c.from.second << " pill " << c.index;
  }
  size(1920, 1080);
  d->_on_ratio_changed(8);
  EXPECT_DOUBLE_EQ(d->_locked_ratio, 2.35);
  EXPECT_EQ(presets->currentIndex(), 1);  // FHD follows the long edge
  EXPECT_FALSE(d->_pending_res_update);   // no camera selected: nothing queued
}

TEST_F(EditorTest, LockedRatioCouplesTheSidesAndPillsFollowTheNumbers) {
  size(1920, 1080);
  d->_locked_ratio = 16.0 / 9.0;
  lock->setChecked(true);
  ws->setValue(1000);
  EXPECT_EQ(hs->value(), 562);
  hs->setValue(1000);
  EXPECT_EQ(ws->value(), 1777);

  struct Sync {
    std::pair<int, int> size;
    int ratio, preset;
  };
  for (const Sync& s : {Sync{{1366, 768}, 0, -1}, Sync{{2560, 1080}, 9, 2}, Sync{{1921, 1080}, 0, -1},
                        Sync{{1080, 1920}, 3, 1}}) {
    size(s.size.first, s.size.second);
    d->_sync_ratio_combo();
    d->_sync_res_presets();
    EXPECT_EQ(ratio->currentIndex(), s.ratio) << s.size.first << "x" << s.size.second;
    EXPECT_EQ(presets->currentIndex(), s.preset) << s.size.first << "x" << s.size.second;
  }
}

TEST_F(EditorTest, EditsWithinTheDelayCommitOnceWithTheLastValuesAndClosingKeepsTheLastOne) {
  QTest::qWait(100);  // the first fill of the list has run
  d->_selected_cam_handle = 1001;
  lock->setChecked(false);
  ws->setValue(1000);
  ws->setValue(1100);
  hs->setValue(700);
  ASSERT_TRUE(d->_pending_res_update);
  EXPECT_EQ((*d->_pending_res_update)["width"], 1100);
  EXPECT_EQ((*d->_pending_res_update)["height"], 700);
  EXPECT_EQ(d->_res_update_generation, 3);
  EXPECT_TRUE(d->_res_timer->isActive());
  QTest::qWait(900);
  EXPECT_FALSE(d->_pending_res_update);

  // A size edited just before an accepted close is stored, not dropped with the timer.
  ws->setValue(1200);
  ASSERT_TRUE(d->_pending_res_update);
  d->show();
  EXPECT_TRUE(d->close());
  EXPECT_FALSE(d->_pending_res_update);
}

}  // namespace
}  // namespace main_test
