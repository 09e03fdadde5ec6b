// The options panel's open state, the one-line summary of the options in use beside the
// Options button, and the note on where the main face came from.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

#include <tuple>

namespace orvex_revirazo_ui {

using orvex_i18n::tq;
using orvex_widgets::PillGroup;

namespace {

QString item(const QString& format, const QString& name, const QString& value) {
  return detail::fill(format, {{"name", name}, {"value", value}});
}

}  // namespace

void RevirAzoDialog::_on_tune(bool on) noexcept {
  detail::guarded("options panel", [&] {
    opts_open = on;
    _save_opts_open();
    opts_panel->setVisible(opts_open);
    _update_summary();
  });
}

bool RevirAzoDialog::eventFilter(QObject* obj, QEvent* event) noexcept {
  try {
    if (lbl_summary && obj == lbl_summary && event->type() == QEvent::MouseButtonRelease) {
      btn_tune->toggle();
      return true;
    }
    return QDialog::eventFilter(obj, event);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Smart camera summary click failed: ") + e.what());
    return false;
  }
}

QString RevirAzoDialog::_summary() const {
  const QString format = tq("sc_sum_item");
  QStringList parts, autos;
  const std::tuple<PillGroup*, const char*, QString> selectors[] = {
      {pg_mode, "sc_opt_mode", QString()}, {pg_eye, "sc_opt_eye", QString()}, {pg_lens, "sc_opt_lens", QStringLiteral(" mm")}};
  for (const auto& [pg, key, unit] : selectors) {
    if (pg->currentIndex() <= 0)
      autos << tq(key);
    else
      parts << item(format, tq(key), pg->currentText() + unit);
  }
  if (!autos.isEmpty()) parts << item(format, autos.join(QStringLiteral(", ")), tq("sc_auto"));
  parts << item(format, tq("sc_opt_camera"), pg_cam->currentText());
  for (const auto& [label, sw] : {std::pair{lbl_side, sw_side}, std::pair{lbl_2pt, sw_2pt}})
    parts << item(format, label->text(), tq(sw->isChecked() ? "sc_sum_on" : "sc_sum_off"));
  return parts.join(QStringLiteral(" · "));
}

void RevirAzoDialog::_update_summary() {
  btn_tune->setIcon(orvex_widgets::action_icon(opts_open ? QStringLiteral("expand") : QStringLiteral("collapsed"),
                                               detail::color("text"), 12));
  lbl_summary->setText(opts_open ? QString() : _summary());
}

void RevirAzoDialog::_update_front() {
  if (!result || !result->ok) return;
  const bool guess = result->front_source == std::optional<std::string>("free") && result->front_turn == 0;
  lbl_front_note->setStyleSheet(orvex_data::qss(QStringLiteral("color:") +
                                                detail::color(guess ? "text_secondary" : "text_muted") +
                                                QStringLiteral("; font-size:") + detail::font_size("s") +
                                                QStringLiteral("; background:transparent;")));
  lbl_front_note->setText(_front_why());
  const QString note = _front_note();
  lbl_front_note->setToolTip(note.isEmpty() ? tq("sc_tip_front") : note);
}

// The short and the long word on the main face, by where the plan took it from.
QString RevirAzoDialog::_front_why() const {
  if (!result) return QString();
  if (result->front_turn != 0) return tq("sc_front_why_user");
  const std::string source = result->front_source.value_or("");
  if (source == "wall") return tq("sc_front_why_wall");
  if (source == "cameras") return tq("sc_front_why_cameras");
  if (source == "free") return tq(mode == "exterior" ? "sc_front_why_free_ext" : "sc_front_why_free");
  return QString();
}

QString RevirAzoDialog::_front_note() const {
  if (!result) return QString();
  if (result->front_turn != 0) return tq("sc_note_front_user");
  const std::string source = result->front_source.value_or("");
  if (source == "wall") return tq("sc_note_front_wall");
  if (source == "cameras") return tq("sc_note_front_cameras");
  if (source == "free") return tq(mode == "exterior" ? "sc_note_front_free_ext" : "sc_note_front_free");
  return QString();
}

}  // namespace orvex_revirazo_ui
