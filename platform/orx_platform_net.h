// Blocking HTTP(S) over libcurl, one fresh connection per request, for worker threads.
//
// A policy fixes what a client accepts: the time-out (it bounds the connection and each
// wait for data, never the whole transfer, so a large download on a slow line still ends),
// redirects and the protocols allowed for them, the trusted roots (the system's unless a
// test names its own CA file), the exact request headers and a stop flag that ends a
// transfer at shutdown. The transport never judges the HTTP status: the caller gets it,
// and the body reaches the caller's sink only for a 2xx answer.
#pragma once

#include "core/orx_error.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orx::platform {

struct HttpPolicy {
  double timeout_s = 15;                   // connect, and each wait for data
  bool follow_redirects = true;
  long max_redirects = 10;
  std::string protocols = "https";         // for the request and every redirect (curl's list form)
  std::string ca_file;                     // empty: the system's trusted roots
  std::size_t read_size = 0;               // largest piece handed to the sink at once; 0: curl's own
  std::vector<std::pair<std::string, std::string>> headers;  // sent exactly, in this order
  const std::atomic<bool>* stop = nullptr; // when it reads true the transfer ends (TransportError)
  bool no_proxy = false;                   // never through a proxy, whatever the environment says
  bool path_as_is = false;                 // the path goes out as given ("/../" is not folded)
  bool error_body = false;                 // the body of a non-2xx answer reaches the sink too
  std::size_t max_body = 0;                // not 0: a longer body ends the transfer (BodyTooLarge)
  // With `error_body`, not 0: a non-2xx body is read this far, then the transfer ends
  // quietly (the status is the answer; the rest of an explanation is not needed).
  std::size_t max_error_body = 0;
  // Not 0: the whole exchange ends after this many seconds (a time-out), so a server that
  // trickles a byte now and then cannot hold the caller past its own budget.
  double budget_s = 0;
};

// The policy of the plug-in updater: https only (redirects too, at most 10), the system's
// roots unless `ca_file` is given, only the given headers (curl's own Accept is removed).
HttpPolicy updater_policy(double timeout_s, std::vector<std::pair<std::string, std::string>> headers,
                          std::string ca_file = {}, const std::atomic<bool>* stop = nullptr);

// The policy of the local bridge program: plain http on loopback, no redirects, never a
// proxy, the path as given, and error bodies read (the bridge explains its refusals there).
HttpPolicy bridge_policy(double timeout_s, std::vector<std::pair<std::string, std::string>> headers,
                         const std::atomic<bool>* stop = nullptr);

// No HTTP answer: name resolution, connection, TLS or certificate failure, a time-out, a
// broken answer, a refused protocol or redirect, or the stop flag.
// `status` is the answer's HTTP status when one had come before the failure, else 0.
class TransportError : public orx::OSError {
 public:
  enum class Kind { network, timeout, stopped };
  TransportError(Kind kind, const std::string& what, long status = 0)
      : orx::OSError(0, what), kind_(kind), status_(status) {}
  const char* type_name() const noexcept override { return "URLError"; }
  Kind kind() const noexcept { return kind_; }
  long status() const noexcept { return status_; }

 private:
  Kind kind_;
  long status_;
};

// The answer's body passed the policy's `max_body`; the first `max_body` bytes reached the
// sink. Carries the answer's HTTP status.
class BodyTooLarge : public orx::ValueError {
 public:
  BodyTooLarge(long status, const std::string& what) : orx::ValueError(what), status_(status) {}
  long status() const noexcept { return status_; }

 private:
  long status_;
};

// Receives the body in pieces; an exception thrown here ends the transfer and reaches the
// caller of `http_get` unchanged.
using BodySink = std::function<void(std::string_view piece)>;

// GET `url`; returns the final HTTP status. The body goes to `sink` only when that status
// is 2xx or the policy reads error bodies (otherwise it is not read). Throws TransportError.
long http_get(const std::string& url, const HttpPolicy& policy, const BodySink& sink);

// One request with a method and an optional body (sent as it stands, with the policy's
// headers; an empty "Expect:" keeps curl from waiting for a 100 answer). Same outcomes as
// `http_get`.
struct HttpRequest {
  std::string method = "GET";  // upper case
  std::string url;
  std::optional<std::string> body;
};
long http_send(const HttpRequest& request, const HttpPolicy& policy, const BodySink& sink);

// An address split by the generic URL syntax (RFC 3986) through libcurl's own parser, so
// that a check of an address and the request made with it see the same host.
struct UrlParts {
  std::string scheme, user, password, host;
  std::optional<long> port;  // absent when the address names none
};
// No value when the address cannot be split (including a port outside 0..65535).
std::optional<UrlParts> split_url(std::string_view url);

}  // namespace orx::platform
