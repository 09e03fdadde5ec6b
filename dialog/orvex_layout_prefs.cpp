// The three preference sections of the settings window: Viewport (push the resolution to
// Render Setup, HUD), Create camera (type, name prefix, size, layer grouping) and Interface
// (quick guide, window size). The controls keep no state of their own: the dialog's handlers
// apply each change and the settings controller stores the values.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QAbstractSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvex_layout {

using detail_::C;
using detail_::F;
using orvex_data::px;
using orvex_data::qss;
using orvex_i18n::tq;
using orvex_widgets::ToggleSwitch;

namespace {

QHBoxLayout* switch_row(QWidget* toggle, QWidget* trailing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(px(8));
  row->addWidget(toggle);
  row->addWidget(trailing, 1);
  return row;
}

}  // namespace

ToggleSwitch* DialogLayoutMixin::_settings_switch(const char* member, bool on, const std::function<void(bool)>& handler,
                                                  const char* what) {
  auto* toggle = new ToggleSwitch(on);
  toggle->apply_density(layout_density_profile());
  layout_view().ui[member] = toggle;
  QObject::connect(toggle, &QAbstractButton::toggled, &layout_dialog(), [handler, what](bool checked) noexcept {
    orvex_qt::contain(what, [&] { handler(checked); });
  });
  return toggle;
}

QAbstractSpinBox* DialogLayoutMixin::_settings_spin(const char* member, int value) {
  auto* spin = new QSpinBox;
  spin->setRange(1, 32768);
  spin->setValue(value);
  spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
  spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  _apply_input_role(spin);
  layout_view().ui[member] = spin;
  return spin;
}

