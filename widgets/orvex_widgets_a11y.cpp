// The accessibility pass of the main dialog: accessible names and descriptions, label buddies,
// scroll areas out of keyboard focus, and the keyboard orders of the main and settings dialogs.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvex_widgets {

namespace {

// Member -> text key of its accessible name, in processing order. `btn_goto_ai` takes its key
// from its property orxTipKey when that is set.
constexpr std::pair<std::string_view, std::string_view> TEXT_KEYS[] = {
    {"btn_onboarding_close", "tt_onboarding_close"},
    {"btn_settings", "tt_settings"},
    {"lang_combo", "tt_language"},
    {"btn_add_type", "tt_add_type_menu"},
    {"btn_batch_select", "tt_bulk_batch"},
    {"chk_batch_all", "tt_batch_all"},
    {"btn_list_more", "tt_list_more"},
    {"btn_revirazo", "tt_revirazo"},
    {"btn_thumbs", "tt_thumbs_missing"},
    {"btn_refresh", "tt_refresh"},
    {"btn_list", "tt_view_list"},
    {"btn_grid", "tt_view_grid"},
    {"txt_camera_search", "a11y_search_camera"},
    {"scroll_area", "camera_list"},
    {"btn_empty_type", "tt_add_type_menu"},
    {"add_type_combo", "tt_add_type"},
    {"preview", "tt_zoom_preview"},
    {"btn_view_camera", "tt_view_camera"},
    {"btn_update_preview", "tt_update_preview"},
    {"btn_test_render", "tt_test_render"},
    {"btn_goto_ai", "tt_goto_ai"},
    {"btn_zoom_preview", "tt_zoom_preview"},
    {"btn_toggle_preview", "tt_toggle_preview"},
    {"sf_btn", "tt_sf"},
    {"prop_scroll", "settings_title"},
    {"ratio_combo", "tt_ratio"},
    {"w_spin", "tt_width"},
    {"h_spin", "tt_height"},
    {"btn_lock", "tt_lock_ratio"},
    {"res_presets", "lbl_resolution"},
    {"guide_combo", "tt_guides"},
    {"btn_align_level", "tt_level"},
    {"chk_update_auto", "lbl_upd_auto"},
    {"btn_upd_check", "tt_upd_check"},
    {"btn_chat", "tt_chat"},
    {"btn_upd_download", "tt_upd_download"},
    {"txt_out_path", "out_path"},
    {"btn_browse_out", "out_btn_browse"},
    {"btn_open_out", "out_btn_open"},
    {"cmb_format", "out_format"},
    {"chk_subfolder", "opt_subfolder"},
    {"cmb_res_mode", "lbl_res_default"},
    {"spin_res_fixed_w", "tt_width"},
    {"spin_res_fixed_h", "tt_height"},
    {"res_fixed_presets", "lbl_res_default"},
    {"env_toggle_sw", "a11y_env_override"},
    {"txt_hdri", "lbl_hdri_path"},
    {"btn_env_browse", "tt_env_browse"},
    {"spin_env_rot", "lbl_rotation"},
    {"spin_env_int", "lbl_intensity"},
    {"vis_toggle_sw", "a11y_vis_override"},
    {"vis_scroll", "sec_vis"},
    {"btn_vis_add_sel", "tt_vis_add_sel"},
    {"btn_vis_add_layer", "tt_vis_add_layer"},
    {"btn_vis_select", "tt_vis_select"},
    {"btn_vis_more", "tt_vis_more"},
    {"chk_viewport_vis", "opt_viewport_vis"},
    {"btn_preview_apply", "btn_preview_apply"},
    {"btn_preview_restore", "btn_preview_restore"},
    {"btn_copy_recipe", "ctx_copy_recipe"},
    {"chk_auto_sync", "opt_auto_sync_f10"},
    {"hud_toggle", "opt_hud"},
    {"chk_auto_layer", "opt_auto_group_layer"},
    {"txt_layer_name", "opt_auto_group_layer"},
    {"txt_cam_prefix", "setup_prefix_label"},
    {"spin_cam_w", "tt_width"},
    {"spin_cam_h", "tt_height"},
    {"guide_toggle", "opt_quick_guide"},
    {"btn_reset_size", "tt_reset_size"},
    {"btn_output_summary", "tt_output_summary"},
};

// Buttons named and described by their own tooltip or text.
constexpr std::string_view OWN_TEXT_BUTTONS[] = {"btn_look_x", "btn_look_y",       "add_btn",          "btn_empty_action",
                                                 "capture_btn", "render_btn",      "btn_settings_done"};

// Form label -> the field it labels.
constexpr std::pair<std::string_view, std::string_view> BUDDIES[] = {
    {"lbl_path", "txt_out_path"},          {"lbl_aspect", "ratio_combo"},         {"lbl_resolution", "w_spin"},
    {"lbl_guide", "guide_combo"},          {"lbl_align", "btn_align_level"},      {"lbl_align_front", "btn_look_x"},
    {"lbl_format", "cmb_format"},          {"lbl_subfolder", "chk_subfolder"},    {"lbl_res_default", "cmb_res_mode"},
    {"lbl_hud", "hud_toggle"},             {"lbl_viewport_vis", "chk_viewport_vis"}, {"lbl_sync", "chk_auto_sync"},
    {"lbl_layer", "chk_auto_layer"},       {"lbl_add_type", "add_type_combo"},    {"lbl_cam_prefix", "txt_cam_prefix"},
    {"lbl_cam_res", "spin_cam_w"},         {"lbl_quick_guide", "guide_toggle"},   {"lbl_window", "btn_reset_size"},
    {"lbl_env_override", "env_toggle_sw"}, {"lbl_vis_override", "vis_toggle_sw"}, {"lbl_hdri", "txt_hdri"},
    {"lbl_env_rot", "spin_env_rot"},       {"lbl_env_int", "spin_env_int"},
};

// Scroll areas that never take keyboard focus, nor do their viewports and bars.
constexpr std::string_view SCROLL_AREAS[] = {"scroll_area", "prop_scroll", "vis_scroll", "settings_scroll"};

using detail::qs;

void assign(QWidget* widget, const QString& name, const QString& description = QString()) {
  if (widget == nullptr) return;
  const QString n = name.trimmed();
  const QString d = description.trimmed();
  widget->setAccessibleName(n);
  widget->setAccessibleDescription(d.isEmpty() ? n : d);
}

QString text_of(const QWidget* w) {
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return w->property("text").toString();
}

// The widget's current value where it shows one (combo boxes, pill groups, the language switch).
QString current_text_of(const QWidget* w) {
  if (w->metaObject()->indexOfProperty("currentText") < 0) return QString();
  return w->property("currentText").toString().trimmed();
}

QString tip_or(const QWidget* w, const QString& fallback) {
  const QString tip = w->toolTip();
  return tip.isEmpty() ? fallback : tip;
}

// Keyboard (Tab) order.
//
// Qt's setTabOrder(first, second) leaves the chain alone when the nearest widget before `second`
// that takes focus is `first`; otherwise it takes `second` (with the children it redirects focus
// to) out of the chain and puts it right after `first`. Only the widgets that take focus move:
// labels and other widgets without focus stay where they are. To find that nearest widget Qt
// walks back over every widget without focus, and after a rebuild of the card list the labels
// of every card already ordered pile up in front of the next card, so a plain pass over N cards
// is quadratic (seconds at 1,000 cards). The pass below gives the same keyboard order:
//  - a pass that would move nothing (the dialog is unchanged since the last pass) makes no call;
//  - otherwise every widget of the windows' chains that takes no focus, is not in the order and
//    redirects no focus is given tab focus for the duration of the calls, so Qt's walk stops at
//    once. Each call still makes its second widget follow its first among the widgets that take
//    focus and moves no other such widget, so the order the keyboard walks is that of the plain
//    calls; only where the focusless widgets sit in the chain differs, which no key reaches.

bool takes_focus(const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; }

// Qt's pair test: whether setTabOrder(a, b) acts at all.
bool tab_pair_acts(const QWidget* a, const QWidget* b) {
  return a != b && takes_focus(a) && takes_focus(b) && a->window() == b->window();
}

// Where Qt puts a widget's tab successor: after the widget's last focus child. For a widget
// without a focus proxy that is its child whose focus proxy is the widget (the line edit of a
// spin box); for a widget whose focus proxy is its child, the last child taking focus in the
// run of its children after that proxy; else the widget itself.
const QWidget* last_focus_child(const QWidget* w) {
  const QWidget* proxy = w->focusProxy();
  if (proxy == nullptr) {
    for (const QObject* child : w->children())
      if (const auto* c = qobject_cast<const QWidget*>(child); c != nullptr && c->focusProxy() == w) return c;
    return w;
  }
  if (!w->isAncestorOf(proxy)) return w;
  const QWidget* last = proxy;
  for (const QWidget* n = proxy->nextInFocusChain(); n != proxy && w->isAncestorOf(n) && n->window() == proxy->window();
       n = n->nextInFocusChain())
    if (takes_focus(n)) last = n;
  return last;
}

// The windows whose focus chains hold `widgets`, each once.
std::vector<QWidget*> windows_of(const std::vector<QWidget*>& widgets) {
  std::vector<QWidget*> out;
  for (QWidget* w : widgets) {
    QWidget* window = w->window();
    if (std::find(out.begin(), out.end(), window) == out.end()) out.push_back(window);
  }
  return out;
}

// For each widget of `members`, the nearest widget before it in its window's focus chain that
// takes focus. One walk around each chain.
std::unordered_map<const QWidget*, const QWidget*> focus_predecessors(const std::vector<QWidget*>& windows,
                                                                      const std::unordered_set<QWidget*>& members) {
  std::unordered_map<const QWidget*, const QWidget*> out;
  for (QWidget* window : windows) {
    const QWidget* last = nullptr;
    for (const QWidget* p = window->previousInFocusChain();; p = p->previousInFocusChain()) {
      if (takes_focus(p)) {
        last = p;
        break;
      }
      if (p == window) break;
    }
    QWidget* w = window;
    do {
      if (members.count(w) != 0) out[w] = last;
      if (takes_focus(w)) last = w;
      w = w->nextInFocusChain();
    } while (w != window);
  }
  return out;
}

// Gives the focusless widgets of the windows' chains tab focus while it lives (see above).
class FocusStops {
 public:
  FocusStops(const std::vector<QWidget*>& windows, const std::unordered_set<QWidget*>& members) {
    for (QWidget* window : windows) {
      QWidget* w = window;
      do {
        if (!takes_focus(w) && members.count(w) == 0 && w->focusProxy() == nullptr) stops_.push_back(w);
        w = w->nextInFocusChain();
      } while (w != window);
    }
    for (QWidget* w : stops_) w->setFocusPolicy(Qt::TabFocus);
  }
  ~FocusStops() {
    for (QWidget* w : stops_) w->setFocusPolicy(Qt::NoFocus);
  }
  FocusStops(const FocusStops&) = delete;
  FocusStops& operator=(const FocusStops&) = delete;

