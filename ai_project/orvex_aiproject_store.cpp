// The project file: reading, the lock, the single read-modify-write, creating a project and
// the atomic JSON write every store file of the module uses.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_fileops.h"
#include "platform/orx_platform_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace orvex_aiproject {
namespace {

namespace fs = std::filesystem;
namespace pf = orx::platform;

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string folder_of(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
}

[[noreturn]] void raise_errno(int e, const std::string& path) {
  throw orx::OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + "'");
}

// What a read of a project file found: the parsed value, or the error word (and for
// "corrupt" the system's or the parser's text).
struct RawRead {
  std::optional<Json> raw;
  std::string error;
};

RawRead read_raw(const std::string& folder) {
  const std::string path = project_path(folder);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {std::nullopt, "missing"};
  if (st.st_size > JSON_MAX_BYTES) return {std::nullopt, "too_large"};
  try {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raise_errno(errno, path);
    // Read at most one byte past the cap: a file that grew since stat is still refused. The
    // buffer starts at the size stat gave, plus one byte to see growth.
    constexpr std::size_t kMost = static_cast<std::size_t>(JSON_MAX_BYTES) + 1;
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
      if (got == text.size()) {
        if (text.size() >= kMost) break;
        text.resize(std::min(2 * text.size(), kMost));
      }
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int e = errno;
        ::close(fd);
        raise_errno(e, path);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > static_cast<std::size_t>(JSON_MAX_BYTES)) return {std::nullopt, "too_large"};
    text.resize(got);
    return {orx::loads(text), ""};
  } catch (const orx::OSError& e) {
    orvex_log::_err("AI project unreadable: " + std::string(e.what()));
  } catch (const orx::JsonDecodeError& e) {
    orvex_log::_err("AI project unreadable: " + std::string(e.what()));
  }
  return {std::nullopt, "corrupt"};
}

// The text to write, or no value (with one log line) when it would not be read back.
std::optional<std::string> sized_text(Json& record, const char* what) {
  std::string text = disk_text(record);
  if (static_cast<long long>(text.size()) > JSON_MAX_BYTES) {
    orvex_log::_err(std::string(what) + ": the record would take " + std::to_string(text.size()) +
                    " bytes, more than " + std::to_string(JSON_MAX_BYTES));
    return std::nullopt;
  }
  return text;
}

std::string temp_name(const std::string& path) { return path + "." + new_camera_id().substr(0, 8) + ".tmp"; }

}  // namespace

std::string project_path(const std::string& folder) { return join(folder, PROJECT_FILE); }

std::string json_file_text(const Json& data) {
  orx::DumpOpts o;
  o.indent = 1;
  o.sort_keys = true;
  o.ensure_ascii = false;
  return orx::dumps(data, o);
}

std::string disk_text(Json& record) {
  if (!record.is_object() || !record.contains("spaces") || !record["spaces"].is_object()) return json_file_text(record);
  // Each set's own `pos`, if it had one, to put back afterwards.
  struct Placed {
    Json* set;
    std::optional<Json> had;
  };
  std::vector<Placed> placed;
  long long pos = 0;
  for (auto& [id, set] : *record["spaces"].get_ptr<Json::object_t*>()) {
    if (set.is_object()) {
      const auto it = set.find("pos");
      placed.push_back({&set, it == set.end() ? std::nullopt : std::optional<Json>(*it)});
      set["pos"] = pos;
    }
    ++pos;
  }
  struct Restore {
    std::vector<Placed>& placed;
    ~Restore() {
      for (Placed& p : placed)
        if (p.had)
          (*p.set)["pos"] = std::move(*p.had);
        else
          p.set->erase("pos");
    }
  } restore{placed};
  return json_file_text(record);
}

void write_text_atomic(const std::string& path, std::string_view text, bool replace, int mode) {
  const std::string tmp = temp_name(path);
  pf::write_new_synced(tmp, text, mode);
  double wait = RENAME_FIRST_WAIT_S;
  for (int attempt = 1;; ++attempt) {
    try {
      if (replace)
        pf::rename_replace(tmp, path);
      else
        pf::rename_noreplace(tmp, path);
      break;
    } catch (const orx::OSError& e) {
      const bool refused = e.error_number() == EACCES || e.error_number() == EPERM;
      if (!refused || attempt >= RENAME_TRIES) {
        ::unlink(tmp.c_str());
        throw;
      }
      pf::sleep_seconds(wait);
      wait *= 2;
    }
  }
  // The new name must survive a power cut too; the content already did. A folder that will
  // not sync leaves the file in place, so it is noted and the write still counts.
  try {
    pf::fsync_folder(folder_of(path));
  } catch (const orx::OSError& e) {
    orvex_log::_err("Folder not forced to disk: " + std::string(e.what()));
  }
}

