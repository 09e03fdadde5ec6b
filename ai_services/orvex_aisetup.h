// What is still missing before AI images can be drawn on this PC, reduced to one answer: the
// checklist (key, consent, key tried, bridge and its download, WebView2, Google sign-in), the
// answer for the bridge route alone, and the bridge status row of the image-set part. Every
// user text is a translation key with named values in `args`; nothing here shows anything.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orvex_bridgepkg {
class Job;
}

namespace orvex_aisetup {

using orx::Json;

inline constexpr std::array<const char*, 4> BLOCKING{"bridge", "loading", "failed", "webview2"};
inline constexpr std::array<const char*, 4> ROUTE{"bridge", "loading", "failed", "webview2"};

// The fields of a bridge package job as the answers read them (missing ones read as these
// defaults). Taken whole from a running job: each field is read once.
struct JobFacts {
  bool download = false;
  bool done = false;
  Json result = nullptr;
  long long total_bytes = 0;
  long long done_bytes = 0;
};
// A snapshot of a package job; nothing for a null job.
std::optional<JobFacts> facts_of(const orvex_bridgepkg::Job* job);

// Notes that a drawing finished now (the clock gives wall-clock seconds; default the system's).
void note_drawn(const std::function<double()>& clock = {});
// Whether a drawing has finished since the plug-in was loaded.
bool drawn();

// ("" | "checking" | "loading" | "failed", percent 0..99 while loading, else 0).
std::pair<std::string, int> job_state(const std::optional<JobFacts>& job);

// A SetupAnswer {code, line, args {mb, svc, ...extra}, act, blocks}.
Json _out(const std::string& code, const std::string& line, const std::string& act = "", const std::string& svc = "",
          const Json& extra = Json::object());

// The facts the checklist reads; each defaults to "present".
struct Facts {
  bool key = true;
  bool consent = true;
  bool tried = true;
  bool bridge = true;
  std::optional<JobFacts> job;
  bool webview2 = true;
  std::string google;
  std::string svc;
};
// The answer of the first missing step.
Json answer(const Facts& facts = {});

// A fact given as a value or asked for only when needed (at most once).
using LazyFact = std::variant<bool, std::function<bool()>>;
// The answer for the bridge route alone.
Json route_answer(bool route, const LazyFact& webview2, const LazyFact& bridge,
                  const std::optional<JobFacts>& job = std::nullopt);

// The bridge status row {show, line, args, warn, button, web, busy, setup} for an answer, the
// current package job and the update offer ({"version", "size"} or null).
Json tab_row(const Json& ans, const std::optional<JobFacts>& job = std::nullopt, const Json& update = nullptr);

// ---- The setup card model ----

inline constexpr std::array<const char*, 8> GOOGLE{"", "off", "checking", "waiting", "none", "expired", "ready", "failed"};

// A SetupRow {id, state, line, args, button, act, small, small_act, menu, pct, dev}.
struct RowParts {
  Json args = nullptr;
  std::string button, act, small, small_act;
  bool menu = false;
  Json pct = nullptr;
  Json dev = false;
};
Json _row(const std::string& rid, const std::string& state, const std::string& line, const RowParts& parts = {});

// SetupFacts is a record (see the card): provider, key, consent, tried, test, bridge, dev,
// job, update, checked, webview2, webview2_seen, signin, google, drawn, last, today. The job
// is not a record field: it is passed beside the facts.
Json _key_row(const Json& f);
Json _bridge_row(const Json& f, const std::optional<JobFacts>& job);
Json _webview_row(const Json& f);  // null: no row
Json _google_row(const Json& f);
Json _last_row(const Json& f);  // null: no row
// "HH:MM" for a stamp of today, "DD/MM HH:MM" for another day, "" for no stamp.
std::string last_time(const Json& stamp, const Json& today = nullptr);
// The SetupCardModel {left, busy, head, rows, hint}.
Json card(const Json& f, const std::optional<JobFacts>& job = std::nullopt);
// The single SetupAnswer for the card's facts.
Json card_answer(const Json& f, const std::optional<JobFacts>& job = std::nullopt);

// The Google sign-in state a bridge status record tells.
std::string google_state(const Json& status);
// Whether the bridge job runner has seen the bridge signed out since the last forced sign-in.
bool stale_ready() noexcept;

// Tests start from a module that has seen no drawing.
void reset_drawn_for_tests();

}  // namespace orvex_aisetup

namespace orvex_bridgeclient {
class QuillonClient;
}
namespace orvex_aisetup {

// ---- Background calls and the sign-in flow ----

inline constexpr double POLL_S = 2.0;
inline constexpr double LOGIN_WAIT_S = 900;
inline constexpr double OPEN_WAIT_S = 20;

using SleepFn = std::function<void(double)>;
using ClockFn = std::function<double()>;
using BusyFn = std::function<bool(const orvex_bridgeclient::QuillonClient&)>;
using ConnectFn = std::function<Json(const orvex_bridgeclient::QuillonClient&)>;

// Shuts the bridge down when it has no work and waits up to `wait_s` for it to go: true when
// it is not running at the end, false when it was left running or anything failed.
bool stop_idle(const orvex_bridgeclient::QuillonClient& client, const BusyFn& busy, const SleepFn& sleep = {},
               const ClockFn& clock = {}, double wait_s = 20) noexcept;

// One blocking call on a thread of its own; the UI polls `done` (acquire), then `result()`
// (null when the call failed: one log line with the failure's type name only).
class Call {
 public:
  static std::shared_ptr<Call> start(std::function<Json()> fn);
  std::atomic<bool> done{false};
  const Json& result() const noexcept { return result_; }

 private:
  Call() = default;
  Json result_;
};

// One Google sign-in flow of the bridge, used once. `state()` is where it stands ("starting",
// "waiting", then "ready", "none", "expired" or "failed"); `done` turns true last.
class SignIn : public std::enable_shared_from_this<SignIn> {
 public:
  static std::shared_ptr<SignIn> make(std::shared_ptr<const orvex_bridgeclient::QuillonClient> client,
                                      ConnectFn connect, SleepFn sleep = {}, ClockFn clock = {}, bool start = true);
  std::string state() const;
  std::atomic<bool> done{false};
  std::optional<double> forced_at() const;

  void _force();
  std::string _seen(const Json& status) const;
  void _run() noexcept;

 private:
  SignIn() = default;
  void set_state(std::string s);
  std::shared_ptr<const orvex_bridgeclient::QuillonClient> client_;
  ConnectFn connect_;
  SleepFn sleep_;
  ClockFn clock_;
  mutable std::mutex mu_;  // guards state_ and forced_at_, read by the UI while the flow writes
  std::string state_ = "starting";
  std::optional<double> forced_at_;
  bool doubt_ = false;
};

// Host shutdown: asks running sign-in flows to end (their pauses return at once) and waits up
// to `wait` for every call and flow thread. True when none is left.
bool shutdown_calls(std::chrono::milliseconds wait = std::chrono::milliseconds(1000));
std::size_t live_calls();
void clear_stop_for_tests();

// The sign-in state read from the bridge: "off" when it does not run or anything fails.
// Blocks for the two requests: never on the UI thread.
std::string read_status(const orvex_bridgeclient::QuillonClient& client) noexcept;
}  // namespace orvex_aisetup
