// The package download and its staging: the member rules, unpacking into a scratch folder,
// the version proof and the swap into the pending folder.
//
// Unpacking writes regular files only (an archive's file modes are never applied, so an
// entry marked as a link or a device becomes a plain file of its bytes), opens every target
// without following links and without taking over anything that was there, counts the bytes
// it really unpacks (the sizes an archive records are not trusted), and syncs the files and
// folders before the swap, so that a power loss cannot leave a pending folder of empty files.
#include "updater/orvex_updater.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex_updater {
namespace {

std::string os_text(int err, const std::string& path) {
  return "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'";
}

std::vector<std::string> split(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    parts.push_back(name.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

bool unsafe(const std::string& stored, const std::string& name, const std::vector<std::string>& parts) {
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

struct ZipClose {
  void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};

void fsync_path(const fs::path& p, int flags) {
  const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw orx::OSError(errno, os_text(errno, p.string()));
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw orx::OSError(err, os_text(err, p.string()));
}

// Copies one entry into `target` (a new regular file), adding to `unpacked`.
void unpack(zip_t* z, const Member& m, const fs::path& target, long long& unpacked, long long limit) {
  std::unique_ptr<zip_file_t, ZipFileClose> in(zip_fopen_index(z, m.index, 0));
  if (!in) throw orx::ValueError(std::string("cannot read ") + orx::py_repr(m.name) + ": " + zip_strerror(z));
  // A later entry of the same name replaces the earlier one; only our own file can be there.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(target.c_str());
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw orx::OSError(errno, os_text(errno, target.string()));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::vector<char> buf(CHUNK);
  while (true) {
    const zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
    if (n < 0) throw orx::ValueError(std::string("damaged package member ") + orx::py_repr(m.name));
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
  if (::fsync(fd) != 0) throw orx::OSError(errno, os_text(errno, target.string()));
}

void remove_tree(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(p, ec))) {
    fs::remove_all(p, ec);
    if (ec) throw orx::OSError(ec.value(), os_text(ec.value(), p.string()));
  }
}

// The archive reader ends a stored name at a zero byte, so a name holding one would be
// unpacked under its first part. The names are looked at in the central directory itself.
void refuse_zero_in_names(const std::string& blob) {
  std::ifstream in(blob, std::ios::binary | std::ios::ate);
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
  if (cd_size == 0xFFFFFFFFu || cd_offset == 0xFFFFFFFFu || cd_offset + 0ull + cd_size > static_cast<unsigned long long>(total))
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

orx::Json failed(std::string_view error) {
  orx::Json r = orx::Json::object();
  r["ok"] = false;
  r["error"] = std::string(error);
  return r;
}

}  // namespace

std::vector<Member> _members_of(const std::vector<std::string>& stored_names) {
  std::vector<Member> kept;
  for (std::size_t idx = 0; idx < stored_names.size(); ++idx) {
    const std::string& stored = stored_names[idx];
    std::string name = stored;
    for (char& c : name)
      if (c == '\\') c = '/';
    const std::vector<std::string> parts = split(name);
    if (unsafe(stored, name, parts)) throw orx::ValueError("unsafe path in package: " + orx::py_repr(stored));
    if (name.back() == '/') continue;
    if (!parts[0].empty() && parts[0][0] == '_')
      throw orx::ValueError("unexpected path in package: " + orx::py_repr(stored));
    if (parts.size() == 1) {
      const std::string lower = orx::py_lower(name);
      bool skip = false;
      for (std::string_view s : SKIP_ROOT) skip = skip || lower == s;
      if (skip) continue;
    }
    kept.push_back({idx, std::move(name)});
  }
  std::vector<std::string_view> missing;
  for (std::string_view want : REQUIRED) {
    bool found = false;
    for (const Member& m : kept) found = found || m.name == want;
    if (!found) missing.push_back(want);
  }
  if (!missing.empty()) throw orx::ValueError(lacks_text(missing));
  return kept;
}

std::vector<Member> _members(zip_t* archive) {
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  std::vector<std::string> names;
  names.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    // Names as the archive standard reads them: UTF-8 when the entry says so, else CP437.
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT);
    if (!name) throw orx::ValueError(std::string("damaged package: ") + zip_strerror(archive));
    names.emplace_back(name);
    // The reader shows the low bytes of a CP437 name as symbols; a control byte stored in
    // the name is refused all the same.
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    for (const char* c = raw; c && *c; ++c)
      if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
        throw orx::ValueError("unsafe path in package: " + orx::py_repr(names.back()));
  }
  return _members_of(names);
}

orx::Json _stage(const std::string& root, const std::string& blob, const std::string& version) {
  const fs::path scratch = fs::path(root) / (std::string(PENDING) + ".tmp");
  const fs::path pending = fs::path(root) / std::string(PENDING);
  try {
    remove_tree(scratch);
    refuse_zero_in_names(blob);
    int err = 0;
    std::unique_ptr<zip_t, ZipClose> z(zip_open(blob.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      const std::string text = std::string("not a package archive: ") + zip_error_strerror(&ze);
      zip_error_fini(&ze);
      throw orx::ValueError(text);
    }
    const std::vector<Member> members = _members(z.get());
    fs::create_directories(scratch);
    long long unpacked = 0;
    const long long limit = testing::current()->unpack_limit.value_or(MAX_UNPACKED_);
    std::vector<fs::path> folders{scratch};
    for (const Member& m : members) {
      fs::path target = scratch;
      for (const std::string& part : split(m.name)) target /= part;
      const fs::path parent = target.parent_path();
      if (parent != scratch && !fs::is_directory(fs::symlink_status(parent))) {
        fs::create_directories(parent);
        for (fs::path p = parent; p != scratch; p = p.parent_path()) folders.push_back(p);
      }
      unpack(z.get(), m, target, unpacked, limit);
    }
    z.reset();
    if (_read_version(scratch.string()) != version)
      throw orx::ValueError("package version.txt does not match the manifest");
    for (const fs::path& f : folders) fsync_path(f, O_RDONLY | O_DIRECTORY);
    remove_tree(pending);
    fs::rename(scratch, pending);
    try {
      fsync_path(root, O_RDONLY | O_DIRECTORY);  // the update is staged; this only makes it last
    } catch (const orx::OSError& e) {
      orvex_log::_dbg("Update staging could not sync " + root + ": " + std::string(e.what()));
    }
    orvex_log::_dbg("Update " + version + " staged in " + pending.string());
    orx::Json r = orx::Json::object();
    r["ok"] = true;
    r["state"] = "staged";
    r["latest"] = version;
    return r;
  } catch (const std::exception& e) {
    orvex_log::_err("Update staging failed: " + std::string(e.what()));
    try {
      remove_tree(scratch);
    } catch (...) {
    }
    orx::Json r = failed("package");
    r["detail"] = orx::cp_left(e.what(), 200);
    return r;
  }
}

orx::Json download() {
  const std::optional<UpdateTarget> target = state().manifest;
  if (!target) return failed("none");
  const std::string root = install_root();
  if (root.empty()) return failed("dev_mode");
  const std::string package = (fs::path(root) / (std::string(PENDING) + ".download")).string();
  orx::Json r = fetch_file(target->url, package, target->size, target->sha256, DOWNLOAD_TIMEOUT_S, MAX_BYTES);
  if (!r.value("ok", false)) {
    const std::string error = r.value("error", "");
    if (error == "sha256") {
      orvex_log::_err("Update package rejected: size/SHA-256 mismatch");
      return failed("sha256");
    }
    if (error == "write") {
      const std::string detail = r.value("detail", "");
      orvex_log::_err("Update download could not be written: " + detail);
      orx::Json w = failed("package");
      w["detail"] = detail;
      return w;
    }
    return r;
  }
  struct DropAfter {
    std::string path;
    ~DropAfter() { _drop(path); }
  } drop_after{package};
  return _stage(root, package, target->version);
}

}  // namespace orvex_updater
