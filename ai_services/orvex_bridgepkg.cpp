// Root folder, channel, manifest address, installed version and the WebView2 probe of the
// bridge package installer.
#include "ai_services/orvex_bridgepkg.h"

#include "ai_services/orvex_flow.h"
#include "core/orx_text.h"
#include "platform/orx_platform_folders.h"
#include "updater/orvex_updater.h"

#include <mutex>

namespace orvex_bridgepkg {
namespace {

struct State {
  std::mutex mu;
  std::string root;
  std::shared_ptr<const orx::platform::Registry> registry;
};
State& state() {
  static auto* s = new State;  // left alive: worker threads may still ask at exit
  return *s;
}

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  const char sep = orx::platform::path_sep();
  return a.back() == sep || a.back() == '/' ? a + b : a + sep + b;
}

}  // namespace

void set_root(const std::string& path) {
  std::lock_guard lock(state().mu);
  state().root = path;
}

std::string root() {
  {
    std::lock_guard lock(state().mu);
    if (!state().root.empty()) return state().root;
  }
  return orvex_flow::bridge_root();
}

std::string channel() {
  return orvex_updater::channel() == orvex_updater::TEST_CHANNEL ? std::string(orvex_updater::TEST_CHANNEL)
                                                                 : "stable";
}

std::string manifest_url(const std::string& ch) {
  return orvex_updater::base() + "/" + PRODUCT + "/bridge/" + (ch.empty() ? channel() : ch) + "/bridge.json";
}

Json _read_json(const std::string& path) {
  const Json v = orvex_flow::_read_json(path, Json::object());
  return v.is_object() ? v : Json::object();
}

std::optional<Json> installed() {
  const Json cur = _read_json(join(root(), orvex_flow::BRIDGE_CURRENT));
  const Json v = orx::get(cur, "version");
  const std::string version = v.is_null() ? "" : v.is_string() ? v.get<std::string>() : orx::text_of(v);
  if (!orvex_flow::bridge_version_text(version)) return std::nullopt;
  return orvex_flow::bridge_complete(join(root(), version), version);
}

void set_registry_for_tests(std::shared_ptr<const orx::platform::Registry> registry) {
  std::lock_guard lock(state().mu);
  state().registry = std::move(registry);
}

std::string webview2_version() {
  std::shared_ptr<const orx::platform::Registry> reg;
  {
    std::lock_guard lock(state().mu);
    reg = state().registry;
  }
  if (!reg) reg = orx::platform::system_registry();
  if (!reg->present()) return "";
  using orx::platform::Hive;
  const std::pair<Hive, std::string> places[] = {
      {Hive::local_machine, std::string("SOFTWARE\\WOW6432Node\\") + WEBVIEW2_KEY},
      {Hive::local_machine, std::string("SOFTWARE\\") + WEBVIEW2_KEY},
      {Hive::current_user, std::string("Software\\") + WEBVIEW2_KEY},
  };
  for (const auto& [hive, path] : places) {
    std::optional<orx::platform::RegValue> value;
    try {
      value = reg->read(hive, path, "pv");
    } catch (const std::exception&) {
      continue;  // refused: the next place may answer
    }
    if (!value || value->type != orx::platform::RegType::sz) continue;
    const auto* text = std::get_if<std::string>(&value->data);
    if (!text) continue;
    const std::string pv = orx::py_strip(*text);
    if (!pv.empty() && pv != "0.0.0.0") return pv;
  }
  return "";
}

bool sign_in_ok() {
  if (orx::platform::os_profile() != orx::platform::OsProfile::windows) return true;
  return !webview2_version().empty();
}

}  // namespace orvex_bridgepkg
