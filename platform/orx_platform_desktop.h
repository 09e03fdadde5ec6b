// The desktop facilities a synthetic key press needs (a Windows facility): which process owns
// the window in front, the name of the running program, and sending key events.
//
// This machine has no such desktop: `PosixDesktop` raises `PlatformUnavailable` from every
// query, and callers take that as "not possible here". Tests install a `FakeDesktop` (a named
// host program, its window in front or not) so the Windows road runs as plain logic.
#pragma once

#include "core/orx_error.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orx::platform {

// A facility of another operating system that this one lacks.
class PlatformUnavailable : public OSError {
 public:
  explicit PlatformUnavailable(const std::string& what);
  const char* type_name() const noexcept override { return "PlatformUnavailable"; }
};

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;
  // Process id of the owner of the foreground window (GetForegroundWindow +
  // GetWindowThreadProcessId); 0 when no window is in front.
  virtual std::uint32_t foreground_pid() = 0;
};

// Synthetic key events (MapVirtualKeyW, keybd_event).
class KeySender {
 public:
  virtual ~KeySender() = default;
  // The scan code of virtual key `vk` (mapping type 0).
  virtual unsigned scan_code(int vk) = 0;
  // One key event: a press, or a release when `up`.
  virtual void send(int vk, unsigned scan, bool up) = 0;
};

// The id of this process.
std::uint32_t current_pid();

// A desktop whose foreground owner and key events a test chooses and reads.
class FakeDesktop : public DesktopWindows, public KeySender {
 public:
  struct KeyEvent {
    int vk;
    unsigned scan;
    bool up;
  };
  std::uint32_t foreground_pid() override;
  unsigned scan_code(int vk) override;
  void send(int vk, unsigned scan, bool up) override;

  std::vector<KeyEvent> events() const;

  // Settable by the test (set before the code under test runs).
  std::uint32_t front_pid = current_pid();
  bool fail_foreground = false;
  bool fail_send = false;

 private:
  mutable std::mutex mu_;  // key events may come from a timer thread
  std::vector<KeyEvent> events_;
};

DesktopWindows& desktop_windows();
KeySender& key_sender();
// Installs a desktop for the rest of the test (both facets); null restores this machine's.
void set_desktop_for_tests(std::shared_ptr<FakeDesktop> desktop);

}  // namespace orx::platform
