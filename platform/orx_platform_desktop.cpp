#include "platform/orx_platform_desktop.h"

#include "core/orx_text.h"

#include <cerrno>
#include <unistd.h>

namespace orx::platform {

PlatformUnavailable::PlatformUnavailable(const std::string& what) : OSError(ENOSYS, what) {}

namespace {

class PosixDesktop final : public DesktopWindows, public KeySender {
 public:
  std::uint32_t foreground_pid() override { throw PlatformUnavailable("the foreground window is not available on this system"); }
  std::vector<TopLevelWindow> top_level() override {
    throw PlatformUnavailable("top-level windows are not available on this system");
  }
  unsigned scan_code(int) override { throw PlatformUnavailable("key scan codes are not available on this system"); }
  void send(int, unsigned, bool) override { throw PlatformUnavailable("synthetic key events are not available on this system"); }
};

std::mutex g_mu;
std::shared_ptr<FakeDesktop> g_fake;

PosixDesktop& posix() {
  static PosixDesktop d;
  return d;
}

}  // namespace

std::uint32_t current_pid() { return static_cast<std::uint32_t>(::getpid()); }

std::uint32_t FakeDesktop::foreground_pid() {
  if (fail_foreground) throw OSError(EIO, "foreground window could not be read");
  return front_pid;
}

std::string cut_window_title(const std::string& title) {
  std::string out;
  std::size_t units = 0, i = 0;
  while (i < title.size()) {
    const std::size_t start = i;
    const char32_t cp = next_cp(title, i);
    units += cp > 0xFFFF ? 2 : 1;
    if (units > WINDOW_TITLE_MAX) break;
    out.append(title, start, i - start);
  }
  return out;
}

std::vector<TopLevelWindow> FakeDesktop::top_level() {
  if (fail_enumerate) throw OSError(EIO, "window enumeration failed");
  std::vector<TopLevelWindow> out = windows;
  for (auto& w : out) w.title = cut_window_title(w.title);
  return out;
}

unsigned FakeDesktop::scan_code(int vk) { return vk == 27 ? 1u : static_cast<unsigned>(vk); }

void FakeDesktop::send(int vk, unsigned scan, bool up) {
  if (fail_send) throw OSError(EIO, "key event refused");
  std::lock_guard lk(mu_);
  events_.push_back({vk, scan, up});
}

std::vector<FakeDesktop::KeyEvent> FakeDesktop::events() const {
  std::lock_guard lk(mu_);
  return events_;
}

DesktopWindows& desktop_windows() {
  std::lock_guard lk(g_mu);
  if (g_fake) return *g_fake;
  return posix();
}

KeySender& key_sender() {
  std::lock_guard lk(g_mu);
  if (g_fake) return *g_fake;
  return posix();
}

void set_desktop_for_tests(std::shared_ptr<FakeDesktop> desktop) {
  std::lock_guard lk(g_mu);
  g_fake = std::move(desktop);
}

}  // namespace orx::platform
