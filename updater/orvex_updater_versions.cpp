// Install root, installed and staged versions, the stuck-update question, the update
// channel, version order and the download address policy.
#include "updater/orvex_updater.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_net.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex_updater {
namespace {

std::string module_path() {
  const auto seams = testing::current();
  return seams->module_path ? *seams->module_path : orx::platform::ModuleInfo::module_path();
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::shared_ptr<const orx::platform::Registry> registry() {
  const auto seams = testing::current();
  return seams->registry ? seams->registry : orx::platform::system_registry();
}

std::optional<std::string> env(const char* name) {
  const auto seams = testing::current();
  return seams->env ? seams->env(name) : orx::platform::env(name);
}

}  // namespace

std::string install_root() {
  try {
    const std::string file = module_path();
    if (file.empty()) return {};
    const fs::path root = fs::absolute(fs::path(file)).lexically_normal().parent_path().parent_path();
    if (is_file(root / "version.txt") && is_file(root / std::string(BOOT_SCRIPT))) return root.string();
  } catch (const std::exception&) {
  }
  return {};
}

std::string _read_version(const std::string& folder) {
  try {
    std::ifstream in(fs::path(folder) / "version.txt", std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return {};
    const std::string text = ss.str();
    if (!orx::is_valid_utf8(text)) return {};
    return orx::py_strip(text);
  } catch (const std::exception&) {
    return {};
  }
}

std::string installed_version() {
  const std::string root = install_root();
  std::string v = root.empty() ? std::string() : _read_version(root);
  if (!v.empty()) return v;
  v = state().app;
  return v.empty() ? "0.0.0" : v;
}

std::string staged_version() {
  const std::string root = install_root();
  if (root.empty()) return {};
  return _read_version((fs::path(root) / std::string(PENDING)).string());
}

bool _macro_reported() {
  using Kind = orvex_runtime::HostValue::Kind;
  try {
    const orvex_runtime::HostValue v = orvex_runtime::rt.execute("g_ORX_PENDING_NOTICE == true");
    switch (v.kind()) {
      case Kind::None: return false;
      case Kind::Bool: return v.as_bool();
      case Kind::Int:
      case Kind::Double: return v.as_number() != 0;
      case Kind::String: return !v.as_string().empty();
      case Kind::Array: return !v.as_array().empty();
      default: return true;
    }
  } catch (...) {
    return false;
  }
}

std::string stuck_staged() {
  if (state().stuck_checked.value_or(false)) return {};
  detail_::set_stuck_checked();
  const std::string staged = staged_version();
  if (staged.empty() || !newer(staged, installed_version())) return {};
  if (_macro_reported()) return {};
  return staged;
}

// ---- Channel ------------------------------------------------------------------------------

std::string _registry_channel() {
  try {
    const auto reg = registry();
    if (!reg->present()) return {};
    const auto value = reg->read(orx::platform::Hive::current_user, REG_KEY, REG_CHANNEL_VALUE);
    if (!value || value->type != orx::platform::RegType::sz) return {};
    if (const auto* text = std::get_if<std::string>(&value->data)) return *text;
  } catch (const std::exception&) {
  }
  return {};
}

void _note(std::string_view msg) {
  const std::string line = "[ORX] " + std::string(msg);
  try {
    orx::platform::console_line(line);
  } catch (...) {
  }
  orvex_log::_write_log(line);
}

bool _test_channel() {
  if (_registry_channel() == TEST_CHANNEL) {
    if (state().test_override.value_or(false)) return true;
    detail_::set_test_override(true);
    _note("OTA test channel active: HKCU\\" + std::string(REG_KEY) + " " + std::string(REG_CHANNEL_VALUE) +
          " = test -> camera/test/version.json");
    return true;
  }
  detail_::set_test_override(false);
  if (env(std::string(TEST_CHANNEL_ENV).c_str()).value_or("") != TEST_CHANNEL) return false;
  const auto core = _core();
  if (!core) return false;
  return std::to_string(core->RELEASE.value_or(1)) == "0";
}

std::string channel() {
  if (_test_channel()) return std::string(TEST_CHANNEL);
  return channel(std::string_view());
}

std::string channel(std::string_view version) {
  const std::string v = version.empty() ? installed_version() : std::string(version);
  return v.rfind("0.", 0) == 0 ? "beta" : "stable";
}

std::string manifest_url(std::string_view ch) {
  return base() + "/" + std::string(PRODUCT) + "/" + std::string(ch) + "/version.json";
}

std::string manifest_url() { return manifest_url(channel()); }

// ---- Versions -----------------------------------------------------------------------------

std::vector<long long> _vparts(std::string_view version) {
  const std::string_view head = version.substr(0, version.find('-'));
  std::vector<long long> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = head.find('.', start);
    const std::string_view piece = head.substr(start, dot == std::string_view::npos ? dot : dot - start);
    const auto n = orx::py_int(orx::Json(std::string(piece)));
    parts.push_back(n && *n >= 0 ? *n : 0);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  while (parts.size() < 3) parts.push_back(0);
  return parts;
}

bool newer(std::string_view a, std::string_view b) {
  std::vector<long long> x = _vparts(a), y = _vparts(b);
  const std::size_t n = std::max(x.size(), y.size());
  x.resize(n, 0);
  y.resize(n, 0);
  return x > y;
}

bool allowed(std::string_view url) {
  if (url.empty()) return false;
  try {
    const auto parts = orx::platform::split_url(url);
    if (!parts) return false;
    if (orx::py_lower(parts->scheme) != "https") return false;
    const std::string host = orx::py_lower(parts->host);
    bool known = false;
    for (const std::string& h : hosts()) known = known || host == h;
    if (!known) return false;
    if (!parts->user.empty() || !parts->password.empty()) return false;
    const auto seams = testing::current();
    const long port_ok = seams->port.value_or(443);
    return !parts->port || *parts->port == port_ok;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orvex_updater
