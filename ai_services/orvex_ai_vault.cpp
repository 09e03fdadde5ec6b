// The key vault: one protected key file per provider, never in clear. A key is written to a
// new temporary file of its own (created exclusively, never through a link), flushed to disk,
// and renamed over the key file, so a crash or a full disk leaves the old key or the new one,
// never an empty file that would silently read as "no key". Log lines name only the kind of
// a failure, never its message, a path or key material.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform.h"
#include "platform/orx_protector.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace orvex_ai {

namespace {

// The two entropy values: fixed for good, since stored key files open only with their own.
constexpr std::string_view GEMINI_ENTROPY = "VLM-Orvex/gemini-byok:7Qe2-Lm9x#Tz4";
constexpr std::string_view CLAUDE_ENTROPY = "VLM-Orvex/claude-byok:3Hw8-Rk5v$Nc1";
static_assert(GEMINI_ENTROPY.size() == 35 && CLAUDE_ENTROPY.size() == 35);

class UnicodeDecodeError : public orx::ValueError {
 public:
  using orx::ValueError::ValueError;
  const char* type_name() const noexcept override { return "UnicodeDecodeError"; }
};

[[noreturn]] void fail_os(const char* what) { throw orx::OSError(errno, what); }

struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Every missing folder on the way is made private to the user (0700).
void make_folders(const std::string& dir) {
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    if (::mkdir(dir.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) fail_os("folder not made");
  }
}

std::string unique_suffix() {
  static const char* digits = "0123456789abcdef";
  std::random_device rd;
  std::string out = ".";
  for (int i = 0; i < 8; ++i) out += digits[rd() & 15];
  return out + ".tmp";
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_os("write failed");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Temporary file beside `path`, flushed, renamed over it, the folder flushed; the temporary
// file is removed again on every failure.
void replace_file(const std::string& path, std::string_view bytes) {
  const std::string tmp = path + unique_suffix();
  Fd f(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (f.fd < 0) fail_os("temporary file not made");
  try {
    write_all(f.fd, bytes);
    if (::fsync(f.fd) != 0) fail_os("flush failed");
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) fail_os("close failed");
    if (::rename(tmp.c_str(), path.c_str()) != 0) fail_os("rename failed");
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
  Fd dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
}

std::string config_home() {
  if (const auto v = orx::platform::env("XDG_CONFIG_HOME"); v && !v->empty() && (*v)[0] == '/') return *v;
  const auto home = orx::platform::env("HOME");
  return (home ? *home : std::string()) + "/.config";
}

}  // namespace

DpapiProtector_::DpapiProtector_(std::string entropy, std::string description)
    : ENTROPY(entropy.empty() ? std::string(GEMINI_ENTROPY) : std::move(entropy)),
      DESCRIPTION(description.empty() ? std::string("Orvex Gemini BYOK") : std::move(description)) {}

std::string DpapiProtector_::protect(std::string_view payload) const {
  return orx::platform::data_protector()->protect(payload, ENTROPY, DESCRIPTION);
}

std::string DpapiProtector_::unprotect(std::string_view payload) const {
  return orx::platform::data_protector()->unprotect(payload, ENTROPY);
}

const DpapiProtector_ PROTECTOR_;
const DpapiProtector_ PROTECTOR_CLAUDE_(std::string(CLAUDE_ENTROPY), "Orvex Claude BYOK");

const DpapiProtector_& _protector(std::string_view provider) {
  return provider == "claude" ? PROTECTOR_CLAUDE_ : PROTECTOR_;
}

std::string clean_key(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!orx::py_isspace(orx::next_cp(text, i))) out.append(text.substr(start, i - start));
  }
  return out;
}

std::string key_mismatch(std::string_view provider, std::string_view text) {
  const std::string key = clean_key(text);
  if (provider == "claude" && key.rfind("AIza", 0) == 0) return "gemini";
  if (provider != "claude" && key.rfind("sk-ant-", 0) == 0) return "claude";
  return {};
}

std::string key_path(std::string_view provider) {
  return config_home() + "/VLM/Orvex/" + (provider == "claude" ? "claude_key.bin" : "gemini_key.bin");
}

bool save_key(std::string_view text, std::string_view provider) {
  const std::string key = clean_key(text);
  if (key.empty() || orx::cp_len(key) > KEY_MAX_CHARS) return false;
  const std::string path = key_path(provider);
  try {
    const std::string blob = _protector(provider).protect(key);
    if (blob.empty() || blob.size() > KEY_MAX_BYTES_) return false;
    make_folders(folder_of(path));
    replace_file(path, blob);
    orvex_log::_dbg("AI key saved");
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err("AI key not saved: " + orx::type_name_of(e));
  } catch (...) {
    orvex_log::_err("AI key not saved: Exception");
  }
  return false;
}

std::string load_key(std::string_view provider) {
  const std::string path = key_path(provider);
  try {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (f.fd < 0) fail_os("open failed");
    std::string bytes(KEY_MAX_BYTES_ + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail_os("read failed");
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == 0 || got > KEY_MAX_BYTES_) return {};
    bytes.resize(got);
    const std::string text = _protector(provider).unprotect(bytes);
    if (!orx::is_valid_utf8(text)) throw UnicodeDecodeError("key is not UTF-8");
    std::string key = clean_key(text);
    const std::size_t n = orx::cp_len(key);
    return n >= 1 && n <= KEY_MAX_CHARS ? key : std::string();
  } catch (const std::exception& e) {
    orvex_log::_err("AI key unreadable: " + orx::type_name_of(e));
  } catch (...) {
    orvex_log::_err("AI key unreadable: Exception");
  }
  return {};
}

bool has_key(std::string_view provider) { return !load_key(provider).empty(); }

bool delete_key(std::string_view provider) {
  const std::string path = key_path(provider);
  try {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) != 0) fail_os("remove failed");
    return ::stat(path.c_str(), &st) != 0;
  } catch (const std::exception& e) {
    orvex_log::_err("AI key not deleted: " + orx::type_name_of(e));
  }
  return false;
}

std::string masked_key(std::string_view key_in) {
  const std::string key = clean_key(key_in);
  std::u32string cps;
  for (std::size_t i = 0; i < key.size();) cps.push_back(orx::next_cp(key, i));
  std::string out;
  if (cps.size() < 12) {
    for (std::size_t i = 0; i < cps.size(); ++i) out += "\u2022";
    return out;
  }
  for (std::size_t i = 0; i < 4; ++i) orx::append_utf8(out, cps[i]);
  out += "\u2026";
  for (std::size_t i = cps.size() - 4; i < cps.size(); ++i) orx::append_utf8(out, cps[i]);
  return out;
}

}  // namespace orvex_ai
