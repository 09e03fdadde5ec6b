// The missing-thumbnails job: the user's one-button capture of every camera whose thumbnail is
// missing or stale, one camera per timer step so the dialog keeps taking input between them.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"

#include <algorithm>

namespace orvex_controllers {

namespace {

QString status_text(const char* key, std::initializer_list<std::pair<const char*, QString>> fields = {}) {
  return orvex_host::fill(orvex_i18n::tq(key), fields);
}

QString count_text(long long n) { return QString::number(n); }

long long field(const Json& job, const char* name) {
  const Json& v = orx::get(job, name);
  return v.is_number_integer() ? v.get<long long>() : 0;
}

bool job_refused(View& host, const char* key) {
  host.show_thumbs_job(false);
  host.show_status(status_text(key));
  return false;
}

}  // namespace

bool ThumbnailController::toggle_missing(View& host) {
  if (host._thumbs_job) {
    _finish_missing(host, true);
    return false;
  }
  if (_batch_blocked(host) || detail::flag(host._thumbnail_recovery_locked, false)) {
    return job_refused(host, "status_thumbs_blocked");
  }
  if (host._camera_list_loading) return job_refused(host, "status_thumbs_loading");
  if (preview_on()) return job_refused(host, "status_thumbs_preview");

  // Cards in list order, then any card the layout did not report, in the card map's order.
  std::vector<Handle> order;
  try {
    for (Handle h : host.ordered_card_handles()) {
      if (host._camera_cards.contains(h)) order.push_back(h);
    }
  } catch (const std::exception&) {
    order.clear();
  }
  for (const auto& [h, card] : host._camera_cards) {
    if (std::find(order.begin(), order.end(), h) == order.end()) order.push_back(h);
  }
  Json todo = Json::array();
  for (Handle h : order) {
    const std::string path = cache_path_for_host(host, h);
    if (is_stale(host, h) || path.empty() || !detail::is_file(path)) todo.push_back(h);
  }
  if (todo.empty()) return job_refused(host, "status_thumbs_none");

  _stop_queue(host);
  const std::string token = new_id();
  host._thumbs_job = Json{{"todo", todo},
                          {"i", 0},
                          {"done", 0},
                          {"failed", 0},
                          {"waits", 0},
                          {"token", token},
                          {"scope", detail::number(host._thumbnail_scope_generation, 0)}};
  host.show_thumbs_job(true);
  defer(context_of(host), 0, [h = &host, token] { _missing_step(*h, token); });
  return true;
}

void ThumbnailController::_missing_step(View& host, const std::string& token) noexcept {
  try {
    if (!host._thumbs_job || orx::get(*host._thumbs_job, "token") != token) return;
    Json& job = *host._thumbs_job;
    if (_batch_blocked(host) || detail::flag(host._thumbnail_recovery_locked, false) ||
        field(job, "scope") != detail::number(host._thumbnail_scope_generation, 0)) {
      _finish_missing(host, true);
      return;
    }
    if (preview_on()) {
      _finish_missing(host, true);
      host.show_status(status_text("status_thumbs_preview"));
      return;
    }
    if (host._camera_list_loading && field(job, "waits") < JOB_WAIT_MAX) {
      job["waits"] = field(job, "waits") + 1;
      defer(context_of(host), JOB_WAIT_MS, [h = &host, token] { _missing_step(*h, token); });
      return;
    }
    const Json& todo = job["todo"];
    const long long i = field(job, "i");
    const long long n = static_cast<long long>(todo.size());
    if (i >= n) {
      _finish_missing(host);
      return;
    }
    const Handle handle = todo[static_cast<std::size_t>(i)].get<Handle>();
    job["i"] = i + 1;
    host.show_status(status_text("status_thumbs_progress", {{"i", count_text(i + 1)}, {"n", count_text(n)}}));
    if (host._camera_cards.contains(handle)) {
      const Json result = capture_result_for_host(host, handle, true);
      const std::string path = text_form(orx::get(result, "value"));
      if (orx::get(result, "ok") == true && !path.empty()) {
        note_fresh(host, handle, path);
        (*host._thumbs_job)["done"] = field(*host._thumbs_job, "done") + 1;
      } else if (orx::get(result, "scene_safe", true) == false) {
        // The restore failure's own status stays on the line; the lock keeps the queue stopped.
        host._thumbs_job.reset();
        host.show_thumbs_job(false);
        return;
      } else {
        (*host._thumbs_job)["failed"] = field(*host._thumbs_job, "failed") + 1;
      }
    }
    defer(context_of(host), JOB_STEP_MS, [h = &host, token] { _missing_step(*h, token); });
  } catch (const orx::RuntimeError&) {
    // The dialog's widgets are gone: end quietly, the record stays until the next press.
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-CAP-002 Update thumbnails step failed: ") + e.what());
    try {
      _finish_missing(host, true);
    } catch (...) {
      host._thumbs_job.reset();
    }
  } catch (...) {
    host._thumbs_job.reset();
  }
}

void ThumbnailController::_finish_missing(View& host, bool stopped) {
  const std::optional<Json> job = std::move(host._thumbs_job);
  host._thumbs_job.reset();
  try {
    host.show_thumbs_job(false);
  } catch (const orx::RuntimeError&) {
    return;
  }
  const long long done = job ? field(*job, "done") : 0;
  const long long failed = job ? field(*job, "failed") : 0;
  if (stopped) {
    host.show_status(status_text("status_thumbs_stopped", {{"n", count_text(done)}}));
  } else if (failed != 0) {
    host.show_status(status_text("status_thumbs_partial", {{"n", count_text(done)}, {"k", count_text(failed)}}));
  } else if (done != 0) {
    host.show_status(status_text("status_thumbs_done", {{"n", count_text(done)}}));
  } else {
    host.show_status(status_text("status_thumbs_none"));
  }
  if (!host._thumbnail_queue.empty() && can_auto_capture(host) && !_batch_blocked(host) && host._idle_timer) {
    host._idle_timer->start();
    note_max_look(host);
  }
}

}  // namespace orvex_controllers
