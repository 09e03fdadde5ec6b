// HTTPS transport of the updater: a small GET, a streamed GET with a hard cap and a
// running SHA-256, the checked file download and a quiet file removal.
#include "updater/orvex_updater.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_net.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex_updater {
namespace {

orx::platform::HttpPolicy policy(double timeout) {
  const auto seams = testing::current();
  auto p = orx::platform::updater_policy(timeout, _request(), seams->ca_file.value_or(""),
                                         &testing::stop_requested());
  p.read_size = CHUNK;
  return p;
}

[[noreturn]] void too_large(long long limit) {
  throw orx::ValueError("response larger than " + std::to_string(limit) + " bytes");
}

class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
  }
  void update(std::string_view data) { EVP_DigestUpdate(ctx_.get(), data.data(), data.size()); }
  std::string hex() {
    unsigned char out[32];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx_.get(), out, &len);
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < len; ++i) {
      s += digits[out[i] >> 4];
      s += digits[out[i] & 15];
    }
    return s;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

std::string os_text(int err, const std::string& path) {
  return "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'";
}

// The download file: created or truncated, never through a symbolic link, written whole.
class OutFile {
 public:
  explicit OutFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) throw orx::OSError(errno, os_text(errno, path));
  }
  ~OutFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  void write(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw orx::OSError(errno, os_text(errno, path_));
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw orx::OSError(errno, os_text(errno, path_));
  }

 private:
  std::string path_;
  int fd_ = -1;
};

orx::Json failure(std::string_view error, const std::string& detail) {
  orx::Json r = orx::Json::object();
  r["ok"] = false;
  r["error"] = std::string(error);
  r["detail"] = orx::cp_left(detail, 200);
  return r;
}

}  // namespace

Headers _request() {
  const State s = state();
  return {{"Cache-Control", "no-cache"},
          {"User-Agent", "VLM-Orvex-Updater/" + (s.app.empty() ? std::string("dev") : s.app) + " (3dsMax " +
                             (s.host.empty() ? std::string("?") : s.host) + ")"}};
}

GetResult _get(const std::string& url, double timeout, long long limit) {
  GetResult r;
  try {
    r.status = orx::platform::http_get(url, policy(timeout), [&](std::string_view piece) {
      // Never more than limit + 1 bytes are kept.
      const std::size_t room = static_cast<std::size_t>(limit + 1) - r.body.size();
      r.body.append(piece.substr(0, room));
      if (static_cast<long long>(r.body.size()) > limit) too_large(limit);
    });
  } catch (const orx::platform::TransportError& e) {
    orvex_log::_dbg("Update GET failed: " + std::string(e.what()));
    return {};
  }
  if (r.status < 200 || r.status > 299) r.body.clear();
  return r;
}

StreamResult _stream(const std::string& url, double timeout, long long limit, const ByteSink& out) {
  Sha256 sha;
  StreamResult r;
  try {
    r.status = orx::platform::http_get(url, policy(timeout), [&](std::string_view chunk) {
      while (!chunk.empty()) {
        const std::string_view piece = chunk.substr(0, CHUNK);
        chunk.remove_prefix(piece.size());
        r.received += static_cast<long long>(piece.size());
        if (r.received > limit) too_large(limit);  // before this chunk is hashed or written
        sha.update(piece);
        try {
          out(piece);
        } catch (const std::exception& e) {
          throw WriteError_(e.what());
        }
      }
    });
  } catch (const orx::platform::TransportError& e) {
    orvex_log::_dbg("Update download failed: " + std::string(e.what()));
    return {};
  }
  if (r.status < 200 || r.status > 299) return {r.status, 0, {}};
  r.digest = sha.hex();
  return r;
}

Progress_::Progress_(ByteSink out, ProgressFn progress, std::optional<long long> total)
    : out_(std::move(out)), progress_(std::move(progress)), total_(total) {}

void Progress_::write(std::string_view chunk) {
  out_(chunk);
  done += static_cast<long long>(chunk.size());
  try {
    if (progress_) progress_(done, total_);
  } catch (...) {
  }
}

orx::Json fetch_file(const std::string& url, const std::string& dest, std::optional<long long> size,
                     const std::string& sha256, double timeout, long long limit, const ProgressFn& progress) {
  const long long want = size.value_or(0);
  // The cap is never above the caller's limit: a manifest's size cannot lift it.
  const long long cap = want > 0 ? std::min(want, limit) : limit;
  StreamResult r;
  try {
    OutFile file(dest);
    ByteSink to_file = [&file](std::string_view chunk) { file.write(chunk); };
    std::optional<Progress_> meter;
    if (progress) meter.emplace(to_file, progress, size);
    ByteSink sink = meter ? ByteSink([&meter](std::string_view c) { meter->write(c); }) : to_file;
    try {
      r = _stream(url, timeout, cap, sink);
    } catch (...) {
      try {
        file.close();
      } catch (...) {
      }
      throw;
    }
    file.close();
  } catch (const WriteError_& e) {
    _drop(dest);
    return failure("write", e.what());
  } catch (const orx::OSError& e) {
    _drop(dest);
    return failure("write", e.what());
  } catch (const orx::ValueError& e) {
    _drop(dest);
    return failure("sha256", e.what());
  }
  if (r.status != 200) {
    _drop(dest);
    return failure(r.status == 0 ? "offline" : "download", "HTTP " + std::to_string(r.status));
  }
  if ((want != 0 && r.received != want) || r.digest != sha256) {
    _drop(dest);
    return failure("sha256", "size " + std::to_string(r.received));
  }
  orx::Json ok = orx::Json::object();
  ok["ok"] = true;
  return ok;
}

void _drop(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::unlink(path.c_str()) != 0)
    orvex_log::_dbg("Could not remove " + path + ": " + os_text(errno, path));
}

}  // namespace orvex_updater
