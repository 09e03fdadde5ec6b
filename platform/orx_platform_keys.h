// The keyboard's state as the host's system reports it (GetAsyncKeyState): a key held down at
// this moment. This machine's system has no such query: the posix keyboard raises, and callers
// take that as "not held". Tests install a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

namespace orx::platform {

inline constexpr int VK_ESCAPE_ = 27;
inline constexpr std::uint16_t KEY_HELD = 0x8000;  // high bit of the async state

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The async state of virtual key `vk`; the bit KEY_HELD is set while it is held.
  // Raises orx::OSError when the state cannot be read.
  virtual std::uint16_t async_state(int vk) = 0;
};

// A keyboard whose held keys the test chooses; `fail` makes every query raise.
class FakeKeyboard : public Keyboard {
 public:
  std::uint16_t async_state(int vk) override;
  std::set<int> held;
  bool fail = false;
};

// The keyboard in use (this machine's unless a test installed another).
Keyboard& keyboard();
// Installs a keyboard for the rest of the test; null restores this machine's.
void set_keyboard_for_tests(std::shared_ptr<Keyboard> kb);

}  // namespace orx::platform
