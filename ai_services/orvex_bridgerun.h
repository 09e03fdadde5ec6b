// The bridge job runner: one worker thread takes Render AI jobs from the flow folder, makes
// sure the local bridge program runs and fits, hands it each job image by image, copies the
// results beside the job and records every step as event lines the hub reads.
//
// Threads: the UI thread calls kick, drop, place, running, WORKER().mine, sweep, sweep_due,
// last_job, bridge_busy, bridge_on_disk and make_client; the one worker thread ("orx-bridge")
// runs jobs; the AI setup's sign-in thread calls connect. Results cross threads only as
// files of the flow folder and as the process-wide records below, each of which is an
// atomic value or sits under a small lock of its own. The records are made once and never
// destroyed, so a worker still running at process exit never meets a destroyed lock.
//
// Waits take an injected `sleep` and `clock`. The defaults are `_nap` (which returns as
// soon as the stop event is set) and the monotonic clock; event stamps stay local wall time.
#pragma once

#include "ai_services/orvex_bridgeclient.h"
#include "ai_services/orvex_flow.h"
#include "core/orx_error.h"
#include "core/orx_json.h"
#include "platform/orx_platform_process.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_bridgerun {

using orx::Json;
using orvex_bridgeclient::QuillonClient;
using orvex_bridgeclient::QuillonError;

// ---- Settings ---------------------------------------------------------------------------

inline constexpr double JOB_POLL_S = 1.5;
inline constexpr double PROGRESS_EVERY_S = 3.0;
inline constexpr long long JOB_TIMEOUT_S = 900;
inline constexpr long long LOGIN_WAIT_MAX_S = 3900;
inline constexpr long long START_WAIT_S = 30;
inline constexpr long long STALE_STOP_WAIT_S = 20;
inline constexpr long long RELEASE_WAIT_S = 20;
inline constexpr long long ORPHAN_S = 180;
inline constexpr long long LATE_SETTLE_S = 10;
inline constexpr double STOP_WAIT_S = 3.0;
inline constexpr long long MAX_IMAGES = 3;
inline constexpr long long MAX_COUNT = orvex_flow::VARIANTS_MAX;
inline constexpr std::int64_t LAST_JOB_BYTES = 65536;
inline constexpr std::array<long long, 4> QUIET_AT{1, 10, 100, 1000};

inline constexpr const char* ENGINE = orvex_flow::BRIDGE_ENGINE;
inline constexpr auto TERMINAL = orvex_flow::TERMINAL;
inline constexpr const char* LOG_NAME = "bridge_run.jsonl";
inline constexpr std::string_view CLIENT_PIN = "VLM_Quillon 0.1.1 ea4d024";
// The second blank-separated word of the pin.
constexpr std::string_view second_word_(std::string_view s) {
  auto skip = [&](std::size_t i, bool blank) {
    while (i < s.size() && ((s[i] == ' ' || s[i] == '\t' || s[i] == '\n') == blank)) ++i;
    return i;
  };
  const std::size_t a = skip(skip(skip(0, true), false), true);
  return s.substr(a, skip(a, false) - a);
}
inline constexpr std::string_view BRIDGE_VERSION = second_word_(CLIENT_PIN);
inline constexpr unsigned DETACHED_PROCESS = 8;
inline constexpr unsigned CREATE_NEW_PROCESS_GROUP = 512;
// While false, `kick` does nothing on a flow root other than the default one. Tests that
// run jobs in a flow root of their own set it.
inline std::atomic<bool> ALLOW_TEST_ROOT{false};

// The journal is moved aside to "<name>.1" when it reaches this size.
inline constexpr std::int64_t JOURNAL_ROTATE_BYTES_ = 5 * 1024 * 1024;
// Source images and bridge results: image files of at most this size.
inline constexpr std::int64_t IMAGE_MAX_BYTES_ = 64 * 1024 * 1024;

inline constexpr std::array<const char*, 10> RATIOS{"1:1", "3:2", "2:3", "3:4", "4:3",
                                                    "4:5", "5:4", "9:16", "16:9", "21:9"};
inline constexpr std::array<const char*, 14> ACCEPTED{"1:1", "3:2", "2:3", "3:4", "4:3", "4:5", "5:4",
                                                      "9:16", "16:9", "21:9", "4:1", "1:4", "8:1", "1:8"};
inline constexpr std::array<const char*, 3> LOGIN_STATES{"waiting_for_login", "relogin_required", "silent_recovery"};
inline constexpr std::array<const char*, 2> BUSY_STATES{"queued", "running"};
inline constexpr std::array<const char*, 4> AFTER_ERROR_CODES{"host_error", "no_result", "flow_error",
                                                              "login_required"};
