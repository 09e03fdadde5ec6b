// Quick export: a viewport image of every camera marked for the batch, saved under the names a
// batch render would use, with an overwrite question, progress and a result report.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_batch_p.h"
#include "dialog/orvex_controllers_batch_run_p.h"
#include "dialog/orvex_host.h"

#include "i18n/orvex_i18n.h"

#include <QPointer>

namespace orvex_controllers {

using namespace batch_detail;

void BatchController::handle_capture(View& host) const {
  const auto ready = ready_to_start(*this, host);
  if (!ready) return;
  const auto& output = *ready;

  Json conflicts = Json::array();
  try {
    conflicts = services().output_conflicts(output.path, output.format, output.subfolder);
    if (!conflicts.is_array()) conflicts = Json::array();
  } catch (const std::exception& e) {
    log_error("ORX-OUT-002 Output conflict check failed: ", e);
    conflicts = Json::array();
  }
  if (!conflicts.empty()) {
    QStringList names;
    for (std::size_t i = 0; i < conflicts.size() && i < 3; ++i)
      names << QString::fromStdString(orx::text_of(orx::get(conflicts[i], "camera", "")));
    QString cams = names.join(", ");
    if (conflicts.size() > 3) cams += "...";
    const QString body = tx("dlg_capture_overwrite_body",
                            {{"n", num(static_cast<long long>(conflicts.size()))}, {"cam", cams}});
    if (!host.ask_yes_no(orvex_i18n::tq("dlg_capture_overwrite_title"), body)) return;
  }

  const long long total = host._checked_camera_count();
  QPointer<QObject> alive(context(host));
  const long long generation = _ProgressContract::begin(host, "capture", total);
  RunGuard guard(*this, alive, host, "Quick export");
  set_ui_locked(host, true, std::nullopt);
  host.show_status(tx("status_capture_progress", {{"done", num(0)}, {"total", num(total)}, {"cam", "…"}}));
  host.repaint_feedback();

  Json result = prefilled_result(total);
  const auto progress = [this, alive, h = &host, generation](long long processed, long long count,
                                                              const std::string& camera) {
    if (!alive) {
      cancel();
      return;
    }
    if (!_ProgressContract::update(*h, "capture", generation, processed, count)) return;
    h->show_status(tx("status_capture_progress",
                      {{"done", num(processed)}, {"total", num(count)}, {"cam", QString::fromStdString(camera)}}));
    h->repaint_feedback();
  };
  const auto& svc = services();
  try {
    if (svc.esc_render_run) svc.esc_render_run(true);
    Json answer = capture(output.path, output.format, output.subfolder, progress);
    if (answer.is_object() && !answer.empty()) result = std::move(answer);
  } catch (const std::exception& e) {
    log_error("ORX-CAP-002 Batch capture raised: ", e);
    mark_raised(result, e);
  }
  if (svc.esc_render_run) {
    try {
      svc.esc_render_run(false);
    } catch (const std::exception& e) {
      log_error("Quick export: the Esc guard was not released: ", e);
    }
  }
  guard.result = result;
  if (!alive) return;
  finish_run(*this, host, result, total, "capture", generation, guard);
}

}  // namespace orvex_controllers
