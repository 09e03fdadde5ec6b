// Stopping a running test render: the stop request, the Esc hint a few seconds later while
// the render still runs, and the rule that only Esc stops a V-Ray render.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_batch_p.h"
#include "dialog/orvex_host.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"

namespace orvex_controllers {

using namespace batch_detail;

bool BatchController::stop_test_render(View& host) const {
  const std::string answer = services().test_render_stop();
  host.set_batch_action("render", orvex_i18n::tq("btn_stopping_batch"), orvex_i18n::tq("status_test_render_stopping"),
                        false);
  const bool reached = !answer.empty() && answer != "flag";
  host.show_status(orvex_i18n::tq(reached ? "status_test_render_stopping" : "status_test_render_stop_esc"));
  orvex_log::_dbg("Test render stop asked (" + (answer.empty() ? std::string("nothing running") : answer) + ")");
  defer(context(host), TEST_STOP_HINT_MS, [this, h = &host] { _test_stop_hint(*h); });
  return true;
}

void BatchController::_test_stop_hint(View& host) const {
  if (host._test_render_active.value_or(false)) host.show_status(orvex_i18n::tq("status_test_render_stop_esc"));
}

bool BatchController::test_stop_esc_only() {
  try {
    return orx::py_lower(services().detect_renderer()) == "vray";
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orvex_controllers