void _write_json_atomic(const std::string& path, const Json& data) { write_text_atomic(path, json_file_text(data)); }

_Lock::_Lock(const std::string& folder) : path(join(folder, LOCK_FILE)) {}

_Lock& _Lock::enter() {
  const pf::Deadline deadline(LOCK_WAIT_S);
  for (;;) {
    const int e = lock_.try_lock(path, 0666);
    if (e == 0) {
      ok = true;
      return *this;
    }
    if (e != EWOULDBLOCK || deadline.passed()) return *this;
    pf::sleep_seconds(LOCK_POLL_S);
  }
}

ProjectResult read_project(const std::string& folder) {
  RawRead r = read_raw(folder);
  if (!r.raw) return {std::nullopt, r.error};
  std::optional<Json> rec = clean_project(std::move(*r.raw));
  if (!rec) return {std::nullopt, "corrupt"};
  return {std::move(rec), ""};
}

ProjectResult update_project(const std::string& folder, const Change& change) {
  _Lock lock(folder);
  if (!lock.enter().ok) return {std::nullopt, "busy"};
  RawRead r = read_raw(folder);
  if (!r.raw) return {std::nullopt, r.error};
  // A record of a newer version is read as far as this one knows it; writing it back would
  // drop what the newer version added.
  const std::optional<long long> schema = stored_schema(*r.raw);
  std::optional<Json> record = clean_project(std::move(*r.raw));
  if (!record) return {std::nullopt, "corrupt"};
  if (schema && *schema > SCHEMA) return {std::nullopt, "newer"};
  if (!change(*record)) return {std::move(record), ""};
  if (!enough_space(folder)) return {std::nullopt, "space"};
  (*record)["rev"] = _int(field(*record, "rev"), 0) + 1;
  const std::optional<std::string> text = sized_text(*record, "AI project not saved");
  if (!text) return {std::nullopt, "too_large"};
  try {
    write_text_atomic(project_path(folder), *text);
  } catch (const orx::OSError& e) {
    orvex_log::_err("AI project not saved: " + std::string(e.what()));
    return {std::nullopt, "write"};
  }
  return {std::move(record), ""};
}

ProjectResult create_project(const std::string& folder, const Json& name) {
  if (is_network_path(folder)) return {std::nullopt, "network"};
  auto existing = [&]() -> ProjectResult {
    ProjectResult r = read_project(folder);
    if (r.record) r.error = "exists";
    return r;
  };
  struct stat st{};
  if (::lstat(project_path(folder).c_str(), &st) == 0) return existing();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    orvex_log::_err("AI project folder not created: " + ec.message() + ": '" + folder + "'");
    return {std::nullopt, "write"};
  }
  if (!enough_space(folder)) return {std::nullopt, "space"};
  Json record = empty_project(name);
  record["rev"] = 1;
  const std::optional<std::string> text = sized_text(record, "AI project not created");
  if (!text) return {std::nullopt, "too_large"};
  try {
    // Published without replacing: of two creators racing, the second finds the first's.
    write_text_atomic(project_path(folder), *text, /*replace=*/false);
  } catch (const orx::OSError& e) {
    if (e.error_number() == EEXIST) return existing();
    orvex_log::_err("AI project not created: " + std::string(e.what()));
    return {std::nullopt, "write"};
  }
  registry_put(record["id"].get<std::string>(), folder);
  return {std::move(record), ""};
}

std::string default_folder(const std::string& max_file) {
  if (max_file.empty()) return "";
  const std::string name = file_name_of(max_file);
  const std::string base = max_file.substr(0, max_file.size() - name.size());
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string folder = base.empty() ? std::string(".") + pf::path_sep() : base;
  return folder + safe_name(stem, "project") + FOLDER_SUFFIX;
}

std::string rel_for(const std::string& max_file, const std::string& folder) {
  if (max_file.empty() || folder.empty()) return "";
  const std::string name = file_name_of(max_file);
  std::string base = max_file.substr(0, max_file.size() - name.size());
  if (base.empty()) base = ".";
  if (!is_inside(base, folder)) return "";
  const std::string nb = _norm(base), nf = _norm(folder);
  if (nb == nf) return "";
  std::string rel = nf.substr(nb.size());
  while (!rel.empty() && (rel.front() == '/' || rel.front() == '\\')) rel.erase(0, 1);
  return clean_rel(rel);
}

}  // namespace orvex_aiproject
