// The updates section of the settings window: the installed version with the state of the
// update check, the automatic-check switch, and the check and download buttons. The update
// controller fills it through the view's `show_update_state`.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex_layout {

using orvex_data::px;
using orvex_data::qss;
using orvex_i18n::tq;

void DialogLayoutMixin::_build_update_panel() {
  auto& v = layout_view();
  QDialog& dlg = layout_dialog();
  const QString text_color = detail_::C("text");
  const auto [section, title, grid] = _settings_section("sec_update");
  v.ui["w_update"] = section;
  v.ui["lbl_sec_update"] = title;

  auto* version = _settings_label(tq("lbl_upd_version"));
  v.ui["lbl_upd_version"] = version;
  grid->addWidget(version, 0, 0, Qt::AlignTop);
  auto* state_col = new QVBoxLayout;
  state_col->setContentsMargins(0, 0, 0, 0);
  state_col->setSpacing(px(2));
  auto* state = new QLabel;
  state->setObjectName(QStringLiteral("OrxUpdateState"));
  state->setWordWrap(true);
  // Both lines show what the update server sent: plain text, never markup.
  state->setTextFormat(Qt::PlainText);
  state->setStyleSheet(qss(QStringLiteral("color:%1; font-size:%2; background:transparent;")
                               .arg(text_color, detail_::F("s"))));
  v.ui["lbl_upd_state"] = state;
  state_col->addWidget(state);
  auto* notes = _settings_desc(QString());
  notes->setObjectName(QStringLiteral("OrxUpdateNotes"));
  notes->setTextFormat(Qt::PlainText);
  notes->hide();
  v.ui["lbl_upd_notes"] = notes;
  state_col->addWidget(notes);
  grid->addLayout(state_col, 0, 1);

  auto* auto_lbl = _settings_label(tq("lbl_upd_auto"));
  v.ui["lbl_upd_auto"] = auto_lbl;
  grid->addWidget(auto_lbl, 1, 0);
  auto* auto_row = new QHBoxLayout;
  auto_row->setContentsMargins(0, 0, 0, 0);
  auto_row->setSpacing(px(8));
  auto* toggle = new orvex_widgets::ToggleSwitch(true);
  toggle->apply_density(layout_density_profile());
  toggle->setToolTip(tq("tt_upd_auto"));
  v.ui["chk_update_auto"] = toggle;
  QObject::connect(toggle, &QAbstractButton::toggled, &dlg, [this](bool checked) noexcept {
    orvex_qt::contain("Update auto-check: ", [&] { _on_update_auto_toggled(checked); });
  });
  auto_row->addWidget(toggle);
  auto* auto_desc = _settings_desc(tq("upd_auto_desc"));
  v.ui["lbl_upd_auto_desc"] = auto_desc;
  auto_row->addWidget(auto_desc, 1);
  grid->addLayout(auto_row, 1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(px(4));
  auto* check = new QPushButton(tq("btn_upd_check"));
  check->setToolTip(tq("tt_upd_check"));
  check->setProperty("class", QStringLiteral("secondary"));
  _apply_button_role(check, "control", QStringLiteral("0px 10px"));
  check->setIcon(orvex_widgets::action_icon(QStringLiteral("refresh"), text_color, 14));
  v.ui["btn_upd_check"] = check;
  QObject::connect(check, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Update check: ", [&] { _on_update_check_clicked(); });
  });
  buttons->addWidget(check);
  auto* download = new QPushButton(tq("btn_upd_download"));
  download->setToolTip(tq("tt_upd_download"));
  _apply_button_role(download, "control", QStringLiteral("0px 12px"));
  download->setIcon(orvex_widgets::action_icon(
      QStringLiteral("download"), detail_::C("on_primary"), 14));
  download->hide();
  v.ui["btn_upd_download"] = download;
  QObject::connect(download, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Update download: ", [&] { _on_update_download_clicked(); });
  });
  buttons->addWidget(download);
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 1);
}

}  // namespace orvex_layout