inline constexpr std::array<const char*, 3> SIGNED_OUT_WORDS{"unauthenticated", "cookies have expired",
                                                             "not authenticated"};
inline constexpr std::array<std::pair<const char*, const char*>, 11> CODES{{
    {"login_required", "login_required"},
    {"quota", "quota"},
    {"blocked", "blocked"},
    {"refused", "refused"},
    {"timeout", "no_result"},
    {"no_image", "no_result"},
    {"provider_error", "flow_error"},
    {"forbidden", "host_error"},
    {"bad_input", "host_error"},
    {"token", "host_error"},
    {"offline", "host_error"},
}};
// The job error code of a bridge or client code (exact match), or nothing.
std::optional<std::string> code_of(std::string_view bridge_code);

// ---- Failures that end a job run --------------------------------------------------------

class JobError : public orx::Error {
 public:
  explicit JobError(std::string code, std::string detail = "");
  const char* type_name() const noexcept override { return "JobError"; }
  const std::string& code() const noexcept { return code_; }
  const std::string& detail() const noexcept { return detail_; }

 private:
  std::string code_;
  std::string detail_;
};
class Stopped : public orx::Error {
 public:
  Stopped() : orx::Error("") {}
  const char* type_name() const noexcept override { return "Stopped"; }
};
class Dropped : public orx::Error {
 public:
  Dropped() : orx::Error("") {}
  const char* type_name() const noexcept override { return "Dropped"; }
};

// ---- Process-wide state -----------------------------------------------------------------

// The stop event: set once at host shutdown, never cleared; waiters wake at once.
class StopEvent {
 public:
  void set();
  bool is_set() const noexcept { return flag_.load(std::memory_order_acquire); }
  void wait(double seconds);  // returns after `seconds` or as soon as the event is set
  const std::atomic<bool>& flag() const noexcept { return flag_; }
  void clear_for_tests();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::atomic<bool> flag_{false};
};
StopEvent& STOP_();

// `_SEEN`: whether the bridge answered at the last connect.
std::atomic<bool>& SEEN_();
// `_SIGNED_OUT`: the clock reading of the last signed-out finding, or nothing.
class SignedOut {
 public:
  std::optional<double> at() const;
  void set(std::optional<double> at);

 private:
  mutable std::mutex mu_;
  std::optional<double> at_;
};
SignedOut& SIGNED_OUT_();
// `AFTER_ERROR`: the hook the hub assigns (a check for a newer bridge release).
void set_after_error(std::function<void()> hook);
std::function<void()> after_error_hook();
// `_DROPPED` under `_DROP_LOCK`; `_END_LOCK`.
std::mutex& DROP_LOCK_();
std::set<std::string>& DROPPED_();
std::mutex& END_LOCK_();
// How often `quiet` saw (place, failure type).
long long quiet_count_(const std::string& where, const std::string& type);

// Installs the journal's `quiet` as the flow store's reporter and the stop event as the
// bridge client's way out. Runs when the module is first used; the plug-in's loader may
// call it again (it only installs).
void load();

// ---- Job event journal ------------------------------------------------------------------

// The flow root joined with the parts (read afresh).
std::string _flow_path_of(std::initializer_list<std::string_view> parts);
template <class... P>
std::string _flow_path(const P&... parts) {
  return _flow_path_of({std::string_view(parts)...});
}
void _append(const std::string& path, std::string_view kind, const Json& fields);
// A journal line; file errors are ignored. The journal rotates at JOURNAL_ROTATE_BYTES_.
void log(std::string_view kind, const Json& fields = Json::object());
// The same line, its failures passed to the caller (orx::OSError, orx::ValueError).
void journal_line_(std::string_view kind, const Json& fields);
// Counts a swallowed failure and journals it at its 1st, 10th, 100th and 1000th report.
void quiet(std::string_view where, const std::exception& error, bool gone_ok = false) noexcept;
// One event line of a job; at most one ending line (an "error" may be followed by one
// "done" with `recovered` true). False when an ending was refused. Throws orx::OSError;
// an id that is no plain job name throws orx::ValueError and touches nothing.
bool job_event(const std::string& job_id, std::string_view kind, const Json& fields = Json::object());
bool job_finished(const std::string& job_id);
bool _ended(const std::string& job_id);
// BridgeJobSummary {t, end, n, secs} of the last job that ran to an outcome.
std::optional<Json> last_job();
long long job_count(const Json& job);

// Fields in the order given: fields({{"n", 1}, {"host", "bridge"}}).
Json fields(std::initializer_list<std::pair<const char*, Json>> members);

// ---- Stop, drop and sign-out flags -------------------------------------------------------

