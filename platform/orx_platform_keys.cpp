#include "platform/orx_platform_keys.h"

#include "core/orx_error.h"

#include <cerrno>
#include <mutex>

namespace orx::platform {

namespace {

class PosixKeyboard : public Keyboard {
 public:
  std::uint16_t async_state(int) override { throw OSError(ENOSYS, "keyboard state is not available on this system"); }
};

std::mutex g_mu;
std::shared_ptr<Keyboard> g_installed;

}  // namespace

std::uint16_t FakeKeyboard::async_state(int vk) {
  if (fail) throw OSError(EIO, "keyboard state could not be read");
  return held.count(vk) ? KEY_HELD : 0;
}

Keyboard& keyboard() {
  static PosixKeyboard posix;
  std::lock_guard lk(g_mu);
  return g_installed ? *g_installed : posix;
}

void set_keyboard_for_tests(std::shared_ptr<Keyboard> kb) {
  std::lock_guard lk(g_mu);
  g_installed = std::move(kb);
}

}  // namespace orx::platform
