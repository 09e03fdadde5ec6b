// Settings, the shared state record and the test seams of the updater.
#include "updater/orvex_updater.h"

#include <mutex>

#ifndef ORVEX_UPDATE_HOST
#error "ORVEX_UPDATE_HOST (the update server's host name) is a build setting"
#endif
#ifndef ORVEX_DOWNLOAD_PAGE
#error "ORVEX_DOWNLOAD_PAGE (the product's download page) is a build setting"
#endif

namespace orvex_updater {

const std::string_view BASE = "https://" ORVEX_UPDATE_HOST;
const std::array<std::string_view, 1> HOSTS = {ORVEX_UPDATE_HOST};
const std::string_view DOWNLOAD_PAGE = ORVEX_DOWNLOAD_PAGE;

namespace {

std::mutex& state_mu() {
  static std::mutex mu;
  return mu;
}
State& state_ref() {
  static State s;
  return s;
}

std::mutex& seams_mu() {
  static std::mutex mu;
  return mu;
}
std::shared_ptr<const testing::Seams>& seams_ref() {
  static auto s = std::make_shared<const testing::Seams>();
  return s;
}

std::atomic<bool>& stop_flag() {
  static std::atomic<bool> stop{false};
  return stop;
}

std::string version_text(const orx::Json& v) { return orx::truthy(v) ? orx::text_of(v) : std::string(); }

}  // namespace

State state() {
  std::lock_guard lock(state_mu());
  return state_ref();
}

void set_manifest(std::optional<UpdateTarget> target) {
  std::lock_guard lock(state_mu());
  state_ref().manifest = std::move(target);
}

void reset_state_for_tests() {
  std::lock_guard lock(state_mu());
  state_ref() = State{};
}

void configure(const orx::Json& app_version, const orx::Json& host_version) {
  std::string app = version_text(app_version), host = version_text(host_version);
  std::lock_guard lock(state_mu());
  state_ref().app = std::move(app);
  state_ref().host = std::move(host);
}

namespace detail_ {
// Entries written by one operation each (versions, channel).
void set_stuck_checked() {
  std::lock_guard lock(state_mu());
  state_ref().stuck_checked = true;
}
void set_test_override(bool on) {
  std::lock_guard lock(state_mu());
  state_ref().test_override = on;
}
}  // namespace detail_

std::string base() {
  const auto s = testing::current();
  return s->base ? *s->base : std::string(BASE);
}

std::vector<std::string> hosts() {
  const auto s = testing::current();
  if (s->hosts) return *s->hosts;
  return {HOSTS.begin(), HOSTS.end()};
}

namespace testing {

std::shared_ptr<const Seams> current() {
  std::lock_guard lock(seams_mu());
  return seams_ref();
}

Override::Override(Seams seams) {
  auto next = std::make_shared<const Seams>(std::move(seams));
  std::lock_guard lock(seams_mu());
  previous_ = std::exchange(seams_ref(), std::move(next));
}

Override::~Override() {
  std::lock_guard lock(seams_mu());
  seams_ref() = std::move(previous_);
}

const std::atomic<bool>& stop_requested() { return stop_flag(); }
void clear_stop() { stop_flag().store(false, std::memory_order_release); }

}  // namespace testing

namespace detail_ {
void request_stop() { stop_flag().store(true, std::memory_order_release); }
}  // namespace detail_

}  // namespace orvex_updater
