// The sky question after a dark test render, and the footer's button that takes the added sky
// out again.
#include "dialog/orvex_sky.h"

#include "dialog/orvex_host.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvex_sky {

using orvex_i18n::tq;

std::string offer(orvex_host::LegacyWidgetView& host) {
  const SkySceneState state = scene_state();
  if (!can_offer(state.renderer, state.lights, state.env_map, state.background, state.own_env)) return {};
  const std::string key = file_key();
  if (DECLINED_().count(key) || added()) return {};
  QWidget* dialog = host.dialog_widget();
  const QPointer<QObject> owner(dialog);
  QPointer<QMessageBox> box(new QMessageBox(dialog));
  box->setObjectName(QStringLiteral("OrxSkyBox"));
  box->setIcon(QMessageBox::Question);
  box->setTextFormat(Qt::PlainText);
  box->setWindowTitle(tq("sky_title"));
  box->setText(orvex_host::fill(tq("sky_ask"), {{"sky", QString::fromStdString(sky_name(state.renderer))}}));
  QString note = tq("sky_ask_note");
  if (!FOR_DRAW_().empty()) note += QStringLiteral("\n\n") + tq("sky_ask_draw");
  box->setInformativeText(note);
  const std::vector<orvex_qt::Choice> choices{{tq("sky_add"), QMessageBox::AcceptRole, QStringLiteral("add")},
                                              {tq("sky_no"), QMessageBox::RejectRole, QStringLiteral("no")}};
  const QString answer = orx_modal::ask(box, owner, choices, QStringLiteral("add"), QStringLiteral("no"),
                                        &host._orx_asking, QStringLiteral("no"));
  delete box.data();
  // The dialog went away during the question: the cancel answer, and nothing of it touched.
  if (!owner) return "no";
  if (answer != QStringLiteral("add")) {
    DECLINED_().insert(key);
    orvex_log::_dbg("Sky: declined for this file in this session");
    return "no";
  }
  const std::string name = add(state.renderer);
  if (name.empty()) {
    host.show_status(tq("sky_add_failed"));
    return "no";
  }
  host.show_status(orvex_host::fill(tq("sky_added"), {{"sky", QString::fromStdString(name)}}));
  sync(host);
  return "added";
}

std::string offer_for_draw(orvex_host::LegacyWidgetView& host) {
  FOR_DRAW_().push_back(1);
  std::string result;
  try {
    result = offer(host);
  } catch (...) {
    FOR_DRAW_().pop_back();
    throw;
  }
  FOR_DRAW_().pop_back();
  return result;
}

QPushButton* remove_button(orvex_host::LegacyWidgetView& host) {
  auto* button = new QPushButton(tq("sky_remove"));
  button->setObjectName(QStringLiteral("OrxSkyRemove"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  const QString primary_light = QString::fromLatin1(orvex_data::COLORS.at("primary_light"));
  const QString text = QString::fromLatin1(orvex_data::COLORS.at("text"));
  const QString small = QString::fromLatin1(orvex_data::FONTS.at("s"));
  button->setStyleSheet(orvex_data::qss(
      QStringLiteral("QPushButton#OrxSkyRemove { background:transparent; border:none; padding:0px; "
                     "min-height:0px; color:") +
      primary_light + QStringLiteral("; font-size:") + small +
      QStringLiteral("; text-decoration:underline; }QPushButton#OrxSkyRemove:hover { color:") + text +
      QStringLiteral("; }")));
  button->setToolTip(tq("tt_sky_remove"));
  orvex_host::LegacyWidgetView* view = &host;
  QObject::connect(button, &QPushButton::clicked, host.dialog_widget(), orvex_qt::qslot([view]() noexcept {
                     orvex_qt::contain("Sky remove failed: ", [&] { remove_clicked(*view); });
                   }));
  button->hide();
  return button;
}

std::string remove_clicked(orvex_host::LegacyWidgetView& host) {
  const std::string result = remove();
  const char* key = result == "ok" ? "sky_removed" : result == "changed" ? "sky_changed" : "sky_none";
  host.show_status(tq(key));
  sync(host);
  return result;
}

void sync(orvex_host::LegacyWidgetView& host) {
  auto* button = host.opt<QPushButton>("btn_sky_remove");
  if (button == nullptr) return;  // none, or already destroyed
  button->setVisible(added().has_value());
  const QString text = tq("sky_remove");
  if (button->text() != text) {
    button->setText(text);
    button->setToolTip(tq("tt_sky_remove"));
  }
}

}  // namespace orvex_sky
