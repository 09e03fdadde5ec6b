// What the three runs (test render, quick export, batch render) share: the guard that never
// leaves the dialog locked, the prepared result record and the common end of a run.
#pragma once

#include "dialog/orvex_controllers.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace orvex_controllers::batch_detail {

// Held from the lock on. The run's own end sets `held` false; any other exit (an error of a
// view operation or a service) logs it and takes the unlock path, or the recovery path when
// the result known so far says the scene was not restored. Nothing happens once the dialog
// is gone.
struct RunGuard {
  RunGuard(const BatchController& ctl, QPointer<QObject> alive, View& host, const char* what)
      : ctl(ctl), alive(std::move(alive)), host(host), what(what) {}
  ~RunGuard();
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

  const BatchController& ctl;
  QPointer<QObject> alive;
  View& host;
  const char* what;
  bool held = true;
  std::optional<Json> result;
};

// The record a run stands on when its service answers nothing: `total` cameras, none done.
Json prefilled_result(long long total);
// The record of a run whose service raised: a failure of the whole run, scene not restored.
void mark_raised(Json& result, const std::exception& e);
// The start checks of a quick export or batch render: nothing while the dialog is locked or
// loads its list, nor while a recipe preview cannot be taken off; without an output folder the
// settings open on the output section with the notice and warning. The output settings when
// the run may start.
std::optional<orvex_host::OutputSettings> ready_to_start(const BatchController& ctl, View& host);
// The end of a quick export or batch render: the total put right, `before_unlock`, the unlock
// or recovery lock, the status, the recovery message, the details, the progress bar and a
// close asked during the run.
void finish_run(const BatchController& ctl, View& host, Json& result, long long total, const std::string& operation,
                long long generation, RunGuard& guard, const std::function<void()>& before_unlock = {});
// The critical message of the recovery lock, with the restore errors.
void show_recovery_message(View& host, const Json& result, long long default_total);

}  // namespace orvex_controllers::batch_detail
