// The status line's rules: which one text the dialog's status label shows once planning is over.
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

namespace orvex_revirazo_ui {

using orvex_i18n::tq;

std::optional<QString> status_text(const StatusFacts& f) {
  // While planning, and after a failed plan, the planning code owns the label.
  if (f.phase == "planning" || f.phase == "error") return std::nullopt;
  if (f.capturing) {
    if (f.captured < f.ready)
      return tq("sc_status_previews")
          .replace(QStringLiteral("{i}"), QString::number(f.captured))
          .replace(QStringLiteral("{n}"), QString::number(f.ready));
    if (f.phase == "alts") return tq("sc_status_alts");
  }
  if (!f.override_text.isEmpty()) return f.override_text;
  if (f.result_ok && f.ready == 0) return tq(f.front_turn ? "sc_status_no_shot_front" : "sc_status_no_shot");
  if (f.viewing_title) {
    QString line = tq("sc_status_viewing").replace(QStringLiteral("{name}"), *f.viewing_title);
    if (f.big) line += tq("sc_status_keys");
    return line;
  }
  return tq("sc_status_done");
}

}  // namespace orvex_revirazo_ui
