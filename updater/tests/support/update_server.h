// The update server as the tests play it: an HTTPS server on 127.0.0.1 (port chosen by the
// system) with a certificate for "localhost" from a test CA, both made when the test runs,
// and signing keys made the same way. No private key is kept in the repository.
//
// Each path answers as scripted: a status with a body, a redirect, a stall before the body, a
// slow drip, a body cut off after some bytes. Every request's headers are captured.
#pragma once

#include "core/orx_json.h"
#include "updater/orvex_updater.h"

#include "foundation/_vlm_orx_core.h"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace upd_test {

// A P-256 key pair made for this run; signs as the signing side does (r || s).
class TestKey {
 public:
  TestKey();
  ~TestKey();
  TestKey(const TestKey&) = delete;
  const std::array<unsigned char, 64>& xy() const { return xy_; }
  // r || s over SHA-256(label || 0x00 || msg).
  std::string sign(std::string_view label, std::string_view msg) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::array<unsigned char, 64> xy_{};
};

// The purpose labels of the test build (our own texts; the lengths of the real ones).
inline constexpr std::string_view PLUGIN_LABEL = "ORVEX-TEST-PLUGIN-UPDATE-SIGNING-1";
inline constexpr std::string_view RUNTIME_LABEL = "ORVEX-TEST-RUNTIME-UPDATE-SIGNING-1";

// Two key pairs under the real key ids, and the native helper that trusts them.
struct TestKeys {
  TestKey one, two;
  orvex_updater::Core core(long long release = 1) const;
};
const TestKeys& keys();

std::string base64(std::string_view bytes);

// `m` with `schema` 2 and `key_id` (when missing) and its `sig` made with `key` for `label`.
orx::Json signed_(orx::Json m, const TestKey& key, std::string_view label = PLUGIN_LABEL,
                  const std::string& kid = "camera-ota-1");

// How one path answers.
struct Reply {
  int status = 200;
  std::string body;
  std::string location;                      // a redirect's target
  std::chrono::milliseconds stall{0};        // before the first byte of the body
  std::chrono::milliseconds drip{0};         // pause between pieces of `drip_bytes`
  std::size_t drip_bytes = 0;
  long long cut_after = -1;                  // announce the whole body, send this many bytes
};

struct Captured {
  std::string path;
  std::multimap<std::string, std::string> headers;  // without the server's own entries
};

class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;

  int port() const { return port_; }
  std::string origin() const;  // "https://localhost:<port>"
  const std::string& ca_file() const { return ca_file_; }
  // A CA that did not sign the server's certificate.
  const std::string& other_ca_file() const { return other_ca_file_; }

  void on(const std::string& path, Reply reply);
  std::vector<Captured> requests() const;

  // Seams that point the updater here and trust the test keys.
  orvex_updater::testing::Seams seams() const;

 private:
  std::string dir_, ca_file_, other_ca_file_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, Reply> replies_;
  std::vector<Captured> captured_;
};

// The console lines written while it lives (the log's level lines go there too).
class ConsoleLines {
 public:
  ConsoleLines();
  ~ConsoleLines();
  ConsoleLines(const ConsoleLines&) = delete;
  std::vector<std::string> lines;
  // The texts of the error lines, without their prefix.
  std::vector<std::string> errors() const;
  bool has(const std::string& piece) const;

 private:
  std::function<void(std::string_view)> previous_;
};

// A package: (stored name, bytes) in archive order; names as given (no checks).
struct Entry {
  std::string name;
  std::string bytes;
  bool symlink = false;  // marked as a link in the archive's file modes
};
std::string make_zip(const std::vector<Entry>& entries);
// The members every package needs, with `version` in version.txt.
std::vector<Entry> full_package(const std::string& version);

std::string sha256_hex(std::string_view bytes);

// A fixture install root: version.txt, the boot script, modules/ with the module file.
struct InstallRoot {
  explicit InstallRoot(const std::string& path, const std::string& version = "1.4.2");
  std::string root, module;
};

// Every file below `folder` (relative path -> bytes); links are listed as "->target".
std::map<std::string, std::string> tree(const std::string& folder);

}  // namespace upd_test
