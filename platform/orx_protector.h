// Data protection of stored secrets: bytes in, protected bytes out, bound to the user and to
// an entropy value of the caller's, so that protected bytes open only for the same user with
// the same entropy. The host's own platform offers this as a system service; on Linux the
// plug-in brings its own.
//
//   LinuxUserProtector    AES-256-GCM (OpenSSL) under a per-user master key of 32 random
//                         bytes in <XDG_DATA_HOME>/Velmar/Orvex/protector.key (folder 0700,
//                         file 0600). The key is created only when absent and never replaced;
//                         a key file owned by another user, or one that others may open, is
//                         refused. Threat model: other local users; a copied home folder
//                         carries the master key with it.
//   UnavailableProtector  every call fails "Windows DPAPI is unavailable".
//   FakeProtector         reversible, entropy-tagged, with switchable failures (tests).
//
// Blob of the Linux protector: "ORXP" | version 1 | u16 description length | description
// (UTF-8) | 12-byte random nonce | ciphertext | 16-byte tag. The authenticated data binds the
// magic, the version, the user id, the entropy and the description, so a wrong entropy,
// another user or any changed byte fails as ProtectorError.
#pragma once

#include "core/orx_error.h"

#include <memory>
#include <string>
#include <string_view>

namespace orx::platform {

// Every failure of a protector: unavailable, a refused or unreadable master key, a failed
// call (wrong entropy, another user, a damaged blob).
class ProtectorError : public orx::Error {
 public:
  using orx::Error::Error;
  const char* type_name() const noexcept override { return "ProtectorError"; }
};

class DataProtector {
 public:
  virtual ~DataProtector() = default;
  virtual std::string protect(std::string_view payload, std::string_view entropy, std::string_view description) = 0;
  virtual std::string unprotect(std::string_view blob, std::string_view entropy) = 0;
};

class LinuxUserProtector : public DataProtector {
 public:
  // `key_file` empty: <XDG_DATA_HOME or ~/.local/share>/Velmar/Orvex/protector.key, read anew
  // at each call (nothing is cached).
  explicit LinuxUserProtector(std::string key_file = {});
  std::string protect(std::string_view payload, std::string_view entropy, std::string_view description) override;
  std::string unprotect(std::string_view blob, std::string_view entropy) override;
  std::string key_file() const;

 private:
  std::string key_file_;
};

class UnavailableProtector : public DataProtector {
 public:
  std::string protect(std::string_view, std::string_view, std::string_view) override;
  std::string unprotect(std::string_view, std::string_view) override;
};

class FakeProtector : public DataProtector {
 public:
  std::string protect(std::string_view payload, std::string_view entropy, std::string_view description) override;
  std::string unprotect(std::string_view blob, std::string_view entropy) override;
  bool fail_protect = false;
  bool fail_unprotect = false;
  std::string last_description;
};

// The process's protector: a LinuxUserProtector unless a test put another in place.
std::shared_ptr<DataProtector> data_protector();
// Replaces it (an empty pointer restores the default) and returns the previous one.
std::shared_ptr<DataProtector> set_data_protector(std::shared_ptr<DataProtector> protector);

}  // namespace orx::platform
