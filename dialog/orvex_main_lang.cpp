// The language switch and the one retranslation pass that sets every fixed text of the dialog
// and of its settings dialog, in a fixed order.
#include "dialog/orvex_main.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvex_main {

using orvex_i18n::tq;

namespace {

// Widget setters by member name. A widget the dialog lacks is skipped: the pass must run while
// parts of the tree are still being built, and a missing widget is no reason to stop it.
struct Texts {
  OrvexDialog& d;

  QWidget* w(std::string_view name) const { return d.opt<QWidget>(name); }
  void text(std::string_view name, const QString& value) const {
    if (auto* label = d.opt<QLabel>(name)) label->setText(value);
    else if (auto* button = d.opt<QAbstractButton>(name)) orvex_widgets::set_button_text(button, value);
  }
  void tip(std::string_view name, const QString& value) const {
    if (QWidget* widget = w(name)) widget->setToolTip(value);
    else if (auto* action = d.opt<QAction>(name)) action->setToolTip(value);
  }
  void text_tip(std::string_view name, const char* text_key, const char* tip_key) const {
    text(name, tq(text_key));
    tip(name, tq(tip_key));
  }
  void placeholder(std::string_view name, const QString& value) const {
    if (auto* edit = d.opt<QLineEdit>(name)) edit->setPlaceholderText(value);
    else if (auto* plain = d.opt<QPlainTextEdit>(name)) plain->setPlaceholderText(value);
    else if (auto* rich = d.opt<QTextEdit>(name)) rich->setPlaceholderText(value);
  }
  void title(std::string_view name, const QString& value) const {
    if (auto* section = d.opt<orvex_widgets::CollapsibleSection>(name)) section->set_title(value);
  }
  void items(std::string_view name, const QStringList& labels) const {
    if (auto* pills = d.opt<orvex_widgets::PillGroup>(name)) pills->setItems(labels);
  }
  void preset_tips(std::string_view name) const {
    auto* pills = d.opt<orvex_widgets::PillGroup>(name);
    if (pills == nullptr) return;
    for (std::size_t i = 0; i < d._RES_PRESETS.size(); ++i)
      pills->setItemToolTip(int(i), orvex_host::fill(tq("tt_res_preset"), {{"px", QString::number(d._RES_PRESETS[i].edge)}}));
  }
  QString plain_text(std::string_view name) const {
    QObject* editor = d.member(name);
    return editor ? editor->property("plainText").toString() : QString();
  }
};

QString upper(const char* key) { return tq(key).toUpper(); }

}  // namespace

void OrvexDialog::_on_language_changed(int index) {
  guarded("Language switch", [&] {
    auto* combo = opt<orvex_widgets::LanguageSwitch>("lang_combo");
    if (combo == nullptr) return;
    const QVariant code = combo->itemData(index);
    if (!code.isValid() || code.toString().isEmpty()) return;
    orvex_i18n::set_lang(code.toString().toStdString());
    _save_settings();
    _retranslate_ui();
  });
}

