// Where LUT files are found: the built-in roots below the programs folders, the catalogue
// of cube files below them, the user's own LUT folders (kept in memory), and the search
// that turns a stored LUT name back into a file.
//
// Paths follow the OS profile in force: the Windows rules (case-insensitive, "\") under the
// windows profile, the posix rules here. The posix profile has no built-in roots.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"

#include "core/orx_text.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_folders.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace orvex_aiadjust {
namespace {

namespace fs = std::filesystem;
using orx::platform::OsProfile;

struct State {
  std::mutex mu;
  std::vector<std::string> own;
  testing::FsProbe probe;
  std::function<std::optional<std::string>(const std::string&)> env;
};
State& state() {
  static auto* s = new State;
  return *s;
}

bool windows() { return orx::platform::os_profile() == OsProfile::windows; }
char sep() { return windows() ? '\\' : '/'; }

int probe(const std::string& path) {
  testing::FsProbe p;
  {
    std::lock_guard lock(state().mu);
    p = state().probe;
  }
  if (p) return p(path);
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return 0;
  return fs::is_directory(st) ? 2 : (fs::is_regular_file(st) ? 1 : 0);
}

std::optional<std::string> env_var(const std::string& name) {
  std::function<std::optional<std::string>(const std::string&)> e;
  {
    std::lock_guard lock(state().mu);
    e = state().env;
  }
  return e ? e(name) : orx::platform::env(name.c_str());
}

std::string normcase(std::string_view p) {
  if (!windows()) return std::string(p);
  std::string out = orx::py_lower(p);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

bool is_abs(std::string_view p) {
  if (!windows()) return p.starts_with('/');
  const auto s = [&](std::size_t i) { return i < p.size() && (p[i] == '\\' || p[i] == '/'); };
  return s(0) || (p.size() >= 3 && p[1] == ':' && s(2));
}

// The absolute form. A relative path under the windows profile takes the profile's current
// folder in its case-normalised form; only keys are compared there, so the case it loses is
// never seen.
std::string abspath(std::string_view p) {
  if (is_abs(p)) return orx::platform::normpath(p);
  return orx::platform::normpath(orx::platform::join_path(orx::platform::norm_path(""), p));
}

std::size_t drive_len(std::string_view p) { return windows() && p.size() >= 2 && p[1] == ':' ? 2 : 0; }

bool is_sep_char(char c) { return c == '/' || (windows() && c == '\\'); }

// The text before the base name, without trailing separators unless it is a root.
std::string folder_part(std::string_view p) {
  const std::size_t d = drive_len(p);
  std::size_t i = p.size();
  while (i > d && !is_sep_char(p[i - 1])) --i;
  std::string_view head = p.substr(d, i - d);
  const std::size_t keep = head.find_last_not_of(windows() ? "/\\" : "/");
  if (keep != std::string_view::npos) head = head.substr(0, keep + 1);
  return std::string(p.substr(0, d)) + std::string(head);
}

std::string base_name(std::string_view p) {
  std::size_t i = p.size();
  const std::size_t d = drive_len(p);
  while (i > d && !is_sep_char(p[i - 1])) --i;
  return std::string(p.substr(i));
}

std::string text_value(const Json& v) {
  if (v.is_null()) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

using Entry = std::pair<std::string, std::string>;

void walk(const std::string& folder, int depth, std::vector<Entry>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;  // a folder that cannot be listed adds nothing
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  std::vector<std::string> subfolders;
  for (const auto& e : entries) {
    const std::string name = e.path().filename().string();
    std::error_code ec2;
    if (e.is_directory(ec2)) {
      // A link to a folder is neither a file nor entered.
      if (!e.is_symlink(ec2) && depth < LUT_DEPTH) subfolders.push_back(name);
      continue;
    }
    if (!detail::lut_extension(name, true)) continue;
    const std::string ext = detail::extension_of(name, true);
    out.emplace_back(name.substr(0, name.size() - ext.size()), orx::platform::join_path(folder, name));
  }
  for (const auto& sub : subfolders) walk(orx::platform::join_path(folder, sub), depth + 1, out);
}

std::vector<std::string> roots_or_builtin(const std::optional<std::vector<std::string>>& roots) {
  return roots ? *roots : lut_roots();
}

}  // namespace

std::vector<std::string> lut_roots() {
  std::vector<std::string> out;
  if (!windows()) return out;
  static const std::vector<std::vector<const char*>> SUBS = {
      {"Corona", "lut"}, {"Chaos", "Corona", "lut"}, {"Corona", "Corona Renderer for 3ds Max", "lut"}};
  std::set<std::string> seen;
  for (const char* var : {"ProgramW6432", "ProgramFiles"}) {
    const std::optional<std::string> v = env_var(var);
    if (!v) continue;
    const std::string base = orx::py_strip(*v);
    if (base.empty()) continue;
    for (const auto& sub : SUBS) {
      std::string path = base;
      for (const char* part : sub) path = orx::platform::join_path(path, part);
      const std::string key = normcase(path);
      if (seen.count(key) || probe(path) != 2) continue;
      seen.insert(key);
      out.push_back(path);
    }
  }
  return out;
}

std::vector<Entry> lut_catalog(const std::optional<std::vector<std::string>>& roots) {
  std::vector<Entry> all;
  for (const std::string& root : roots_or_builtin(roots)) walk(abspath(root), 0, all);
  std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> keyed;
  keyed.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) keyed.push_back({{orx::py_lower(all[i].first), orx::py_lower(all[i].second)}, i});
  // UTF-8 byte order is code point order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Entry> out;
  for (std::size_t i = 0; i < keyed.size() && i < static_cast<std::size_t>(LUT_LIST_MAX); ++i)
    out.push_back(all[keyed[i].second]);
  return out;
}

std::vector<std::string> own_folders() {
  std::lock_guard lock(state().mu);
  return state().own;
}

std::vector<std::string> set_own_folders(const std::vector<Json>& folders) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const Json& v : folders) {
    const std::string text = orx::py_strip(text_value(v));
    if (text.empty()) continue;
    const std::string norm = orx::platform::normpath(text);
    if (!seen.insert(normcase(norm)).second) continue;
    kept.push_back(norm);
    if (kept.size() == static_cast<std::size_t>(LUT_FOLDERS_MAX)) break;
  }
  std::lock_guard lock(state().mu);
  state().own = kept;
  return kept;
}

