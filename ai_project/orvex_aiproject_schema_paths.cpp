// Path containment, network paths, free space and file digests.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "platform/orx_platform_disk.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace orvex_aiproject {
namespace {

[[noreturn]] void raise_errno(int e, const std::string& path) {
  throw orx::OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + "'");
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string _norm(std::string_view path) { return orx::platform::norm_path(path); }

bool is_inside(std::string_view root, std::string_view path) {
  if (root.find('\0') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  const std::string r = _norm(root);
  const std::optional<std::string> common = orx::platform::common_path(r, _norm(path));
  return common && *common == r;
}

bool is_network_path(const Json& path) {
  const std::string s = text_or_empty(path);
  if (s.starts_with("\\\\") || s.starts_with("//")) return true;
  if (orx::platform::os_profile() != orx::platform::OsProfile::windows) {
    // On Linux a network share is a mount: the volume's file-system type tells.
    return s.starts_with('/') && s.find('\0') == std::string::npos && orx::platform::is_remote_mount(s);
  }
  std::size_t i = 0;
  if (s.empty()) return false;
  orx::next_cp(s, i);
  if (i >= s.size() || s[i] != ':') return false;
  const std::string root = s.substr(0, i) + ":\\";
  return orx::platform::drive_type(root) == orx::platform::DRIVE_REMOTE;
}

long long free_bytes(const std::string& folder) { return orx::platform::free_bytes(folder); }

bool enough_space(const std::string& folder, const Json& need) {
  const long long free = free_bytes(folder);
  if (free < 0) return true;
  if (!need.is_number() && !need.is_boolean()) throw orx::TypeError("need must be a number of bytes");
  double n = need.is_boolean() ? (need.get<bool>() ? 1.0 : 0.0) : std::trunc(need.get<double>());
  if (std::isnan(n) || std::isinf(n)) throw orx::ValueError("need must be a finite number of bytes");
  if (n < 0) n = 0;
  if (need.is_number_integer() && !need.is_number_unsigned()) {
    const long long exact = std::max<long long>(0, need.get<long long>());
    return exact <= free - MIN_FREE_BYTES;
  }
  return n <= static_cast<double>(free - MIN_FREE_BYTES);
}

std::string sha256_file(const std::string& path, long long limit) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) raise_errno(errno, path);
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) throw orx::RuntimeError("SHA-256 unavailable");
  constexpr std::size_t kPiece = 1048576;
  std::vector<unsigned char> buf(kPiece);
  long long total = 0;
  for (;;) {
    std::size_t got = 0;
    while (got < kPiece) {  // one piece is a full 1 MiB unless the file ends
      const ssize_t n = ::read(f.fd, buf.data() + got, kPiece - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        raise_errno(errno, path);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == 0) break;
    total += static_cast<long long>(got);
    if (total > limit) throw orx::ValueError("file too large");
    EVP_DigestUpdate(ctx.get(), buf.data(), got);
    if (got < kPiece) break;
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &len);
  return hex_of(md, len);
}

}  // namespace orvex_aiproject
