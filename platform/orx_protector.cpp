#include "platform/orx_protector.h"

#include "platform/orx_platform.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace orx::platform {

namespace {

constexpr std::string_view MAGIC = "ORXP";
constexpr unsigned char VERSION = 1;
constexpr std::size_t KEY_BYTES = 32, NONCE_BYTES = 12, TAG_BYTES = 16;

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

std::string default_key_file() {
  std::string base;
  if (const auto v = env("XDG_DATA_HOME"); v && !v->empty() && (*v)[0] == '/') base = *v;
  else if (const auto home = env("HOME"); home && !home->empty()) base = *home + "/.local/share";
  else throw ProtectorError("no folder for the protector key");
  return base + "/Velmar/Orvex/protector.key";
}

// Makes every missing folder of `dir` with mode 0700.
void make_private_folders(const std::string& dir) {
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throw ProtectorError("protector key folder not made");
  }
}

std::string hex_of(const unsigned char* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Writes a new master key beside `path` and links it into place only when no key is there,
// so a key that exists is never replaced and a reader never sees a part-written one.
void create_master_key(const std::string& path) {
  unsigned char key[KEY_BYTES], tag[4];
  if (RAND_bytes(key, sizeof key) != 1 || RAND_bytes(tag, sizeof tag) != 1)
    throw ProtectorError("no random bytes for the protector key");
  const std::string tmp = path + "." + hex_of(tag, sizeof tag) + ".tmp";
  {
    Fd f(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (f.fd < 0) throw ProtectorError("protector key not written");
    const bool written = ::write(f.fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && ::fsync(f.fd) == 0;
    OPENSSL_cleanse(key, sizeof key);
    if (!written) {
      ::unlink(tmp.c_str());
      throw ProtectorError("protector key not written");
    }
  }
  const int linked = ::link(tmp.c_str(), path.c_str());
  const int link_errno = errno;
  ::unlink(tmp.c_str());
  if (linked != 0 && link_errno != EEXIST) throw ProtectorError("protector key not written");
  const std::string dir = path.substr(0, path.rfind('/'));
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd >= 0) ::fsync(d.fd);
}

// The master key; created first when `create` and none is there.
std::string master_key(const std::string& path, bool create) {
  static std::mutex mu;  // one creator per process; other processes meet at link()
  std::lock_guard lock(mu);
  if (create) make_private_folders(path.substr(0, path.rfind('/')));
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    create_master_key(path);
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) throw ProtectorError("protector key unreadable");
  Fd f(fd);
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw ProtectorError("protector key refused");
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) throw ProtectorError("protector key refused");
  if (st.st_size != static_cast<off_t>(KEY_BYTES)) throw ProtectorError("protector key refused");
  std::string key(KEY_BYTES, '\0');
  if (::read(f.fd, key.data(), KEY_BYTES) != static_cast<ssize_t>(KEY_BYTES)) throw ProtectorError("protector key unreadable");
  return key;
}

void put_u16(std::string& out, std::size_t v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}
void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

std::string aad(std::string_view entropy, std::string_view description) {
  std::string out(MAGIC);
  out += static_cast<char>(VERSION);
  put_u32(out, static_cast<std::uint32_t>(::geteuid()));
  put_u32(out, static_cast<std::uint32_t>(entropy.size()));
  out.append(entropy);
  put_u16(out, description.size());
  out.append(description);
  return out;
}

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::mutex current_mu;
std::shared_ptr<DataProtector> current;

}  // namespace

LinuxUserProtector::LinuxUserProtector(std::string key_file) : key_file_(std::move(key_file)) {}

std::string LinuxUserProtector::key_file() const { return key_file_.empty() ? default_key_file() : key_file_; }