void OrvexDialog::_retranslate_ui() {
  const Texts x{*this};
  const QString version = QString::fromLatin1(PLUGIN_VERSION);

  // Window, header and credit
  setWindowTitle(tq("app_title"));
  x.text("lbl_app_version", "v" + version);
  if (QWidget* settings = x.w("settings_dialog")) settings->setWindowTitle(tq("settings_dialog_title"));
  if (auto* author = opt<QLabel>("_lbl_author"))
    author->setText(orvex_host::fill(tq("author_meta"), {{"color", orvex_data::COLORS["text"]},
                                                         {"muted", orvex_data::COLORS["text_muted"]},
                                                         {"ver", version},
                                                         {"primary", orvex_data::COLORS["primary"]}}));
  x.tip("btn_settings", tq("tt_settings"));
  x.tip("lang_combo", tq("tt_language"));

  // Camera list header and list bar
  _sync_list_more();
  x.items("add_type_combo", camera_type_short_items());
  _update_add_button_text();
  x.tip("btn_add_type", tq("tt_add_type_menu"));
  x.placeholder("txt_camera_search", tq("search_camera_placeholder"));
  x.tip("_search_clear_action", tq("tt_search_clear"));
  x.tip("btn_empty_type", tq("tt_add_type_menu"));
  x.tip("btn_batch_select", tq("tt_bulk_batch"));
  x.tip("btn_refresh", tq("tt_refresh"));
  x.tip("btn_thumbs", tq("tt_thumbs_missing"));
  x.text_tip("btn_revirazo", "sc_title", "tt_revirazo");
  x.tip("btn_list", tq("tt_view_list"));
  x.tip("btn_grid", tq("tt_view_grid"));
  x.text_tip("lbl_active_tag", "card_active_badge", "tt_card_active");

  // Centre panel and preview actions
  _center_retranslate();
  x.text_tip("btn_view_camera", "btn_view_camera", "tt_view_camera");
  x.text_tip("btn_update_preview", "btn_update_preview", "tt_update_preview");
  x.text_tip("btn_test_render", "btn_test_render", "tt_test_render");
  x.text_tip("btn_zoom_preview", "btn_zoom_preview", "tt_zoom_preview");
  x.tip("btn_toggle_preview", tq("tt_toggle_preview"));
  if (preview) preview->setToolTip(tq("tt_zoom_preview"));
  _apply_preview_visibility(_preview_visible);

  // Frame section
  x.title("sec_frame", tq("sec_frame"));
  x.text("lbl_note_title", upper("sec_note"));
  x.placeholder("txt_note", tq("note_placeholder"));
  _render_note_line(x.plain_text("txt_note"));
  x.text("lbl_aspect", tq("lbl_ratio"));
  x.text("lbl_resolution", tq("lbl_resolution"));
  x.text("lbl_guide", tq("lbl_guide_row"));
  QStringList ratios;
  for (const RatioEntry& r : _RATIOS) ratios << QString::fromStdString(r.label);
  ratios << tq("ratio_custom");
  x.items("ratio_combo", ratios);
  x.tip("ratio_combo", tq("tt_ratio"));
  x.preset_tips("res_presets");
  x.tip("btn_lock", tq("tt_lock_ratio"));
  x.tip("w_spin", tq("tt_width"));
  x.tip("h_spin", tq("tt_height"));
  x.items("guide_combo", guide_items());
  x.tip("guide_combo", tq("tt_guides"));
  x.text_tip("sf_btn", "btn_safe_frame", "tt_sf");

  // Lens and alignment sections
  x.title("sec_dynamic", tq("sec_lens"));
  x.title("sec_align", tq("sec_align"));
  x.text_tip("lbl_align", "lbl_align_persp", "tt_level");
  x.text("btn_align_level", tq("align_level_btn"));
  _sync_two_point_button(_two_point_state);
  x.text("lbl_align_hint", tq("hint_align_persp"));
  x.text("lbl_align_front", tq("lbl_align_front"));
  _sync_look_buttons();

  // Recipe sections
  x.title("sec_env", tq("sec_env"));
  x.title("sec_vis", tq("sec_vis"));
  if (post_panel) post_panel->retranslate();
  x.text("lbl_env_desc", tq("env_section_desc"));
  x.text("lbl_vis_desc", tq("vis_section_desc"));
  x.text("lbl_recipe_desc", tq("recipe_desc"));
  x.text_tip("lbl_env_override", "lbl_env_row", "tt_env_limit");
  x.tip("env_toggle_sw", tq("tt_env_limit"));
  x.text("lbl_hdri", tq("lbl_hdri_path"));
  x.text_tip("btn_env_browse", "btn_choose_hdri", "tt_env_browse");
  x.text("lbl_env_rot", tq("lbl_rotation"));
  x.text("lbl_env_int", tq("lbl_intensity"));
  x.text("lbl_vis_override", tq("lbl_vis_row"));
  x.text("lbl_visibility_hint", tq("visibility_check_hint"));
  x.text("lbl_vis_empty", tq("vis_empty"));
  x.text_tip("btn_vis_add_sel", "btn_vis_add_sel", "tt_vis_add_sel");
  x.text_tip("btn_vis_add_layer", "btn_vis_add_layer", "tt_vis_add_layer");
  x.text_tip("btn_vis_select", "btn_vis_select", "tt_vis_select");
  x.tip("btn_vis_more", tq("tt_vis_more"));
  x.text_tip("btn_preview_apply", "btn_preview_apply", "tt_preview_apply");
  x.text_tip("btn_preview_restore", "btn_preview_restore", "tt_preview_restore");
  x.text_tip("btn_copy_recipe", "btn_copy_recipe", "ctx_copy_recipe");
  _sync_recipe_rows();
  if (auto* align = opt<orvex_widgets::CollapsibleSection>("sec_align")) align->set_summary(tq("sum_align"));
  if (visibility_controller_) visibility_controller_->refresh(*this);

  // Settings dialog: headings and update page
  x.text("lbl_sec_output", upper("sec_output"));
  x.text("lbl_sec_update", upper("sec_update"));
  x.text("lbl_upd_version", tq("lbl_upd_version"));
  x.text("lbl_upd_auto", tq("lbl_upd_auto"));
  x.text("lbl_upd_auto_desc", tq("upd_auto_desc"));
  x.tip("chk_update_auto", tq("tt_upd_auto"));
  x.text_tip("btn_upd_check", "btn_upd_check", "tt_upd_check");
  x.tip("btn_upd_download", tq("tt_upd_download"));
  if (update_controller) update_controller->refresh(*this);

  // Settings tabs, detail tabs, AI prompt panel, lens-shift banner
  x.items("settings_tabs", _settings_tab_items());
  _select_settings_tab(_settings_tab);
  x.items("detail_tabs", _detail_tab_items());
  if (QWidget* tabs = x.w("detail_tabs")) {
    tabs->setAccessibleName(tq("detail_tabs"));
    tabs->setToolTip(_detail_tabs_tip());
    orvex_host::set_current_index(tabs, _detail_tab);
  }
  refresh_detail_tab_marks();
  if (ai_prompt) QMetaObject::invokeMethod(ai_prompt.data(), "retranslate");
  retranslate_shift_fix();

  // Settings dialog: output page
  x.text("lbl_path", tq("lbl_folder"));
  x.placeholder("txt_out_path", tq("pl_browse"));
  x.tip("txt_out_path", tq("tt_path"));
  x.text_tip("btn_browse_out", "out_btn_browse", "tt_out_browse");
  x.tip("btn_open_out", tq("out_btn_open"));
  x.text("lbl_format", tq("out_format"));
  x.text("lbl_subfolder", tq("lbl_subfolder_row"));
  x.text("lbl_subfolder_desc", tq("opt_subfolder"));
  x.text("lbl_res_default", tq("lbl_res_default"));
  x.items("cmb_res_mode", {tq("res_mode_f10"), tq("res_mode_fixed")});
  x.tip("cmb_res_mode", tq("tt_res_mode"));
  x.preset_tips("res_fixed_presets");
  x.text("lbl_res_default_desc", tq("res_default_desc"));
  if (auto* out = opt<QLineEdit>("txt_out_path")) _update_output_path_state(out->text());

  // Settings dialog: viewport, new-camera and interface pages
  x.text("lbl_sec_viewport", upper("sec_viewport"));
  x.text_tip("lbl_sync", "opt_auto_sync_f10", "tt_sync_desc");
  x.tip("chk_auto_sync", tq("tt_sync_toggle"));
  x.text("lbl_sync_desc", tq("opt_sync_desc"));
  x.text("lbl_hud", tq("opt_hud"));
  x.tip("hud_toggle", tq("tt_hud"));
  x.text("lbl_hud_desc", tq("opt_hud_desc"));
  x.text_tip("lbl_viewport_vis", "opt_viewport_vis", "opt_viewport_vis_desc");
  x.tip("chk_viewport_vis", tq("opt_viewport_vis_desc"));
  x.text("lbl_sec_create", upper("sec_create_camera"));
  x.text("lbl_add_type", tq("empty_camera_type"));
  x.tip("add_type_combo", tq("tt_add_type"));
  x.text("lbl_cam_prefix", tq("setup_prefix_label"));
  x.placeholder("txt_cam_prefix", tq("setup_prefix_ph"));
  x.text("lbl_cam_res", tq("lbl_default_res_short"));
  x.text("lbl_cam_res_suffix", tq("default_res_suffix"));
  if (preview) preview->retranslate();
  x.text("lbl_layer", tq("opt_auto_group_layer"));
  x.text("lbl_sec_interface", upper("sec_interface"));
  x.text("lbl_quick_guide", tq("opt_quick_guide"));
  x.tip("guide_toggle", tq("tt_quick_guide"));
  x.text("lbl_quick_guide_desc", tq("opt_quick_guide_desc"));
  x.text("lbl_window", tq("lbl_window"));
  x.text_tip("btn_reset_size", "btn_reset_size_text", "tt_reset_size");
  x.text("btn_settings_done", tq("btn_done"));

  // AI wording, onboarding and footer
  sync_ai_words();
  x.tip("btn_onboarding_close", tq("tt_onboarding_close"));
  x.tip("capture_btn", tq("tt_batch_capture"));
  x.tip("render_btn", tq("tt_batch_render"));
  _update_output_summary();

  // Cards, list state, status and selection
  for (const auto& [handle, card] : _camera_cards)
    if (card) card->retranslate();
  // The group headers' labels ("No group") and tips, which the list sets when it builds them.
  if (!_group_headers.empty()) sync_group_headers();
  _update_list_header_state();
  _update_batch_summary();
  _update_empty_state(int(_all_cameras.size()), int(_camera_cards.size()));
  show_status(tq("status_ready"));
  if (_selected_cam_handle) {
    if (const QPointer<orvex_host::CameraCard>* card = _camera_cards.find(*_selected_cam_handle); card && *card) {
      const Json payload = (*card)->_payload;
      _update_selected_summary(payload);
      _update_recipe_summary(payload.contains("_appdata") ? payload["_appdata"] : Json::object());
    }
    DialogLayoutMixin::_build_dynamic_panel(_selected_cam_handle);
  } else {
    _update_selected_summary(Json());
  }

  // Layout and accessibility
  _apply_ui_density(_density_profile);
  _reflow_responsive_buttons();
  orvex_widgets::sync_dialog_accessibility(*this, [](std::string_view key) { return orvex_i18n::t(key); });
}

}  // namespace orvex_main
