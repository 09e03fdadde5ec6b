// Downloading the accepted bridge package and putting it in place beside the installed
// versions, without touching the folder a running bridge lives in.
//
// Nothing in the archive is trusted: member names are checked before anything is written,
// entries recorded as links or devices and repeated names are refused, every target is a new
// regular file opened without following links, and the bytes really decompressed count
// against the manifest's unpacked size (the sizes an archive records can lie). Only the
// bridge's own interpreter is made executable.
#include "ai_services/orvex_bridgepkg.h"

#include "ai_services/orvex_flow.h"
#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_fileops.h"
#include "platform/orx_platform_unpack.h"
#include "updater/orvex_updater.h"

#include <QUuid>

#include <filesystem>
#include <set>
#include <system_error>

namespace orvex_bridgepkg {
namespace {

namespace fs = std::filesystem;
namespace unpack = orx::platform::unpack;

Json failure(std::string_view error, std::string_view detail = {}, bool with_detail = false) {
  Json r = Json::object();
  r["ok"] = false;
  r["error"] = std::string(error);
  if (with_detail) r["detail"] = orx::cp_left(std::string(detail), 200);
  return r;
}

// The members that must be executable: the bridge's own interpreter.
bool is_interpreter(const std::string& name) {
  for (const std::string& rel : orvex_flow::BRIDGE_REQUIRED())
    if (rel == name && rel.rfind("python/", 0) == 0) return true;
  return false;
}

// Makes the folders between `top` and `folder`, refusing to pass through anything that is not
// a folder of ours (a link an earlier entry could not have made, since links are refused).
void make_folders(const fs::path& top, const fs::path& folder) {
  if (folder == top) return;
  make_folders(top, folder.parent_path());
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(folder, ec);
  if (fs::is_directory(st)) return;
  if (fs::exists(st)) throw orx::ValueError("unsafe path in package: " + orx::py_repr(folder.string()));
  fs::create_directory(folder);
}

bool same_protocol(const Json& a, const Json& b) {
  // An integer protocol only: "1" or 1.0 is another value than 1.
  return a.is_number_integer() && b.is_number_integer() && a == b;
}

}  // namespace

void _write_json(const std::string& path, const Json& value) {
  // A unique temporary name beside the target, forced to disk and renamed over it, so a crash
  // leaves either the old pointer or the new one, never an empty file.
  const std::string tmp = path + "." + QUuid::createUuid().toString(QUuid::Id128).toStdString() + ".tmp";
  try {
    orx::platform::write_new_synced(tmp, orx::dumps(value), 0644);
    orx::platform::rename_replace(tmp, path);
  } catch (...) {
    std::error_code ec;
    fs::remove(tmp, ec);
    throw;
  }
  try {
    orx::platform::fsync_folder(fs::path(path).parent_path().string());
  } catch (const orx::OSError& e) {
    orvex_log::_dbg("Could not sync the folder of " + path + ": " + e.what());
  }
}

std::vector<Member> _members(const unpack::Archive& archive, long long limit) {
  std::vector<Member> out;
  std::set<std::string> seen;
  long long total = 0;
  for (const unpack::Entry& e : archive.entries()) {
    const std::string name = unpack::slashed(e.stored);
    const std::vector<std::string> parts = unpack::split_name(name);
    if (unpack::unsafe_name(e.stored, name, parts))
      throw orx::ValueError("unsafe path in package: " + orx::py_repr(e.stored));
    if (name.back() == '/') continue;  // a folder entry
    // A link or device would be written as a plain file of its target's name; a repeated name
    // would let a later member replace one that was already checked.
    if (e.special) throw orx::ValueError("unsafe member in package: " + orx::py_repr(e.stored));
    if (!seen.insert(name).second) throw orx::ValueError("duplicate member in package: " + orx::py_repr(e.stored));
    total += e.size;
    if (total > limit) throw orx::ValueError("package larger than its manifest says");
    out.push_back({e.index, name});
  }
  std::vector<std::string_view> missing;
  for (const std::string& want : orvex_flow::BRIDGE_REQUIRED())
    if (!seen.count(want)) missing.push_back(want);
  if (!missing.empty()) throw orx::ValueError(unpack::lacks_text(missing));
  return out;
}

Json _install(const std::string& base, const std::string& part, const Json& m, bool force) {
  const std::string version = orx::get(m, "version").is_string() ? m["version"].get<std::string>() : "";
  const fs::path tmp = fs::path(base) / (version + ".tmp");
  const fs::path final_dir = fs::path(base) / version;
  try {
    _drop_folder(tmp.string());
    {
      unpack::Archive archive(part);
      const Json unpacked_cap = orx::get(m, "unpacked");
      const long long limit = unpacked_cap.is_number_integer() ? unpacked_cap.get<long long>() : 0;
      const std::vector<Member> members = _members(archive, limit);
      fs::create_directory(tmp);
      long long unpacked = 0;
      for (const Member& mem : members) {
        fs::path target = tmp;
        for (const std::string& p : unpack::split_name(mem.name)) target /= p;
        make_folders(tmp, target.parent_path());
        archive.extract(archive.entries()[mem.index], target, unpacked, limit, is_interpreter(mem.name) ? 0755 : 0644,
                        false);
      }
      archive.close();
      // One flush of the file system for the whole tree: a package has thousands of small
      // files, and a sync each costs more than unpacking them.
      unpack::sync_tree(tmp);
    }

    const std::optional<Json> complete = orvex_flow::bridge_complete(tmp.string(), version);
    const Json info = _read_json((tmp / "BRIDGE.json").string());
    if (!complete || !same_protocol(orx::get(info, "protocol"), orx::get(m, "protocol")))
      throw orx::ValueError("package is not the bridge " + version + " of protocol " + orx::dumps(orx::get(m, "protocol")));

    if (!orvex_flow::bridge_complete(final_dir.string(), version)) {
      _drop_folder(final_dir.string());
      fs::rename(tmp, final_dir);
    } else if (force) {
      // A Linux rename does not refuse a folder a running program lives in: ask first.
      const std::string old = final_dir.string() + ".old";
      bool moved = false;
      if (!mover().in_use(final_dir.string())) {
        try {
          _drop_folder(old);
          mover().move(final_dir.string(), old);
          moved = true;
        } catch (const orx::OSError&) {
        }
      }
      if (!moved) {
        _drop_folder(tmp.string());
        return failure("in_use");
      }
      fs::rename(tmp, final_dir);
      _drop_folder(old);
    } else {
      _drop_folder(tmp.string());
    }
    try {
      unpack::fsync_path(base, true);
    } catch (const orx::OSError& e) {
      orvex_log::_dbg("Could not sync " + base + ": " + e.what());
    }

    Json pointer = Json::object();
    pointer["version"] = version;
    _write_json((fs::path(base) / orvex_flow::BRIDGE_CURRENT).string(), pointer);
    prune();
    orvex_log::_dbg("Bridge " + version + " installed in " + final_dir.string());
    Json r = Json::object();
    r["ok"] = true;
    r["version"] = version;
    return r;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Bridge install failed: ") + e.what());
    _drop_folder(tmp.string());
    return failure("package", e.what(), true);
  }
}

Json download(const ProgressFn& progress, bool force) {
  const Json m = accepted_manifest();
  if (m.is_null() || m.empty()) return failure("none");
  const std::string base = root();
  try {
    fs::create_directories(base);
  } catch (const std::exception& e) {
    return failure("write", e.what(), true);
  }
  const std::string part = (fs::path(base) / PART).string();
  const auto size = orx::get(m, "size").is_number_integer() ? std::optional<long long>(m["size"].get<long long>())
                                                            : std::nullopt;
  Json res = orvex_updater::fetch_file(orx::text_of(orx::get(m, "url")), part, size,
                                       orx::text_of(orx::get(m, "sha256")), DOWNLOAD_TIMEOUT_S, MAX_BYTES, progress);
  if (!res.value("ok", false)) {
    orvex_log::_err("Bridge download failed: " + orx::text_of(orx::get(res, "error")));
    return res;
  }
  struct DropAfter {
    std::string path;
    ~DropAfter() { orvex_updater::_drop(path); }
  } drop_after{part};
  return _install(base, part, m, force);
}

}  // namespace orvex_bridgepkg