 private:
  std::vector<QWidget*> stops_;
};

// Composes a keyboard order: absent entries leave no gap, a widget keeps its first place.
class Order {
 public:
  void add(QWidget* w) {
    if (w != nullptr && seen_.insert(w).second) widgets_.push_back(w);
  }
  // The pills of a pill group, or the widget itself.
  void add_pills(QWidget* w) {
    if (const auto* group = qobject_cast<PillGroup*>(w)) {
      for (PillButton_* b : group->buttons()) add(b);
    } else {
      add(w);
    }
  }
  void add_header(QWidget* section) {
    if (const auto* s = qobject_cast<CollapsibleSection*>(section)) add(s->_header);
  }
  std::vector<QPointer<QWidget>> guarded() const { return {widgets_.begin(), widgets_.end()}; }

  // setTabOrder for each neighbouring pair, first pair first, in linear time (see above).
  void apply_tab_order() const {
    if (widgets_.size() < 2) return;
    const std::vector<QWidget*> windows = windows_of(widgets_);
    const auto before = focus_predecessors(windows, seen_);
    bool in_place = true;
    for (std::size_t i = 1; i < widgets_.size() && in_place; ++i) {
      const QWidget* a = widgets_[i - 1];
      const QWidget* b = widgets_[i];
      if (!tab_pair_acts(a, b)) continue;
      const auto it = before.find(b);
      in_place = it != before.end() && (it->second == a || it->second == last_focus_child(a));
    }
    if (in_place) return;
    const FocusStops stops(windows, seen_);
    for (std::size_t i = 1; i < widgets_.size(); ++i) QWidget::setTabOrder(widgets_[i - 1], widgets_[i]);
  }

