// The runner's process-wide records, its failure kinds, the stop / drop / sign-out flags,
// and the small rules of a job request (ratio sentence, remove-logo option, bridge pair).
#include "ai_services/orvex_bridgerun.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

namespace orvex_bridgerun {
namespace {

struct Records {
  StopEvent stop;
  std::atomic<bool> seen{false};
  SignedOut signed_out;
  std::mutex after_mu;
  std::shared_ptr<const std::function<void()>> after_error;
  std::mutex drop_mu;
  std::set<std::string> dropped;
  std::mutex end_mu;
  std::mutex quiet_mu;
  std::map<std::pair<std::string, std::string>, long long> quiet_seen;
};
// Made on first use and never destroyed: the worker may outlive static destruction.
Records& records() {
  static auto* r = new Records;
  return *r;
}

template <std::size_t N>
bool one_of(const std::array<const char*, N>& table, std::string_view s) {
  return std::any_of(table.begin(), table.end(), [&](const char* x) { return s == x; });
}

}  // namespace

std::optional<std::string> code_of(std::string_view bridge_code) {
  for (const auto& [from, to] : CODES)
    if (bridge_code == from) return std::string(to);
  return std::nullopt;
}

JobError::JobError(std::string code, std::string detail)
    : orx::Error(code), code_(std::move(code)), detail_(std::move(detail)) {}

// ---- Records -------------------------------------------------------------------------------

void StopEvent::set() {
  {
    std::lock_guard lock(mu_);
    flag_.store(true, std::memory_order_release);
  }
  cv_.notify_all();
}

void StopEvent::wait(double seconds) {
  if (!(seconds > 0)) return;
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, std::chrono::duration<double>(std::min(seconds, 1e7)),
               [this] { return flag_.load(std::memory_order_acquire); });
}

void StopEvent::clear_for_tests() {
  std::lock_guard lock(mu_);
  flag_.store(false, std::memory_order_release);
}

StopEvent& STOP_() { return records().stop; }
std::atomic<bool>& SEEN_() { return records().seen; }

std::optional<double> SignedOut::at() const {
  std::lock_guard lock(mu_);
  return at_;
}
void SignedOut::set(std::optional<double> at) {
  std::lock_guard lock(mu_);
  at_ = at;
}
SignedOut& SIGNED_OUT_() { return records().signed_out; }

void set_after_error(std::function<void()> hook) {
  auto& r = records();
  std::lock_guard lock(r.after_mu);
  r.after_error = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}
std::function<void()> after_error_hook() {
  auto& r = records();
  std::lock_guard lock(r.after_mu);
  return r.after_error ? *r.after_error : std::function<void()>();
}

std::mutex& DROP_LOCK_() { return records().drop_mu; }
std::set<std::string>& DROPPED_() { return records().dropped; }
std::mutex& END_LOCK_() { return records().end_mu; }

long long quiet_count_(const std::string& where, const std::string& type) {
  auto& r = records();
  std::lock_guard lock(r.quiet_mu);
  auto it = r.quiet_seen.find({where, type});
  return it == r.quiet_seen.end() ? 0 : it->second;
}

// Counts one report and answers its new count (under the table's own lock).
long long quiet_bump_(const std::string& where, const std::string& type) {
  auto& r = records();
  std::lock_guard lock(r.quiet_mu);
  return ++r.quiet_seen[{where, type}];
}

void load() {
  orvex_flow::set_quiet([](const std::string& tag, const std::exception& e, bool gone_ok) { quiet(tag, e, gone_ok); });
  orvex_bridgeclient::set_stop(&STOP_().flag(), [] { throw Stopped(); });
}

Json fields(std::initializer_list<std::pair<const char*, Json>> members) {
  Json o = Json::object();
  for (const auto& [k, v] : members) o[k] = v;
  return o;
}

double monotonic_clock() { return orx::platform::monotonic_now(); }

// ---- Stop, drop and sign-out ---------------------------------------------------------------

void _nap(double seconds) { STOP_().wait(seconds); }

void _go_on() {
  if (STOP_().is_set()) throw Stopped();
}

bool dropped(const std::string& job_id) {
  std::lock_guard lock(DROP_LOCK_());
  return DROPPED_().count(job_id) > 0;
}

void _job_on(const std::string& job_id) {
  if (dropped(job_id)) throw Dropped();
}

bool signed_out_words(const Json& text) {
  const std::string low = orx::py_lower(orvex_flow::text_form_(text));
  return std::any_of(SIGNED_OUT_WORDS.begin(), SIGNED_OUT_WORDS.end(),
                     [&](const char* w) { return low.find(w) != std::string::npos; });
}

bool signed_out_seen() { return SIGNED_OUT_().at().has_value(); }

void _after_error(const std::string& code) {
  const auto hook = after_error_hook();
  if (!hook || !one_of(AFTER_ERROR_CODES, code)) return;
  try {
    hook();
  } catch (const std::exception& e) {
    log("after_error", fields({{"error", orx::type_name_of(e)}}));
  } catch (...) {
    log("after_error", fields({{"error", "Exception"}}));
  }
}

std::string ratio_prompt(const std::string& prompt, const Json& ratio) {
  if (!ratio.is_string() || !one_of(ACCEPTED, ratio.get_ref<const std::string&>())) return prompt;
  return orx::py_rstrip(prompt) + "\n\nOutput image ratio: " + ratio.get<std::string>() +
         ". Preserve the complete canvas framing of the first image.";
}

bool remove_logo_on() {
  const Json v = orvex_flow::host_option("remove_logo");
  return v.is_boolean() && v.get<bool>();
}

std::pair<std::string, std::string> config() {
  auto pair = orvex_flow::bridge_setup();
  if (!pair) return {"", ""};
  return *pair;
}

}  // namespace orvex_bridgerun
