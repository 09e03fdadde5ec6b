#include "foundation/orvex_log.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "core/orx_text.h"
#include "foundation/orvex_log_tokens.h"
#include "platform/orx_platform.h"

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace orvex_log {
namespace {

// _PREFIX: the first word of every level line.
std::string PREFIX_() { return orvex_log::LOG_PREFIX; }

constexpr long long QUIET_AT[] = {1, 10, 100, 1000};

struct State {
  std::string LOG_FILE_;  // _LOG_FILE: chosen at load, never changed afterwards
  std::mutex mu;          // one writer at a time: rotation check and append together
  std::mutex quiet_mu;
  std::map<std::pair<std::string, std::string>, long long> QUIET_SEEN_;  // _QUIET_SEEN
};

State* load_state() {
  auto* s = new State;  // leaked with the loader's table: workers may log during exit
  s->LOG_FILE_ = _pick_log_file();
  return s;
}

State& st() { return orx::loader::state<State>("orvex_log", &load_state); }

// ---- Text helpers ---------------------------------------------------------------------

std::string local_time(const char* fmt) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}

// printf "%.Nf", with the non-finite values written "nan", "inf" and "-inf".
std::string fixed(double v, int decimals) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Every line feed becomes CR LF (a carriage return already before it stays).
std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A console line whose own failure is ignored.
void console_quiet(const std::string& line) noexcept {
  try {
    orx::platform::console_line(line);
  } catch (...) {
  }
}

std::string errno_text(int e, const std::string& detail) {
  return "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": " + detail;
}

// Rotation step of a write; the caller holds the lock. Returns the failure text, or empty.
std::string rotate_locked(const std::string& path) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return {};  // no file there (or none to be seen): nothing to do
  if (static_cast<long long>(sb.st_size) <= MAX_LOG_BYTES_) return {};
  const std::string backup = path + ".1";
  if (::unlink(backup.c_str()) != 0 && errno != ENOENT)
    return errno_text(errno, "'" + backup + "'");
  if (::rename(path.c_str(), backup.c_str()) != 0)
    return errno_text(errno, "'" + path + "' -> '" + backup + "'");
  return {};
}

void level_line(std::string_view head, std::string_view msg) noexcept {
  try {
    std::string line = PREFIX_();
    line += head;
    line += msg;
    console_quiet(line);  // a console that fails must not cost the file its line
    _write_log(line);
  } catch (...) {
  }
}

bool verbose() noexcept { return orvex_log::DEBUG_VERBOSE.load(std::memory_order_relaxed); }

std::string qtext(const QString& s) { return s.toStdString(); }

// Folder part of a path, as the path functions of the platform give it.
std::string folder_of(const std::string& path) {
  auto cut = path.rfind('/');
  if (cut == std::string::npos) return {};
  std::string head = path.substr(0, cut + 1);
  if (head.find_first_not_of('/') == std::string::npos) return head;  // the root itself
  while (!head.empty() && head.back() == '/') head.pop_back();
  return head;
}

// ---- Test-run recognition -------------------------------------------------------------