 private:
  std::vector<QWidget*> widgets_;
  std::unordered_set<QWidget*> seen_;
};

void name_by_keys(const AccessibilityHost& host, const Translate& translate) {
  for (const auto& [member, default_key] : TEXT_KEYS) {
    QWidget* w = host.a11y_widget(member);
    if (w == nullptr) continue;
    std::string key(default_key);
    if (member == "btn_goto_ai") {
      const QString tip_key = w->property("orxTipKey").toString();
      if (!tip_key.isEmpty()) key = tip_key.toStdString();
    }
    const QString name = qs(translate(key));
    const QString value = current_text_of(w);
    const QString tip = tip_or(w, name);
    assign(w, name, value.isEmpty() ? tip : name + QStringLiteral(": ") + value + QStringLiteral(". ") + tip);
  }
}

void name_own_and_chips(const AccessibilityHost& host) {
  for (std::string_view member : OWN_TEXT_BUTTONS) {
    QWidget* w = host.a11y_widget(member);
    if (w == nullptr) continue;
    const QString text = tip_or(w, text_of(w));
    assign(w, text, text);
  }
  for (QWidget* chip : host.a11y_widgets("_filter_buttons")) {
    if (chip == nullptr) continue;
    const QStringList labels = chip->property("_orx_labels").toStringList();
    const QString name = labels.isEmpty() ? text_of(chip) : labels.first();
    assign(chip, name, tip_or(chip, name));
  }
  if (QWidget* live = host.a11y_widget("btn_live")) assign(live, text_of(live), tip_or(live, text_of(live)));
  for (const auto& [w, name] : host.a11y_dynamic_focus_controls())
    if (w != nullptr) assign(w, name, tip_or(w, name));
  for (QWidget* row_widget : host.a11y_widgets("_vis_rows")) {
    auto* row = qobject_cast<HideItemRow*>(row_widget);
    if (row == nullptr || row->btn_remove.isNull()) continue;
    QPushButton* button = row->btn_remove;
    assign(button, button->toolTip(), tip_or(row, button->toolTip()));
  }
  for (const auto& [handle, card] : host.a11y_camera_cards())
    if (card != nullptr) card->_update_accessibility();
}

void set_buddies_and_focus(const AccessibilityHost& host) {
  for (const auto& [label_name, field_name] : BUDDIES) {
    auto* label = qobject_cast<QLabel*>(host.a11y_widget(label_name));
    QWidget* field = host.a11y_widget(field_name);
    if (label != nullptr && field != nullptr) label->setBuddy(field);
  }
  for (std::string_view name : SCROLL_AREAS) {
    QWidget* area = host.a11y_widget(name);
    if (area == nullptr) continue;
    area->setFocusPolicy(Qt::NoFocus);
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(area)) {
      for (QWidget* part : {static_cast<QWidget*>(scroll->viewport()),
                            static_cast<QWidget*>(scroll->horizontalScrollBar()),
                            static_cast<QWidget*>(scroll->verticalScrollBar())})
        if (part != nullptr) part->setFocusPolicy(Qt::NoFocus);
    }
  }
}

