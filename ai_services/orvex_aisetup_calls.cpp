// Driving the bridge without blocking the UI: stopping an idle bridge, one-off background
// calls, and the Google sign-in flow that follows the bridge until the user has signed in.
//
// Every call and flow thread is counted while it runs, so a host shutdown can end the flows'
// pauses and wait a bounded time instead of unloading code under a running thread.
#include "ai_services/orvex_aisetup.h"

#include "ai_services/orvex_bridgeclient.h"
#include "ai_services/orvex_bridgerun.h"
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"

#include <condition_variable>
#include <thread>

namespace orvex_aisetup {
namespace {

struct Live {
  std::mutex mu;
  std::condition_variable cv;
  std::size_t count = 0;
  bool stop = false;
};

Live& live() {
  static Live* l = new Live();  // outlives every call thread, even at process exit
  return *l;
}

// Runs `body` on a detached thread counted in the live registry.
void spawn(std::function<void()> body) {
  {
    std::lock_guard lock(live().mu);
    ++live().count;
  }
  try {
    std::thread([body = std::move(body)] {
      body();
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

// A pause that a host shutdown cuts short; true when the flow should end.
bool pause_or_stop(double seconds) {
  Live& l = live();
  std::unique_lock lock(l.mu);
  return l.cv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)), [&] { return l.stop; });
}


}  // namespace

bool stop_idle(const orvex_bridgeclient::QuillonClient& client, const BusyFn& busy, const SleepFn& sleep,
               const ClockFn& clock, double wait_s) noexcept {
  try {
    const ClockFn now = clock ? clock : ClockFn(&orx::platform::wall_now);
    if (!client.is_server_alive()) return true;
    if (busy && busy(client)) return false;
    client.shutdown_server();
    const double end = now() + wait_s;
    while (client.is_server_alive()) {
      if (now() >= end) return false;
      if (sleep) sleep(0.5);
      else if (pause_or_stop(0.5)) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<Call> Call::start(std::function<Json()> fn) {
  std::shared_ptr<Call> call(new Call());
  spawn([call, fn = std::move(fn)] {
    try {
      call->result_ = fn();
    } catch (const std::exception& e) {
      // The type only: a failing call's message may carry paths or replies.
      orvex_log::_err("AI setup call failed: " + orx::type_name_of(e));
      call->result_ = nullptr;
    } catch (...) {
      orvex_log::_err("AI setup call failed: unknown");
      call->result_ = nullptr;
    }
    call->done.store(true, std::memory_order_release);
  });
  return call;
}

std::shared_ptr<SignIn> SignIn::make(std::shared_ptr<const orvex_bridgeclient::QuillonClient> client,
                                     ConnectFn connect, SleepFn sleep, ClockFn clock, bool start) {
  std::shared_ptr<SignIn> flow(new SignIn());
  flow->client_ = std::move(client);
  flow->connect_ = std::move(connect);
  flow->sleep_ = std::move(sleep);
  flow->clock_ = clock ? std::move(clock) : ClockFn(&orx::platform::wall_now);
  if (start) spawn([flow] { flow->_run(); });
  return flow;
}

std::string SignIn::state() const {
  std::lock_guard lock(mu_);
  return state_;
}

void SignIn::set_state(std::string s) {
  std::lock_guard lock(mu_);
  state_ = std::move(s);
}

std::optional<double> SignIn::forced_at() const {
  std::lock_guard lock(mu_);
  return forced_at_;
}

void SignIn::_force() {
  try {
    client_->force_login(false);
  } catch (const std::exception& e) {
    orvex_log::_err("AI setup: sign-in window not asked for: " + orx::type_name_of(e));
  }
  {
    std::lock_guard lock(mu_);
    forced_at_ = clock_();
  }
  try {
    orvex_bridgerun::SIGNED_OUT_().set(std::nullopt);
  } catch (...) {
  }
}

std::string SignIn::_seen(const Json& status) const {
  if (doubt_ && status.is_object() && orx::get(status, "ready") == Json(true) &&
      orx::get(status, "status") != Json("ready")) {
    Json copy = status;
    copy["ready"] = false;
    return google_state(copy);
  }
  return google_state(status);
}

void SignIn::_run() noexcept {
  struct Done {
    std::atomic<bool>& done;
    ~Done() { done.store(true, std::memory_order_release); }
  } mark_done{done};
  try {
    doubt_ = false;
    std::string s;
    try {
      s = google_state(connect_(*client_));
    } catch (...) {
      set_state("failed");
      return;
    }
    if (s == "ready" && stale_ready()) {
      doubt_ = true;
      s = "expired";
    }
    if (s == "ready") {
      set_state("ready");
      return;
    }
    if (s == "none" || s == "expired") _force();
    set_state(s == "checking" ? "starting" : "waiting");
    bool seen = s == "waiting";
    const double end = clock_() + LOGIN_WAIT_S;
    while (clock_() < end) {
      if (sleep_) sleep_(POLL_S);
      else if (pause_or_stop(POLL_S)) return;  // host shutdown: the state keeps its last word
      try {
        s = _seen(client_->get_status());
      } catch (...) {
        continue;  // a failed read keeps the previous word
      }
      if (s == "ready") {
        set_state("ready");
        return;
      }
      if (s == "waiting") {
        seen = true;
        set_state("waiting");
        continue;
      }
      if (s != "none" && s != "expired") continue;
      if (seen) {
        set_state(s);
        return;
      }
      if (!forced_at()) {
        _force();
        set_state("waiting");
        continue;
      }
      if (clock_() - *forced_at() > OPEN_WAIT_S) {
        set_state(s);
        return;
      }
    }
    set_state("none");
  } catch (const std::exception& e) {
    orvex_log::_err("AI setup: sign-in flow failed: " + orx::type_name_of(e));
  } catch (...) {
    orvex_log::_err("AI setup: sign-in flow failed: unknown");
  }
}

bool shutdown_calls(std::chrono::milliseconds wait) {
  Live& l = live();
  std::unique_lock lock(l.mu);
  l.stop = true;
  l.cv.notify_all();
  return l.cv.wait_for(lock, wait, [&] { return l.count == 0; });
}

std::size_t live_calls() {
  std::lock_guard lock(live().mu);
  return live().count;
}

void clear_stop_for_tests() {
  std::lock_guard lock(live().mu);
  live().stop = false;
}

}  // namespace orvex_aisetup
