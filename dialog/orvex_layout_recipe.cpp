// The recipe sections of the camera detail: the environment (HDRI) override, the hide list, the
// post presets, the recipe actions, and the place of the AI prompt section.
#include "dialog/orvex_layout_p.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;
using namespace orvex_widgets;

void DialogLayoutMixin::_build_recipe_panel() {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();
  const std::string density = layout_density_profile();
  const QString muted = qss("color:" + C("text_muted") + "; font-size:" + F("s") + "; background:transparent;");
  const QString caption = qss("color:" + C("text_muted") + "; font-size:" + F("s") + ";");
  auto muted_label = [&](const char* name, const char* key) {
    auto* lbl = put(view, name, new QLabel(tr(key)));
    lbl->setStyleSheet(muted);
    lbl->setWordWrap(true);
    return lbl;
  };
  auto secondary = [&](QPushButton* b, const char* padding) {
    b->setProperty("class", QStringLiteral("secondary"));
    _apply_button_role(b, "control", QString::fromLatin1(padding));
  };

  // The override row of a section: the switch, off at start, and its state text beside it.
  auto switch_row = [&](QGridLayout* grid, const char* sw_name, const char* state_name, const char* state_key,
                        const char* what, void (DialogLayoutMixin::*handler)(bool)) {
    auto* row = row_of(nullptr, px(8));
    grid->addLayout(row, 0, 1);
    auto* sw = put(view, sw_name, new ToggleSwitch(false));
    row->addWidget(sw);
    sw->apply_density(density);
    QObject::connect(sw, &ToggleSwitch::toggled, &dlg,
                     guarded<bool>(what, [this, handler](bool on) { (this->*handler)(on); }));
    row->addWidget(muted_label(state_name, state_key), 1);
    return sw;
  };

  auto recipe = std::make_unique<QWidget>();
  put(view, "w_recipe", recipe.get());
  auto* lay = column(recipe.get());

  // Environment section.
  auto* env = put(view, "sec_env", new CollapsibleSection(tr("sec_env"), false));
  lay->addWidget(env);
  env->body_layout()->addWidget(muted_label("lbl_env_desc", "env_section_desc"));
  QGridLayout* grid = _section_grid(*env);
  auto* env_row_label = put(view, "lbl_env_override", _row_label(tr("lbl_env_row")));
  grid->addWidget(env_row_label, 0, 0);
  env_row_label->setToolTip(tr("tt_env_limit"));
  switch_row(grid, "env_toggle_sw", "lbl_env_state", "env_off_desc", "environment switch",
             &DialogLayoutMixin::_on_env_override_toggled)
      ->setToolTip(tr("tt_env_limit"));

  auto* hdri_label = put(view, "lbl_hdri", _row_label(tr("lbl_hdri_path")));
  grid->addWidget(hdri_label, 1, 0, Qt::AlignTop);
  auto* opts = put(view, "w_env_opts", new QWidget);
  grid->addWidget(opts, 1, 1);
  auto* opts_lay = column(opts, px(5));
  auto* file_row = row_of(nullptr, px(4));
  opts_lay->addLayout(file_row);
  auto* hdri = put(view, "txt_hdri", new QLineEdit);
  file_row->addWidget(hdri, 1);
  _apply_input_role(hdri);
  hdri->setReadOnly(true);
  auto* browse = put(view, "btn_env_browse", new QPushButton(tr("btn_choose_hdri")));
  file_row->addWidget(browse);
  secondary(browse, "0px 8px");
  browse->setToolTip(tr("tt_env_browse"));
  QObject::connect(browse, &QPushButton::clicked, &dlg, guarded<>("HDRI browse", [this] { _on_env_browse_clicked(); }));

  auto* num_row = row_of(nullptr, px(5));
  opts_lay->addLayout(num_row);
  auto* rot_label = put(view, "lbl_env_rot", new QLabel(tr("lbl_rotation")));
  rot_label->setStyleSheet(caption);
  num_row->addWidget(rot_label);
  auto* rot = put(view, "spin_env_rot", new QDoubleSpinBox);
  num_row->addWidget(rot);
  _apply_input_role(rot);
  rot->setRange(0.0, 360.0);
  rot->setDecimals(1);
  rot->setSuffix(QStringLiteral("\u00b0"));
  _fit_spin_width(rot, 66);
  rot->setButtonSymbols(QAbstractSpinBox::NoButtons);
  QObject::connect(rot, &QDoubleSpinBox::editingFinished, &dlg,
                   guarded<>("environment rotation", [this] { _on_env_param_changed(); }));
  num_row->addSpacing(px(6));
  auto* int_label = put(view, "lbl_env_int", new QLabel(tr("lbl_intensity")));
  int_label->setStyleSheet(caption);
  num_row->addWidget(int_label);
  auto* intensity = put(view, "spin_env_int", new QDoubleSpinBox);
  num_row->addWidget(intensity);
  _apply_input_role(intensity);
  intensity->setRange(0.1, 10.0);
  intensity->setDecimals(2);
  intensity->setSingleStep(0.1);
  intensity->setValue(1.0);
  _fit_spin_width(intensity, 58);
  intensity->setButtonSymbols(QAbstractSpinBox::NoButtons);
  QObject::connect(intensity, &QDoubleSpinBox::editingFinished, &dlg,
                   guarded<>("environment intensity", [this] { _on_env_param_changed(); }));
  num_row->addStretch(1);
  opts->hide();
  hdri_label->hide();

  // Visibility section.
  auto* vis = put(view, "sec_vis", new CollapsibleSection(tr("sec_vis"), false));
  lay->addWidget(vis);
  vis->body_layout()->addWidget(muted_label("lbl_vis_desc", "vis_section_desc"));
  grid = _section_grid(*vis);
  grid->addWidget(put(view, "lbl_vis_override", _row_label(tr("lbl_vis_row"))), 0, 0);
  switch_row(grid, "vis_toggle_sw", "lbl_vis_state", "vis_off_desc", "hide list switch",
             &DialogLayoutMixin::_on_vis_override_toggled);

  auto* vis_opts = put(view, "w_vis_opts", new QWidget);
  grid->addWidget(vis_opts, 1, 0, 1, 2);
  auto* vis_lay = column(vis_opts, px(4));
  vis_lay->addWidget(muted_label("lbl_visibility_hint", "visibility_check_hint"));
  auto* vis_scroll = put(view, "vis_scroll", new QScrollArea);
  vis_lay->addWidget(vis_scroll);
  vis_scroll->setWidgetResizable(true);
  vis_scroll->setFixedHeight(px(64));
  vis_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  vis_scroll->setStyleSheet(qss("QScrollArea { border: 1px solid " + C("border") + "; border-radius: " +
                                orvex_data::RADIUS + "; background: " + C("bg_dark") + "; }"));
  vis_scroll->viewport()->setStyleSheet(qss("background: " + C("bg_dark") + ";"));
  auto* list_content = new QWidget;
  vis_scroll->setWidget(list_content);
  auto* list = put(view, "vis_list_layout", new QVBoxLayout(list_content));
  list->setContentsMargins(px(6), px(4), px(6), px(4));
  list->setSpacing(0);
  list->addWidget(muted_label("lbl_vis_empty", "vis_empty"));
  list->addStretch(0);
  view._vis_rows.clear();

  auto* vis_buttons = put(view, "w_vis_buttons", new QWidget);
  vis_lay->addWidget(vis_buttons);
  auto* flow = new FlowLayout(vis_buttons, 0, 4, false);
  struct VisButton {
    const char* name;
    const char* text_key;  // null: icon only
    const char* icon;      // null: none
    int icon_size;
    const char* tip_key;
    void (DialogLayoutMixin::*handler)();
  };
  const VisButton table[] = {
      {"btn_vis_add_sel", "btn_vis_add_sel", "add", 13, "tt_vis_add_sel", &DialogLayoutMixin::_on_vis_add_selected_clicked},
      {"btn_vis_add_layer", "btn_vis_add_layer", "add", 13, "tt_vis_add_layer", &DialogLayoutMixin::_on_vis_add_layer_clicked},
      {"btn_vis_select", "btn_vis_select", nullptr, 0, "tt_vis_select", &DialogLayoutMixin::_on_vis_select_clicked},
      {"btn_vis_more", nullptr, "more", 16, "tt_vis_more", &DialogLayoutMixin::_on_vis_more_clicked},
  };
  for (const VisButton& row : table) {
    auto* b = put(view, row.name, new QPushButton(row.text_key ? tr(row.text_key) : QString()));
    flow->addWidget(b);
    if (row.icon) b->setIcon(action_icon(QString::fromLatin1(row.icon), C("text"), row.icon_size));
    b->setToolTip(tr(row.tip_key));
    if (!row.text_key) b->setAccessibleName(tr(row.tip_key));
    secondary(b, "0px 8px");
    QObject::connect(b, &QPushButton::clicked, &dlg,
                     guarded<>(row.name, [this, handler = row.handler] { (this->*handler)(); }));
  }

  auto* vp_row = new QHBoxLayout;
  vis_lay->addLayout(vp_row);
  vp_row->setContentsMargins(0, px(2), 0, 0);
  vp_row->setSpacing(px(8));
  auto* vp = put(view, "chk_viewport_vis", new ToggleSwitch(true));
  vp_row->addWidget(vp);
  vp->apply_density(density);
  vp->setToolTip(tr("opt_viewport_vis_desc"));
  QObject::connect(vp, &ToggleSwitch::toggled, &dlg,
                   guarded<bool>("viewport hide switch", [this](bool on) { _on_viewport_vis_toggled(on); }));
  auto* vp_label = put(view, "lbl_viewport_vis", new QLabel(tr("opt_viewport_vis")));
  vp_label->setToolTip(tr("opt_viewport_vis_desc"));
  vp_label->setStyleSheet(muted);
  vp_label->setWordWrap(true);
  vp_row->addWidget(vp_label, 1);
  vis_opts->setVisible(true);

  // Recipe actions.
  auto actions_owned = std::make_unique<QWidget>();
  auto* actions = put(view, "w_recipe_actions", actions_owned.get());
  auto* act_lay = new QVBoxLayout(actions);
  const int pad = px(orvex_data::DETAIL_PAD);
  act_lay->setContentsMargins(pad, px(6), pad, px(8));
  act_lay->setSpacing(px(5));
  act_lay->addWidget(muted_label("lbl_recipe_desc", "recipe_desc"));
  auto* buttons = row_of(nullptr, px(5));
  act_lay->addLayout(buttons);
  auto* apply = put(view, "btn_preview_apply", new QPushButton(tr("btn_preview_apply")));
  buttons->addWidget(apply);
  apply->setObjectName(QStringLiteral("OrxTintButton"));
  apply->setStyleSheet(qss("QPushButton#OrxTintButton { background:" + C("primary_tint") +
                           "; color:#b2dfdb; border:1px solid " + C("primary") +
                           "; }QPushButton#OrxTintButton:hover { border-color:" + C("primary_light") + "; }"));
  _apply_button_role(apply, "control", QStringLiteral("0px 10px"));
  apply->setToolTip(tr("tt_preview_apply"));
  QObject::connect(apply, &QPushButton::clicked, &dlg, guarded<>("try recipe", [this] { _on_preview_apply_clicked(); }));
  auto* restore = put(view, "btn_preview_restore", new QPushButton(tr("btn_preview_restore")));
  buttons->addWidget(restore);
  secondary(restore, "0px 10px");
  restore->setToolTip(tr("tt_preview_restore"));
  restore->setEnabled(false);
  restore->hide();
  QObject::connect(restore, &QPushButton::clicked, &dlg,
                   guarded<>("stop trying recipe", [this] { _on_preview_restore_clicked(); }));
  auto* copy = put(view, "btn_copy_recipe", new QPushButton(tr("btn_copy_recipe")));
  buttons->addWidget(copy);
  secondary(copy, "0px 10px");
  copy->setToolTip(tr("ctx_copy_recipe"));
  QObject::connect(copy, &QPushButton::clicked, &dlg, guarded<>("copy recipe", [this] { _show_copy_recipe_menu(); }));
  buttons->addStretch(1);

  // Post section, then the stack.
  post_panel = std::make_unique<orvex_post_ui::PostPresetPanel>(view);
  QWidget* post = put(view, "sec_post", post_panel->build_section());
  lay->addWidget(post);
  lay->addWidget(actions_owned.release());

  // AI prompt section and hub.
  view.ui.erase("sec_ai");
  if (ai_prompt_enabled()) {
    QWidget* ai = put(view, "sec_ai", _ai_panel()->build_section());
    lay->addWidget(ai);
  }
  if (ai_hub_enabled()) (void)_ai_hub();
  _keep_unplaced("w_recipe", std::move(recipe));
}

}  // namespace orvex_layout
