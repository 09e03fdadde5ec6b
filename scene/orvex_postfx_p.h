// Inside orvex_postfx: file helpers its files share. Not for other modules.
#pragma once

#include "scene/orvex_postfx.h"

#include <unistd.h>

#include <string>

namespace orvex_postfx::detail {

// orx::OSError in the system's words: "[Errno N] <description>: '<path>'".
[[noreturn]] void raise_os(int err, const std::string& path);

// A file descriptor closed when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace orvex_postfx::detail
