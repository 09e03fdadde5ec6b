// Collects the console lines written on any thread while it lives (level log lines go to the
// console before the file), so a test can check what was logged and what was not.
#pragma once

#include "platform/orx_platform.h"

#include <mutex>
#include <string>
#include <utility>

namespace orx_test {

class ConsoleCapture {
 public:
  ConsoleCapture() {
    previous_ = orx::platform::set_console_sink([this](std::string_view line) {
      std::lock_guard lock(mu_);
      lines_ += std::string(line) + "\n";
    });
  }
  ~ConsoleCapture() { orx::platform::set_console_sink(std::move(previous_)); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // The lines so far, one per line, each ending in a line feed; they are forgotten.
  std::string take() {
    std::lock_guard lock(mu_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mu_;
  std::string lines_;
  orx::platform::ConsoleSink previous_;
};

}  // namespace orx_test
