#include "platform/orx_platform_net.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>

namespace orx::platform {
namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlFree {
  void operator()(CURLU* u) const noexcept { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;
struct EasyFree {
  void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};

Url parse(std::string_view text) {
  global_init();
  Url url(curl_url());
  if (!url) throw std::bad_alloc();
  // Any scheme is split (the policy refuses what it does not allow); nothing is guessed.
  if (curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return nullptr;
  return url;
}

std::string part(CURLU* url, CURLUPart which) {
  char* out = nullptr;
  if (curl_url_get(url, which, &out, 0) != CURLUE_OK || !out) return {};
  std::string s(out);
  curl_free(out);
  return s;
}

struct Transfer {
  CURL* easy = nullptr;
  const BodySink* sink = nullptr;
  const std::atomic<bool>* stop = nullptr;
  bool error_body = false;
  std::size_t max_body = 0;
  std::size_t max_error_body = 0;
  std::size_t received = 0;
  bool too_large = false;
  bool error_enough = false;   // a non-2xx body was read as far as the policy wants it
  std::exception_ptr failure;  // thrown by the sink
  bool not_2xx = false;        // the final answer is no success: its body is not read
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  long status = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  if ((status < 200 || status > 299) && !t->error_body) {
    t->not_2xx = true;
    return CURL_WRITEFUNC_ERROR;
  }
  std::size_t take = len;
  if ((status < 200 || status > 299) && t->max_error_body) {
    take = std::min(len, t->max_error_body - t->received);
    t->error_enough = t->received + take >= t->max_error_body;
  } else if (t->max_body && t->received + len > t->max_body) {
    take = t->max_body - t->received;
    t->too_large = true;
  }
  t->received += take;
  try {
    if (take) (*t->sink)(std::string_view(data, take));
    if (t->too_large || t->error_enough) return CURL_WRITEFUNC_ERROR;
  } catch (...) {
    t->failure = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
  return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* t = static_cast<Transfer*>(user);
  return t->stop && t->stop->load(std::memory_order_acquire) ? 1 : 0;
}

}  // namespace

HttpPolicy updater_policy(double timeout_s, std::vector<std::pair<std::string, std::string>> headers,
                          std::string ca_file, const std::atomic<bool>* stop) {
  HttpPolicy p;
  p.timeout_s = timeout_s;
  p.follow_redirects = true;
  p.max_redirects = 10;
  p.protocols = "https";
  p.ca_file = std::move(ca_file);
  p.headers = std::move(headers);
  p.stop = stop;
  return p;
}

HttpPolicy bridge_policy(double timeout_s, std::vector<std::pair<std::string, std::string>> headers,
                         const std::atomic<bool>* stop) {
  HttpPolicy p;
  p.timeout_s = timeout_s;
  p.follow_redirects = false;
  p.max_redirects = 0;
  p.protocols = "http";
  p.headers = std::move(headers);
  p.stop = stop;
  p.no_proxy = true;
  p.path_as_is = true;
  p.error_body = true;
  p.max_body = 1024 * 1024;
  return p;
}

long http_get(const std::string& address, const HttpPolicy& policy, const BodySink& sink) {
  return http_send(HttpRequest{"GET", address, std::nullopt}, policy, sink);
}

long http_send(const HttpRequest& request, const HttpPolicy& policy, const BodySink& sink) {
  const std::string& address = request.url;
  Url url = parse(address);
  if (!url) throw TransportError(TransportError::Kind::network, "malformed address: " + address);
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) throw std::bad_alloc();
  CURL* c = easy.get();
  Transfer t;
  t.easy = c;
  t.sink = &sink;
  t.stop = policy.stop;
  t.error_body = policy.error_body;
  t.max_body = policy.max_body;
  t.max_error_body = policy.error_body ? policy.max_error_body : 0;

  std::unique_ptr<curl_slist, ListFree> headers;
  auto add_header = [&headers](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) throw std::bad_alloc();
    headers.release();
    headers.reset(next);
  };
  for (const auto& [name, value] : policy.headers) add_header(name + ": " + value);
  bool has_accept = false;
  for (const auto& h : policy.headers) has_accept = has_accept || curl_strequal(h.first.c_str(), "Accept");
  if (!has_accept) add_header("Accept:");  // curl's default Accept is no header the caller asked for
  if (request.body) add_header("Expect:");

  const long timeout_ms = std::lround(policy.timeout_s * 1000.0);
  const long stall_s = std::max(1L, static_cast<long>(std::ceil(policy.timeout_s)));
  char error[CURL_ERROR_SIZE] = {0};
  if (policy.path_as_is) {
    // Set before the address: libcurl normalises the path of a CURLU handle unless told.
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  } else {
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());  // the very parse `split_url` gives
  }
  if (request.body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
    if (request.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (policy.no_proxy) {
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  }
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, policy.protocols.c_str());
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, policy.protocols.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, policy.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, policy.max_redirects);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!policy.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, policy.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  // No byte for the whole time-out ends the transfer: a time-out per wait, not per transfer.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stall_s);
  if (policy.budget_s > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(std::ceil(policy.budget_s * 1000.0))));
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  if (policy.read_size) curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(policy.read_size));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  const CURLcode rc = curl_easy_perform(c);
  if (t.failure) std::rethrow_exception(t.failure);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (t.too_large)
    throw BodyTooLarge(status, "response larger than " + std::to_string(policy.max_body) + " bytes");
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && (t.not_2xx || t.error_enough))) return status;

  std::string text = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
  if (rc == CURLE_ABORTED_BY_CALLBACK) throw TransportError(TransportError::Kind::stopped, "transfer stopped", status);
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    if (text.find("timed out") == std::string::npos) text += " (timed out)";
    throw TransportError(TransportError::Kind::timeout, text, status);
  }
  throw TransportError(TransportError::Kind::network, text, status);
}

std::optional<UrlParts> split_url(std::string_view text) {
  Url url = parse(text);
  if (!url) return std::nullopt;
  UrlParts out;
  out.scheme = part(url.get(), CURLUPART_SCHEME);
  out.user = part(url.get(), CURLUPART_USER);
  out.password = part(url.get(), CURLUPART_PASSWORD);
  out.host = part(url.get(), CURLUPART_HOST);
  const std::string port = part(url.get(), CURLUPART_PORT);
  if (!port.empty()) {
    try {
      out.port = std::stol(port);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (*out.port < 0 || *out.port > 65535) return std::nullopt;
  }
  return out;
}

}  // namespace orx::platform
