// Package archives read through libzip, unpacked into new regular files.
#include "platform/orx_platform_unpack.h"

#include "core/orx_error.h"
#include "core/orx_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace orx::platform::unpack {
namespace {

constexpr std::size_t kChunk = 262144;

std::string os_text(int err, const std::string& path) {
  return "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'";
}

struct ZipFileClose {
  void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};

// The archive reader ends a stored name at a zero byte, so a name holding one would be
// unpacked under its first part. The names are looked at in the central directory itself.
void refuse_zero_in_names(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return;  // the archive reader reports what is wrong with the file
  const long long total = in.tellg();
  const long long tail_len = std::min<long long>(total, 65535 + 22);
  std::string tail(static_cast<std::size_t>(tail_len), '\0');
  in.seekg(total - tail_len);
  in.read(tail.data(), tail_len);
  const auto u16 = [](const std::string& b, std::size_t at) {
    return unsigned(static_cast<unsigned char>(b[at])) | unsigned(static_cast<unsigned char>(b[at + 1])) << 8;
  };
  const auto u32 = [&](const std::string& b, std::size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); };
  const std::size_t eocd = tail.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos || eocd + 22 > tail.size()) return;
  const unsigned cd_size = u32(tail, eocd + 12), cd_offset = u32(tail, eocd + 16);
  if (cd_size == 0xFFFFFFFFu || cd_offset == 0xFFFFFFFFu ||
      cd_offset + 0ull + cd_size > static_cast<unsigned long long>(total))
    return;  // a ZIP64 or damaged directory: left to the archive reader
  std::string cd(cd_size, '\0');
  in.seekg(cd_offset);
  if (!in.read(cd.data(), cd_size)) return;
  for (std::size_t at = 0; at + 46 <= cd.size() && u32(cd, at) == 0x02014b50u;) {
    const std::size_t name_len = u16(cd, at + 28), extra = u16(cd, at + 30), comment = u16(cd, at + 32);
    if (at + 46 + name_len > cd.size()) return;
    const std::string name = cd.substr(at + 46, name_len);
    if (name.find('\0') != std::string::npos)
      throw orx::ValueError("unsafe path in package: " + orx::py_repr(orx::valid_utf8(name)));
    at += 46 + name_len + extra + comment;
  }
}

bool is_special_mode(zip_uint8_t opsys, zip_uint32_t attributes) {
  if (opsys != ZIP_OPSYS_UNIX) return false;
  const mode_t mode = static_cast<mode_t>(attributes >> 16);
  const mode_t kind = mode & S_IFMT;
  return kind != 0 && kind != S_IFREG && kind != S_IFDIR;
}

}  // namespace

Archive::Archive(const std::string& path) {
  refuse_zero_in_names(path);
  int err = 0;
  z_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z_) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    const std::string text = std::string("not a package archive: ") + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw orx::ValueError(text);
  }
  try {
    const zip_int64_t n = zip_get_num_entries(z_, 0);
    entries_.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (zip_int64_t i = 0; i < n; ++i) {
      const auto idx = static_cast<zip_uint64_t>(i);
      // Names as the archive standard reads them: UTF-8 when the entry says so, else CP437.
      const char* name = zip_get_name(z_, idx, ZIP_FL_ENC_STRICT);
      if (!name) throw orx::ValueError(std::string("damaged package: ") + zip_strerror(z_));
      Entry e;
      e.index = static_cast<std::size_t>(i);
      e.stored = name;
      // The reader shows the low bytes of a CP437 name as symbols; a control byte stored in
      // the name is refused all the same.
      const char* raw = zip_get_name(z_, idx, ZIP_FL_ENC_RAW);
      for (const char* c = raw; c && *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
          throw orx::ValueError("unsafe path in package: " + orx::py_repr(e.stored));
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(z_, idx, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        e.size = st.size > static_cast<zip_uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<long long>(st.size);
      zip_uint8_t opsys = 0;
      zip_uint32_t attributes = 0;
      if (zip_file_get_external_attributes(z_, idx, 0, &opsys, &attributes) == 0)
        e.special = is_special_mode(opsys, attributes);
      entries_.push_back(std::move(e));
    }
  } catch (...) {
    close();
    throw;
  }
}

Archive::~Archive() { close(); }

void Archive::close() {
  if (z_) zip_discard(z_);
  z_ = nullptr;
}

void Archive::extract(const Entry& entry, const fs::path& target, long long& unpacked, long long limit, int mode,
                      bool sync) {
  if (!z_) throw orx::ValueError("package archive is closed");
  std::unique_ptr<zip_file_t, ZipFileClose> in(zip_fopen_index(z_, entry.index, 0));
  if (!in) throw orx::ValueError(std::string("cannot read ") + orx::py_repr(entry.stored) + ": " + zip_strerror(z_));
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) throw orx::OSError(errno, os_text(errno, target.string()));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)  // the creation mask must not narrow or widen it
    throw orx::OSError(errno, os_text(errno, target.string()));
  std::vector<char> buf(kChunk);
  while (true) {
    const zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
    if (n < 0) throw orx::ValueError(std::string("damaged package member ") + orx::py_repr(entry.stored));
    if (n == 0) break;
    unpacked += n;
    if (unpacked > limit) throw orx::ValueError("package unpacks to more than " + std::to_string(limit) + " bytes");
    for (zip_int64_t off = 0; off < n;) {
      const ssize_t w = ::write(fd, buf.data() + off, static_cast<std::size_t>(n - off));
      if (w < 0) {
        if (errno == EINTR) continue;
        throw orx::OSError(errno, os_text(errno, target.string()));
      }
      off += w;
    }
  }
  if (sync && ::fsync(fd) != 0) throw orx::OSError(errno, os_text(errno, target.string()));
}

std::string slashed(std::string_view stored) {
  std::string name(stored);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::vector<std::string> split_name(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    parts.push_back(name.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

bool unsafe_name(std::string_view stored, const std::string& name, const std::vector<std::string>& parts) {
  for (unsigned char c : stored)
    if (c < 0x20 || c == 0x7F) return true;  // NUL and control characters never name a file
  if (!orx::is_valid_utf8(stored)) return true;
  if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos) return true;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // A last part "." names the folder itself: no file could be written under it.
    if (parts[k] == ".." || (k + 1 == parts.size() && parts[k] == ".")) return true;
    if (k + 1 < parts.size() && (parts[k].empty() || parts[k] == ".")) return true;
  }
  return false;
}

std::string lacks_text(const std::vector<std::string_view>& missing) {
  std::string s = "package lacks [";
  for (std::size_t k = 0; k < missing.size(); ++k) {
    if (k) s += ", ";
    s += orx::py_repr(missing[k]);
  }
  return s + "]";
}

void remove_tree(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(p, ec))) {
    fs::remove_all(p, ec);
    if (ec) throw orx::OSError(ec.value(), os_text(ec.value(), p.string()));
  }
}

void fsync_path(const fs::path& p, bool folder) {
  const int fd = ::open(p.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) throw orx::OSError(errno, os_text(errno, p.string()));
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw orx::OSError(err, os_text(err, p.string()));
}

void sync_tree(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw orx::OSError(errno, os_text(errno, folder.string()));
  const int rc = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw orx::OSError(err, os_text(err, folder.string()));
}

}  // namespace orx::platform::unpack
