// The detail panel's behaviour after the build: the detail tabs with and without the AI
// switches, the note panel and note line, the tab marks, the AI panels made once, the
// lens-shift banner's texts, and tearing the dialog down with events still pending.
#include "layout_fixture.h"

#include "core/orx_error.h"
#include "widgets/orvex_widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace layout_test {
namespace {

using namespace orvex_widgets;
using orvex_layout::DialogLayoutMixin;
using Names = std::vector<std::string>;

class LayoutDetailTest : public LayoutTest {
 protected:
  bool shown(const char* name) { return !w(name)->isHidden(); }
  QString tab_text(int index) { return w<PillGroup>("detail_tabs")->itemText(index); }
};

TEST_F(LayoutDetailTest, EachTabShowsOnlyItsSectionsAndTheGoToAiButtonFollows) {
  build();
  struct Case {
    int index;
    Names visible;
    bool indiv, recipe, go_ai;
  };
  const Names all{"sec_frame", "sec_align", "sec_dynamic", "sec_env", "sec_vis", "sec_post", "w_recipe_actions", "sec_ai"};
  for (const Case& c : {Case{DialogLayoutMixin::DETAIL_TAB_AI, {"sec_ai"}, false, true, false},
                        Case{DialogLayoutMixin::DETAIL_TAB_RECIPE, {"sec_env", "sec_vis", "sec_post", "w_recipe_actions"},
                             false, true, true},
                        Case{DialogLayoutMixin::DETAIL_TAB_LENS, {"sec_dynamic"}, true, false, true},
                        Case{7, {"sec_frame", "sec_align"}, true, false, true}}) {
    SCOPED_TRACE(c.index);
    d->show_detail_tab(c.index);
    for (const std::string& name : all) {
      const bool want = std::find(c.visible.begin(), c.visible.end(), name) != c.visible.end();
      EXPECT_EQ(shown(name.c_str()), want) << name;
    }
    EXPECT_EQ(shown("w_indiv"), c.indiv);
    EXPECT_EQ(shown("w_recipe"), c.recipe);
    EXPECT_EQ(shown("btn_goto_ai"), c.go_ai);
    EXPECT_EQ(d->_strip_goto_want, c.go_ai);
  }
  EXPECT_EQ(d->_detail_tab, DialogLayoutMixin::DETAIL_TAB_FRAME);  // 7 is no tab
  EXPECT_EQ(w<PillGroup>("detail_tabs")->currentIndex(), 0);

  // A click on the row selects through the same path.
  w<PillGroup>("detail_tabs")->buttons()[2]->click();
  EXPECT_EQ(d->_detail_tab, DialogLayoutMixin::DETAIL_TAB_RECIPE);
  EXPECT_TRUE(shown("sec_env"));
}

TEST_F(LayoutDetailTest, AccessibleNamesFollowTheStripOnlyWhileTheDialogIsShown) {
  build();
  auto* go = w<QToolButton>("btn_goto_ai");
  go->setAccessibleName(QStringLiteral("marker"));
  d->show_detail_tab(DialogLayoutMixin::DETAIL_TAB_AI);  // hidden dialog: no accessibility pass
  EXPECT_TRUE(go->isHidden());
  EXPECT_EQ(go->accessibleName(), QStringLiteral("marker"));
  d->show();
  d->show_detail_tab(DialogLayoutMixin::DETAIL_TAB_FRAME);
  EXPECT_FALSE(go->isHidden());
  EXPECT_NE(go->accessibleName(), QStringLiteral("marker"));
}

TEST_F(LayoutDetailTest, WithoutTheAiPromptTheAiTabFallsBackAndTheStripIsLeftAlone) {
  orvex_layout::testing::set_features(false, false);
  build();
  EXPECT_EQ(w("btn_goto_ai"), nullptr);
  d->show_detail_tab(DialogLayoutMixin::DETAIL_TAB_AI);
  EXPECT_EQ(d->_detail_tab, DialogLayoutMixin::DETAIL_TAB_FRAME);
  EXPECT_FALSE(d->_strip_goto_want.has_value());
  d->sync_ai_words();
  EXPECT_EQ(w<QLabel>("lbl_onboarding")->text().toStdString(), orvex_i18n::t("onboarding_tip"));
}

TEST_F(LayoutDetailTest, AnOpenEditModeKeepsTheGoToAiButtonHidden) {
  build();
  d->show_detail_tab(DialogLayoutMixin::DETAIL_TAB_AI);
  d->_edit_on = orx::Json{{"handle", 5}};
  d->show_detail_tab(DialogLayoutMixin::DETAIL_TAB_FRAME);
  EXPECT_EQ(d->_strip_goto_want, true);
  EXPECT_FALSE(shown("btn_goto_ai"));
}

TEST_F(LayoutDetailTest, TheSetFooterIsRefreshedOnlyOnceTheFooterHasItsReasonLabel) {
  build();
  d->ui.erase("lbl_set_why");  // a footer without the image-set parts
  d->ui.erase("btn_set_draw_all");
  const int before = dialog_test::footer_syncs();
  d->show_detail_tab(1);
  EXPECT_EQ(dialog_test::footer_syncs(), before);
  QLabel why;
  QPushButton draw;
  d->ui["lbl_set_why"] = &why;
  d->ui["btn_set_draw_all"] = &draw;
  d->show_detail_tab(2);
  EXPECT_EQ(dialog_test::footer_syncs(), before + 1);
  d->ui.erase("btn_set_draw_all");  // a footer without the set button
  d->sync_set_footer();
  EXPECT_EQ(dialog_test::footer_syncs(), before + 1);
}

TEST_F(LayoutDetailTest, AiWordsAreSetAndTheIconBuiltOnce) {
  build();
  auto* go = w<QToolButton>("btn_goto_ai");
  go->setProperty("orxStripIcon", QStringLiteral("other"));
  d->sync_ai_words();
  const qint64 key = go->icon().cacheKey();
  d->sync_ai_words();
  EXPECT_EQ(go->icon().cacheKey(), key);
  EXPECT_EQ(go->property("orxStripIcon").toString(), QStringLiteral("ai_render"));
  EXPECT_EQ(go->property("orxTipKey").toString(), QStringLiteral("tt_goto_ai"));
  EXPECT_EQ(go->text().toStdString(), orvex_i18n::t("btn_goto_ai"));
  EXPECT_EQ(w<QLabel>("lbl_onboarding")->text().toStdString(), orvex_i18n::t("onboarding_tip_ai"));
}

TEST_F(LayoutDetailTest, NotePanelAndNoteLineFollowTheColumnsTheSelectionAndTheBoard) {
  build();
  struct Case {
    bool selected, three, board, edit;
    bool panel, line;
  };
  auto* prop = w<QBoxLayout>("prop_layout");
  for (const Case& c : {Case{false, true, false, false, false, false}, Case{true, false, true, false, false, true},
                        Case{true, true, false, false, true, false}, Case{true, true, true, false, false, false},
                        Case{true, true, false, true, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.selected << c.three << c.board << c.edit);
    d->_selected_cam_handle = c.selected ? std::optional<orvex_host::Handle>(42) : std::nullopt;
    d->_three_columns = c.three;
    d->_center_board_on = c.board;
    d->_edit_on = c.edit ? orx::Json{{"on", true}} : orx::Json();
    d->_sync_note_widgets();
    EXPECT_EQ(shown("w_note"), c.panel);
    EXPECT_EQ(shown("lbl_note_line"), c.line);
    EXPECT_EQ(prop->stretch(prop->count() - 1), c.panel ? 0 : 1);
    d->_sync_note_widgets();  // again: nothing changes
    EXPECT_EQ(shown("w_note"), c.panel);
  }
}

TEST_F(LayoutDetailTest, NoteSyncBeforeTheDetailPanelIsBuiltFailsWithItsError) {
  d = std::make_unique<LayoutHost>(false);
  EXPECT_THROW(d->_sync_note_widgets(), orx::RuntimeError);
  EXPECT_FALSE(d->_note_panel_wanted());
}

TEST_F(LayoutDetailTest, TabMarksKeepEachOtherAndFollowTheLanguage) {
  build();
  const QString dot = QStringLiteral(" \u2022");
  d->refresh_detail_tab_marks(true);
  EXPECT_EQ(tab_text(2), QString::fromStdString(orvex_i18n::t("dtab_recipe")) + dot);
  EXPECT_EQ(tab_text(3), QString::fromStdString(orvex_i18n::t("dtab_ai")));
  d->refresh_detail_tab_marks(std::nullopt, true);
  EXPECT_EQ(tab_text(2), QString::fromStdString(orvex_i18n::t("dtab_recipe")) + dot);
  EXPECT_EQ(tab_text(3), QString::fromStdString(orvex_i18n::t("dtab_ai")) + dot);
  orvex_i18n::set_lang("vi");
  d->refresh_detail_tab_marks();
  EXPECT_EQ(tab_text(3), QString::fromStdString(orvex_i18n::t("dtab_ai")) + dot);
  d->refresh_detail_tab_marks(false, false);
  EXPECT_EQ(tab_text(2), QString::fromStdString(orvex_i18n::t("dtab_recipe")));
  orvex_i18n::set_lang("en");
}

TEST_F(LayoutDetailTest, TabMarksWithoutAnAiTabOrBeforeTheRowIsBuilt) {
  orvex_layout::testing::set_features(false, false);
  build();
  d->refresh_detail_tab_marks(true, true);
  EXPECT_EQ(w<PillGroup>("detail_tabs")->count(), 3);
  EXPECT_TRUE(tab_text(2).endsWith(QStringLiteral(" \u2022")));
  EXPECT_TRUE(w<QLabel>("lbl_onboarding")->text().isEmpty());  // no word sync without an AI tab

  d = std::make_unique<LayoutHost>(false);
  d->refresh_detail_tab_marks(true);
  EXPECT_FALSE(d->_detail_tab_marks.has_value());  // lost, not stored
}

TEST_F(LayoutDetailTest, AiPanelAndHubAreMadeOnceAndAMissingModuleIsAnError) {
  build();
  EXPECT_EQ(d->_ai_panel(), d->_ai_panel());
  EXPECT_EQ(d->_ai_hub(), d->_ai_hub());
  EXPECT_EQ(d->_ai_panel()->parent(), d.get());

  auto saved = orvex_layout::ai_links();
  orvex_layout::ai_links() = {};
  LayoutHost bare(false);
  orvex_layout::ai_links() = {};  // the host installed its test links
  EXPECT_THROW(bare._ai_panel(), orx::RuntimeError);
  EXPECT_THROW(bare._ai_hub(), orx::RuntimeError);
  bare.ui["btn_set_draw_all"] = &bare;
  EXPECT_NO_THROW(bare.sync_set_footer());
  orvex_layout::ai_links() = saved;
}

TEST_F(LayoutDetailTest, ShiftFixTextsFollowTheLanguageAndTheControllerRefreshes) {
  build();
  EXPECT_EQ(w<QPushButton>("btn_shift_fix_all")->text().toStdString().find("{n}"), std::string::npos);
  orvex_i18n::set_lang("vi");
  d->retranslate_shift_fix();
  EXPECT_EQ(w<QPushButton>("btn_shift_fix")->text().toStdString(), orvex_i18n::t("btn_shift_fix"));
  EXPECT_EQ(w<QPushButton>("btn_shift_fix_ignore")->toolTip().toStdString(), orvex_i18n::t("tt_shift_fix_ignore"));
  EXPECT_EQ(w<QLabel>("lbl_shift_fix")->text().toStdString(), orvex_i18n::t("shift_fix_note"));
  EXPECT_EQ(d->take_calls(), (Names{"refresh_shift_fix"}));
  orvex_i18n::set_lang("en");

  d->show_shift_fix(true, 3);  // the view's operation on the banner built here
  EXPECT_TRUE(shown("w_shift_fix_box"));
  EXPECT_TRUE(w<QPushButton>("btn_shift_fix_all")->text().contains(QStringLiteral("3")));
}

TEST_F(LayoutDetailTest, ZoomFollowsTheImageOrTheBoard) {
  build();
  for (auto [image, board, enabled] : {std::tuple{true, false, true}, std::tuple{false, false, false},
                                       std::tuple{false, true, true}}) {
    d->_center_board_on = board;
    d->_on_preview_image_changed(image);
    EXPECT_EQ(w("btn_zoom_preview")->isEnabled(), enabled);
  }
}

TEST_F(LayoutDetailTest, TearingDownWithResizesPendingReachesNoDeadHandler) {
  build();
  d->resize(900, 700);
  d->show();
  QApplication::processEvents();
  EXPECT_NE(d->take_calls(), Names{});  // the rows' resizes reached the dialog's filter
  // A hooked widget that outlives the dialog, its callback reaching into the dialog.
  auto outside = std::make_unique<QWidget>();
  LayoutHost* host = d.get();
  new orvex_layout::ResizeHook_(outside.get(), host, [host] { host->_reflow_list_bar(); });
  auto inside = new QWidget(d.get());
  QPointer<QObject> inner_hook = new orvex_layout::ResizeHook_(inside, host, [host] { host->_reflow_list_bar(); });
  d->resize(400, 600);  // layout requests and resizes are left pending
  w("_filter_row_widget")->resize(120, 40);
  d.reset();
  EXPECT_TRUE(inner_hook.isNull());
  outside->resize(50, 50);
  outside->show();
  QApplication::processEvents();
  SUCCEED();  // run under valgrind or ASan: no access to the dead dialog
}

TEST_F(LayoutDetailTest, TheDialogLetsGoOfItsRowsAndHooksBeforeItsPartsGo) {
  build();
  auto* hook = new orvex_layout::ResizeHook_(w("btn_settings"), d.get(), [] {});
  d->_remove_dialog_filters();
  EXPECT_FALSE(static_cast<bool>(hook->_call));
  QResizeEvent resize(QSize(10, 10), QSize(20, 20));
  QApplication::sendEvent(w("_list_bar_widget"), &resize);
  QApplication::sendEvent(w("_filter_row_widget"), &resize);
  EXPECT_EQ(d->take_calls(), Names{});
}

}  // namespace
}  // namespace layout_test