Order main_order(const AccessibilityHost& host) {
  Order o;
  auto w = [&](std::string_view name) { return host.a11y_widget(name); };
  auto add_all = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) o.add(w(n));
  };
  add_all({"btn_settings", "lang_combo", "btn_onboarding_close", "add_btn", "btn_add_type", "btn_revirazo",
           "txt_camera_search"});
  for (QWidget* chip : host.a11y_widgets("_filter_buttons")) o.add(chip);
  add_all({"btn_filter_redo", "btn_group_filter", "chk_batch_all", "btn_batch_select", "btn_live", "btn_list",
           "btn_grid", "btn_list_more", "btn_thumbs", "btn_refresh", "btn_empty_action", "btn_empty_type"});
  const auto cards = host.a11y_camera_cards();
  std::unordered_map<std::int64_t, CameraCard*> card_of;  // the first card of each handle
  card_of.reserve(cards.size());
  for (const auto& [h, card] : cards)
    if (card != nullptr) card_of.emplace(h, card);
  for (std::int64_t handle : host.a11y_camera_handles()) {
    const auto it = card_of.find(handle);
    if (it == card_of.end()) continue;
    o.add(it->second);
    o.add(it->second->_checkbox);
    o.add(it->second->_more_btn);
  }
  for (const auto& [h, card] : cards) o.add(card);
  o.add(w("lbl_note_line"));
  add_all({"view_bar.buttons.viewport", "view_bar.buttons.render", "view_bar.buttons.ai", "view_bar.btn_prev",
           "view_bar.btn_next", "view_bar.btn_set", "view_bar.btn_file"});
  QWidget* preview = w("preview");
  o.add(preview);
  if (auto* box = qobject_cast<HeroPreviewBox*>(preview)) o.add(box->btn_recapture);
  add_all({"btn_view_camera", "btn_update_preview", "btn_test_render", "btn_goto_ai", "btn_zoom_preview",
           "btn_toggle_preview", "txt_note"});
  for (QWidget* editor : host.a11y_widgets("comments_box.editors")) o.add(editor);
  o.add_pills(w("detail_tabs"));
  o.add_header(w("sec_frame"));
  o.add_pills(w("ratio_combo"));
  add_all({"w_spin", "h_spin", "btn_lock"});
  o.add_pills(w("res_presets"));
  o.add_pills(w("guide_combo"));
  o.add(w("sf_btn"));
  o.add_header(w("sec_dynamic"));
  for (const auto& [control, name] : host.a11y_dynamic_focus_controls()) o.add(control);
  o.add_header(w("sec_align"));
  add_all({"btn_align_level", "btn_look_x", "btn_look_y"});
  o.add_header(w("sec_env"));
  add_all({"env_toggle_sw", "txt_hdri", "btn_env_browse", "spin_env_rot", "spin_env_int"});
  o.add_header(w("sec_vis"));
  o.add(w("vis_toggle_sw"));
  for (QWidget* row_widget : host.a11y_widgets("_vis_rows"))
    if (auto* row = qobject_cast<HideItemRow*>(row_widget)) o.add(row->btn_remove);
  add_all({"btn_vis_add_sel", "btn_vis_add_layer", "btn_vis_select", "btn_vis_more", "chk_viewport_vis",
           "btn_preview_apply", "btn_preview_restore", "btn_copy_recipe"});
  if (w("ai_prompt.section") != nullptr) {
    o.add_header(w("ai_prompt.section"));
    o.add_pills(w("ai_prompt.pill_source"));
    o.add(w("ai_prompt.btn_file"));
    o.add_pills(w("ai_prompt.pill_dir"));
    o.add_pills(w("ai_prompt.pill_level"));
    add_all({"ai_prompt.txt_extra", "ai_prompt.btn_copy", "ai_prompt.txt_prompt", "ai_prompt.btn_generate",
             "ai_prompt.btn_render", "ai_prompt.btn_flow_import", "ai_prompt.btn_flow_retry"});
  }
  add_all({"btn_output_summary", "btn_sky_remove", "capture_btn", "btn_footer_more", "btn_test_all", "render_btn"});
  return o;
}

