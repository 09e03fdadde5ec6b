// The HTTPS exchange of the text AI services over the platform's transport: one fresh
// connection per request, no redirects (the key stays on the host it was meant for), TLS
// against the system's roots, a per-step time-out plus a cap on the whole exchange, a 16 MiB
// reply cap, and the stop flag checked while the transfer runs.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"
#include "platform/orx_platform_net.h"

#include <mutex>

namespace orvex_ai {

namespace {

namespace net = orx::platform;

constexpr std::size_t ERROR_TEXT_CHARS = 2000;
// Enough bytes for 2000 characters of any script; an error body is not read further.
constexpr std::size_t ERROR_READ_BYTES = ERROR_TEXT_CHARS * 4 + 4;

// True for an https address on a loopback host (the only place a test server may stand).
bool loopback_https(const std::string& url) {
  const auto parts = net::split_url(url);
  return parts && parts->scheme == "https" &&
         (parts->host == "127.0.0.1" || parts->host == "localhost" || parts->host == "[::1]");
}

struct TestEndpoints {
  std::mutex mu;
  std::optional<testing::Endpoints> on;
};
TestEndpoints& test_endpoints() {
  static TestEndpoints t;
  return t;
}

// The test server's base for one service when a test installed one on loopback, else the
// production base.
std::string base_of(std::string testing::Endpoints::*member, std::string_view production) {
  TestEndpoints& t = test_endpoints();
  std::lock_guard lock(t.mu);
  if (t.on && loopback_https((*t.on).*member)) {
    std::string base = (*t.on).*member;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
  }
  return std::string(production);
}

// The CA file a test installed, for a loopback address only.
std::string test_ca_for(const std::string& url) {
  TestEndpoints& t = test_endpoints();
  std::lock_guard lock(t.mu);
  return t.on && loopback_https(url) ? t.on->ca_file : std::string();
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

bool same_name(std::string_view a, std::string_view b) { return orx::py_lower(a) == orx::py_lower(b); }

}  // namespace

testing::Override::Override(Endpoints endpoints) {
  TestEndpoints& t = test_endpoints();
  std::lock_guard lock(t.mu);
  before_ = t.on;
  t.on = std::move(endpoints);
}

testing::Override::~Override() {
  TestEndpoints& t = test_endpoints();
  std::lock_guard lock(t.mu);
  t.on = before_;
}

std::string ENDPOINT() { return base_of(&testing::Endpoints::gemini_base, GEMINI_BASE) + std::string(GEMINI_PATH); }

std::string CLAUDE_ENDPOINT() {
  return base_of(&testing::Endpoints::claude_base, CLAUDE_BASE) + std::string(CLAUDE_PATH);
}

Json _send(const std::string& url, const Headers& headers, const Json& body, double timeout, double budget) {
  net::HttpPolicy policy;
  for (const auto& h : headers)
    if (!same_name(h.first, "User-Agent")) policy.headers.push_back(h);
  policy.headers.emplace_back("User-Agent", "VLM-Orvex/" + app_version());
  policy.timeout_s = timeout;
  policy.budget_s = budget;
  policy.follow_redirects = false;
  policy.max_redirects = 0;
  policy.protocols = "https";
  policy.stop = &_stop_flag();
  policy.error_body = true;
  policy.max_error_body = ERROR_READ_BYTES;
  policy.max_body = REPLY_MAX_BYTES;
  if (loopback_https(url)) {
    // A loopback test server: never through a proxy, and its own CA when the test names one.
    policy.no_proxy = true;
    policy.ca_file = test_ca_for(url);
  }

  std::string reply;
  long status = 0;
  try {
    status = net::http_send(net::HttpRequest{"POST", url, orx::dumps(body)}, policy,
                            [&](std::string_view piece) { reply.append(piece); });
  } catch (const net::BodyTooLarge& e) {
    if (e.status() >= 200 && e.status() < 300)
      throw TransportError(TransportError::Kind::network,
                           "reply larger than " + std::to_string(REPLY_MAX_BYTES) + " bytes");
    throw HttpError(e.status(), orx::cp_left(orx::valid_utf8(reply), ERROR_TEXT_CHARS));
  } catch (const net::TransportError& e) {
    // The answer's status came but its error body could not be read to the end: the status
    // still counts, with an empty text.
    if (e.status() >= 300 && e.kind() != net::TransportError::Kind::stopped) throw HttpError(e.status());
    if (e.kind() == net::TransportError::Kind::timeout)
      throw TransportError(TransportError::Kind::timeout, std::string("timed out: ") + e.what());
    if (e.kind() == net::TransportError::Kind::stopped)
      throw TransportError(TransportError::Kind::stopped, "stopped at shutdown");
    throw TransportError(TransportError::Kind::network, e.what());
  }
  if (status < 200 || status > 299) throw HttpError(status, orx::cp_left(orx::valid_utf8(reply), ERROR_TEXT_CHARS));
  try {
    return orx::loads(reply);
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