std::vector<std::string> remember_folder(const std::string& path, const std::optional<std::vector<std::string>>& roots) {
  const std::string folder = folder_part(abspath(path));
  const std::string key = normcase(folder);
  for (const std::string& root : roots_or_builtin(roots)) {
    const std::string rk = normcase(abspath(root));
    std::string stripped = rk;
    while (!stripped.empty() && (stripped.back() == '/' || stripped.back() == '\\')) stripped.pop_back();
    if (key == rk || key.starts_with(stripped + sep())) return own_folders();
  }
  std::vector<Json> next{Json(folder)};
  for (const std::string& f : own_folders()) next.emplace_back(f);
  return set_own_folders(next);
}

std::string find_lut(const std::string& name, const std::optional<std::vector<std::string>>& roots) {
  std::string slashed = name;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::string raw = base_name(slashed);
  const std::string key = orx::py_lower(raw);
  if (key.empty()) return {};
  for (const auto& [title, path] : lut_catalog(roots))
    if (orx::py_lower(base_name(path)) == key) return path;
  if (!detail::lut_extension(key, true)) return {};
  for (const std::string& folder : own_folders()) {
    const std::string candidate = orx::platform::join_path(folder, raw);
    if (probe(candidate) == 1) return candidate;
  }
  return {};
}

void testing::set_fs_probe(FsProbe p) {
  std::lock_guard lock(state().mu);
  state().probe = std::move(p);
}

void testing::set_env(std::function<std::optional<std::string>(const std::string&)> e) {
  std::lock_guard lock(state().mu);
  state().env = std::move(e);
}

}  // namespace orvex_aiadjust
