// The bridge client's requests over the platform's HTTP transport (bridge policy), the
// state file it reads for every request, and the image encoding of uploads.
#include "ai_services/orvex_bridgeclient.h"

#include "core/orx_text.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_folders.h"
#include "platform/orx_platform_net.h"
#include "platform/orx_platform_process.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvex_bridgeclient {
namespace {

struct StopHook {
  std::mutex mu;
  const std::atomic<bool>* flag = nullptr;
  std::shared_ptr<const std::function<void()>> on_stop;
};
StopHook& stop_hook() {
  static auto* h = new StopHook;  // left alive: a worker may still ask it at exit
  return *h;
}

[[noreturn]] void raise_os(int err, const std::string& path) {
  throw orx::OSError(err, "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'");
}

// Whole file, at most `limit` bytes (more is an error). Throws orx::OSError.
std::string read_file(const std::string& path, std::int64_t limit, bool own_only) {
  // O_NONBLOCK: a FIFO planted at the path must not hold the caller; regular files ignore it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) raise_os(errno, path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) raise_os(errno, path);
  if (!S_ISREG(st.st_mode)) raise_os(EINVAL, path);
  // A state file that another user could have written names a port nobody vouches for.
  if (own_only && (st.st_uid != ::getuid() || (st.st_mode & 022) != 0)) raise_os(EPERM, path);
  if (limit >= 0 && st.st_size > limit) raise_os(EFBIG, path);
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_os(errno, path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (limit >= 0 && static_cast<std::int64_t>(out.size()) > limit) raise_os(EFBIG, path);
  }
  return out;
}

// The port of a state record: a whole number or the text of one, within 1..65535.
std::optional<long> port_of(const Json& state) {
  const Json port = orx::get(state, "port");
  long long v = 0;
  if (port.is_number_integer()) {
    v = port.get<long long>();
  } else if (port.is_string()) {
    const std::string t = orx::py_strip(port.get<std::string>());
    if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    v = std::stoll(t);
  } else {
    return std::nullopt;
  }
  if (v < 1 || v > 65535) return std::nullopt;
  return static_cast<long>(v);
}

// The token as sent: empty when missing, not text or longer than any the bridge makes.
std::string token_of(const Json& state) {
  const Json token = orx::get(state, "token");
  if (!token.is_string() || token.get_ref<const std::string&>().size() > TOKEN_MAX_) return "";
  return token.get<std::string>();
}

// A whole number of a reply (pid, error_status); nothing for fractions, NaN, infinities
// and numbers beyond the 64-bit range.
std::optional<long long> whole_of(const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX))
      return std::nullopt;
    return v.get<long long>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18) return std::nullopt;
    return static_cast<long long>(d);
  }
  return std::nullopt;
}

std::string status_word(long status) {
  switch (status) {
    case 401: return "login_required";
    case 403: return "forbidden";
    case 429: return "quota";
    case 504: return "timeout";
    default: return "provider_error";
  }
}

double monotonic() { return orx::platform::monotonic_now(); }
void pause_for(double s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

}  // namespace

QuillonError::QuillonError(const std::string& message, std::string code, int status)
    : orx::Error(message), message_(message), code_(std::move(code)), status_(status) {}

std::string default_state_file() {
  const char sep = orx::platform::path_sep();
  const std::string named = orx::py_strip(orx::platform::env("VLM_BRIDGE_STATE").value_or(""));
  if (!named.empty()) return named + sep + "state.json";
  const auto folders = orx::platform::known_folders();
  std::string base = orx::platform::env("LOCALAPPDATA").value_or("");
  if (base.empty())
    base = folders.profile() == orx::platform::OsProfile::windows
               ? folders.home() + sep + "AppData" + sep + "Local"
               : folders.local_app_data();
  return base + sep + "Velmar" + sep + "Quillon" + sep + "state.json";
}

