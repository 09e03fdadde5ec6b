#include "platform/orx_platform_disk.h"

#include "core/orx_text.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace orx::platform {
namespace {

namespace fs = std::filesystem;

struct DiskState {
  std::mutex mu;
  std::optional<WindowsDrives> drives;
  std::function<std::optional<long long>(const std::string&)> fs_type;
  std::function<long long(const std::string&)> free_fn;
};

DiskState& disk() {
  static DiskState* s = new DiskState();  // never destroyed: workers may ask while the process exits
  return *s;
}

std::string process_cwd() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string("/") : p.string();
}

// ---- posix rules ----------------------------------------------------------------------

std::vector<std::string_view> split_on(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::string posix_normpath(std::string_view path) {
  if (path.empty()) return ".";
  int initial = 0;
  if (path.starts_with('/')) initial = (path.starts_with("//") && !path.starts_with("///")) ? 2 : 1;
  std::vector<std::string_view> comps;
  for (std::string_view c : split_on(path, '/')) {
    if (c.empty() || c == ".") continue;
    if (c != ".." || (!initial && comps.empty()) || (!comps.empty() && comps.back() == ".."))
      comps.push_back(c);
    else if (!comps.empty())
      comps.pop_back();
  }
  std::string out(static_cast<std::size_t>(initial), '/');
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (i) out += '/';
    out += comps[i];
  }
  return out.empty() ? "." : out;
}

std::string posix_norm(std::string_view path) {
  if (path.starts_with('/')) return posix_normpath(path);
  std::string joined = process_cwd();
  if (!path.empty()) {
    if (!joined.ends_with('/')) joined += '/';
    joined += path;
  }
  return posix_normpath(joined);
}

