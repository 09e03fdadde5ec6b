// The keep button's face and the tick-all rule.
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <algorithm>

namespace orvex_revirazo_ui {

using orvex_i18n::tq;

KeepButton keep_button(std::size_t ticked, const std::string& phase) {
  KeepButton b;
  b.text = ticked > 0 ? tq("sc_keep_n").replace(QStringLiteral("{n}"), QString::number(ticked)) : tq("sc_keep");
  b.enabled = ticked > 0 && phase != "planning" && phase != "error";
  b.tooltip = ticked > 0 ? QString() : tq("sc_why_keep");
  return b;
}

bool tick_all_on(const std::vector<std::string>& eligible, const std::set<std::string>& checked) {
  return !std::all_of(eligible.begin(), eligible.end(), [&](const std::string& k) { return checked.count(k) > 0; });
}

}  // namespace orvex_revirazo_ui
