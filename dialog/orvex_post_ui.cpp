// The post preset panel's widgets: the section, its rows and the module's small helpers.
#include "dialog/orvex_post_ui.h"

#include "foundation/orvex_runtime.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvex_post_ui {

using orvex_i18n::tq;

namespace {

QString colour(const char* role) { return QString::fromLatin1(orvex_data::COLORS.at(role)); }

}  // namespace

QString _plain_tip(const QString& text) {
  if (text.isEmpty()) return QString();
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
  return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}

QString _renderer_label() {
  using orvex_runtime::rt;
  if (!orvex_runtime::HAS_MAX()) return QStringLiteral("?");
  try {
    QString cls = QString::fromStdString(rt.call("classOf", rt.get("renderers").get("current")).text());
    cls.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString first = cls.split(QLatin1Char(' ')).value(0);
    return first.isEmpty() ? QStringLiteral("?") : first;
  } catch (...) {
    return QStringLiteral("?");
  }
}

PostPresetPanel::PostPresetPanel(orvex_host::LegacyWidgetView& host)
    : host(host), layout_([&]() -> PanelLayoutHost& {
        auto* layout = dynamic_cast<PanelLayoutHost*>(&host);
        if (layout == nullptr) throw orx::TypeError("the post panel's dialog offers no section layout");
        return *layout;
      }()) {
  dialog_ = dynamic_cast<QWidget*>(&host);
}

QLabel* PostPresetPanel::_muted_label(const QString& text) {
  auto* lbl = new QLabel(text);
  lbl->setWordWrap(true);
  lbl->setStyleSheet(orvex_data::qss(QString::fromLatin1(_MUTED).arg(
      colour("text_muted"), QString::fromLatin1(orvex_data::FONTS.at("s")))));
  return lbl;
}

std::tuple<QLabel*, QPushButton*, QHBoxLayout*> PostPresetPanel::_file_row(const std::string& kind) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(orvex_data::px(4));
  auto* name = new QLabel;
  name->setStyleSheet(orvex_data::qss(QStringLiteral("color:") + colour("text") + QStringLiteral("; font-size:") +
                                      QString::fromLatin1(orvex_data::FONTS.at("s")) +
                                      QStringLiteral("; background:transparent;")));
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  name->setTextFormat(Qt::PlainText);  // a file name is never read as markup
  auto* clear = new QPushButton;
  clear->setIcon(orvex_widgets::action_icon(QStringLiteral("close"), colour("text_muted"), 12));
  clear->setProperty("class", "secondary");
  layout_._apply_button_role(clear, "control", QStringLiteral("0px 6px"));
  clear->setToolTip(tq("tt_post_clear"));
  clear->setAccessibleName(tq("tt_post_clear"));
  QObject::connect(clear, &QPushButton::clicked, section.data(), orvex_qt::qslot([this, kind](auto&&...) noexcept {
                     orvex_qt::contain("Post preset clear failed: ", [&] { _on_clear(kind); });
                   }));
  row->addWidget(name, 1);
  row->addWidget(clear);
  return {name, clear, row};
}

orvex_widgets::CollapsibleSection* PostPresetPanel::build_section() {
  section = new orvex_widgets::CollapsibleSection(tq("sec_post"), false);
  lbl_desc = _muted_label(tq("post_section_desc"));
  section->body_layout()->addWidget(lbl_desc);
  QGridLayout* grid = layout_._section_grid(*section);

  lbl_row = layout_._row_label(tq("lbl_post_row"));
  auto* switch_row = new QHBoxLayout;
  switch_row->setContentsMargins(0, 0, 0, 0);
  switch_row->setSpacing(orvex_data::px(8));
  sw = new orvex_widgets::ToggleSwitch(false);
  switch_row->addWidget(sw);
  lbl_state = _muted_label(tq("env_off_desc"));
  switch_row->addWidget(lbl_state, 1);
  sw->apply_density(layout_.post_density_profile());
  QObject::connect(sw, &QCheckBox::toggled, section.data(), orvex_qt::qslot([this](bool checked) noexcept {
                     orvex_qt::contain("Post preset switch failed: ", [&] { _on_toggled(checked); });
                   }));

  lbl_vfb = layout_._row_label(tq("lbl_post_vfb"));
  auto [vfb_name, vfb_clear, vfb_row] = _file_row("post");
  lbl_vfb_name = vfb_name;
  btn_vfb_clear = vfb_clear;
  lbl_lm = layout_._row_label(tq("lbl_post_lm"));
  auto [lm_name, lm_clear, lm_row] = _file_row("lightmix");
  lbl_lm_name = lm_name;
  btn_lm_clear = lm_clear;

  auto* load_row = new QHBoxLayout;
  load_row->setContentsMargins(0, 0, 0, 0);
  btn_load = new QPushButton(tq("btn_post_load"));
  btn_load->setIcon(orvex_widgets::action_icon(QStringLiteral("add"), colour("text"), 13));
  btn_load->setProperty("class", "secondary");
  layout_._apply_button_role(btn_load, "control", QStringLiteral("0px 8px"));
  btn_load->setToolTip(tq("tt_post_load"));
  QObject::connect(btn_load, &QPushButton::clicked, section.data(), orvex_qt::qslot([this]() noexcept {
                     orvex_qt::contain("Post preset load failed: ", [&] { _on_load_clicked(); });
                   }));
  load_row->addWidget(btn_load);
  load_row->addStretch(1);

  lbl_note = _muted_label(QString());
  lbl_note->hide();

  grid->addWidget(lbl_row, 0, 0);
  grid->addLayout(switch_row, 0, 1);
  grid->addWidget(lbl_vfb, 1, 0);
  grid->addLayout(vfb_row, 1, 1);
  grid->addWidget(lbl_lm, 2, 0);
  grid->addLayout(lm_row, 2, 1);
  grid->addLayout(load_row, 3, 1);
  grid->addWidget(lbl_note, 4, 0, 1, 2);

  show_camera(std::nullopt, orx::Json::object());
  return section;
}

}  // namespace orvex_post_ui
