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
#include "platform/orx_platform_process.h"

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
inline constexpr std::size_t TOKEN_MAX_ = 256;            // a longer token reads as none
inline constexpr std::int64_t IMAGE_MAX_ = 64LL * 1024 * 1024;  // bytes of an uploaded image
inline constexpr const char* TOKEN_HEADER = "X-VLM-Token";
inline constexpr unsigned CREATE_NO_WINDOW = 0x08000000;

// Where the bridge writes its state file: the folder VLM_BRIDGE_STATE names (white space
// stripped), else LOCALAPPDATA (home/AppData/Local on Windows when unset; the platform's
// stand-in on Linux) / Velmar / Quillon, joined with "state.json".
std::string default_state_file();

// "data:image/<type>;base64,<bytes>": "jpeg" for .jpg/.jpeg, "webp", "gif", else "png"
// (by the name's last suffix; a leading dot is no suffix). Throws orx::OSError when the
// file cannot be read or is larger than IMAGE_MAX_ (EFBIG).
std::string file_to_base64(const std::string& path);

// The optional inputs of an image job's body, in the order the bridge documents them.
// `images`: paths as text; `images_base64`: data URLs. Absent lists are left out of the
// body; empty texts and an empty `chat_metadata` are left out too.
struct PayloadArgs {
  std::optional<std::vector<std::string>> images;
  std::optional<std::vector<std::string>> images_base64;
  std::string session_id;
  Json chat_metadata = nullptr;
  std::string output_dir;
  std::string quality = "2k";
  std::string output_format = "png";
  std::string filename_prefix;
  bool return_base64 = false;
  std::string model;
  bool allow_upscale = true;
  bool remove_logo = false;
};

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

  // The state file's JSON value, or an empty record when it cannot be trusted or read
  // (missing, a link, not a regular file, someone else's or writable by others, over
  // STATE_MAX_, not UTF-8, not JSON).
  Json read_state() const;

  // One request; `payload` null sends no body, an object (even empty) sends it as UTF-8
  // JSON. `timeout` absent or 0: the client's. Returns the reply's JSON ({} for an empty
  // 2xx body). Throws QuillonError (a reply over REPLY_MAX_ is "provider_error"); a 2xx
  // reply that is not JSON throws the JSON reader's error.
  Json _request(const std::string& method, const std::string& path, const Json& payload = nullptr,
                std::optional<double> timeout = std::nullopt) const;

  // GET /status, 3 s: a non-empty pid, equal to the state file's pid when it names one.
  bool is_server_alive() const;
  Json get_status() const;  // GET /status, 5 s
  // Starts the bridge (its windowless interpreter when there is one) unless it answers,
  // then waits up to `wait_timeout` seconds for it to answer. Throws QuillonError
  // "offline" when main.py or the interpreter is missing; a refused start passes through.
  bool start_background_server(double wait_timeout = 30.0) const;
  // Starts the bridge when it does not answer (only with auto_start_server), then polls
  // the status until it is ready or no longer starting, for at most `wait_ready_timeout`
  // seconds; the last record read (empty when none).
  Json ensure_ready(double wait_ready_timeout = 25.0) const;
  Json get_logs(long long lines = 80) const;  // the reply's "lines"; [] when it has none
  Json force_login(bool silent = false, bool clear_cookies = false) const;
  Json shutdown_server() const;                      // {"success": true} when it fails
  Json get_job(const std::string& job_id) const;     // GET /jobs/<id percent-encoded>, 10 s
  Json submit_job(const std::string& prompt, const std::vector<std::string>& images_base64,
                  const std::string& output_dir = "", const std::string& quality = "2k",
                  const std::string& output_format = "png", const std::string& filename_prefix = "",
                  bool allow_upscale = true, bool remove_logo = false) const;
  Json submit_job(const std::string& prompt, const PayloadArgs& args) const;  // POST /jobs/generate, 15 s
  // ensure_ready, then POST /generate-image with the client's time-out.
  Json generate(const std::string& prompt, const PayloadArgs& args = {}) const;
  // Polls the job until it ends or the client's time-out passes: its `result` (the whole
  // record when that is empty); a failed job or the time-out throws QuillonError.
  Json wait_for_job(const std::string& job_id, double poll_interval = 1.5) const;
  Json reset_session(const std::string& session_id) const;  // POST /reset-session, 5 s

  static Json _payload(const std::string& prompt, const PayloadArgs& args = {});

  const std::string& state_file() const noexcept { return state_file_; }
  const std::string& bridge_dir() const noexcept { return bridge_dir_; }
  const std::string& python() const noexcept { return python_; }
  bool auto_start_server() const noexcept { return auto_start_; }
  double timeout() const noexcept { return timeout_; }

  // Waits (monotonic seconds and a pause) and the starter of the bridge process; tests
  // put their own. A null starter is the system's.
  std::function<double()> clock;
  std::function<void(double)> sleep;
  orx::platform::ProcessStarter* starter = nullptr;

 private:
  std::string state_file_;
  std::string bridge_dir_;
  std::string python_;
  bool auto_start_;
  double timeout_;
};

}  // namespace orvex_bridgeclient
