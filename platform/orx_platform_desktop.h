// The desktop facilities a synthetic key press needs (a Windows facility): which process owns
// the window in front, the name of the running program, and sending key events; and the
// top-level windows with their titles, where a renderer shows its error messages.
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

// One top-level window as the desktop lists it.
struct TopLevelWindow {
  std::uint32_t pid = 0;  // owning process (GetWindowThreadProcessId)
  bool visible = false;   // IsWindowVisible
  std::string title;      // UTF-8; what InternalGetWindowText reads into a buffer of 300
                          // characters, so at most 299 of them
};

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;
  // Process id of the owner of the foreground window (GetForegroundWindow +
  // GetWindowThreadProcessId); 0 when no window is in front.
  virtual std::uint32_t foreground_pid() = 0;
  // Every top-level window of the desktop in enumeration order (EnumWindows), of every
  // process. PlatformUnavailable where there is no such desktop; OSError when the
  // enumeration fails.
  virtual std::vector<TopLevelWindow> top_level() = 0;
};

// Longest title `top_level` gives, in UTF-16 code units (the 300-unit buffer less its zero).
inline constexpr std::size_t WINDOW_TITLE_MAX = 299;
// `title` cut to WINDOW_TITLE_MAX UTF-16 code units, as the title buffer cuts it (a character
// that would be split is dropped whole).
std::string cut_window_title(const std::string& title);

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

// A desktop whose foreground owner, windows and key events a test chooses and reads.
class FakeDesktop : public DesktopWindows, public KeySender {
 public:
  struct KeyEvent {
    int vk;
    unsigned scan;
    bool up;
  };
  std::uint32_t foreground_pid() override;
  // `windows` with their titles cut as the desktop cuts them.
  std::vector<TopLevelWindow> top_level() override;
  unsigned scan_code(int vk) override;
  void send(int vk, unsigned scan, bool up) override;

  std::vector<KeyEvent> events() const;

  // Settable by the test (set before the code under test runs).
  std::uint32_t front_pid = current_pid();
  bool fail_foreground = false;
  bool fail_send = false;
  std::vector<TopLevelWindow> windows;  // full titles
  bool fail_enumerate = false;

 private:
  mutable std::mutex mu_;  // key events may come from a timer thread
  std::vector<KeyEvent> events_;
};

DesktopWindows& desktop_windows();
KeySender& key_sender();
// Installs a desktop for the rest of the test (both facets); null restores this machine's.
void set_desktop_for_tests(std::shared_ptr<FakeDesktop> desktop);

}  // namespace orx::platform
