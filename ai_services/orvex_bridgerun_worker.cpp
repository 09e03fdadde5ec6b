// The bridge worker: an in-memory line of job ids and one thread ("orx-bridge") that lives
// while there is work, sweeps and tidies once per start, and runs the jobs one at a time.
#include "ai_services/orvex_bridgerun.h"

#include "core/orx_text.h"
#include "platform/orx_platform_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace orvex_bridgerun {

// The worker thread's handle: alive until its body has left, with a condition variable to
// wait on (a bounded join of a detached thread).
struct Worker::ThreadBox {
  std::mutex mu;
  std::condition_variable cv;
  bool alive = true;
  std::thread::id id;
};

namespace {

// Holds the job file's lock while the job runs, so that a sweep of this or another host
// process leaves the job alone. Nothing when another holder keeps it.
class JobLock {
 public:
  explicit JobLock(const std::string& job_id) {
    const std::string path = _flow_path("jobs", job_id + ".json");
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return;  // no file: nothing to guard (the run reports it)
    // A sweep's short probe may hold it for a moment; another process holds it for good.
    for (int i = 0; i < 50; ++i) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno != EWOULDBLOCK) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    taken_elsewhere_ = true;
  }
  ~JobLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  JobLock(const JobLock&) = delete;
  JobLock& operator=(const JobLock&) = delete;
  bool taken_elsewhere() const noexcept { return taken_elsewhere_; }

 private:
  int fd_ = -1;
  bool taken_elsewhere_ = false;
};

std::unique_ptr<Runner> default_runner() { return std::make_unique<Runner>(); }

}  // namespace

Worker::Worker(RunnerFactory factory) : make_runner(factory ? std::move(factory) : RunnerFactory(&default_runner)) {}

bool Worker::kick(const std::string& job_id) {
  std::lock_guard lock(_lock);
  if (!job_id.empty() && job_id != _current && std::find(_queue.begin(), _queue.end(), job_id) == _queue.end())
    _queue.push_back(job_id);
  if (_thread) {
    std::lock_guard box_lock(_thread->mu);
    if (_thread->alive) return true;
  }
  if (_queue.empty() || STOP_().is_set()) return true;
  auto box = std::make_shared<ThreadBox>();
  try {
    std::thread t([this, box] {
      orx::platform::set_thread_name("orx-bridge");
      try {
        _loop();
      } catch (...) {
        // nothing may leave a thread body: an escape would end the host process
      }
      {
        std::lock_guard lock(_lock);
        if (_thread == box) {
          _thread.reset();
          _current.clear();
        }
      }
      {
        std::lock_guard box_lock(box->mu);
        box->alive = false;
      }
      box->cv.notify_all();
    });
    box->id = t.get_id();
    t.detach();  // a daemon: never holds up the exit of the host
  } catch (const std::exception& e) {
    quiet("kick", e);
    _thread.reset();
    return false;
  }
  _thread = box;
  return true;
}

std::pair<std::string, long long> Worker::place(const std::string& job_id) {
  std::lock_guard lock(_lock);
  if (job_id.empty()) return {"", 0};
  if (job_id == _current) return {"current", 0};
  const auto it = std::find(_queue.begin(), _queue.end(), job_id);
  if (it == _queue.end()) return {"", 0};
  return {"queued", static_cast<long long>(it - _queue.begin()) + (_current.empty() ? 0 : 1)};
}

std::set<std::string> Worker::mine() {
  std::lock_guard lock(_lock);
  std::set<std::string> out(_queue.begin(), _queue.end());
  if (!_current.empty()) out.insert(_current);
  return out;
}

bool Worker::running() {
  std::lock_guard lock(_lock);
  if (!_thread) return false;
  std::lock_guard box_lock(_thread->mu);
  return _thread->alive;
}

bool Worker::join(double timeout) {
  std::shared_ptr<ThreadBox> box;
  {
    std::lock_guard lock(_lock);
    box = _thread;
  }
  if (!box) return true;
  std::unique_lock box_lock(box->mu);
  if (!box->alive) return true;
  if (box->id == std::this_thread::get_id()) return false;  // a thread never waits for itself
  box->cv.wait_for(box_lock, std::chrono::duration<double>(std::max(0.0, std::min(timeout, 1e7))),
                   [&] { return !box->alive; });
  return !box->alive;
}

