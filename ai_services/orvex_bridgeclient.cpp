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
#include <QUrl>

#include <cerrno>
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
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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

struct Endpoint {
  long port = 0;
  std::string token;
};

// Port and token of the state file; nothing when it names no usable port.
std::optional<Endpoint> read_state(const std::string& path) {
  Json state;
  try {
    state = orx::loads(orx::valid_utf8(read_file(path, STATE_MAX_, true)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!state.is_object()) return std::nullopt;
  const Json port = orx::get(state, "port");
  if (!port.is_number_integer() || port.get<long long>() < 1 || port.get<long long>() > 65535) return std::nullopt;
  Endpoint ep;
  ep.port = static_cast<long>(port.get<long long>());
  const Json token = orx::get(state, "token");
  if (token.is_string() && token.get_ref<const std::string&>().size() <= 4096) ep.token = token.get<std::string>();
  return ep;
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
  std::string base = orx::platform::known_folders().local_app_data();
  const char sep = orx::platform::path_sep();
  return base + sep + "VLM_Quillon" + sep + "state.json";
}

std::string file_to_base64(const std::string& path) {
  const std::string bytes = read_file(path, -1, false);
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of("/\\");
  std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
  ext = orx::py_lower(ext);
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

Json QuillonClient::_request(const std::string& method, const std::string& path, const Json& payload,
                             std::optional<double> timeout) const {
  const auto ep = read_state(state_file_);
  if (!ep) throw QuillonError("bridge state file names no port: " + state_file_, "offline", 0);
  std::string verb = orx::py_lower(method);
  for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string url = "http://127.0.0.1:" + std::to_string(ep->port) + path;

  std::vector<std::pair<std::string, std::string>> headers{{"Accept", "application/json"},
                                                          {"X-VLM-Token", ep->token}};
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
  auto policy = orx::platform::bridge_policy(timeout.value_or(timeout_), std::move(headers), stop_flag);

  policy.max_body = REPLY_MAX_;
  std::string body;
  bool oversize = false;
  long status = 0;
  try {
    status = orx::platform::http_send(req, policy, [&](std::string_view piece) { body.append(piece); });
  } catch (const orx::platform::BodyTooLarge& e) {
    oversize = true;
    status = e.status();
  } catch (const orx::platform::TransportError& e) {
    if (e.kind() == orx::platform::TransportError::Kind::stopped) {
      if (on_stop) (*on_stop)();
      throw QuillonError("request stopped: " + url, "offline", 0);
    }
    throw QuillonError(std::string(e.what()) + " (" + url + ")", "offline", 0);
  }
  // An oversize 2xx is refused as a whole; an oversize error answer is read from its start.
  const std::string text = orx::valid_utf8(body);
  if (status >= 200 && status <= 299 && !oversize) {
    if (orx::py_strip(text).empty()) return Json::object();
    return orx::loads(text);  // not JSON: a plain failure, not the bridge's refusal
  }
  if (status >= 200 && status <= 299)
    throw orx::ValueError("bridge reply larger than " + std::to_string(REPLY_MAX_) + " bytes");

  std::string code;
  std::string detail;
  try {
    const Json reply = orx::loads(text);
    if (reply.is_object()) {
      const Json c = orx::get(reply, "code");
      if (c.is_string()) code = c.get<std::string>();
      for (const char* key : {"error", "detail", "message"}) {
        const Json d = orx::get(reply, key);
        if (d.is_string() && !d.get_ref<const std::string&>().empty()) {
          detail = d.get<std::string>();
          break;
        }
      }
    }
  } catch (const std::exception&) {
    // not JSON: the text itself explains
  }
  if (detail.empty()) detail = text;
  if (code.empty()) code = status_word(status);
  throw QuillonError("HTTP " + std::to_string(status) + ": " + orx::cp_left(detail, 300), orx::cp_left(code, 64),
                     static_cast<int>(status));
}

bool QuillonClient::is_server_alive() const {
  try {
    const Json st = _request("GET", "/status", nullptr, 3.0);
    return orx::truthy(orx::get(st, "pid"));
  } catch (const QuillonError&) {
    return false;
  }
}

Json QuillonClient::get_status() const { return _request("GET", "/status", nullptr, 5.0); }

Json QuillonClient::ensure_ready(double wait_ready_timeout) const {
  if (!is_server_alive()) {
    if (!auto_start_) throw QuillonError("bridge is not running", "offline", 0);
    if (bridge_dir_.empty() || python_.empty()) throw QuillonError("no bridge to start", "offline", 0);
    orx::platform::SpawnCall call;
    call.argv = {python_, bridge_dir_ + orx::platform::path_sep() + "main.py"};
    call.cwd = bridge_dir_;
    call.env = orx::platform::process_environment();
    try {
      orx::platform::system_process_starter().spawn_detached(call);
    } catch (const orx::OSError& e) {
      throw QuillonError(std::string("cannot start the bridge: ") + e.what(), "offline", 0);
    }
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
    const std::string status = orx::get(last, "status").is_string() ? last["status"].get<std::string>() : "";
    if (orx::truthy(orx::get(last, "ready")) || (status != "starting" && status != "silent_recovery")) return last;
    sleep(0.6);
  }
  return last;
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
  const QByteArray id = QUrl::toPercentEncoding(QString::fromStdString(job_id), "/");
  return _request("GET", "/jobs/" + id.toStdString(), nullptr, 10.0);
}

Json QuillonClient::submit_job(const std::string& prompt, const std::vector<std::string>& images_base64,
                               const std::string& output_dir, const std::string& quality,
                               const std::string& output_format, const std::string& filename_prefix,
                               bool allow_upscale, bool remove_logo) const {
  Json body = Json::object();
  body["prompt"] = prompt;
  body["quality"] = quality;
  body["output_format"] = output_format;
  body["return_base64"] = false;
  body["allow_upscale"] = allow_upscale;
  if (remove_logo) body["remove_logo"] = true;
  body["images_base64"] = Json::array();
  for (const auto& im : images_base64) body["images_base64"].push_back(im);
  if (!output_dir.empty()) body["output_dir"] = output_dir;
  if (!filename_prefix.empty()) body["filename_prefix"] = filename_prefix;
  return _request("POST", "/jobs/generate", body, 15.0);
}

}  // namespace orvex_bridgeclient
