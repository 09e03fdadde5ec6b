// The support log bundle: the runner journal, the newest job event files and the end of
// the plug-in's log, scrubbed, in one zip archive for support.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace orvex_flow {
namespace {

constexpr const char* kCrLf = "\r\n";

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

[[noreturn]] void raise_zip(zip_t* z, const std::string& path) {
  const char* msg = z ? zip_strerror(z) : "cannot open";
  throw orx::OSError(EIO, "cannot write the log bundle '" + path + "': " + msg);
}

// Adds one Deflate entry; libzip copies nothing until the archive is closed, so `texts`
// keeps the bytes alive until then.
void add_entry(zip_t* z, const std::string& name, const std::string& bytes, const std::string& path) {
  zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
  if (!src) raise_zip(z, path);
  const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (idx < 0) {
    zip_source_free(src);
    raise_zip(z, path);
  }
  if (zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0) != 0) raise_zip(z, path);
}

// The file name part of a path, "\" counting as a separator too.
std::string base_name(const std::string& path) {
  auto cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string _tail(const std::string& path, std::int64_t limit) {
  try {
    auto [bytes, size] = read_tail_(path, limit);
    if (size > limit) {
      auto lf = bytes.find('\n');
      if (lf != std::string::npos) bytes.erase(0, lf + 1);
    }
    return orx::valid_utf8(bytes);
  } catch (const std::exception& e) {
    _quiet("_tail", e, true);
    return {};
  }
}

std::vector<std::pair<std::string, std::string>> recent_event_files(int limit, const std::string& run_log) {
  const std::string folder = _path("events");
  std::vector<std::string> names;
  try {
    names = list_dir_(folder);
  } catch (const std::exception& e) {
    _quiet("recent_event_files", e, true);
    return {};
  }
  std::vector<std::tuple<std::int64_t, std::string, std::string>> found;  // (mtime ns, id, path)
  for (const auto& n : names) {
    if (n == run_log || n.size() <= 6 || n.compare(n.size() - 6, 6, ".jsonl") != 0) continue;
    std::string id = n.substr(0, n.size() - 6);
    if (!job_name_ok(id)) continue;  // only job event files go to support
    std::string full = join_path_(folder, n);
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0) continue;
    const std::int64_t t = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    found.emplace_back(t, std::move(id), std::move(full));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [t, id, p] : found) {
    if (static_cast<int>(out.size()) >= limit) break;
    out.emplace_back(id, p);
  }
  return out;
}

std::string collect_logs(const std::string& target_dir, const std::string& debug_log,
                         const std::vector<std::pair<std::string, std::string>>& info,
                         const std::vector<std::string>& names, std::optional<double> now,
                         const std::string& run_log) {
  const double when = now.value_or(orx::platform::wall_now());
  const auto jobs = recent_event_files(LOGS_JOBS, run_log);

  std::vector<std::pair<std::string, std::string>> entries;  // (name, bytes), in archive order
  std::string info_txt = std::string("Orvex: Render AI logs") + kCrLf;
  info_txt += "made: " + orx::platform::local_text(when, "%Y-%m-%d %H:%M:%S") + kCrLf;
  for (const auto& [label, value] : info) info_txt += label + ": " + scrub(value, names) + kCrLf;
  info_txt += "draws: " + std::to_string(jobs.size()) + kCrLf;
  entries.emplace_back("info.txt", std::move(info_txt));
  entries.emplace_back(run_log, scrub_events(_tail(_path("events", run_log), LOGS_RUN_BYTES), names));
  for (const auto& [id, path] : jobs)
    entries.emplace_back("events/" + id + ".jsonl", scrub_events(_tail(path, LOGS_RUN_BYTES), names));
  if (!debug_log.empty()) {
    const std::string tail = _tail(debug_log, static_cast<std::int64_t>(LOGS_DEBUG_LINES) * 400);
    auto lines = split_lines_(tail);
    if (lines.size() > static_cast<std::size_t>(LOGS_DEBUG_LINES))
      lines.erase(lines.begin(), lines.end() - LOGS_DEBUG_LINES);
    std::string text;
    for (const auto& l : lines) text += scrub(l, names) + kCrLf;
    if (lines.empty()) text = kCrLf;
    std::string name = base_name(debug_log);
    entries.emplace_back(name.empty() ? std::string("debug.log") : name, std::move(text));
  }

  make_dirs_(target_dir);
  const std::string path = join_path_(target_dir, orx::platform::local_text(when, LOGS_NAME));
  // libzip writes the archive to a temporary file beside `path` and renames it on close, so
  // the bundle appears whole.
  int err = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err));
  if (!z) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    const std::string msg = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw orx::OSError(EIO, "cannot write the log bundle '" + path + "': " + msg);
  }
  for (const auto& [name, bytes] : entries) add_entry(z.get(), name, bytes, path);
  if (zip_close(z.get()) != 0) raise_zip(z.get(), path);
  z.release();
  return path;
}

}  // namespace orvex_flow
