// Keeping ticked shots over the scripted host side: order, names, options, the close and the
// status; a failing keep; and the ticks that decide what is kept.
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/tests/run_fixture.h"
#include "ui_base/orx_modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <QSignalSpy>

#include <cmath>
#include <filesystem>

namespace run_test {
namespace {

struct KeepCall {
  std::vector<std::string> keys;
  std::string cls, prefix, layer, mode;
  bool use_layer = false;
};

class KeepTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    orvex_i18n::set_lang("en");
    ui::host_side().keep_shots = [this](const ui::KeepItems& items, const std::string& cls, const std::string& prefix,
                                        const std::string& layer, bool use_layer, const std::string& mode) {
      KeepCall c{{}, cls, prefix, layer, mode, use_layer};
      for (const auto& [k, s] : items) c.keys.push_back(k);
      calls.push_back(c);
      if (keep_raises) throw std::runtime_error("the host refused");
      std::vector<rmax::KeptCamera> out;
      for (const auto& [k, s] : items) out.push_back({static_cast<rv::Key>(100 + out.size()), prefix + k, s});
      return out;
    };
  }
  std::vector<KeepCall> calls;
  bool keep_raises = false;
};

TEST_F(KeepTest, TicksAgreeEverywhereAndMissedShotsNeverTick) {
  run_to_done();
  QSignalSpy spy(dlg->cards.at("frontal")->check, &QCheckBox::toggled);
  dlg->thumbs.at("frontal")->check->click();  // ticked from the strip
  EXPECT_TRUE(dlg->checked.count("frontal"));
  EXPECT_TRUE(dlg->cards.at("frontal")->check->isChecked());
  EXPECT_EQ(spy.count(), 0) << "the sync emits nothing";
  dlg->_select("frontal");
  EXPECT_TRUE(dlg->cb_big_keep->isChecked());
  dlg->cb_big_keep->click();
  EXPECT_FALSE(dlg->thumbs.at("frontal")->check->isChecked());
  EXPECT_EQ(dlg->btn_keep->text(), QString("Keep 1 shots"));

  // The missed shot: by its box, by Space and by tick-all it stays unticked.
  dlg->cards.at("context")->check->setEnabled(true);
  dlg->cards.at("context")->check->click();
  EXPECT_FALSE(dlg->cards.at("context")->check->isChecked());
  dlg->_select("context");
  dlg->_toggle_current();
  dlg->_on_tick_all();
  EXPECT_EQ(dlg->checked, (std::set<std::string>{"hero34", "frontal", "detail", "alt1", "alt2"}));
  dlg->_on_tick_all();
  EXPECT_TRUE(dlg->checked.empty());
  EXPECT_FALSE(dlg->btn_keep->isEnabled());
  EXPECT_EQ(dlg->btn_keep->toolTip(), QString("Tick at least one shot to keep."));
  dlg->_on_keep();
  EXPECT_TRUE(calls.empty()) << "nothing ticked keeps nothing";
}

TEST_F(KeepTest, KeepsInDisplayOrderThenClosesAndReports) {
  run_to_done();
  dlg->show();
  host->_cam_setup_prefs = orx::Json{{"prefix", ""}, {"width", 1080}, {"height", 1920}};
  for (const char* k : {"alt2", "detail", "hero34"}) dlg->_set_checked(k, true);
  dlg->_select("detail", true);  // shown in the viewport
  ASSERT_EQ(dlg->viewing, "detail");
  const int restores = pv.restores;
  dlg->_on_keep();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].keys, (std::vector<std::string>{"hero34", "detail", "alt2"}));
  EXPECT_EQ(calls[0].cls, "Physical");
  EXPECT_EQ(calls[0].prefix, "Orvex_") << "an empty prefix takes the default";
  EXPECT_EQ(calls[0].mode, "interior");
  EXPECT_EQ(pv.restores, restores + 1);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(dlg->viewing);
  EXPECT_EQ(host->_target_new_camera, "Orvex_hero34");
  ASSERT_FALSE(host->refreshes.empty());
  ASSERT_FALSE(host->statuses.empty());
  EXPECT_EQ(host->statuses.back(), QString("Created 3 cameras from Camera suggestions: Orvex_hero34, Orvex_detail, "
                                           "Orvex_alt2. Ctrl+Z to undo."));
  EXPECT_EQ(guard_removals, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dlg->tmp)) << "the close deletes the pictures";
}

TEST_F(KeepTest, AFailedKeepWarnsAndTheCaptureGoesOn) {
  keep_raises = true;
  dlg->start(ui::host_side().selected_targets());
  while (dlg->phase == "planning") tick();
  tick();  // one picture of three
  ASSERT_EQ(dlg->phase, "previews");
  dlg->show();
  const long long logged = log_count("Smart camera keep failed: the host refused");
  QString box_text;
  orx_modal::ScopedAnswers answers({[&](QWidget& modal) {
    box_text = static_cast<QMessageBox&>(modal).text();
    EXPECT_EQ(static_cast<QMessageBox&>(modal).icon(), QMessageBox::Warning);
    EXPECT_EQ(modal.windowTitle(), QString("Camera suggestions"));
    ASSERT_TRUE(orx_modal::click_button(modal, QStringLiteral("OK")));
  }});
  dlg->_on_keep();
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(box_text, QString("The cameras could not be created (see the log). The scene is unchanged."));
  EXPECT_EQ(log_count("Smart camera keep failed: the host refused") - logged, 1);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->items.size(), 4u);
  // The capture stopped by the keep goes on with the two shots still without a picture.
  EXPECT_EQ(dlg->queue, (std::deque<std::string>{"frontal", "detail"}));
  tick();
  tick();
  tick();
  EXPECT_EQ(dlg->phase, "alts");
}

TEST_F(KeepTest, SetResolutionsSkipsUnusableAspects) {
  std::vector<rmax::KeptCamera> made;
  for (const double a : {1.5, 0.0, std::nan("")}) made.push_back({static_cast<rv::Key>(made.size() + 1), "c", placed(0, "level", a)});
  const long long two = log_count("Smart camera resolution for 2 failed: ");
  const long long three = log_count("Smart camera resolution for 3 failed: ");
  EXPECT_EQ(ui::RevirAzoDialog::_set_resolutions(made, 1920, 1080), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(log_count("Smart camera resolution for 2 failed: ") - two, 1);
  EXPECT_EQ(log_count("Smart camera resolution for 3 failed: ") - three, 1);
}

}  // namespace
}  // namespace run_test