// Collapses ".", ".." and repeated separators of a rooted or relative path.
std::string normpath(std::string_view path, char sep) {
  std::string root;
  std::size_t i = 0;
  while (i < path.size() && path[i] == sep) ++i;
  if (i > 0) root = (sep == '/' && i == 2) ? std::string(2, sep) : std::string(1, sep);
  std::vector<std::string> parts;
  while (i < path.size()) {
    std::size_t j = path.find(sep, i);
    if (j == std::string_view::npos) j = path.size();
    std::string piece(path.substr(i, j - i));
    if (piece == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (root.empty())
        parts.push_back(piece);
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    i = j + 1;
  }
  std::string out = root;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out += sep;
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string absolute_posix(std::string_view p, std::string_view cwd) {
  std::string joined;
  if (!p.empty() && p.front() == '/') {
    joined = std::string(p);
  } else {
    joined = std::string(cwd);
    if (!p.empty()) {
      if (!joined.empty() && joined.back() != '/') joined += '/';
      joined += p;
    }
  }
  return normpath(joined, '/');
}

std::string absolute_windows(std::string_view p, std::string_view cwd) {
  auto win = [](std::string_view s) {
    std::string o(s);
    for (char& c : o)
      if (c == '/') c = '\\';
    return o;
  };
  std::string path = win(p), base = win(cwd);
  auto drive_of = [](const std::string& s) {
    return s.size() >= 2 && is_drive_letter(s[0]) && s[1] == ':' ? s.substr(0, 2) : std::string();
  };
  std::string drive = drive_of(path), rest = path.substr(drive.size());
  bool rooted = !rest.empty() && rest.front() == '\\';
  if (drive.empty() && rooted && rest.size() >= 2 && rest[1] == '\\') {
    return "\\" + normpath(rest.substr(1), '\\');  // a network path keeps its double separator
  }
  if (!rooted) {  // relative: under the current folder
    std::string bdrive = drive_of(base), brest = base.substr(bdrive.size());
    if (!drive.empty() && !bdrive.empty() && drive != bdrive) throw std::runtime_error("other drive");
    drive = bdrive;
    rest = brest + (rest.empty() ? "" : "\\" + rest);
  } else if (drive.empty()) {
    drive = drive_of(base);
  }
  return drive + normpath(rest, '\\');
}

}  // namespace

// ---- Load step and file choice --------------------------------------------------------

void load() { (void)st(); }

bool _running_tests(std::string_view argv0, std::string_view cwd, Normcase nc) {
  try {
    std::string p;
    if (nc == Normcase::windows) {
      p = orx::py_lower(absolute_windows(argv0, cwd));
    } else {
      p = absolute_posix(argv0, cwd);
    }
    if (!p.ends_with(".py")) return false;
    for (char& c : p)
      if (c == '/') c = '\\';
    std::string name;
    std::size_t i = 0;
    while (true) {
      std::size_t j = p.find('\\', i);
      name = p.substr(i, j == std::string::npos ? std::string::npos : j - i);
      if (name == "test_harness") return true;
      if (j == std::string::npos) break;
      i = j + 1;
    }
    for (const char* head : {"test_", "probe_", "check_", "audit_"})
      if (name.starts_with(head)) return true;
    return false;
  } catch (...) {
    return false;
  }
}

bool _running_tests() {
  try {
    std::string cwd = std::filesystem::current_path().string();
    return _running_tests(orx::platform::script_path(), cwd, Normcase::posix);
  } catch (...) {
    return false;
  }
}

std::string _pick_log_file(std::string_view orx_log, std::string_view temp_dir, bool running_tests) {
  std::string chosen = orx::py_strip(orx_log);
  if (!chosen.empty()) return chosen;
  std::string path(temp_dir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += running_tests ? TEST_LOG_NAME : PLUGIN_LOG_NAME;
  return path;
}

std::string _pick_log_file() {
  std::string orx_log = orx::platform::env("ORX_LOG").value_or("");
  if (!orx::py_strip(orx_log).empty()) return _pick_log_file(orx_log, "", false);
  return _pick_log_file("", orx::platform::temp_dir(), _running_tests());
}

std::string get_log_file() { return st().LOG_FILE_; }

std::string get_log_folder() { return folder_of(st().LOG_FILE_); }

// ---- Writing --------------------------------------------------------------------------

std::string _stamped(std::string_view line, std::string_view stamp) {
  std::string out;
  out.reserve(line.size() + stamp.size() + 8);
  std::size_t i = 0;
  while (true) {
    std::size_t j = line.find('\n', i);
    std::string_view piece = line.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    if (!orx::is_blank(piece)) {
      out += stamp;
      out += ' ';
    }
    out += piece;
    if (j == std::string_view::npos) break;
    out += '\n';
    i = j + 1;
  }
  return out;
}

std::string _stamped(std::string_view line) { return _stamped(line, local_time("%m-%d %H:%M:%S")); }

void _write_log(std::string_view line) noexcept {
  std::vector<std::string> failures;  // printed after the lock is released
  try {
    State& s = st();
    const std::string bytes = with_crlf(_stamped(line)) + "\r\n";
    std::lock_guard lock(s.mu);
    std::string rotate_error = rotate_locked(s.LOG_FILE_);
    if (!rotate_error.empty()) failures.push_back(PREFIX_() + " log rotate failed: " + rotate_error);
    try {
      orx::platform::append_bytes(s.LOG_FILE_, bytes);
    } catch (const std::exception& e) {
      failures.push_back(PREFIX_() + " log write failed: " + e.what());
    }
  } catch (const std::exception& e) {
    try {
      failures.push_back(PREFIX_() + " log write failed: " + e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      failures.push_back(PREFIX_() + " log write failed: unknown error");
    } catch (...) {
    }
  }
  for (const auto& f : failures) console_quiet(f);
}

void _err(std::string_view msg) noexcept { level_line(" ERROR: ", msg); }
void _info(std::string_view msg) noexcept { level_line(" ", msg); }
void _dbg(std::string_view msg) noexcept {
  if (verbose()) level_line(" ", msg);
}

void _err(const std::string& msg) noexcept { _err(std::string_view(msg)); }
void _info(const std::string& msg) noexcept { _info(std::string_view(msg)); }
void _dbg(const std::string& msg) noexcept { _dbg(std::string_view(msg)); }

void _err(const char* msg) noexcept { _err(std::string_view(msg ? msg : "")); }
void _info(const char* msg) noexcept { _info(std::string_view(msg ? msg : "")); }
void _dbg(const char* msg) noexcept { _dbg(std::string_view(msg ? msg : "")); }

void _err(const QString& msg) noexcept {
  try {
    _err(std::string_view(qtext(msg)));
  } catch (...) {
  }
}
void _info(const QString& msg) noexcept {
  try {
    _info(std::string_view(qtext(msg)));
  } catch (...) {
  }
}
void _dbg(const QString& msg) noexcept {
  if (!verbose()) return;
  try {
    _dbg(std::string_view(qtext(msg)));
  } catch (...) {
  }
}

void _err(const orx::Json& msg) noexcept {
  try {
    _err(std::string_view(orx::text_of(msg)));
  } catch (...) {
  }
}
void _info(const orx::Json& msg) noexcept {
  try {
    _info(std::string_view(orx::text_of(msg)));
  } catch (...) {
  }
}
void _dbg(const orx::Json& msg) noexcept {
  if (!verbose()) return;
  try {
    _dbg(std::string_view(orx::text_of(msg)));
  } catch (...) {
  }
}

// ---- Diagnostic lines -----------------------------------------------------------------

void _quiet(std::string_view where, const std::exception& exc, bool gone_ok) noexcept {
  try {
    if (gone_ok && orx::is_not_found_error(exc)) return;
    std::string type = orx::type_name_of(exc);
    State& s = st();
    long long count;
    {
      std::lock_guard lock(s.quiet_mu);
      count = ++s.QUIET_SEEN_[{std::string(where), type}];
    }
    bool report = false;
    for (long long at : QUIET_AT) report = report || count == at;
    if (!report) return;
    std::string line = PREFIX_() + " quiet " + std::string(where) + ": " + type;
    if (count != 1) line += " (x" + std::to_string(count) + ")";
    _write_log(line);
  } catch (...) {
  }
}

void log_render_test(std::string_view camera, std::string_view renderer, double seconds,
                     std::string_view path, bool blank, std::string_view why) noexcept {
  try {
    long long size = 0;
    if (!path.empty()) {
      struct stat sb {};
      if (::stat(std::string(path).c_str(), &sb) == 0 && S_ISREG(sb.st_mode))
        size = static_cast<long long>(sb.st_size);
    }
    std::string line = "render_test cam=";
    line += camera;
    line += " renderer=";
    line += renderer.empty() ? std::string_view("?") : renderer;
    line += " secs=" + fixed(seconds, 1);
    line += " bytes=" + std::to_string(size);
    line += blank ? " blank=1" : " blank=0";
    if (!why.empty()) {
      line += " why=";
      line += why;
    }
    _info(std::string_view(line));
  } catch (...) {
  }
}

void log_render_blank(std::string_view camera, const orx::Json& stats, std::string_view kept) noexcept {
  try {
    std::string measures;
    if (stats.is_object()) {
      for (const char* key : {"median", "std", "spread", "same", "black", "clip"}) {
        auto it = stats.find(key);
        if (it == stats.end()) continue;
        double v;
        if (it->is_number())
          v = it->get<double>();
        else if (it->is_boolean())
          v = it->get<bool>() ? 1.0 : 0.0;
        else
          continue;  // a measure that is no number has no figure to show
        if (!measures.empty()) measures += ' ';
        measures += std::string(key) + "=" + fixed(v, 4);
      }
    }
    if (measures.empty()) measures = "measures=-";
    const std::size_t cut = kept.rfind('/');
    std::string name(cut == std::string_view::npos ? kept : kept.substr(cut + 1));
    if (name.empty()) name = "-";
    std::string line = "render_blank cam=";
    line += camera;
    line += " " + measures + " kept=" + name;
    _info(std::string_view(line));
  } catch (...) {
  }
}

void log_session_banner(std::string_view tag) noexcept {
  try {
    _write_log("\n" + std::string(70, '='));
    std::string title = PREFIX_() + " === ";
    title += tag;
    title += " @ " + local_time("%Y-%m-%d %H:%M:%S") + " ===";
    _write_log(title);
    _write_log(PREFIX_() + " log file: " + get_log_file());
  } catch (...) {
  }
}

}  // namespace orvex_log