std::string file_to_base64(const std::string& path) {
  const std::string bytes = read_file(path, IMAGE_MAX_, false);
  const auto slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // ".png" alone is a hidden name, not a suffix
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : orx::py_lower(name.substr(dot + 1));
  const char* type = ext == "jpg" || ext == "jpeg" ? "jpeg" : ext == "webp" ? "webp" : ext == "gif" ? "gif" : "png";
  const QByteArray b64 = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  return std::string("data:image/") + type + ";base64," + b64.toStdString();
}

void set_stop(const std::atomic<bool>* flag, std::function<void()> on_stop) {
  auto& h = stop_hook();
  std::lock_guard lock(h.mu);
  h.flag = flag;
  h.on_stop = on_stop ? std::make_shared<const std::function<void()>>(std::move(on_stop)) : nullptr;
}

QuillonClient::QuillonClient(std::optional<std::string> state_file, std::optional<std::string> bridge_dir,
                             std::optional<std::string> python, bool auto_start_server, double timeout)
    : clock(&monotonic),
      sleep(&pause_for),
      state_file_(state_file && !state_file->empty() ? *state_file : default_state_file()),
      bridge_dir_(bridge_dir.value_or("")),
      python_(python.value_or("")),
      auto_start_(auto_start_server),
      timeout_(timeout) {}

Json QuillonClient::read_state() const {
  try {
    Json state = orx::loads(read_file(state_file_, STATE_MAX_, true));
    return state;
  } catch (const std::exception&) {
    return Json::object();
  }
}

Json QuillonClient::_request(const std::string& method, const std::string& path, const Json& payload,
                             std::optional<double> timeout) const {
  const Json state = read_state();
  const auto port = port_of(state);
  if (!port) throw QuillonError("VLM Quillon chưa chạy (không có state.json).", "offline", 0);
  std::string verb = method;
  for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string url = "http://127.0.0.1:" + std::to_string(*port) + path;

  std::vector<std::pair<std::string, std::string>> headers{{"Accept", "application/json"},
                                                          {TOKEN_HEADER, token_of(state)}};
  orx::platform::HttpRequest req{verb, url, std::nullopt};
  if (!payload.is_null()) {
    orx::DumpOpts opts;
    opts.ensure_ascii = false;  // the bridge takes UTF-8 as it is
    req.body = orx::dumps(payload, opts);
    headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  }
  const std::atomic<bool>* stop_flag = nullptr;
  std::shared_ptr<const std::function<void()>> on_stop;
  {
    auto& h = stop_hook();
    std::lock_guard lock(h.mu);
    stop_flag = h.flag;
    on_stop = h.on_stop;
  }
  const double limit = timeout && *timeout != 0 ? *timeout : timeout_;
  auto policy = orx::platform::bridge_policy(limit, std::move(headers), stop_flag);
  policy.max_body = REPLY_MAX_;
  policy.budget_s = limit;  // a bridge that trickles bytes cannot hold the caller past its time-out

  std::string body;
  bool oversize = false;
  long status = 0;
  try {
    status = orx::platform::http_send(req, policy, [&](std::string_view piece) { body.append(piece); });
  } catch (const orx::platform::BodyTooLarge& e) {
    oversize = true;
    status = e.status();
  } catch (const orx::platform::TransportError& e) {
    if (e.kind() == orx::platform::TransportError::Kind::stopped && on_stop) (*on_stop)();
    throw QuillonError("Không kết nối được VLM Quillon (" + url + "): " + e.what(), "offline", 0);
  }
  // An oversize 2xx is refused as a whole; an oversize error answer is read from its start.
  const std::string text = orx::valid_utf8(body);
  if (status >= 200 && status <= 299 && !oversize) {
    if (text.empty()) return Json::object();
    return orx::loads(text);  // not JSON: a plain failure, not the bridge's refusal
  }
  if (status >= 200 && status <= 299)
    throw QuillonError("HTTP " + std::to_string(status) + ": reply larger than " + std::to_string(REPLY_MAX_) +
                           " bytes",
                       "provider_error", static_cast<int>(status));

  // Any other status (a redirect too: it is never followed) is the bridge's refusal.
  std::string code = "provider_error";
  std::string detail = text;
  try {
    const Json reply = orx::loads(text);
    if (reply.is_object()) {
      if (reply.contains("detail")) {
        const Json& d = reply["detail"];
        detail = d.is_string() ? d.get<std::string>() : orx::dumps(d);
      }
      const Json c = orx::get(reply, "code");
      if (orx::truthy(c)) code = c.is_string() ? c.get<std::string>() : orx::dumps(c);
      else code = status_word(status);
    } else {
      code = status_word(status);
    }
  } catch (const std::exception&) {
    // not JSON: the text itself explains, and the status gives no word
  }
  throw QuillonError("HTTP " + std::to_string(status) + ": " + detail, orx::cp_left(code, 64),
                     static_cast<int>(status));
}

