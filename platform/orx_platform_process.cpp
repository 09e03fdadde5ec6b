#include "platform/orx_platform_process.h"

#include "core/orx_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orx::platform {
namespace {

[[noreturn]] void raise_os(int err, const std::string& what) {
  throw orx::OSError(err, "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": " + what);
}

// Writes errno to the report pipe and ends the child; only async-signal-safe calls.
[[noreturn]] void child_fail(int fd) {
  const int err = errno;
  ssize_t ignored = ::write(fd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

thread_local std::string t_logical_name;

}  // namespace

Environment process_environment() {
  Environment out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    const auto eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    out.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  return out;
}

namespace {

class SystemStarter final : public ProcessStarter {
 public:
  void spawn_detached(const SpawnCall& call) override {
    if (call.argv.empty() || call.argv[0].empty()) raise_os(EINVAL, "no program to start");
    // Everything the children use is built before fork: after it only async-signal-safe
    // calls are allowed in a process that has other threads.
    std::vector<std::string> env_text;
    env_text.reserve(call.env.size());
    for (const auto& [k, v] : call.env) env_text.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (const auto& a : call.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* cwd = call.cwd.empty() ? nullptr : call.cwd.c_str();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) raise_os(errno, "pipe");
    const pid_t middle = ::fork();
    if (middle < 0) {
      const int err = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      raise_os(err, "fork");
    }
    if (middle == 0) {
      ::close(fds[0]);
      int w = fds[1];
      if (w < 3) {  // keep the report end clear of the standard streams
        w = ::fcntl(w, F_DUPFD_CLOEXEC, 3);
        if (w < 0) child_fail(fds[1]);
      }
      if (::setsid() < 0) child_fail(w);
      const pid_t grandchild = ::fork();
      if (grandchild < 0) child_fail(w);
      if (grandchild > 0) ::_exit(0);
      if (cwd && ::chdir(cwd) != 0) child_fail(w);
      const int null_fd = ::open("/dev/null", O_RDWR);
      if (null_fd < 0) child_fail(w);
      for (int target = 0; target < 3; ++target)
        if (::dup2(null_fd, target) < 0) child_fail(w);
      if (null_fd > 2 && null_fd != w) ::close(null_fd);
      // No descriptor of the host reaches the program, except the report end (close-on-exec).
      if (w > 3) ::close_range(3, static_cast<unsigned>(w - 1), 0);
      ::close_range(static_cast<unsigned>(w + 1), ~0U, 0);
      ::execve(argv[0], argv.data(), envp.data());
      child_fail(w);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got;
    do {
      got = ::read(fds[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    if (got == static_cast<ssize_t>(sizeof err)) raise_os(err, "cannot start '" + call.argv[0] + "'");
  }
};

}  // namespace

ProcessStarter& system_process_starter() {
  static auto* starter = new SystemStarter;
  return *starter;
}

void RecordingStarter::spawn_detached(const SpawnCall& call) {
  calls.push_back(call);
  if (fail_errno) raise_os(fail_errno, "cannot start '" + (call.argv.empty() ? std::string() : call.argv[0]) + "'");
  if (action) action(call);
}

void set_thread_name(std::string_view logical) {
  t_logical_name = std::string(logical);
  const std::string os_name(logical.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), os_name.c_str());
}

std::string thread_name() {
  if (!t_logical_name.empty()) return t_logical_name;
  char buf[64] = {0};
  if (::pthread_getname_np(::pthread_self(), buf, sizeof buf) != 0) return {};
  return buf;
}

}  // namespace orx::platform
