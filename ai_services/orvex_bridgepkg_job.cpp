// The bridge package job: a check, and possibly a download and install, on a thread of its
// own that the user interface polls; the offer of a newer package, the check made once per
// run of the host, the re-check after a bridge error, and the auto-update switch.
//
// The job's thread runs as an updater job, so it is counted among the live update jobs and a
// host shutdown (orvex_updater::shutdown_jobs) stops its transfer and waits for it.
#include "ai_services/orvex_bridgepkg.h"

#include "ai_services/orvex_flow.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"

#include <mutex>

namespace orvex_bridgepkg {
namespace {

struct JobState {
  std::mutex mu;  // guards `job` and `update` (read by the UI while a job writes them)
  std::shared_ptr<Job> job;
  Json update;  // BridgeUpdateOffer or null
  bool checked = false;
  double again = 0.0;
};

JobState& job_state() {
  static JobState* s = new JobState();  // job threads may outlive static destruction
  return *s;
}

std::mutex& job_lock() {
  static std::mutex* m = new std::mutex();
  return *m;
}

long long int_of(const Json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_unsigned()) return static_cast<long long>(std::min<std::uint64_t>(v.get<std::uint64_t>(), INT64_MAX));
  return 0;
}

void set_update(Json offer) {
  std::lock_guard lock(job_state().mu);
  job_state().update = std::move(offer);
}

}  // namespace

Job::Job(bool download_, bool force_)
    : download(download_), force(download_ && force_), auto_(download_ ? false : auto_update()) {}

const Json& Job::result() const noexcept { return result_; }

void Job::_progress(long long done_so_far, std::optional<long long> total) {
  done_bytes.store(done_so_far, std::memory_order_relaxed);
  total_bytes.store(total.value_or(0), std::memory_order_relaxed);
}

void Job::_run() noexcept {
  Json r;
  const ProgressFn progress = [this](long long d, std::optional<long long> t) { _progress(d, t); };
  try {
    const Json info = check();
    const bool ok = orx::get(info, "ok") == Json(true);
    if (!download.load()) {
      r = info;
      const bool avail = ok && orx::get(info, "state") == Json("available");
      Json offer = nullptr;
      if (avail) {
        offer = Json::object();
        offer["version"] = orx::text_of(orx::get(info, "version"));
        offer["size"] = int_of(orx::get(info, "size"));
      }
      set_update(offer);
      if (avail && auto_) {
        total_bytes.store(int_of(orx::get(info, "size")));
        download.store(true);
        r = orvex_bridgepkg::download(progress, false);
      }
    } else if (!ok) {
      r = info;
    } else if (orx::get(info, "state") == Json("none")) {
      r = Json::object();
      r["ok"] = false;
      r["error"] = "none";
    } else {
      total_bytes.store(int_of(orx::get(info, "size")));
      if (force || orx::get(info, "state") == Json("available")) {
        r = orvex_bridgepkg::download(progress, force);
      } else {
        const std::string installed_v = orx::text_of(orx::get(info, "installed"));
        r = Json::object();
        r["ok"] = true;
        r["version"] = installed_v.empty() ? orx::text_of(orx::get(info, "version")) : installed_v;
      }
    }
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Bridge download job failed: ") + e.what());
    r = Json::object();
    r["ok"] = false;
    r["error"] = "check";
    r["detail"] = orx::cp_left(e.what(), 200);
  } catch (...) {
    orvex_log::_err("Bridge download job failed: unknown error");
    r = Json::object();
    r["ok"] = false;
    r["error"] = "check";
    r["detail"] = "unknown error";
  }
  if (download.load() && orx::get(r, "ok") == Json(true)) set_update(nullptr);
  result_ = std::move(r);
  done.store(true, std::memory_order_release);
}

void Job::start(const std::shared_ptr<Job>& self) {
  auto runner = std::make_shared<orvex_updater::Job>("orx-bridge-download", [self]() -> Json {
    self->_run();
    return nullptr;
  });
  runner->start(runner);
}

std::shared_ptr<Job> start_job(bool download, bool force) {
  std::lock_guard lock(job_lock());
  {
    std::lock_guard state_lock(job_state().mu);
    if (job_state().job && !job_state().job->done.load(std::memory_order_acquire)) return job_state().job;
  }
  auto job = std::make_shared<Job>(download, force);
  {
    std::lock_guard state_lock(job_state().mu);
    job_state().job = job;
  }
  job->start(job);
  return job;
}

std::shared_ptr<Job> current_job() {
  std::lock_guard lock(job_state().mu);
  return job_state().job;
}

Json update_offer() {
  std::lock_guard lock(job_state().mu);
  return job_state().update;
}

std::shared_ptr<Job> check_update_once() {
  if (job_state().checked) return nullptr;
  if (!installed()) return nullptr;
  job_state().checked = true;
  return start_job(false);
}

std::shared_ptr<Job> check_update_again(const std::function<double()>& clock) {
  const double now = clock ? clock() : orx::platform::wall_now();
  if (now - job_state().again < AGAIN_GAP_S) return nullptr;
  if (auto job = current_job(); job && !job->done.load(std::memory_order_acquire)) return nullptr;
  if (!installed()) return nullptr;
  job_state().again = now;
  return start_job(false);
}

bool auto_update() { return orvex_flow::host_option(AUTO_OPTION, true) != Json(false); }

bool set_auto_update(bool on) { return orvex_flow::set_host_option(AUTO_OPTION, on); }

std::string error_key(const Json& result) {
  const std::string word = orx::text_of(orx::get(result.is_object() ? result : Json::object(), "error"));
  for (const auto& [error, key] : ERROR_KEYS)
    if (word == error) return key;
  return "set_bridge_err_check";
}

void reset_jobs_for_tests() {
  std::lock_guard lock(job_state().mu);
  job_state().job.reset();
  job_state().update = nullptr;
  job_state().checked = false;
  job_state().again = 0.0;
}

}  // namespace orvex_bridgepkg