std::string LinuxUserProtector::protect(std::string_view payload, std::string_view entropy,
                                        std::string_view description) {
  if (description.size() > 0xffff) throw ProtectorError("description too long");
  std::string key = master_key(key_file(), true);
  unsigned char nonce[NONCE_BYTES];
  if (RAND_bytes(nonce, sizeof nonce) != 1) throw ProtectorError("protect call failed");
  const std::string ad = aad(entropy, description);
  std::string out(MAGIC);
  out += static_cast<char>(VERSION);
  put_u16(out, description.size());
  out.append(description);
  out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
  const std::size_t head = out.size();
  out.resize(head + payload.size() + TAG_BYTES);
  auto* dst = reinterpret_cast<unsigned char*>(out.data() + head);
  CipherCtx c;
  int len = 0, fin = 0;
  const bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
                  EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), nonce) == 1 &&
                  EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(ad), static_cast<int>(ad.size())) == 1 &&
                  EVP_EncryptUpdate(c.ctx, dst, &len, bytes(payload), static_cast<int>(payload.size())) == 1 &&
                  EVP_EncryptFinal_ex(c.ctx, dst + len, &fin) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TAG_BYTES, dst + payload.size()) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) throw ProtectorError("protect call failed");
  return out;
}

std::string LinuxUserProtector::unprotect(std::string_view blob, std::string_view entropy) {
  const std::size_t fixed = MAGIC.size() + 1 + 2;
  if (blob.size() < fixed + NONCE_BYTES + TAG_BYTES || blob.substr(0, MAGIC.size()) != MAGIC ||
      static_cast<unsigned char>(blob[MAGIC.size()]) != VERSION)
    throw ProtectorError("unprotect call failed");
  const std::size_t desc_len = (static_cast<unsigned char>(blob[MAGIC.size() + 1]) << 8) |
                               static_cast<unsigned char>(blob[MAGIC.size() + 2]);
  if (blob.size() < fixed + desc_len + NONCE_BYTES + TAG_BYTES) throw ProtectorError("unprotect call failed");
  const std::string_view description = blob.substr(fixed, desc_len);
  const std::string_view nonce = blob.substr(fixed + desc_len, NONCE_BYTES);
  const std::string_view sealed = blob.substr(fixed + desc_len + NONCE_BYTES);
  const std::string_view cipher = sealed.substr(0, sealed.size() - TAG_BYTES);
  std::string tag(sealed.substr(cipher.size()));
  std::string key = master_key(key_file(), false);
  const std::string ad = aad(entropy, description);
  std::string out(cipher.size(), '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  CipherCtx c;
  int len = 0, fin = 0;
  const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
                  EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
                  EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(ad), static_cast<int>(ad.size())) == 1 &&
                  EVP_DecryptUpdate(c.ctx, dst, &len, bytes(cipher), static_cast<int>(cipher.size())) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TAG_BYTES, tag.data()) == 1 &&
                  EVP_DecryptFinal_ex(c.ctx, dst + len, &fin) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    throw ProtectorError("unprotect call failed");
  }
  return out;
}

std::string UnavailableProtector::protect(std::string_view, std::string_view, std::string_view) {
  throw ProtectorError("Windows DPAPI is unavailable");
}

std::string UnavailableProtector::unprotect(std::string_view, std::string_view) {
  throw ProtectorError("Windows DPAPI is unavailable");
}

// "FAKE" | u32 entropy length | entropy | payload with every byte flipped (never the clear text).
std::string FakeProtector::protect(std::string_view payload, std::string_view entropy, std::string_view description) {
  if (fail_protect) throw ProtectorError("DPAPI call failed");
  last_description = std::string(description);
  std::string out = "FAKE";
  put_u32(out, static_cast<std::uint32_t>(entropy.size()));
  out.append(entropy);
  for (const char ch : payload) out += static_cast<char>(ch ^ 0x5a);
  return out;
}

std::string FakeProtector::unprotect(std::string_view blob, std::string_view entropy) {
  if (fail_unprotect) throw ProtectorError("DPAPI call failed");
  std::string head = "FAKE";
  put_u32(head, static_cast<std::uint32_t>(entropy.size()));
  head.append(entropy);
  if (blob.substr(0, head.size()) != head) throw ProtectorError("DPAPI call failed");
  std::string out;
  for (const char ch : blob.substr(head.size())) out += static_cast<char>(ch ^ 0x5a);
  return out;
}

std::shared_ptr<DataProtector> data_protector() {
  std::lock_guard lock(current_mu);
  if (!current) current = std::make_shared<LinuxUserProtector>();
  return current;
}

std::shared_ptr<DataProtector> set_data_protector(std::shared_ptr<DataProtector> protector) {
  std::lock_guard lock(current_mu);
  auto previous = std::move(current);
  current = std::move(protector);
  return previous;
}

}  // namespace orx::platform
