// The panels as the builders leave them on a layout host: the order of every row and column,
// the start state of the controls, and which handler each signal reaches, with what.
#include "layout_fixture.h"

#include "ui_base/orx_modal.h"
#include "widgets/orvex_widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace layout_test {
namespace {

using namespace orvex_widgets;
using Names = std::vector<std::string>;

class LayoutPanelsTest : public LayoutTest {};

TEST_F(LayoutPanelsTest, RowsAndColumnsHoldTheirItemsInOrder) {
  build();
  auto* body = w<QBoxLayout>("body_layout");
  EXPECT_EQ(items(*d, body), (Names{"list_widget", "_column_divider", "details_panel"}));
  EXPECT_EQ(stretches(body), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(body->direction(), QBoxLayout::LeftToRight);
  EXPECT_FALSE(d->_narrow_layout);

  EXPECT_EQ(items(*d, w("header_bar")->layout()),
            (Names{"OrxLogo", "lbl_app_name", "lbl_app_version", "lbl_scene_name", "btn_settings", "lang_combo"}));
  EXPECT_EQ(items(*d, d->layout()), (Names{"header_bar", "onboarding_bar", "body_widget", "footer_bar"}));
  EXPECT_EQ(items(*d, w("list_widget")->layout()),
            (Names{"_create_row_widget", "layout", "_filter_row_widget", "_list_bar_widget", "scroll_area",
                   "empty_scroll"}));
  EXPECT_EQ(items(*d, w<QLayout>("_create_row")), (Names{"layout", "btn_revirazo", "stretch"}));
  EXPECT_EQ(items(*d, w("_filter_row_widget")->layout()),
            (Names{"btn_filter_all", "btn_filter_batch", "btn_filter_recipe", "btn_filter_redo", "btn_group_filter"}));
  EXPECT_EQ(items(*d, w("_list_bar_widget")->layout()),
            (Names{"chk_batch_all", "btn_batch_select", "stretch", "btn_live", "spacing", "btn_list", "btn_grid",
                   "spacing", "btn_list_more", "btn_thumbs", "btn_refresh"}));

  auto* prop = w<QBoxLayout>("prop_layout");
  Names prop_items = items(*d, prop);
  prop_items[0] = prop->itemAt(0)->widget()->isAncestorOf(w("preview")) ? "header" : "?";
  EXPECT_EQ(prop_items, (Names{"header", "w_shift_fix_box", "w_detail_tabs", "w_indiv", "w_recipe", "w_note", "stretch"}));
  EXPECT_EQ(stretches(prop), (std::vector<int>{0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(items(*d, w<QLayout>("cam_settings_layout")), (Names{"stretch"}));
  EXPECT_EQ(items(*d, w<QLayout>("detail_row")), (Names{"prop_scroll", "_settings_divider", "cam_settings_scroll"}));
  EXPECT_EQ(items(*d, w("details_panel")->layout()), (Names{"lbl_preview_state", "layout"}));
  EXPECT_EQ(items(*d, w<QLayout>("vis_list_layout")), (Names{"lbl_vis_empty", "stretch"}));
}

TEST_F(LayoutPanelsTest, StripAndRecipeStackFollowTheFeatureSwitches) {
  struct Case {
    std::optional<bool> prompt, hub;
    Names strip, recipe;
    bool hub_made;
  };
  const Names base_recipe{"sec_env", "sec_vis", "sec_post", "w_recipe_actions"};
  Names with_ai = base_recipe;
  with_ai.push_back("sec_ai");
  const Names five{"stretch", "btn_view_camera", "btn_update_preview", "btn_test_render", "btn_zoom_preview",
                   "btn_toggle_preview", "stretch"};
  Names six = five;
  six.insert(six.begin() + 4, "btn_goto_ai");
  for (const Case& c : {Case{true, true, six, with_ai, true}, Case{true, false, six, with_ai, false},
                        Case{false, true, five, base_recipe, false}}) {
    SCOPED_TRACE(std::to_string(*c.prompt) + std::to_string(*c.hub));
    orvex_layout::testing::set_features(c.prompt, c.hub);
    build();
    EXPECT_EQ(items(*d, w<QLayout>("preview_actions")), c.strip);
    EXPECT_EQ(items(*d, w("w_recipe")->layout()), c.recipe);
    EXPECT_EQ(d->ai_hub != nullptr, c.hub_made);
    EXPECT_EQ(d->ai_prompt != nullptr, *c.prompt);
    EXPECT_EQ(w("btn_goto_ai") != nullptr, *c.prompt);
    EXPECT_EQ(d->_detail_tab_items().size(), *c.prompt ? 4 : 3);
    EXPECT_EQ(w("detail_tabs")->toolTip().toStdString(),
              orvex_i18n::t(*c.prompt ? "tt_detail_tabs" : "tt_detail_tabs_noai"));
    if (auto* ai = w<CollapsibleSection>("sec_ai")) {
      EXPECT_EQ(ai->_title.toStdString(), orvex_i18n::t("sec_ai"));
    }
  }
}

TEST_F(LayoutPanelsTest, StartStateBeforeAnyCameraIsShown) {
  build();
  for (const char* hidden : {"onboarding_bar", "txt_camera_search", "btn_filter_redo", "btn_group_filter", "btn_thumbs",
                             "btn_refresh", "empty_state", "empty_scroll", "lbl_preview_state", "_settings_divider",
                             "cam_settings_scroll", "lbl_active_tag", "lbl_note_line", "w_note", "w_shift_fix_box",
                             "btn_shift_fix_all", "w_env_opts", "lbl_hdri", "btn_preview_restore", "w_recipe"})
    EXPECT_TRUE(w(hidden)->isHidden()) << hidden;
  for (const char* shown : {"w_indiv", "sec_frame", "sec_align", "w_vis_opts", "btn_preview_apply"})
    EXPECT_FALSE(w(shown)->isHidden()) << shown;
  EXPECT_FALSE(w<QAction>("_search_clear_action")->isVisible());
  for (const char* chip : {"btn_filter_all", "btn_filter_batch", "btn_filter_recipe", "btn_batch_select"})
    EXPECT_TRUE(w<QPushButton>(chip)->text().isEmpty()) << chip;
  EXPECT_EQ(w<LanguageSwitch>("lang_combo")->currentIndex(), 1);  // the saved language, English here
  EXPECT_TRUE(w<QPushButton>("btn_live")->isChecked());
  EXPECT_TRUE(w<QPushButton>("btn_list")->isChecked());
  EXPECT_FALSE(w<QPushButton>("btn_grid")->isChecked());

  // The type selector stands at the second type, placed by the settings window's camera page.
  auto* types = w<PillGroup>("add_type_combo");
  EXPECT_EQ(types->currentIndex(), 1);
  EXPECT_EQ(types->parentWidget(), w("w_sec_create"));
  EXPECT_EQ(d->_take_unplaced("add_type_combo"), nullptr);

  EXPECT_EQ(w<QSpinBox>("w_spin")->value(), 1920);
  EXPECT_EQ(w<QSpinBox>("h_spin")->value(), 1080);
  EXPECT_TRUE(w<QPushButton>("btn_lock")->isChecked());
  EXPECT_DOUBLE_EQ(d->_locked_ratio, 16.0 / 9.0);
  EXPECT_EQ(w<PillGroup>("ratio_combo")->count(), 10);
  EXPECT_EQ(w<PillGroup>("ratio_combo")->currentIndex(), 0);
  EXPECT_EQ(w<PillGroup>("res_presets")->currentIndex(), -1);
  EXPECT_EQ(w<PillGroup>("guide_combo")->currentIndex(), 0);
  EXPECT_FALSE(w<QPushButton>("btn_align_level")->isChecked());
  EXPECT_TRUE(d->_two_point_state.isEmpty());
  EXPECT_EQ(w<QPushButton>("btn_look_x")->text(), QStringLiteral("Look along X"));

  EXPECT_FALSE(w<QCheckBox>("env_toggle_sw")->isChecked());
  EXPECT_FALSE(w<QCheckBox>("vis_toggle_sw")->isChecked());
  EXPECT_TRUE(w<QCheckBox>("chk_viewport_vis")->isChecked());
  EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("spin_env_rot")->value(), 0.0);
  EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("spin_env_int")->value(), 1.0);
  EXPECT_FALSE(w<QPushButton>("btn_preview_restore")->isEnabled());
  EXPECT_EQ(w<QScrollArea>("vis_scroll")->height(), 64);
  EXPECT_EQ(w<QPushButton>("btn_vis_more")->accessibleName().toStdString(), orvex_i18n::t("tt_vis_more"));
  for (const char* sec : {"sec_frame", "sec_dynamic", "sec_align", "sec_env", "sec_vis"})
    EXPECT_TRUE(w<CollapsibleSection>(sec)->is_expanded()) << sec;  // the tabs opened them

  // Strip buttons: only the preview toggle works before a camera is chosen.
  for (QToolButton* b : d->_strip_buttons())
    EXPECT_EQ(b->isEnabled(), b == w("btn_toggle_preview")) << b->text().toStdString();
  EXPECT_TRUE(d->_preview_visible);
  EXPECT_EQ(d->_detail_tab, 0);
  EXPECT_FALSE(d->_three_columns);
  EXPECT_TRUE(d->take_calls().empty());  // no handler ran during the build
}

TEST_F(LayoutPanelsTest, EachSignalReachesItsHandlerWithItsOwnArguments) {
  build();
  orx_modal::ScopedAnswers no_menus;  // a menu a handler opens closes at once
  using Act = std::function<void()>;
  auto click = [&](const char* name) { return Act([this, name] { w<QAbstractButton>(name)->click(); }); };
  auto fire = [&](const char* timer) {
    return Act([this, timer] {
      w<QTimer>(timer)->start(0);
      QApplication::processEvents();
    });
  };
  struct Case {
    const char* what;
    Act act;
    Names calls;
  };
  auto* handle = w<ColumnHandle>("_column_divider");
  auto* settings_handle = w<ColumnHandle>("_settings_divider");
  const std::vector<Case> cases{
      {"settings", click("btn_settings"), {"_open_settings:false"}},
      {"onboarding close", click("btn_onboarding_close"), {"_dismiss_onboarding"}},
      {"language", [&] { w<LanguageSwitch>("lang_combo")->setCurrentIndex(0); }, {"_on_language_changed:0"}},
      {"add", click("add_btn"), {"_on_add_camera_clicked"}},
      {"type", click("btn_add_type"), {"_show_add_type_menu"}},
      {"smart camera", click("btn_revirazo"), {"_on_revirazo_clicked"}},
      {"batch chip", click("btn_filter_batch"), {"_set_list_filter:batch"}},
      {"all chip", click("btn_filter_all"), {"_set_list_filter:all"}},
      {"redo on", click("btn_filter_redo"), {"_set_list_filter:redo"}},
      {"redo off", click("btn_filter_redo"), {"_set_list_filter:all"}},
      {"group chip", click("btn_group_filter"), {"_show_group_filter_menu"}},
      {"chip row timer", fire("_filter_row_timer"), {"_reflow_filter_row", "_reflow_list_bar"}},
      {"batch box", click("chk_batch_all"), {"_on_batch_all_clicked"}},
      {"batch menu", click("btn_batch_select"), {"_show_batch_selection_menu"}},
      {"live", click("btn_live"), {"_sync_live_icon:false", "_on_live_clicked:false"}},
      {"thumbs", click("btn_thumbs"), {"_on_thumbs_clicked"}},
      {"refresh", click("btn_refresh"), {"refresh_cameras:false"}},
      {"grid", click("btn_grid"), {"set_view_mode:grid"}},
      {"list again", click("btn_list"), {"set_view_mode:list"}},
      {"list when checked", click("btn_list"), {"set_view_mode:list"}},
      {"list menu", click("btn_list_more"), {"_show_list_more_menu"}},
      {"scroll", [&] { Q_EMIT w<QScrollArea>("scroll_area")->verticalScrollBar()->valueChanged(3); },
       {"_on_scroll_changed:3"}},
      {"empty action", click("btn_empty_action"), {"_on_empty_action_clicked"}},
      {"empty type", click("btn_empty_type"), {"_show_add_type_menu:OrxEmptyAction"}},
      {"list timer", fire("_filter_timer"), {"refresh_cameras:false"}},
      {"type pill", [&] { w<PillGroup>("add_type_combo")->setCurrentIndex(2); }, {"_update_add_button_text"}},
      {"list drag", [&] { Q_EMIT handle->dragged(7); }, {"_on_list_handle_dragged:7"}},
      {"list release", [&] { Q_EMIT handle->released(); }, {"_on_column_handle_released"}},
      {"list reset", [&] { Q_EMIT handle->resetRequested(); }, {"_on_list_handle_reset"}},
      {"settings drag", [&] { Q_EMIT settings_handle->dragged(-4); }, {"_on_settings_handle_dragged:-4"}},
      {"settings release", [&] { Q_EMIT settings_handle->released(); }, {"_on_column_handle_released"}},
      {"settings reset", [&] { Q_EMIT settings_handle->resetRequested(); }, {"_on_settings_handle_reset"}},
      {"banner link", [&] { Q_EMIT w<QLabel>("lbl_preview_state")->linkActivated(QStringLiteral("anything")); },
       {"_on_preview_restore_clicked"}},
      {"note line", [&] { Q_EMIT w<NoteLine>("lbl_note_line")->clicked(); }, {"_on_note_line_clicked"}},
      {"preview", [&] { Q_EMIT w<HeroPreviewBox>("preview")->clicked(); }, {"_on_zoom_preview_clicked"}},
      {"preview size", [&] { Q_EMIT w<HeroPreviewBox>("preview")->sizeApplied(); }, {"_reflow_strip_fit"}},
      {"toggle preview", click("btn_toggle_preview"), {"_on_toggle_preview_clicked"}},
      {"note typing", [&] { w<NoteEdit>("txt_note")->setPlainText(QStringLiteral("n")); }, {"_on_note_text_changed"}},
      {"ratio", [&] { w<PillGroup>("ratio_combo")->setCurrentIndex(3); }, {"_on_ratio_changed:3"}},
      {"width", [&] { w<QSpinBox>("w_spin")->setValue(1000); }, {"_on_w_changed:1000"}},
      {"height", [&] { w<QSpinBox>("h_spin")->setValue(500); }, {"_on_h_changed:500"}},
      {"lock", click("btn_lock"), {"_on_lock_toggled"}},
      {"preset", [&] { w<PillGroup>("res_presets")->setCurrentIndex(2); }, {"_on_res_preset_changed:2"}},
      {"guide", [&] { w<PillGroup>("guide_combo")->setCurrentIndex(4); }, {"_on_guide_changed:4"}},
      {"safe frame", click("sf_btn"), {"_on_safe_frame_clicked:true"}},
      {"level", click("btn_align_level"), {"_on_align_combo_changed:1"}},
      {"look x", click("btn_look_x"), {"_on_align_combo_changed:2"}},
      {"look y", click("btn_look_y"), {"_on_align_combo_changed:3"}},
      {"env switch", click("env_toggle_sw"), {"_on_env_override_toggled:true"}},
      {"env browse", click("btn_env_browse"), {"_on_env_browse_clicked"}},
      {"env rotation", [&] { Q_EMIT w<QDoubleSpinBox>("spin_env_rot")->editingFinished(); }, {"_on_env_param_changed"}},
      {"env intensity", [&] { Q_EMIT w<QDoubleSpinBox>("spin_env_int")->editingFinished(); }, {"_on_env_param_changed"}},
      {"vis switch", click("vis_toggle_sw"), {"_on_vis_override_toggled:true"}},
      {"vis add", click("btn_vis_add_sel"), {"_on_vis_add_selected_clicked"}},
      {"vis layer", click("btn_vis_add_layer"), {"_on_vis_add_layer_clicked"}},
      {"vis select", click("btn_vis_select"), {"_on_vis_select_clicked"}},
      {"vis more", click("btn_vis_more"), {"_on_vis_more_clicked"}},
      {"viewport hide", click("chk_viewport_vis"), {"_on_viewport_vis_toggled:false"}},
      {"try", click("btn_preview_apply"), {"_on_preview_apply_clicked"}},
      {"copy", click("btn_copy_recipe"), {"_show_copy_recipe_menu"}},
      {"fix", click("btn_shift_fix"), {"fix_shift_cameras"}},
      {"fix all", click("btn_shift_fix_all"), {"fix_shift_cameras:everything"}},
      {"keep shift", click("btn_shift_fix_ignore"), {"ignore_shift_fix"}},
  };
  for (const Case& c : cases) {
    c.act();
    std::vector<std::string> calls = d->take_calls();
    calls.resize(std::min(calls.size(), c.calls.size()));  // then the handler's own work (reflow, store)
    EXPECT_EQ(calls, c.calls) << c.what;
  }

  // The clear icon follows the text before the search handler sees it.
  auto* search = w<QLineEdit>("txt_camera_search");
  auto* clear = w<QAction>("_search_clear_action");
  QObject::connect(search, &QLineEdit::textChanged, d.get(),
                   [&] { d->calls.push_back(clear->isVisible() ? "icon shown" : "icon hidden"); });
  search->setText(QStringLiteral("k"));
  EXPECT_EQ(d->take_calls(), (Names{"_on_camera_search_changed:k", "icon shown"}));
  clear->trigger();
  EXPECT_EQ(search->text(), QString());
  EXPECT_EQ(d->take_calls(), (Names{"_on_camera_search_changed", "icon hidden"}));

  // The recipe line opens the recipe tab; the go-to-AI button the AI tab.
  Q_EMIT w<LinkLine>("lbl_recipe_summary")->clicked();
  EXPECT_EQ(d->_detail_tab, orvex_layout::DialogLayoutMixin::DETAIL_TAB_RECIPE);
  w<QToolButton>("btn_goto_ai")->setEnabled(true);
  w<QToolButton>("btn_goto_ai")->click();
  EXPECT_EQ(d->take_calls(), (Names{"_on_goto_ai_clicked"}));
  EXPECT_EQ(d->_detail_tab, orvex_layout::DialogLayoutMixin::DETAIL_TAB_AI);
}

}  // namespace
}  // namespace layout_test
