// Processes and threads as the plug-in needs them: starting a helper program that outlives
// the host (detached, its own session, standard streams on the null device, no inherited
// descriptors, a given environment), and threads that carry a logical name longer than
// the operating system keeps.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orx::platform {

// An environment as ordered (name, value) pairs.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The environment of the running process, in its own order.
Environment process_environment();

struct SpawnCall {
  std::vector<std::string> argv;  // argv[0] is the program's path; no search along PATH
  std::string cwd;
  Environment env;
  unsigned win_flags = 0;  // Windows creation flags; recorded, meaningless on Linux
};

// Starts programs detached: the caller neither waits for nor watches them.
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Throws orx::OSError with the errno of the step that failed (the program missing or
  // not executable, the working folder missing): a start that cannot happen is an error,
  // never a silent child that dies at once.
  virtual void spawn_detached(const SpawnCall& call) = 0;
};

// The system's starter: fork, new session, second fork (no zombie is left behind), working
// folder, null device on 0/1/2, every other descriptor closed, execve. The exec failure
// comes back through a close-on-exec pipe.
ProcessStarter& system_process_starter();

// A starter for tests: records every call and, when told, fails with an errno or runs an
// action in place of a real start.
class RecordingStarter : public ProcessStarter {
 public:
  void spawn_detached(const SpawnCall& call) override;

  std::vector<SpawnCall> calls;
  int fail_errno = 0;                    // not 0: throw orx::OSError with this errno
  std::function<void(const SpawnCall&)> action;  // run after recording, when set
};

// Names the calling thread. The logical name is kept whole for the plug-in's own lines;
// the operating system gets its first 15 bytes (its limit on Linux).
void set_thread_name(std::string_view logical);
// The logical name of the calling thread, or the operating system's name of it when none
// was set.
std::string thread_name();

}  // namespace orx::platform
