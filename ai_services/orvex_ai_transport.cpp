// The HTTPS exchange of the text AI services, on libcurl: one fresh connection per request,
// no redirects (the key stays on the host it was meant for), TLS against the system's roots,
// a per-step time-out plus a cap on the whole exchange, a 16 MiB reply cap, and the stop
// flag checked while the transfer runs.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"
#include "platform/orx_platform.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace orvex_ai {

namespace {

constexpr std::size_t ERROR_TEXT_CHARS = 2000;
// Enough bytes for 2000 characters of any script; an error body is not read further.
constexpr std::size_t ERROR_READ_BYTES = ERROR_TEXT_CHARS * 4 + 4;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// True for an https address on a loopback host (the only place a test server may stand).
bool loopback_https(const std::string& url) {
  global_init();
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = false;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    const std::string h = host;
    ok = std::string(scheme) == "https" && (h == "127.0.0.1" || h == "localhost" || h == "[::1]");
  }
  curl_free(scheme);
  curl_free(host);
  return ok;
}

std::string base_from(const char* variable, std::string_view production) {
  const auto value = orx::platform::env(variable);
  if (value && loopback_https(*value)) {
    std::string base = *value;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
  }
  return std::string(production);
}

// Model ids go into the request path: anything but letters, digits, "-", "." and "_" is
// percent-encoded, so an id can never change the path or add a query.
std::string path_safe(std::string_view model) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : model) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (alnum || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct Exchange {
  CURL* curl = nullptr;
  std::string body;
  bool oversize = false;     // a 2xx reply passed REPLY_MAX_BYTES
  bool error_enough = false; // an error body was read as far as it is used
};

long status_of(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

size_t on_data(char* data, size_t size, size_t n, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t len = size * n;
  const long status = status_of(ex->curl);
  if (status >= 200 && status < 300) {
    if (ex->body.size() + len > REPLY_MAX_BYTES) {
      ex->oversize = true;
      return 0;
    }
    ex->body.append(data, len);
    return len;
  }
  const size_t room = ERROR_READ_BYTES - std::min(ERROR_READ_BYTES, ex->body.size());
  ex->body.append(data, std::min(room, len));
  if (ex->body.size() >= ERROR_READ_BYTES) {
    ex->error_enough = true;
    return 0;
  }
  return len;
}

int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return stop_requested() ? 1 : 0; }

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool same_name(std::string_view a, std::string_view b) { return orx::py_lower(a) == orx::py_lower(b); }

}  // namespace

std::string ENDPOINT() { return base_from("ORX_AI_GEMINI_BASE", GEMINI_BASE) + std::string(GEMINI_PATH); }

std::string CLAUDE_ENDPOINT() { return base_from("ORX_AI_CLAUDE_BASE", CLAUDE_BASE) + std::string(CLAUDE_PATH); }

Json _send(const std::string& url, const Headers& headers, const Json& body, double timeout, double budget) {
  global_init();
  Headers sent;
  for (const auto& h : headers)
    if (!same_name(h.first, "User-Agent")) sent.push_back(h);
  sent.emplace_back("User-Agent", "VLM-Orvex/" + app_version());
  const std::string payload = orx::dumps(body);

  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw TransportError(TransportError::Kind::network, "cannot start an HTTP request");
  std::unique_ptr<curl_slist, ListDeleter> list;
  for (const auto& [name, value] : sent) {
    curl_slist* grown = curl_slist_append(list.get(), (name + ": " + value).c_str());
    if (!grown) throw TransportError(TransportError::Kind::network, "cannot build the request headers");
    (void)list.release();
    list.reset(grown);
  }
  // No "Expect: 100-continue" pause before a large body.
  if (curl_slist* grown = curl_slist_append(list.get(), "Expect:")) {
    (void)list.release();
    list.reset(grown);
  }

  Exchange ex;
  ex.curl = curl.get();
  char errbuf[CURL_ERROR_SIZE] = {0};
  const long step_ms = std::max(1L, static_cast<long>(std::ceil(timeout * 1000.0)));
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, payload.data());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
  // The time-out bounds connecting and every wait for data (no byte for that long ends the
  // transfer); the budget bounds the whole exchange, so a server that trickles a byte now and
  // then cannot hold the request past its caller's time budget.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, step_ms);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(timeout))));
  if (budget > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(std::ceil(budget * 1000.0))));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  if (loopback_https(url)) {
    // A loopback test server: never through a proxy, and its own CA when the test names one.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    if (const auto ca = orx::platform::env("ORX_AI_CA_FILE"); ca && !ca->empty())
      curl_easy_setopt(c, CURLOPT_CAINFO, ca->c_str());
  }

  const CURLcode rc = curl_easy_perform(c);
  const long status = status_of(c);
  const bool is_2xx = status >= 200 && status < 300;
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && ex.error_enough)) {
    const std::string detail = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    // The answer's status came but its error body could not be read to the end: the status
    // still counts, with an empty text.
    if (status >= 300 && !ex.oversize && rc != CURLE_ABORTED_BY_CALLBACK) throw HttpError(status);
    if (rc == CURLE_OPERATION_TIMEDOUT) throw TransportError(TransportError::Kind::timeout, "timed out: " + detail);
    if (rc == CURLE_ABORTED_BY_CALLBACK && stop_requested())
      throw TransportError(TransportError::Kind::stopped, "stopped at shutdown");
    if (ex.oversize)
      throw TransportError(TransportError::Kind::network,
                           "reply larger than " + std::to_string(REPLY_MAX_BYTES) + " bytes");
    throw TransportError(TransportError::Kind::network, detail);
  }
  if (!is_2xx) throw HttpError(status, orx::cp_left(orx::valid_utf8(ex.body), ERROR_TEXT_CHARS));
  try {
    return orx::loads(ex.body);
  } catch (const orx::Error& e) {
    throw TransportError(TransportError::Kind::network, e.what());
  }
}

Json _post(const std::string& key, const std::string& model, const Json& body, double timeout, double budget) {
  std::string url = ENDPOINT();
  url.replace(url.find("%s"), 2, path_safe(model));
  return _send(url, {{"Content-Type", "application/json"}, {"x-goog-api-key", key}}, body, timeout, budget);
}

Json _post_claude(const std::string& key, const std::string& model, const Json& body, double timeout,
                  double budget) {
  (void)model;  // the Claude body names the model
  return _send(CLAUDE_ENDPOINT(),
               {{"content-type", "application/json"},
                {"x-api-key", key},
                {"anthropic-version", std::string(CLAUDE_API_VERSION)}},
               body, timeout, budget);
}

}  // namespace orvex_ai
