// Update jobs: the check and the download on threads of their own, polled by the UI.
//
// A job's thread holds the job (shared ownership with the caller) until its body returns.
// Every live job is counted, so that unloading the library can ask running transfers to
// stop and wait a bounded time for them instead of pulling code from under a thread.
#include "updater/orvex_updater.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"

#include <condition_variable>
#include <mutex>

namespace orvex_updater {
namespace {

struct Live {
  std::mutex mu;
  std::condition_variable cv;
  std::size_t count = 0;
};

Live& live() {
  static Live* l = new Live();  // outlives every job thread, even at process exit
  return *l;
}

// At library unload: stop transfers, wait a little for the jobs still running.
struct UnloadGuard {
  ~UnloadGuard() { shutdown_jobs(std::chrono::milliseconds(2000)); }
} unload_guard;

}  // namespace

Job::Job(std::string name_, Fn fn) : name(std::move(name_)), fn_(std::move(fn)) {}

void Job::start(std::shared_ptr<Job> self) {
  {
    std::lock_guard lock(live().mu);
    ++live().count;
  }
  try {
    std::thread([self = std::move(self)] {
      self->_run();
      Live& l = live();
      std::lock_guard lock(l.mu);
      --l.count;
      l.cv.notify_all();
    }).detach();
  } catch (...) {
    std::lock_guard lock(live().mu);
    --live().count;
    throw;
  }
}

void Job::_run() {
  orx::Json r;
  try {
    r = fn_();
  } catch (const std::exception& e) {
    orvex_log::_err("Update " + name + " failed: " + std::string(e.what()));
    r = orx::Json::object();
    r["ok"] = false;
    r["error"] = "check";
    r["detail"] = orx::cp_left(e.what(), 200);
  } catch (...) {
    orvex_log::_err("Update " + name + " failed: unknown error");
    r = orx::Json::object();
    r["ok"] = false;
    r["error"] = "check";
    r["detail"] = "unknown error";
  }
  result = std::move(r);
  done.store(true, std::memory_order_release);
}

std::shared_ptr<Job> start_job(std::string_view name) {
  Job::Fn fn;
  if (name == "check") fn = &check;
  else if (name == "download") fn = &download;
  else throw orx::KeyError(orx::py_repr(name));
  auto job = std::make_shared<Job>(std::string(name), std::move(fn));
  job->start(job);
  orvex_log::_dbg("Update job started: " + std::string(name));
  return job;
}

bool shutdown_jobs(std::chrono::milliseconds wait) {
  detail_::request_stop();
  Live& l = live();
  std::unique_lock lock(l.mu);
  return l.cv.wait_for(lock, wait, [&] { return l.count == 0; });
}

std::size_t live_jobs() {
  std::lock_guard lock(live().mu);
  return live().count;
}

}  // namespace orvex_updater