void _nap(double seconds);
void _go_on();
bool dropped(const std::string& job_id);
void _job_on(const std::string& job_id);
bool signed_out_words(const Json& text);
bool signed_out_seen();
void _after_error(const std::string& code);
std::string ratio_prompt(const std::string& prompt, const Json& ratio);
bool remove_logo_on();
std::pair<std::string, std::string> config();

// ---- Bridge process ----------------------------------------------------------------------

using SleepFn = std::function<void(double)>;
using ClockFn = std::function<double()>;
using orx::platform::Environment;
using orx::platform::ProcessStarter;

double monotonic_clock();  // the default clock of every wait

std::string bridge_on_disk(const std::string& bridge_dir);
std::string version_problem(const Json& running, const std::string& on_disk = "", const Json& protocol = nullptr);
bool bridge_busy(const QuillonClient& client);
bool restart_stale(const QuillonClient& client, SleepFn sleep = {}, ClockFn clock = {});
Environment clean_env(const std::optional<Environment>& env = std::nullopt);
// Starts "<python> <bridge_dir>/main.py" detached (flags 520 only under the windows
// profile, where "pythonw.exe" beside the interpreter is preferred). Throws what the
// starter throws.
void start_bridge(const std::string& bridge_dir, const std::string& python, ProcessStarter* popen = nullptr);
QuillonClient make_client(double timeout = 60);
// Makes sure the bridge answers (starting it when needed; one start at a time in the
// process) and returns its status record. Throws JobError, Stopped.
Json connect(const QuillonClient& client, ProcessStarter* popen = nullptr, SleepFn sleep = {}, ClockFn clock = {});
bool answered();

// ---- Job runner ---------------------------------------------------------------------------

class Runner {
 public:
  explicit Runner(std::optional<QuillonClient> client = std::nullopt, SleepFn sleep = {}, ClockFn clock = {},
                  ProcessStarter* popen = nullptr);
  virtual ~Runner() = default;
  virtual void run(const Json& job);
  Json _wait(const std::string& job_id, const std::string& bridge_job, long long n, double started);

  std::optional<QuillonClient> client;
  SleepFn sleep;
  ClockFn clock;
  ProcessStarter* popen;
  std::string out_job;
};
// Runs one job and records its outcome; Stopped passes through.
void run_job(Runner& runner, const Json& job);

// ---- Bridge release and sign-in window ---------------------------------------------------

std::string release_bridge(Runner& runner, SleepFn sleep = {}, ClockFn clock = {});
std::string login_front(const QuillonClient& client);

// ---- Result pickup and late results --------------------------------------------------------

std::string _bridge_image(const std::string& out_dir, long long n);
std::vector<std::string> recover_images(const Json& job);
bool _late_done(const std::string& job_id, const std::string& key, double now);
// Whether `path` may be taken as the bridge's result: inside `bridge_dir` once links are
// resolved, a regular file itself (no link), at most IMAGE_MAX_BYTES_, and an image that
// decodes as PNG, JPEG or WebP.
bool usable_result_(const std::string& path, const std::string& bridge_dir);
// Copies `src` to `dst` whole: a unique "<dst>.<tag>.part" beside it, synced, then renamed
// over `dst`. Throws orx::OSError.
void copy_whole_(const std::string& src, const std::string& dst);

// ---- Worker ----------------------------------------------------------------------------------

class Worker {
 public:
  using RunnerFactory = std::function<std::unique_ptr<Runner>()>;
  explicit Worker(RunnerFactory make_runner = {});
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool kick(const std::string& job_id = "");
  std::pair<std::string, long long> place(const std::string& job_id);
  std::set<std::string> mine();
  bool running();
  bool join(double timeout);
  std::optional<std::string> _next();
  void _loop();

  RunnerFactory make_runner;

 private:
  struct ThreadBox;
  friend std::string drop(const std::string& job_id);
  std::mutex _lock;
  std::deque<std::string> _queue;
  std::string _current;
  std::shared_ptr<ThreadBox> _thread;
};
Worker& WORKER();

bool kick(const std::string& job_id = "");
std::string drop(const std::string& job_id);
bool running();
std::pair<std::string, long long> place(const std::string& job_id);
bool stop(double wait_s = STOP_WAIT_S);
bool _test_root();

// ---- Recovery sweep ----------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> sweep(const std::string& key = "",
                                                       std::optional<double> now = std::nullopt);
std::optional<double> sweep_due(const std::string& key = "", std::optional<double> now = std::nullopt);
// Whether another open file of this or another process holds the job file's lock (the
// worker holds it while it runs the job).
bool job_locked_(const std::string& job_id);

}  // namespace orvex_bridgerun
