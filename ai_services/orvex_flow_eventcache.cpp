// The parsed lines of job event files, kept between the hub's polls. Event files are only
// appended: when the bytes already parsed are still the file's first bytes, only what
// follows them needs parsing. The check compares the bytes themselves (file times are too
// coarse to tell two quick writes apart), so the answer is always that of a fresh read.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace orvex_flow {
namespace {

using Events = std::vector<Json>;

struct Entry {
  std::string bytes;                       // the file's bytes up to and with its last line feed
  std::shared_ptr<const Events> complete;  // the records of those whole lines
  std::shared_ptr<const Events> all;       // with the unfinished last line, when it parses
  std::size_t size = 0;                    // the file's size when read
  // The file as it was read: device, inode and modification time, and whether that time
  // already lay a second and more in the past then. Only then does an equal time prove
  // that nothing was written since (file times advance in coarse ticks).
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  bool settled = false;
};

struct Cache {
  std::mutex mu;
  std::map<std::string, Entry> entries;
};
Cache& cache() {
  static auto* c = new Cache;  // never destroyed: a worker may read at exit
  return *c;
}
constexpr std::size_t CACHE_FILES = 64;
constexpr std::size_t CACHE_FILE_BYTES = 2 * 1024 * 1024;  // larger files are parsed afresh each time

const std::shared_ptr<const Events>& empty_events() {
  static const auto* e = new std::shared_ptr<const Events>(std::make_shared<const Events>());
  return *e;
}

[[noreturn]] void raise_os(int err, const std::string& path) { raise_errno_(err, "", path); }

std::string read_range(int fd, off_t from, off_t to, const std::string& path) {
  std::string out(static_cast<std::size_t>(to - from), '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, from + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_os(errno, path);
    }
    if (n == 0) break;  // shortened meanwhile: what is there
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

}  // namespace

const Json* member_(const Json& record, std::string_view key) noexcept {
  if (!record.is_object()) return nullptr;
  for (auto it = record.begin(); it != record.end(); ++it)
    if (it.key() == key) return &it.value();
  return nullptr;
}

std::string_view event_kind_(const Json& record) noexcept {
  // The writer puts `kind` last: look there first.
  if (record.is_object() && !record.empty()) {
    auto last = record.end();
    --last;
    if (last.key() == "kind") return last->is_string() ? std::string_view(last->get_ref<const std::string&>()) : "";
  }
  return text_member_(record, "kind");
}

std::string_view text_member_(const Json& record, std::string_view key) noexcept {
  const Json* v = member_(record, key);
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
}

std::shared_ptr<const std::vector<Json>> job_events_view_(const std::string& job_id) {
  if (!job_name_ok(job_id)) return empty_events();
  const std::string path = _path("events", job_id + ".jsonl");
  try {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raise_os(errno, path);
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) raise_os(errno, path);
    if (S_ISDIR(st.st_mode)) raise_os(EISDIR, path);
    {
      auto& c = cache();
      std::lock_guard lock(c.mu);
      auto it = c.entries.find(path);
      if (it != c.entries.end()) {
        const Entry& e = it->second;
        if (e.settled && e.dev == st.st_dev && e.ino == st.st_ino && e.size == static_cast<std::size_t>(st.st_size) &&
            e.mtime.tv_sec == st.st_mtim.tv_sec && e.mtime.tv_nsec == st.st_mtim.tv_nsec)
          return e.all;
      }
    }

    timespec read_at{};
    ::clock_gettime(CLOCK_REALTIME, &read_at);
    off_t base = st.st_size > EVENTS_READ_MAX_ ? st.st_size - EVENTS_READ_MAX_ : 0;
    std::string bytes = read_range(fd, base, st.st_size, path);
    if (base > 0) {  // of a very large file only its tail, its first (partial) line dropped
      const auto lf = bytes.find('\n');
      bytes.erase(0, lf == std::string::npos ? bytes.size() : lf + 1);
    }
    const bool keep = base == 0 && bytes.size() <= CACHE_FILE_BYTES;

    std::shared_ptr<const Events> known;
    std::size_t known_bytes = 0;
    if (keep) {
      auto& c = cache();
      std::lock_guard lock(c.mu);
      auto it = c.entries.find(path);
      if (it != c.entries.end() && it->second.bytes.size() <= bytes.size() &&
          std::memcmp(it->second.bytes.data(), bytes.data(), it->second.bytes.size()) == 0) {
        if (it->second.size == bytes.size()) return it->second.all;  // nothing new
        known = it->second.complete;
        known_bytes = it->second.bytes.size();
      }
    }
    auto events = known ? std::make_shared<Events>(*known) : std::make_shared<Events>();
    const auto last_lf = bytes.rfind('\n');
    const std::size_t whole = last_lf == std::string::npos || last_lf < known_bytes ? known_bytes : last_lf + 1;
    parse_event_lines_(std::string_view(bytes).substr(known_bytes, whole - known_bytes), *events);
    std::shared_ptr<const Events> all = events;
    if (whole < bytes.size()) {
      auto with_tail = std::make_shared<Events>(*events);
      parse_event_lines_(std::string_view(bytes).substr(whole), *with_tail);
      all = with_tail;
    }
    if (keep) {
      Entry fresh;
      fresh.size = bytes.size();
      fresh.dev = st.st_dev;
      fresh.ino = st.st_ino;
      fresh.mtime = st.st_mtim;
      fresh.settled = static_cast<std::size_t>(st.st_size) == fresh.size && read_at.tv_sec - st.st_mtim.tv_sec >= 2;
      bytes.resize(whole);
      fresh.bytes = std::move(bytes);
      fresh.complete = events;
      fresh.all = all;
      auto& c = cache();
      std::lock_guard lock(c.mu);
      if (c.entries.size() >= CACHE_FILES && !c.entries.count(path)) c.entries.clear();
      c.entries[path] = std::move(fresh);
    }
    return all;
  } catch (const std::exception& e) {
    _quiet("job_events", e, true);
    return empty_events();
  }
}

}  // namespace orvex_flow