std::optional<std::string> Worker::_next() {
  std::lock_guard lock(_lock);
  if (_queue.empty()) {
    _thread.reset();
    _current.clear();
    return std::nullopt;
  }
  _current = _queue.front();
  _queue.pop_front();
  return _current;
}

void Worker::_loop() {
  try {
    sweep();
  } catch (const std::exception& e) {
    log("sweep_error", fields({{"error", orx::type_name_of(e)}}));
  }
  try {
    const auto [jobs, files, bytes] = orvex_flow::clean_imported([] { return !STOP_().is_set(); });
    if (files != 0) log("cleaned", fields({{"jobs", jobs}, {"files", files}, {"mb", bytes / 1048576}}));
  } catch (const std::exception& e) {
    log("clean_error", fields({{"error", orx::type_name_of(e)}}));
  }
  std::unique_ptr<Runner> runner;
  while (!STOP_().is_set()) {
    const auto next = _next();
    if (!next) break;
    const std::string& job_id = *next;
    try {
      const auto job = orvex_flow::read_job(job_id);
      if (!job && !job_finished(job_id)) {
        log("unreadable", fields({{"job", job_id}}));
        job_event(job_id, "error", fields({{"code", "host_error"}, {"detail", "unreadable"}}));
        continue;
      }
      if (!job) continue;
      const Json engine = orx::get(*job, "engine");
      const Json kind = orx::get(*job, "kind");
      if (!(engine.is_string() && engine.get<std::string>() == ENGINE)) continue;
      if (kind.is_string() && kind.get<std::string>() == "upscale") continue;
      if (job_finished(job_id)) continue;
      JobLock held(job_id);
      if (held.taken_elsewhere()) continue;  // another host process runs it
      if (!runner) runner = make_runner();
      run_job(*runner, *job);
    } catch (const Stopped&) {
      log("stopped", fields({{"job", job_id}}));
      break;
    } catch (const std::exception& e) {
      const std::string type = orx::type_name_of(e);
      log("host_error", fields({{"job", job_id}, {"error", type}, {"msg", orx::cp_left(orx::valid_utf8(e.what()), 160)}}));
      try {
        job_event(job_id, "error", fields({{"code", "host_error"}, {"detail", type}}));
      } catch (const std::exception& e2) {
        quiet("_loop", e2);
      }
    }
  }
}

Worker& WORKER() {
  // Made once, never destroyed: its thread may still run when the process ends.
  static Worker* w = [] {
    load();
    return new Worker();
  }();
  return *w;
}

bool _test_root() {
  auto norm = [](const std::string& p) {
    std::string a = orvex_flow::abspath_(p);
    if (orx::platform::os_profile() == orx::platform::OsProfile::windows) a = orx::py_lower(a);
    return a;
  };
  return norm(orvex_flow::root()) != norm(orvex_flow::default_root());
}

bool kick(const std::string& job_id) {
  if (_test_root() && !ALLOW_TEST_ROOT.load()) return true;
  return WORKER().kick(job_id);
}

std::string drop(const std::string& job_id) {
  if (job_id.empty()) return {};
  Worker& w = WORKER();
  bool was_queued = false;
  {
    std::lock_guard lock(w._lock);
    if (job_id == w._current) {
      std::lock_guard drop_lock(DROP_LOCK_());
      DROPPED_().insert(job_id);
      return "current";
    }
    const auto it = std::find(w._queue.begin(), w._queue.end(), job_id);
    if (it != w._queue.end()) {
      w._queue.erase(it);
      was_queued = true;
    }
  }
  if (job_finished(job_id)) return {};
  job_event(job_id, "error", fields({{"code", "stopped"}, {"detail", "user"}}));
  return was_queued ? "queued" : "ended";
}

bool running() { return WORKER().running(); }

std::pair<std::string, long long> place(const std::string& job_id) {
  auto p = WORKER().place(job_id);
  if (p.first == "queued" && STOP_().is_set()) return {"", 0};
  return p;
}

bool stop(double wait_s) {
  STOP_().set();
  return WORKER().join(wait_s);
}

}  // namespace orvex_bridgerun