bool QuillonClient::is_server_alive() const {
  Json st;
  try {
    st = _request("GET", "/status", nullptr, 3.0);
  } catch (const QuillonError&) {
    return false;
  }
  if (!orx::truthy(orx::get(st, "pid"))) return false;
  // Another program on a port the bridge once had is not the bridge.
  const Json named = orx::get(read_state(), "pid");
  if (named.is_null()) return true;
  const auto want = whole_of(named);
  const auto got = whole_of(st["pid"]);
  return want && got && *want == *got;
}

Json QuillonClient::get_status() const { return _request("GET", "/status", nullptr, 5.0); }

bool QuillonClient::start_background_server(double wait_timeout) const {
  if (is_server_alive()) return true;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir(bridge_dir_);
  const fs::path script = dir / "main.py";
  if (bridge_dir_.empty() || !fs::is_regular_file(script, ec))
    throw QuillonError("Không thấy main.py của bridge: " + bridge_dir_, "offline", 0);
  if (python_.empty() || !fs::is_regular_file(python_, ec))
    throw QuillonError("Chưa có Python để chạy bridge: " + python_, "offline", 0);
  const fs::path windowless = fs::path(python_).parent_path() / "pythonw.exe";
  orx::platform::SpawnCall call;
  call.argv = {fs::is_regular_file(windowless, ec) ? windowless.string() : python_, script.string()};
  call.cwd = bridge_dir_;
  call.env = orx::platform::process_environment();
  call.win_flags = orx::platform::os_profile() == orx::platform::OsProfile::windows ? CREATE_NO_WINDOW : 0;
  (starter ? *starter : orx::platform::system_process_starter()).spawn_detached(call);
  const double until = clock() + wait_timeout;
  while (clock() < until) {
    if (is_server_alive()) return true;
    sleep(0.5);
  }
  return is_server_alive();
}

Json QuillonClient::ensure_ready(double wait_ready_timeout) const {
  if (!is_server_alive()) {
    if (!auto_start_) throw QuillonError("VLM Quillon chưa chạy.", "offline", 0);
    start_background_server(wait_ready_timeout);  // a wait that ran out still reads the status below
  }
  const double until = clock() + wait_ready_timeout;
  Json last = Json::object();
  while (clock() < until) {
    try {
      last = get_status();
    } catch (const QuillonError&) {
      sleep(0.5);
      continue;
    }
    if (orx::get(last, "ready") == Json(true)) return last;
    const Json status = orx::get(last, "status");
    if (status != Json("starting") && status != Json("silent_recovery")) return last;
    sleep(0.6);
  }
  return last;
}

Json QuillonClient::get_logs(long long lines) const {
  const Json reply = _request("GET", "/logs?lines=" + std::to_string(lines), nullptr, 5.0);
  const Json got = orx::get(reply, "lines");
  return got.is_array() ? got : Json::array();
}

Json QuillonClient::force_login(bool silent, bool clear_cookies) const {
  Json body = Json::object();
  body["silent"] = silent;
  body["clear_cookies"] = clear_cookies;
  return _request("POST", "/force-login", body, 10.0);
}

