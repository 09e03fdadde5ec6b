// The update and preference views, and the editor, recipe and hide-list views.
#include "view_fixture.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>

namespace view_test {
namespace {

using orvex_widgets::PillGroup;

TEST_F(ViewTest, UpdateStateShowsItsLinesAndTheRightDownloadButton) {
  auto* notes = w<QLabel>("lbl_upd_notes");
  auto* download = w<QAbstractButton>("btn_upd_download");
  d->show_update_state(orx::Json::object());
  EXPECT_EQ(w<QLabel>("lbl_upd_state")->text(), "");
  EXPECT_TRUE(notes->isHidden());
  d->show_update_state({{"lines", {"New 2.0", "<b>fixes</b>"}}, {"state", "available"}, {"installed", false}});
  EXPECT_TRUE(download->isHidden());
  EXPECT_FALSE(notes->isHidden());
  EXPECT_EQ(notes->textFormat(), Qt::PlainText);  // release notes are never markup
  d->show_update_state({{"state", "available"}, {"full_install", true}});
  EXPECT_FALSE(download->isHidden());
  EXPECT_EQ(download->text(), "Open download page");
  EXPECT_EQ(d->_upd_download_icon, QString("site"));
  d->show_update_state({{"state", "available"}, {"installed", true}, {"busy", true}});
  EXPECT_FALSE(download->isHidden());
  EXPECT_FALSE(download->isEnabled());
  EXPECT_FALSE(w<QWidget>("btn_upd_check")->isEnabled());
  EXPECT_EQ(download->text(), "Download update");
}

TEST_F(ViewTest, PreferencesReadBackAndSkipBadValues) {
  auto* width = w<QSpinBox>("spin_res_fixed_w");
  auto* tabs = w<QTabBar>("settings_tabs");
  auto* format = w<PillGroup>("cmb_format");
  width->setValue(800);
  struct Case {
    const char* name;
    orx::Json value;
    std::function<bool()> holds;
  } cases[] = {
      {"res_fixed_w", 0, [&] { return width->value() == 800; }},
      {"res_fixed_w", -5, [&] { return width->value() == 800; }},
      {"res_fixed_w", "abc", [&] { return width->value() == 800; }},
      {"res_fixed_w", " 1920 ", [&] { return width->value() == 1920; }},
      {"res_fixed_w", 1280.9, [&] { return width->value() == 1280; }},
      {"out_format", "png", [&] { return format->currentIndex() == 0; }},
      {"out_format", "PNG", [&] { return format->currentIndex() == 1; }},
      {"settings_tab", 2, [&] { return tabs->currentIndex() == 2; }},
      {"settings_tab", 7, [&] { return tabs->currentIndex() == 2; }},   // outside the tabs: skipped
      {"settings_tab", -1, [&] { return tabs->currentIndex() == 2; }},
      {"res_mode", true, [&] { return w<PillGroup>("cmb_res_mode")->currentIndex() == 1; }},
      {"auto_sync", "", [&] { return !w<QAbstractButton>("chk_auto_sync")->isChecked(); }},
      {"auto_sync", 1, [&] { return w<QAbstractButton>("chk_auto_sync")->isChecked(); }},
      {"layer_name", 12, [&] { return w<QLineEdit>("txt_layer_name")->text() == "12"; }},
  };
  for (auto& c : cases) {
    d->apply_preferences({{c.name, c.value}});
    EXPECT_TRUE(c.holds()) << c.name << " " << c.value.dump();
  }
  // Signals stay live: the tab set's change reached its listeners.
  QSignalSpy changed(tabs, &QTabBar::currentChanged);
  d->apply_preferences({{"settings_tab", 0}});
  EXPECT_EQ(changed.count(), 1);
  // An unknown name fails at its entry; earlier entries stay applied.
  EXPECT_THROW(d->apply_preferences({{"hud", true}, {"nope", 1}, {"auto_layer", true}}), orx::KeyError);
  EXPECT_TRUE(w<QAbstractButton>("hud_toggle")->isChecked());
  EXPECT_FALSE(w<QAbstractButton>("chk_auto_layer")->isChecked());
  const orx::Json read = d->read_preferences();
  EXPECT_EQ(read.size(), 14u);
  EXPECT_EQ(read["res_fixed_w"], 1280);
  EXPECT_EQ(read["out_format"], "PNG");
  TestViewDialog bare({"chk_viewport_vis"});
  EXPECT_FALSE(bare.read_preferences().contains("viewport_vis"));
}

TEST_F(ViewTest, LanguageModeGuideAndSwitchViews) {
  auto* lang = w<orvex_widgets::LanguageSwitch>("lang_combo");
  QSignalSpy lang_changed(lang, &orvex_widgets::LanguageSwitch::currentIndexChanged);
  d->show_language("en");
  EXPECT_EQ(lang->currentIndex(), 1);
  d->show_language("fr");
  EXPECT_EQ(lang->currentIndex(), 0);
  EXPECT_EQ(lang_changed.count(), 0);
  d->show_view_mode("list");
  EXPECT_TRUE(w<QAbstractButton>("btn_list")->isChecked());
  d->show_view_mode("tiles");
  EXPECT_FALSE(w<QAbstractButton>("btn_list")->isChecked() || w<QAbstractButton>("btn_grid")->isChecked());
  auto* guide = w<QAbstractButton>("guide_toggle");
  guide->setChecked(true);
  QSignalSpy guide_toggled(guide, &QAbstractButton::toggled);
  d->show_quick_guide(false);
  EXPECT_FALSE(guide->isChecked());
  EXPECT_EQ(guide_toggled.count(), 0);
  EXPECT_TRUE(w<QWidget>("onboarding_bar")->isHidden());
  TestViewDialog bare({"chk_update_auto", "chk_auto_sync", "hud_toggle", "btn_test_render"});
  EXPECT_TRUE(bare.is_update_auto_on());
  EXPECT_FALSE(bare.is_auto_sync_on());
  EXPECT_FALSE(bare.is_hud_on());
  bare.set_camera_actions_enabled(false);
  EXPECT_FALSE(bare.opt<QWidget>("btn_goto_ai")->isEnabled());
}

TEST_F(ViewTest, HideListHeightRowsAndBoundRemoval) {
  auto rows = [](int n) {
    std::vector<orvex_host::HideRow> out;
    for (int i = 0; i < n; ++i)
      out.push_back({{{"kind", "layer"}, {"index", i}, {"name", "L" + std::to_string(i)}}, "detail", "Remove"});
    return out;
  };
  // px(26) x rows + px(10), with 2 to 8 rows counted: 2 x 26 + 10 = 62 for an empty or one-row list.
  auto* scroll = w<QWidget>("vis_scroll");
  auto* list = qobject_cast<QBoxLayout*>(d->member("vis_list_layout"));
  for (const auto& [n, height] : std::initializer_list<std::pair<int, int>>{{0, 62}, {1, 62}, {5, 140}, {12, 218}}) {
    d->show_hide_list(7, rows(n), true);
    EXPECT_EQ(scroll->maximumHeight(), height) << n;
    EXPECT_EQ(d->_vis_item_count, n);
    EXPECT_EQ(d->_vis_rows.size(), std::size_t(n));
    EXPECT_EQ(w<QWidget>("lbl_vis_empty")->isHidden(), n != 0);
    EXPECT_EQ(list->count(), n + 2);  // empty label, rows, stretch last
    EXPECT_NE(list->itemAt(list->count() - 1)->spacerItem(), nullptr);
  }
  d->show_hide_list(9, rows(3), false, false);
  EXPECT_EQ(list->count(), 5);  // the 12 old rows left the layout at once
  EXPECT_EQ(list->itemAt(1)->widget(), d->_vis_rows[0].data());
  EXPECT_FALSE(w<QAbstractButton>("vis_toggle_sw")->isChecked());
  EXPECT_FALSE(w<QWidget>("btn_vis_more")->isEnabled());
  d->_selected_cam_handle = 11;  // another camera picked since
  Q_EMIT d->_vis_rows[2]->removeRequested("layer", 2);
  ASSERT_EQ(d->visibility.removals.size(), 1u);
  EXPECT_EQ(d->visibility.removals[0].handle, std::optional<Handle>(9));
  EXPECT_EQ(d->visibility.removals[0].index, 2);
}

TEST_F(ViewTest, EditorShowsValuesWithoutRunningTheirHandlers) {
  auto* wspin = w<QSpinBox>("w_spin");
  QSignalSpy w_changed(wspin, &QSpinBox::valueChanged);
  d->show_editor_resolution(1920, 1080);
  EXPECT_EQ(wspin->value(), 1920);
  EXPECT_NEAR(d->_locked_ratio, 1.7777777, 1e-6);
  EXPECT_FALSE(d->_editor_res_is_default);
  EXPECT_EQ(w_changed.count(), 0);
  d->show_editor_resolution(800, 0, true);
  EXPECT_EQ(d->_locked_ratio, 1.0);
  EXPECT_TRUE(d->_editor_res_is_default);
  EXPECT_EQ(d->editor_resolution(), std::make_pair(800, 0));

  auto* guide = w<PillGroup>("guide_combo");
  QSignalSpy guide_changed(guide, &PillGroup::currentIndexChanged);
  d->show_editor_guide("Golden Ratio");
  d->show_editor_guide("golden ratio");
  d->show_editor_guide("");
  EXPECT_EQ(guide->currentIndex(), 2);
  EXPECT_EQ(guide_changed.count(), 0);

  auto* env = w<QAbstractButton>("env_toggle_sw");
  env->setChecked(true);
  QSignalSpy env_toggled(env, &QAbstractButton::toggled);
  d->show_recipe_editor(false, "", 0, 1, true);
  EXPECT_FALSE(env->isChecked());
  EXPECT_EQ(env_toggled.count(), 0);
  EXPECT_TRUE(w<QWidget>("w_env_opts")->isHidden());
  EXPECT_EQ(w<QDoubleSpinBox>("spin_env_int")->value(), 1.0);
  EXPECT_TRUE(w<QAbstractButton>("vis_toggle_sw")->isChecked());
  d->show_recipe_editor(true, "/maps/<sky>.hdr", 90, 2, false);
  EXPECT_EQ(w<QLineEdit>("txt_hdri")->toolTip(), "<qt>/maps/&lt;sky&gt;.hdr</qt>");
  EXPECT_EQ(d->take_calls(),
            (std::vector<std::string>{"_sync_ratio_combo", "_on_editor_resolution_shown", "_sync_ratio_combo",
                                      "_on_editor_resolution_shown", "_update_preview_frame", "_update_preview_frame",
                                      "_update_preview_frame", "_sync_recipe_rows", "_sync_recipe_rows"}));
}

TEST_F(ViewTest, AThrowingHookLeavesNoWidgetDeaf) {
  class Throwing : public TestViewDialog {
   public:
    void _sync_ratio_combo() override { throw orx::RuntimeError("pill sync failed"); }
  } t;
  EXPECT_THROW(t.show_editor_resolution(10, 10), orx::RuntimeError);
  EXPECT_FALSE(t.opt<QWidget>("w_spin")->signalsBlocked());
  EXPECT_FALSE(t.opt<QWidget>("h_spin")->signalsBlocked());
}

}  // namespace
}  // namespace view_test
