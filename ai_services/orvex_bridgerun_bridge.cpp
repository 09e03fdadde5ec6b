// The bridge program as the runner drives it: its installed version, the judgement of the
// running one against the pin, starting it detached, connecting, restarting a stale one,
// releasing it after a dropped job, and bringing its sign-in window to the front.
#include "ai_services/orvex_bridgerun.h"

#include "core/orx_text.h"
#include "platform/orx_platform_folders.h"

#include <algorithm>
#include <sys/stat.h>

namespace orvex_bridgerun {
namespace {

SleepFn or_nap(SleepFn s) { return s ? std::move(s) : SleepFn(&_nap); }
ClockFn or_clock(ClockFn c) { return c ? std::move(c) : ClockFn(&monotonic_clock); }

std::vector<std::string> dot_pieces(const std::string& s, std::size_t most) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (out.size() < most) {
    const std::size_t j = s.find('.', i);
    out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

bool busy_status(const Json& rec) {
  const Json st = orx::get(rec, "status");
  return st.is_string() && std::any_of(BUSY_STATES.begin(), BUSY_STATES.end(),
                                       [&](const char* b) { return st.get_ref<const std::string&>() == b; });
}

// One start at a time in this process: the worker and the sign-in thread both connect.
std::mutex& start_mu() {
  static auto* m = new std::mutex;
  return *m;
}

}  // namespace

std::string bridge_on_disk(const std::string& bridge_dir) {
  if (bridge_dir.empty()) return {};
  try {
    const auto [bytes, size] = orvex_flow::read_tail_(orvex_flow::join_path_(bridge_dir, "VERSION"), 4096);
    if (size > 4096) throw orx::ValueError("VERSION file is too large");
    if (!orx::is_valid_utf8(bytes)) throw orx::ValueError("VERSION file is not UTF-8 text");
    return orx::py_strip(bytes);
  } catch (const std::exception& e) {
    quiet("bridge_on_disk", e, true);
    return {};
  }
}

std::string version_problem(const Json& running, const std::string& on_disk, const Json& protocol) {
  const std::string run = orvex_flow::text_form_(running);
  if (!protocol.is_null()) {
    if (protocol.is_boolean() || !protocol.is_number()) return "bridge_version";
    const double p = protocol.get<double>();
    const bool known = std::any_of(orvex_flow::BRIDGE_PROTOCOLS.begin(), orvex_flow::BRIDGE_PROTOCOLS.end(),
                                   [&](int k) { return p == static_cast<double>(k); });
    if (!known) return "bridge_version";
  } else if (dot_pieces(run, 2) != dot_pieces(std::string(BRIDGE_VERSION), 2)) {
    return "bridge_version";
  }
  if (!on_disk.empty() && on_disk != run) return "bridge_stale";
  return {};
}

bool bridge_busy(const QuillonClient& client) {
  Json jobs;
  try {
    jobs = orx::get(client._request("GET", "/jobs?limit=50"), "jobs");
  } catch (const std::exception& e) {
    quiet("bridge_busy", e);
    return true;
  }
  if (!jobs.is_array()) return true;
  return std::any_of(jobs.begin(), jobs.end(), [](const Json& j) { return j.is_object() && busy_status(j); });
}

bool restart_stale(const QuillonClient& client, SleepFn sleep, ClockFn clock) {
  sleep = or_nap(std::move(sleep));
  clock = or_clock(std::move(clock));
  if (bridge_busy(client)) {
    log("bridge_stale_busy");
    return false;
  }
  try {
    client.shutdown_server();
  } catch (const Stopped&) {
    throw;
  } catch (const std::exception& e) {
    log("bridge_stale_stop_failed", fields({{"error", orx::type_name_of(e)}}));
    return false;
  }
  const double deadline = clock() + static_cast<double>(STALE_STOP_WAIT_S);
  while (client.is_server_alive()) {
    _go_on();
    if (clock() >= deadline) {
      log("bridge_stale_still_up");
      return false;
    }
    sleep(0.5);
  }
  log("bridge_stale_restart");
  return true;
}

Environment clean_env(const std::optional<Environment>& env) {
  const Environment source = env ? *env : orx::platform::process_environment();
  Environment out;
  for (const auto& [k, v] : source) {
    std::string up = k;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (up != "PYTHONHOME" && up != "PYTHONPATH") out.emplace_back(k, v);
  }
  return out;
}

void start_bridge(const std::string& bridge_dir, const std::string& python, ProcessStarter* popen) {
  const bool windows = orx::platform::os_profile() == orx::platform::OsProfile::windows;
  std::string program = python;
  if (windows) {
    // The windowless interpreter beside the given one, when the package has it.
    const auto cut = python.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : python.substr(0, cut);
    const std::string pythonw = orvex_flow::join_path_(folder, "pythonw.exe");
    if (orvex_flow::is_file_(pythonw)) program = pythonw;
  }
  orx::platform::SpawnCall call;
  call.argv = {program, orvex_flow::join_path_(bridge_dir, "main.py")};
  call.cwd = bridge_dir;
  call.env = clean_env();
  call.win_flags = windows ? (DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP) : 0;
  (popen ? *popen : orx::platform::system_process_starter()).spawn_detached(call);
}

QuillonClient make_client(double timeout) {
  const auto [dir, python] = config();
  return QuillonClient(std::nullopt, dir.empty() ? std::nullopt : std::optional<std::string>(dir),
                       python.empty() ? std::nullopt : std::optional<std::string>(python), false, timeout);
}

Json connect(const QuillonClient& client, ProcessStarter* popen, SleepFn sleep, ClockFn clock) {
  sleep = or_nap(std::move(sleep));
  clock = or_clock(std::move(clock));
  auto fail = [](const std::string& detail) -> JobError {
    SEEN_().store(false);
    return JobError("host_error", detail);
  };
  if (!client.is_server_alive()) {
    std::lock_guard start_lock(start_mu());
    // Another thread may have started it while this one waited for the lock.
    if (!client.is_server_alive()) {
      const auto [dir, python] = config();
      if (dir.empty() || python.empty()) throw fail("offline");
      try {
        start_bridge(dir, python, popen);
      } catch (const orx::OSError& e) {
        log("bridge_start_failed", fields({{"error", orx::type_name_of(e)}}));
        throw fail("start_failed");
      } catch (const orx::ValueError& e) {
        log("bridge_start_failed", fields({{"error", orx::type_name_of(e)}}));
        throw fail("start_failed");
      }
      log("bridge_started");
      const double deadline = clock() + static_cast<double>(START_WAIT_S);
      while (!client.is_server_alive()) {
        _go_on();
        if (clock() >= deadline) throw fail("offline");
        sleep(0.5);
      }
    }
  }
  Json status;
  try {
    status = client.ensure_ready();
  } catch (const QuillonError& e) {
    throw fail(e.code());
  }
  if (!status.is_object() || status.empty()) throw fail("offline");
  SEEN_().store(true);
  return status;
}

bool answered() { return SEEN_().load(); }

std::string release_bridge(Runner& runner, SleepFn sleep, ClockFn clock) {
  sleep = or_nap(std::move(sleep));
  clock = or_clock(std::move(clock));
  const std::string job = runner.out_job;
  if (!runner.client || job.empty()) return "idle";
  runner.out_job.clear();
  const QuillonClient& client = *runner.client;
  try {
    if (!busy_status(client.get_job(job))) return "idle";
    const Json jobs = orx::get(client._request("GET", "/jobs?limit=50"), "jobs");
    if (!jobs.is_array()) return "busy";
    const auto n = std::count_if(jobs.begin(), jobs.end(), [](const Json& j) { return j.is_object() && busy_status(j); });
    if (n > 1) return "busy";
    client.shutdown_server();
  } catch (const std::exception& e) {
    log("dropped_release_failed", fields({{"error", orx::type_name_of(e)}}));
    return "failed";
  }
  const double deadline = clock() + static_cast<double>(RELEASE_WAIT_S);
  try {
    while (client.is_server_alive()) {
      if (STOP_().is_set()) return "failed";
      if (clock() >= deadline) return "failed";
      sleep(0.5);
    }
  } catch (const Stopped&) {
    return "failed";  // a probe cut by the stop: the bridge may still run
  }
  SEEN_().store(false);
  return "stopped";
}

std::string login_front(const QuillonClient& client) {
  try {
    const Json st = client.get_status();
    const Json status = orx::get(st, "status");
    const bool login_state =
        status.is_string() && std::any_of(LOGIN_STATES.begin(), LOGIN_STATES.end(), [&](const char* s) {
          return status.get_ref<const std::string&>() == s;
        });
    if ((!login_state || orx::truthy(orx::get(st, "ready"))) && !signed_out_seen()) return "ready";
    client.force_login(false);
    SIGNED_OUT_().set(std::nullopt);
    return "asked";
  } catch (const std::exception& e) {
    log("login_front_failed", fields({{"error", orx::type_name_of(e)}}));
    return "failed";
  }
}

}  // namespace orvex_bridgerun