void DialogLayoutMixin::_build_preferences_panel() {
  auto& v = layout_view();
  QDialog& dlg = layout_dialog();
  auto label = [&](const char* member, const char* key) {
    QLabel* l = _settings_label(tq(key));
    v.ui[member] = l;
    return l;
  };
  auto desc = [&](const char* member, const QString& text) {
    QLabel* l = _settings_desc(text);
    v.ui[member] = l;
    return l;
  };
  auto setup_changed = [this]() noexcept {
    orvex_qt::contain("Camera setup: ", [this] { _on_cam_setup_field_changed(); });
  };

  auto* general = new QWidget;
  auto* general_lay = new QVBoxLayout(general);
  general_lay->setContentsMargins(0, 0, 0, 0);
  general_lay->setSpacing(0);
  v.ui["w_general"] = general;

  // Viewport.
  {
    const auto [section, title, grid] = _settings_section("sec_viewport");
    v.ui["lbl_sec_viewport"] = title;
    QLabel* sync = label("lbl_sync", "opt_auto_sync_f10");
    sync->setToolTip(tq("tt_sync_desc"));
    grid->addWidget(sync, 0, 0);
    auto* auto_sync = _settings_switch("chk_auto_sync", true, [this](bool on) { _on_auto_sync_toggled(on); },
                                       "Push to F10: ");
    auto_sync->setToolTip(tq("tt_sync_toggle"));
    grid->addLayout(switch_row(auto_sync, desc("lbl_sync_desc", tq("opt_sync_desc"))), 0, 1);
    grid->addWidget(label("lbl_hud", "opt_hud"), 1, 0);
    auto* hud = _settings_switch("hud_toggle", true, [this](bool on) { _on_hud_toggled(on); }, "HUD: ");
    grid->addLayout(switch_row(hud, desc("lbl_hud_desc", tq("opt_hud_desc"))), 1, 1);
    v.ui["w_sec_viewport"] = section;
    general_lay->addWidget(section);
  }

  // Create camera.
  {
    const auto [section, title, grid] = _settings_section("sec_create_camera");
    v.ui["lbl_sec_create"] = title;
    grid->addWidget(label("lbl_add_type", "empty_camera_type"), 0, 0, Qt::AlignTop);
    // The camera-type selector the list pane made waits for this cell.
    QWidget* type = _take_unplaced("add_type_combo");
    if (!type) type = v.opt<QWidget>("add_type_combo");
    if (type) grid->addWidget(type, 0, 1);

    grid->addWidget(label("lbl_cam_prefix", "setup_prefix_label"), 1, 0);
    auto* prefix = new QLineEdit;
    _apply_input_role(prefix);
    prefix->setPlaceholderText(tq("setup_prefix_ph"));
    v.ui["txt_cam_prefix"] = prefix;
    QObject::connect(prefix, &QLineEdit::editingFinished, &dlg, setup_changed);
    grid->addWidget(prefix, 1, 1);

    grid->addWidget(label("lbl_cam_res", "lbl_default_res_short"), 2, 0);
    auto* res_row = new QHBoxLayout;
    res_row->setContentsMargins(0, 0, 0, 0);
    res_row->setSpacing(px(4));
    auto spin = [&](const char* member, int value) {
      QAbstractSpinBox* s = _settings_spin(member, value);
      s->setFixedWidth(px(62));
      QObject::connect(s, &QAbstractSpinBox::editingFinished, &dlg, setup_changed);
      return s;
    };
    res_row->addWidget(spin("spin_cam_w", 1920));
    auto* times = new QLabel(QStringLiteral("×"));
    times->setStyleSheet(qss(QStringLiteral("color:%1; background:transparent;").arg(C("text_muted"))));
    res_row->addWidget(times);
    res_row->addWidget(spin("spin_cam_h", 1080));
    res_row->addWidget(desc("lbl_cam_res_suffix", tq("default_res_suffix")), 1);
    grid->addLayout(res_row, 2, 1);

    grid->addWidget(label("lbl_layer", "opt_auto_group_layer"), 3, 0);
    auto* layer_name = new QLineEdit(QStringLiteral("VLM__CAMERAS"));
    _apply_input_role(layer_name);
    layer_name->setStyleSheet(qss(QStringLiteral("QLineEdit:disabled { background-color:%1; color:%2; "
                                                 "border:1px solid %1; }")
                                      .arg(C("bg_dark"), C("text_muted"))));
    v.ui["txt_layer_name"] = layer_name;
    QPointer<QLineEdit> name_ref(layer_name);
    auto* auto_layer = _settings_switch(
        "chk_auto_layer", true, [name_ref](bool on) {
          if (name_ref) name_ref->setEnabled(on);
        },
        "Layer grouping: ");
    grid->addLayout(switch_row(auto_layer, layer_name), 3, 1);

    QString credit = tq("icon_credit");
    credit.replace(QStringLiteral("{color}"), C("text_muted"));
    QLabel* credit_lbl = desc("lbl_icon_credit", credit);
    credit_lbl->setObjectName(QStringLiteral("OrxIconCredit"));
    credit_lbl->setTextFormat(Qt::RichText);
    credit_lbl->setOpenExternalLinks(true);
    grid->addWidget(credit_lbl, 4, 1);
    v.ui["w_sec_create"] = section;
    general_lay->addWidget(section);
  }

  // Interface.
  {
    const auto [section, title, grid] = _settings_section("sec_interface");
    v.ui["lbl_sec_interface"] = title;
    grid->addWidget(label("lbl_quick_guide", "opt_quick_guide"), 0, 0);
    auto* guide = _settings_switch("guide_toggle", false, [this](bool on) { _on_quick_guide_toggled(on); },
                                   "Quick guide: ");
    guide->setToolTip(tq("tt_quick_guide"));
    grid->addLayout(switch_row(guide, desc("lbl_quick_guide_desc", tq("opt_quick_guide_desc"))), 0, 1);

    grid->addWidget(label("lbl_window", "lbl_window"), 1, 0);
    auto* reset = new QPushButton(tq("btn_reset_size_text"));
    reset->setProperty("class", QStringLiteral("secondary"));
    _apply_button_role(reset, "control", QStringLiteral("0px 10px"));
    reset->setCursor(Qt::PointingHandCursor);
    reset->setToolTip(tq("tt_reset_size"));
    reset->setIcon(orvex_widgets::action_icon(QStringLiteral("window"), C("text"), 14));
    v.ui["btn_reset_size"] = reset;
    QObject::connect(reset, &QPushButton::clicked, &dlg, [this]() noexcept {
      orvex_qt::contain("Reset size: ", [this] { _on_reset_size_clicked(); });
    });
    grid->addWidget(reset, 1, 1, Qt::AlignLeft);
    v.ui["w_sec_interface"] = section;
    general_lay->addWidget(section);
  }
}

}  // namespace orvex_layout
