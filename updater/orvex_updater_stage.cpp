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
#include "platform/orx_platform_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex_updater {
namespace {

namespace unpack = orx::platform::unpack;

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
    std::string name = unpack::slashed(stored);
    const std::vector<std::string> parts = unpack::split_name(name);
    if (unpack::unsafe_name(stored, name, parts)) throw orx::ValueError("unsafe path in package: " + orx::py_repr(stored));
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
  if (!missing.empty()) throw orx::ValueError(unpack::lacks_text(missing));
  return kept;
}

std::vector<Member> _members(const unpack::Archive& archive) {
  std::vector<std::string> names;
  names.reserve(archive.entries().size());
  for (const unpack::Entry& e : archive.entries()) names.push_back(e.stored);
  return _members_of(names);
}

orx::Json _stage(const std::string& root, const std::string& blob, const std::string& version) {
  const fs::path scratch = fs::path(root) / (std::string(PENDING) + ".tmp");
  const fs::path pending = fs::path(root) / std::string(PENDING);
  try {
    unpack::remove_tree(scratch);
    unpack::Archive archive(blob);
    const std::vector<Member> members = _members(archive);
    fs::create_directories(scratch);
    long long unpacked = 0;
    const long long limit = testing::current()->unpack_limit.value_or(MAX_UNPACKED_);
    std::vector<fs::path> folders{scratch};
    for (const Member& m : members) {
      fs::path target = scratch;
      for (const std::string& part : unpack::split_name(m.name)) target /= part;
      const fs::path parent = target.parent_path();
      if (parent != scratch && !fs::is_directory(fs::symlink_status(parent))) {
        fs::create_directories(parent);
        for (fs::path p = parent; p != scratch; p = p.parent_path()) folders.push_back(p);
      }
      // A later entry of the same name replaces the earlier one; only our own file can be there.
      struct stat st {};
      if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(target.c_str());
      archive.extract(archive.entries()[m.index], target, unpacked, limit);
    }
    archive.close();
    if (_read_version(scratch.string()) != version)
      throw orx::ValueError("package version.txt does not match the manifest");
    for (const fs::path& f : folders) unpack::fsync_path(f, true);
    unpack::remove_tree(pending);
    fs::rename(scratch, pending);
    try {
      unpack::fsync_path(root, true);  // the update is staged; this only makes it last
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
      unpack::remove_tree(scratch);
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
