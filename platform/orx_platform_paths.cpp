#include "platform/orx_platform_paths.h"

#include "core/orx_text.h"

#include <filesystem>
#include <mutex>
#include <vector>

namespace orx::platform {

namespace {

std::mutex g_mu;
std::optional<PathRules> g_rules;

bool is_sep(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

// Windows: the drive or share part ("C:", "\\\\server\\share") and the rest.
std::pair<std::string, std::string> split_drive(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':') return {std::string(p.substr(0, 2)), std::string(p.substr(2))};
  if (p.size() >= 2 && is_sep(p[0], true) && is_sep(p[1], true)) {
    std::size_t server_end = 2;
    while (server_end < p.size() && !is_sep(p[server_end], true)) ++server_end;
    std::size_t share_end = server_end + 1;
    while (share_end < p.size() && !is_sep(p[share_end], true)) ++share_end;
    if (server_end < p.size()) {
      share_end = std::min(share_end, p.size());
      return {std::string(p.substr(0, share_end)), std::string(p.substr(share_end))};
    }
  }
  return {"", std::string(p)};
}

bool is_absolute(std::string_view p, bool windows) {
  if (!windows) return !p.empty() && p[0] == '/';
  const std::string rest = split_drive(p).second;
  return !rest.empty() && is_sep(rest[0], true);
}

// Collapses doubled separators, "." and ".." steps of a rooted or relative path.
std::string normalise(std::string_view path, bool windows) {
  const char sep = windows ? '\\' : '/';
  std::string drive;
  std::string_view rest = path;
  std::string holder;
  if (windows) {
    auto [d, r] = split_drive(path);
    drive = d;
    for (char& c : drive)
      if (c == '/') c = '\\';
    holder = r;
    rest = holder;
  }
  const bool rooted = !rest.empty() && is_sep(rest[0], windows);
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!rooted) parts.push_back("..");
    } else {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (char c : rest) {
    if (is_sep(c, windows)) flush();
    else cur += c;
  }
  flush();
  std::string out = drive;
  if (rooted) out += sep;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  if (out.empty()) out = ".";
  return out;
}

}  // namespace

PathRules path_rules() {
  std::lock_guard lk(g_mu);
  return g_rules.value_or(PathRules{});
}

void set_path_rules_for_tests(std::optional<PathRules> rules) {
  std::lock_guard lk(g_mu);
  g_rules = std::move(rules);
}

std::string join_path(std::string_view folder, std::string_view name) {
  const bool win = path_rules().windows;
  if (folder.empty() || is_absolute(name, win) || (win && !split_drive(name).first.empty())) return std::string(name);
  std::string out(folder);
  if (!is_sep(out.back(), win) && !(win && out.size() == 2 && out[1] == ':')) out += win ? '\\' : '/';
  out += name;
  return out;
}

std::string canonical_path(std::string_view path) {
  const PathRules rules = path_rules();
  if (rules.windows) {
    std::string p(path);
    if (!is_absolute(p, true)) p = join_path(rules.cwd, p);
    std::string out = normalise(p, true);
    for (char& c : out)
      if (c == '/') c = '\\';
    return py_lower(out);
  }
  std::string p(path);
  if (!is_absolute(p, false)) {
    std::error_code ec;
    const std::string cwd = rules.cwd.empty() ? std::filesystem::current_path(ec).string() : rules.cwd;
    p = join_path(cwd, p);
  }
  return normalise(p, false);
}

}  // namespace orx::platform
