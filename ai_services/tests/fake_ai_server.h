// An in-process stand-in for the two text AI services: a TLS server on 127.0.0.1 (port chosen
// by the system) with a certificate from a CA made when the test runs, answering the Gemini
// and Claude paths from per-model scenarios, and recording every request (path, headers, raw
// body). A second CA, which no client trusts, makes a certificate for the "untrusted" case.
#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include "testsupport/test_files.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orx_test {

// A key pair and certificate files made at test time: ca.pem (the CA), server.pem and
// server.key (127.0.0.1 and localhost, signed by the CA).
class TestCa {
 public:
  explicit TestCa(const std::string& folder) : folder_(folder) {
    EVP_PKEY* ca_key = EVP_EC_gen("P-256");
    X509* ca = make_cert(ca_key, nullptr, nullptr, "Orvex Test CA", true);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = make_cert(key, ca_key, ca, "127.0.0.1", false);
    write_cert(ca_file(), ca);
    write_cert(cert_file(), cert);
    FILE* f = std::fopen(key_file().c_str(), "wb");
    if (!f || !PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr)) throw std::runtime_error("key");
    std::fclose(f);
    X509_free(cert);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(ca_key);
  }
  std::string ca_file() const { return folder_ + "/ca.pem"; }
  std::string cert_file() const { return folder_ + "/server.pem"; }
  std::string key_file() const { return folder_ + "/server.key"; }

 private:
  static void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }

  static X509* make_cert(EVP_PKEY* key, EVP_PKEY* issuer_key, X509* issuer, const char* cn, bool ca) {
    static long serial = 1;
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    add_ext(x, issuer, NID_subject_key_identifier, "hash");
    if (ca) {
      add_ext(x, issuer, NID_basic_constraints, "critical,CA:TRUE");
      add_ext(x, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      add_ext(x, issuer, NID_basic_constraints, "critical,CA:FALSE");
      add_ext(x, issuer, NID_key_usage, "critical,digitalSignature");
      add_ext(x, issuer, NID_ext_key_usage, "serverAuth");
      add_ext(x, issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
      add_ext(x, issuer, NID_authority_key_identifier, "keyid:always");
    }
    X509_sign(x, issuer_key ? issuer_key : key, EVP_sha256());
    return x;
  }

  static void write_cert(const std::string& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || !PEM_write_X509(f, cert)) throw std::runtime_error("certificate file");
    std::fclose(f);
  }

  std::string folder_;
};

struct Scenario {
  int status = 200;
  std::string body = "{}";
  std::string content_type = "application/json";
  double delay_s = 0;          // wait before answering at all (a stalled server)
  double trickle_s = 0;        // send the body one byte at a time, this far apart, for ever
  std::size_t oversize = 0;    // send a 2xx body of this many bytes
  bool close = false;          // announce a body, then close the connection
  std::string location;        // Location header (redirect scenarios)
};

inline Scenario reply(int status, std::string body) {
  Scenario s;
  s.status = status;
  s.body = std::move(body);
  return s;
}

struct Captured {
  std::string path;
  httplib::Headers headers;
  std::string body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("<none>") : it->second;
  }
};

class FakeAiServer {
 public:
  FakeAiServer(const std::string& cert, const std::string& key) : server_(cert.c_str(), key.c_str()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
    server_.Post(R"(/v1beta/models/.*)", handler);
    server_.Post("/v1/messages", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake AI server did not bind");
  }
  ~FakeAiServer() { stop(); }

  void start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void stop() {
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // The scenario for one model ("" = every model without its own).
  void set(const std::string& model, Scenario s) {
    std::lock_guard lock(mu_);
    scenarios_[model] = std::move(s);
  }
  void reset() {
    std::lock_guard lock(mu_);
    scenarios_.clear();
    captured_.clear();
  }
  std::vector<Captured> requests() const {
    std::lock_guard lock(mu_);
    return captured_;
  }

 private:
  static std::string model_of(const httplib::Request& req) {
    const std::string prefix = "/v1beta/models/";
    if (req.path.rfind(prefix, 0) == 0) return req.path.substr(prefix.size(), req.path.find(':') - prefix.size());
    const auto at = req.body.find("\"model\": \"");
    if (at == std::string::npos) return {};
    const auto start = at + 10;
    return req.body.substr(start, req.body.find('"', start) - start);
  }

  void pause(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    Scenario s;
    {
      std::lock_guard lock(mu_);
      captured_.push_back({req.path, req.headers, req.body});
      const std::string model = model_of(req);
      auto it = scenarios_.find(model);
      if (it == scenarios_.end()) it = scenarios_.find("");
      if (it != scenarios_.end()) s = it->second;
    }
    if (s.delay_s > 0) pause(s.delay_s);
    res.status = s.status;
    if (!s.location.empty()) res.set_header("Location", s.location);
    if (s.trickle_s > 0) {
      res.set_chunked_content_provider(s.content_type, [this, s](size_t, httplib::DataSink& sink) {
        pause(s.trickle_s);
        return !stopping_ && sink.write(" ", 1);
      });
    } else if (s.oversize > 0) {
      res.set_content_provider(s.oversize, s.content_type, [](size_t offset, size_t length, httplib::DataSink& sink) {
        const std::string chunk(std::min<size_t>(length, 1 << 16), ' ');
        (void)offset;
        return sink.write(chunk.data(), chunk.size());
      });
    } else if (s.close) {
      res.set_content_provider(1000, s.content_type, [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("{\"a\"", 4);
        return false;
      });
    } else {
      res.set_content(s.body, s.content_type);
    }
  }

  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mu_;
  std::map<std::string, Scenario> scenarios_;
  std::vector<Captured> captured_;
};

}  // namespace orx_test