Json QuillonClient::shutdown_server() const {
  try {
    return _request("POST", "/shutdown", Json::object(), 5.0);
  } catch (const QuillonError&) {
    Json ok = Json::object();
    ok["success"] = true;
    return ok;
  }
}

Json QuillonClient::get_job(const std::string& job_id) const {
  const QByteArray id = QByteArray::fromStdString(job_id).toPercentEncoding("/");
  return _request("GET", "/jobs/" + id.toStdString(), nullptr, 10.0);
}

Json QuillonClient::_payload(const std::string& prompt, const PayloadArgs& a) {
  Json body = Json::object();
  body["prompt"] = prompt;
  body["quality"] = a.quality;
  body["output_format"] = a.output_format;
  body["return_base64"] = a.return_base64;
  body["allow_upscale"] = a.allow_upscale;
  if (a.remove_logo) body["remove_logo"] = true;
  if (a.images) body["images"] = *a.images;
  if (a.images_base64) body["images_base64"] = *a.images_base64;
  if (!a.session_id.empty()) body["session_id"] = a.session_id;
  if (orx::truthy(a.chat_metadata)) body["chat_metadata"] = a.chat_metadata;
  if (!a.output_dir.empty()) body["output_dir"] = a.output_dir;
  if (!a.filename_prefix.empty()) body["filename_prefix"] = a.filename_prefix;
  if (!a.model.empty()) body["model"] = a.model;
  return body;
}

Json QuillonClient::submit_job(const std::string& prompt, const std::vector<std::string>& images_base64,
                               const std::string& output_dir, const std::string& quality,
                               const std::string& output_format, const std::string& filename_prefix,
                               bool allow_upscale, bool remove_logo) const {
  PayloadArgs a;
  a.images_base64 = images_base64;
  a.output_dir = output_dir;
  a.quality = quality;
  a.output_format = output_format;
  a.filename_prefix = filename_prefix;
  a.allow_upscale = allow_upscale;
  a.remove_logo = remove_logo;
  return submit_job(prompt, a);
}

Json QuillonClient::submit_job(const std::string& prompt, const PayloadArgs& args) const {
  return _request("POST", "/jobs/generate", _payload(prompt, args), 15.0);
}

Json QuillonClient::generate(const std::string& prompt, const PayloadArgs& args) const {
  ensure_ready();
  return _request("POST", "/generate-image", _payload(prompt, args), timeout_);
}

Json QuillonClient::wait_for_job(const std::string& job_id, double poll_interval) const {
  const double deadline = clock() + timeout_;
  while (clock() < deadline) {
    const Json job = get_job(job_id);
    const Json status = orx::get(job, "status");
    if (status == Json("succeeded")) {
      const Json result = orx::get(job, "result");
      return orx::truthy(result) ? result : job;
    }
    if (status == Json("failed")) {
      const Json err = orx::get(job, "error");
      const Json code = orx::get(job, "error_code");
      const auto st = whole_of(orx::get(job, "error_status"));
      const bool fits = st && *st >= INT32_MIN && *st <= INT32_MAX;
      throw QuillonError(orx::truthy(err) ? (err.is_string() ? err.get<std::string>() : orx::dumps(err)) : "Job thất bại.",
                         orx::truthy(code) ? (code.is_string() ? code.get<std::string>() : orx::dumps(code))
                                           : "provider_error",
                         fits ? static_cast<int>(*st) : 0);
    }
    sleep(poll_interval);
  }
  throw QuillonError("Job " + job_id + " quá thời gian chờ (" + orx::float_repr(timeout_) + "s).", "timeout", 0);
}

Json QuillonClient::reset_session(const std::string& session_id) const {
  Json body = Json::object();
  body["session_id"] = session_id;
  return _request("POST", "/reset-session", body, 5.0);
}

}  // namespace orvex_bridgeclient
