// The main dialog as the render queue sees it: the draft render of a camera is the dialog's own
// test render, made quiet while it runs, and the questions and the sky offer are the dialog's.
#include "dialog/orvex_main.h"

#include "dialog/orvex_testrow.h"

namespace orvex_main {

void OrvexDialog::run_test_render(const Json& cam) {
  // A render refused before it ran (the dialog busy) sets no reason of its own: the queue must
  // not read the previous camera's as this one's.
  _test_render_reason = "failed";
  _run_test_render(cam);
}

void OrvexDialog::set_test_render_quiet(bool quiet) { _test_render_quiet = quiet; }

std::string OrvexDialog::test_render_reason() { return _test_render_reason.value_or(""); }

bool OrvexDialog::confirm_yes_no(const std::string& title, const std::string& text) {
  return ask_yes_no(QString::fromStdString(title), QString::fromStdString(text), nullptr, true);
}

bool OrvexDialog::draft_sky(const Json& cam, bool result) { return orvex_testrow::draft_sky(*this, cam, result); }

}  // namespace orvex_main
