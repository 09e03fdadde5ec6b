// The client of the local bridge program: JSON requests over HTTP to 127.0.0.1 at the port
// its state file names, with the state file's token in "X-VLM-Token".
//
// The bridge is trusted only as far as loopback and its token go: the state file is read
// afresh for every request (at most 64 KiB, owned by this user and writable by nobody
// else), requests never go through a proxy, paths go out exactly as given (a hostile job
// id cannot fold "/jobs/../x" into another endpoint), and no reply over 1 MiB is read.
#pragma once

#include "core/orx_error.h"
#include "core/orx_json.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvex_bridgeclient {

using orx::Json;

// The failure of every bridge request: `code` "offline" when the bridge cannot be reached;
// for an HTTP error the reply's "code", else the word of the status (401 "login_required",
// 403 "forbidden", 429 "quota", 504 "timeout"), else "provider_error"; `status` the HTTP
// status or 0.
class QuillonError : public orx::Error {
 public:
  explicit QuillonError(const std::string& message, std::string code = "provider_error", int status = 0);
  const char* type_name() const noexcept override { return "QuillonError"; }
  const std::string& message() const noexcept { return message_; }
  const std::string& code() const noexcept { return code_; }
  int status() const noexcept { return status_; }

 private:
  std::string message_;
  std::string code_;
  int status_;
};

inline constexpr std::size_t REPLY_MAX_ = 1024 * 1024;    // bytes of a reply that are read
inline constexpr std::int64_t STATE_MAX_ = 64 * 1024;     // bytes of a state file

// Where the bridge writes its state file unless told otherwise:
// LOCALAPPDATA (its stand-in on Linux) / VLM_Quillon / state.json.
std::string default_state_file();

// "data:image/<type>;base64,<bytes>": "jpeg" for .jpg/.jpeg, "webp", "gif", else "png".
// Throws orx::OSError when the file cannot be read.
std::string file_to_base64(const std::string& path);

// A way out of requests at shutdown: while `flag` reads true, transfers end and `on_stop`
// is called (it is expected to throw the caller's own stop failure). Installed once by the
// job runner when it loads; without it a stopped request is a QuillonError "offline".
void set_stop(const std::atomic<bool>* flag, std::function<void()> on_stop);

class QuillonClient {
 public:
  explicit QuillonClient(std::optional<std::string> state_file = std::nullopt,
                         std::optional<std::string> bridge_dir = std::nullopt,
                         std::optional<std::string> python = std::nullopt, bool auto_start_server = true,
                         double timeout = 240.0);

  // One request; `payload` null sends no body, an object (even empty) sends it as UTF-8
  // JSON. Returns the reply's JSON ({} for an empty 2xx body). Throws QuillonError; a 2xx
  // reply that is not JSON or is larger than REPLY_MAX_ throws orx::ValueError.
  Json _request(const std::string& method, const std::string& path, const Json& payload = nullptr,
                std::optional<double> timeout = std::nullopt) const;

  bool is_server_alive() const;  // GET /status, 3 s: a non-empty pid
  Json get_status() const;       // GET /status, 5 s
  // Starts the bridge when it does not answer (only with auto_start_server), then polls
  // the status until it is ready or no longer starting, for at most `wait_ready_timeout`
  // seconds; the last record read (empty when none).
  Json ensure_ready(double wait_ready_timeout = 25.0) const;
  Json force_login(bool silent = false, bool clear_cookies = false) const;
  Json shutdown_server() const;                      // {"success": true} when it fails
  Json get_job(const std::string& job_id) const;     // GET /jobs/<id percent-encoded>, 10 s
  Json submit_job(const std::string& prompt, const std::vector<std::string>& images_base64,
                  const std::string& output_dir = "", const std::string& quality = "2k",
                  const std::string& output_format = "png", const std::string& filename_prefix = "",
                  bool allow_upscale = true, bool remove_logo = false) const;

  const std::string& state_file() const noexcept { return state_file_; }
  const std::string& bridge_dir() const noexcept { return bridge_dir_; }
  const std::string& python() const noexcept { return python_; }
  bool auto_start_server() const noexcept { return auto_start_; }
  double timeout() const noexcept { return timeout_; }

  // Waits of `ensure_ready` (monotonic seconds and a pause); tests put their own.
  std::function<double()> clock;
  std::function<void(double)> sleep;

 private:
  std::string state_file_;
  std::string bridge_dir_;
  std::string python_;
  bool auto_start_;
  double timeout_;
};

}  // namespace orvex_bridgeclient