Order settings_order(const AccessibilityHost& host) {
  Order o;
  auto w = [&](std::string_view name) { return host.a11y_widget(name); };
  auto add_all = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) o.add(w(n));
  };
  o.add_pills(w("settings_tabs"));
  add_all({"chk_update_auto", "btn_upd_check", "btn_upd_download", "guide_toggle", "btn_reset_size", "txt_out_path",
           "btn_browse_out", "btn_open_out"});
  o.add_pills(w("cmb_format"));
  o.add(w("chk_subfolder"));
  o.add_pills(w("cmb_res_mode"));
  add_all({"spin_res_fixed_w", "spin_res_fixed_h"});
  o.add_pills(w("res_fixed_presets"));
  add_all({"chk_auto_sync", "hud_toggle"});
  o.add_pills(w("add_type_combo"));
  add_all({"txt_cam_prefix", "spin_cam_w", "spin_cam_h", "chk_auto_layer", "txt_layer_name"});
  if (w("ai_prompt.w_settings") != nullptr) {
    for (QWidget* x : host.a11y_widgets("w_ai_setup.focus_chain")) o.add(x);
    o.add_pills(w("ai_prompt.pill_provider"));
    o.add_pills(w("ai_prompt.pill_model"));
    add_all({"ai_prompt.txt_key", "ai_prompt.btn_key_save", "ai_prompt.btn_key_replace", "ai_prompt.btn_key_delete",
             "ai_prompt.btn_key_get", "ai_prompt.chk_consent", "ai_prompt.w_notes.btn_more",
             "ai_prompt.chk_gemini_logo"});
    o.add_pills(w("ai_prompt.pill_per_view"));
    add_all({"w_ai_project.btn_folder", "w_ai_project.btn_clean", "w_ai_project.btn_logs"});
  }
  add_all({"btn_chat", "btn_settings_done"});
  return o;
}

}  // namespace

void sync_dialog_accessibility(AccessibilityHost& host, const Translate& translate) {
  name_by_keys(host, translate);
  name_own_and_chips(host);
  set_buddies_and_focus(host);

  const Order main = main_order(host);
  host.a11y_store_tab_order(main.guarded());
  main.apply_tab_order();

  if (host.a11y_widget("settings_dialog") == nullptr) return;
  const Order settings = settings_order(host);
  host.a11y_store_settings_tab_order(settings.guarded());
  settings.apply_tab_order();
}

}  // namespace orvex_widgets
