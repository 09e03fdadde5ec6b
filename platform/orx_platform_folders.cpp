#include "platform/orx_platform_folders.h"

#include "platform/orx_platform.h"

#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace orx::platform {
namespace {

struct Overrides {
  std::mutex mu;
  std::optional<OsProfile> profile;
  EnvLookup env;
};
Overrides& overrides() {
  static auto* o = new Overrides;
  return *o;
}

std::string join(const std::string& base, const char* leaf, char sep) {
  if (base.empty()) return leaf;
  if (base.back() == sep || base.back() == '/') return base + leaf;
  return base + sep + leaf;
}

std::string passwd_field(bool home) {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::string buf(16384, '\0');
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return {};
  const char* v = home ? pw.pw_dir : pw.pw_name;
  return v ? v : "";
}

}  // namespace

OsProfile os_profile() {
  auto& o = overrides();
  std::lock_guard lock(o.mu);
  return o.profile.value_or(OsProfile::posix);
}

char path_sep(OsProfile p) { return p == OsProfile::windows ? '\\' : '/'; }

KnownFolders::KnownFolders(OsProfile profile, EnvLookup env) : profile_(profile), env_(std::move(env)) {
  if (!env_) env_ = [](const std::string& name) { return platform::env(name.c_str()); };
}

std::optional<std::string> KnownFolders::var(const char* name) const {
  auto v = env_(name);
  if (!v || v->empty()) return std::nullopt;
  return v;
}

std::string KnownFolders::home() const {
  if (auto h = var("HOME")) return *h;
  if (profile_ == OsProfile::windows) {
    if (auto u = var("USERPROFILE")) return *u;
    return ".";
  }
  std::string h = passwd_field(true);
  return h.empty() ? "." : h;
}

std::string KnownFolders::local_app_data() const {
  if (auto v = var("LOCALAPPDATA")) return *v;
  if (profile_ == OsProfile::windows) return home();
  if (auto x = var("XDG_DATA_HOME"); x && x->front() == '/') return *x;  // relative XDG values are ignored
  return join(join(home(), ".local", '/'), "share", '/');
}

std::string KnownFolders::app_data() const {
  if (auto v = var("APPDATA")) return *v;
  if (profile_ == OsProfile::windows) return home();
  if (auto x = var("XDG_CONFIG_HOME"); x && x->front() == '/') return *x;
  return join(home(), ".config", '/');
}

std::string KnownFolders::user_name() const {
  if (profile_ == OsProfile::windows) return var("USERNAME").value_or("");
  if (auto u = var("USER")) return *u;
  if (auto u = var("LOGNAME")) return *u;
  return passwd_field(false);
}

std::string KnownFolders::computer_name() const {
  if (profile_ == OsProfile::windows) return var("COMPUTERNAME").value_or("");
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

KnownFolders known_folders() {
  EnvLookup env;
  {
    auto& o = overrides();
    std::lock_guard lock(o.mu);
    env = o.env;
  }
  return KnownFolders(os_profile(), std::move(env));
}

void set_os_profile_for_tests(std::optional<OsProfile> profile) {
  auto& o = overrides();
  std::lock_guard lock(o.mu);
  o.profile = profile;
}

void set_env_for_tests(EnvLookup env) {
  auto& o = overrides();
  std::lock_guard lock(o.mu);
  o.env = std::move(env);
}

}  // namespace orx::platform