// ---- windows rules --------------------------------------------------------------------

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::string slashes_back(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// (drive, rest): "C:" or "\\server\share" as the drive.
std::pair<std::string, std::string> win_splitdrive(std::string_view p) {
  if (p.size() >= 2) {
    const std::string n = slashes_back(p);
    if (n.compare(0, 2, "\\\\") == 0 && (n.size() < 3 || n[2] != '\\')) {
      const std::size_t index = n.find('\\', 2);
      if (index == std::string::npos) return {"", std::string(p)};
      std::size_t index2 = n.find('\\', index + 1);
      if (index2 == index + 1) return {"", std::string(p)};
      if (index2 == std::string::npos) index2 = p.size();
      return {std::string(p.substr(0, index2)), std::string(p.substr(index2))};
    }
    if (n[1] == ':') return {std::string(p.substr(0, 2)), std::string(p.substr(2))};
  }
  return {"", std::string(p)};
}

bool win_isabs(std::string_view s) {
  const std::string head = slashes_back(s.substr(0, 3));
  return head.starts_with('\\') || (head.size() >= 3 && head.compare(1, 2, ":\\") == 0);
}

std::string win_join(std::string_view a, std::string_view b) {
  auto [rd, rp] = win_splitdrive(a);
  auto [pd, pp] = win_splitdrive(b);
  if (!pp.empty() && is_sep(pp[0])) {
    if (!pd.empty() || rd.empty()) rd = pd;
    rp = pp;
  } else if (!pd.empty() && orx::py_lower(pd) != orx::py_lower(rd)) {
    rd = pd;  // another drive: the first path is dropped
    rp = pp;
  } else {
    if (!pd.empty()) rd = pd;
    if (!rp.empty() && !is_sep(rp.back())) rp += '\\';
    rp += pp;
  }
  if (!rp.empty() && !is_sep(rp[0]) && !rd.empty() && rd.back() != ':') return rd + "\\" + rp;
  return rd + rp;
}

std::string win_normpath(std::string_view path) {
  if (path.starts_with("\\\\.\\") || path.starts_with("\\\\?\\")) return std::string(path);
  auto [prefix, rest] = win_splitdrive(slashes_back(path));
  std::string_view p = rest;
  if (p.starts_with('\\')) {
    prefix += '\\';
    while (p.starts_with('\\')) p.remove_prefix(1);
  }
  std::vector<std::string_view> comps = split_on(p, '\\');
  std::size_t i = 0;
  while (i < comps.size()) {
    if (comps[i].empty() || comps[i] == ".") {
      comps.erase(comps.begin() + static_cast<long>(i));
    } else if (comps[i] == "..") {
      if (i > 0 && comps[i - 1] != "..") {
        comps.erase(comps.begin() + static_cast<long>(i - 1), comps.begin() + static_cast<long>(i + 1));
        --i;
      } else if (i == 0 && prefix.ends_with('\\')) {
        comps.erase(comps.begin());
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  if (prefix.empty() && comps.empty()) return ".";
  std::string out = prefix;
  for (std::size_t k = 0; k < comps.size(); ++k) {
    if (k) out += '\\';
    out += comps[k];
  }
  return out;
}

WindowsDrives windows_drives() {
  DiskState& s = disk();
  std::lock_guard lock(s.mu);
  return s.drives.value_or(WindowsDrives{});
}

std::string win_norm(std::string_view path) {
  std::string abs = win_isabs(path) ? std::string(path) : win_join(windows_drives().cwd, path);
  return orx::py_lower(slashes_back(win_normpath(abs)));
}

// Components of a path without empty and "." parts.
std::vector<std::string_view> parts_of(std::string_view rest, char sep) {
  std::vector<std::string_view> out;
  for (std::string_view c : split_on(rest, sep))
    if (!c.empty() && c != ".") out.push_back(c);
  return out;
}

std::string joined(std::string prefix, const std::vector<std::string_view>& parts, std::size_t n, char sep) {
  for (std::size_t i = 0; i < n; ++i) {
    if (i) prefix += sep;
    prefix += parts[i];
  }
  return prefix;
}

std::size_t common_count(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

void set_windows_drives_for_tests(std::optional<WindowsDrives> drives) {
  DiskState& s = disk();
  std::lock_guard lock(s.mu);
  s.drives = std::move(drives);
}

std::string normpath(std::string_view path) {
  return os_profile() == OsProfile::windows ? win_normpath(path) : posix_normpath(path);
}

std::string join_path(std::string_view folder, std::string_view name) {
  if (os_profile() == OsProfile::windows) return win_join(folder, name);
  if (folder.empty() || name.starts_with('/')) return std::string(name);
  std::string out(folder);
  if (!out.ends_with('/')) out += '/';
  return out.append(name);
}

std::string norm_path(std::string_view path) {
  return os_profile() == OsProfile::windows ? win_norm(path) : posix_norm(path);
}

std::optional<std::string> common_path(std::string_view a, std::string_view b) {
  if (os_profile() != OsProfile::windows) {
    if (a.starts_with('/') != b.starts_with('/')) return std::nullopt;
    const auto pa = parts_of(a, '/'), pb = parts_of(b, '/');
    return joined(a.starts_with('/') ? "/" : "", pa, common_count(pa, pb), '/');
  }
  const auto [da, ra] = win_splitdrive(slashes_back(a));
  const auto [db, rb] = win_splitdrive(slashes_back(b));
  const bool abs_a = ra.starts_with('\\'), abs_b = rb.starts_with('\\');
  if (abs_a != abs_b || orx::py_lower(da) != orx::py_lower(db)) return std::nullopt;
  const auto pa = parts_of(ra, '\\'), pb = parts_of(rb, '\\');
  std::vector<std::string> la, lb;
  for (auto c : pa) la.push_back(orx::py_lower(c));
  for (auto c : pb) lb.push_back(orx::py_lower(c));
  std::size_t n = 0;
  while (n < la.size() && n < lb.size() && la[n] == lb[n]) ++n;
  return joined(abs_a ? da + "\\" : da, pa, n, '\\');
}

int drive_type(std::string_view root) {
  if (os_profile() != OsProfile::windows || root.empty()) return 0;
  const WindowsDrives d = windows_drives();
  std::size_t i = 0;
  char32_t letter = orx::next_cp(root, i);
  if (letter >= U'a' && letter <= U'z') letter -= 32;
  const auto it = d.drive_types.find(letter);
  return it == d.drive_types.end() ? 0 : it->second;
}

bool is_remote_mount(const std::string& path) {
  std::function<std::optional<long long>(const std::string&)> probe;
  {
    DiskState& s = disk();
    std::lock_guard lock(s.mu);
    probe = s.fs_type;
  }
  std::error_code ec;
  fs::path p = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), ec).lexically_normal();
  if (ec) return false;
  // A folder about to be made counts by the volume of its nearest existing parent.
  while (!fs::exists(p, ec)) {
    if (!p.has_relative_path()) return false;
    p = p.parent_path();
  }
  std::optional<long long> type;
  if (probe) {
    type = probe(p.string());
  } else {
    struct statfs st {};
    if (::statfs(p.c_str(), &st) == 0) type = static_cast<long long>(st.f_type);
  }
  if (!type) return false;
  switch (static_cast<unsigned long long>(*type) & 0xFFFFFFFFULL) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
      return true;
    default:
      return false;
  }
}

void set_fs_type_for_tests(std::function<std::optional<long long>(const std::string&)> probe) {
  DiskState& s = disk();
  std::lock_guard lock(s.mu);
  s.fs_type = std::move(probe);
}

long long free_bytes(const std::string& folder) {
  std::function<long long(const std::string&)> fn;
  {
    DiskState& s = disk();
    std::lock_guard lock(s.mu);
    fn = s.free_fn;
  }
  if (fn) return fn(folder);
  std::error_code ec;
  const fs::space_info info = fs::space(folder, ec);
  if (ec || info.available == static_cast<std::uintmax_t>(-1)) return -1;
  return static_cast<long long>(info.available);
}

void set_free_bytes_for_tests(std::function<long long(const std::string&)> fn) {
  DiskState& s = disk();
  std::lock_guard lock(s.mu);
  s.free_fn = std::move(fn);
}

}  // namespace orx::platform
