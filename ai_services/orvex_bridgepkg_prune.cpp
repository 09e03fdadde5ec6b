// Removing old bridge versions: never the current one, never one a running program lives in.
#include "ai_services/orvex_bridgepkg.h"

#include "ai_services/orvex_flow.h"
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "updater/orvex_updater.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace orvex_bridgepkg {
namespace {

namespace fs = std::filesystem;

std::atomic<orx::platform::FileMover*>& mover_slot() {
  static std::atomic<orx::platform::FileMover*> m{nullptr};
  return m;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void set_mover_for_tests(orx::platform::FileMover* m) { mover_slot().store(m); }

orx::platform::FileMover& mover() {
  auto* m = mover_slot().load();
  return m ? *m : orx::platform::system_file_mover();
}

void _drop_folder(const std::string& path) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  fs::remove_all(path, ec);
  if (ec) orvex_log::_dbg("Could not remove " + path + ": " + ec.message());
}

std::vector<std::string> prune(int keep) {
  const std::string base = root();
  const Json v = orx::get(_read_json((fs::path(base) / orvex_flow::BRIDGE_CURRENT).string()), "version");
  const std::string current = v.is_string() ? v.get<std::string>() : v.is_null() ? "" : orx::text_of(v);

  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) return {};

  auto is_folder = [&](const std::string& name) {
    std::error_code e;
    return fs::is_directory(fs::symlink_status(fs::path(base) / name, e));  // a link is never followed
  };
  for (const auto& name : names)
    if (ends_with(name, ".old") && is_folder(name)) _drop_folder((fs::path(base) / name).string());

  std::vector<std::string> found, others;
  for (const auto& name : names)
    if (orvex_flow::bridge_version_text(name) && is_folder(name)) found.push_back(name);
  for (const auto& name : found)
    if (name != current) others.push_back(name);
  std::stable_sort(others.begin(), others.end(), [](const std::string& a, const std::string& b) {
    return orvex_updater::_vparts(a) > orvex_updater::_vparts(b);
  });
  const bool has_current = std::find(found.begin(), found.end(), current) != found.end();
  const std::size_t skip = static_cast<std::size_t>(std::max(0, has_current ? keep - 1 : keep));

  std::vector<std::string> removed;
  for (std::size_t i = skip; i < others.size(); ++i) {
    const std::string path = (fs::path(base) / others[i]).string();
    // A rename on Linux does not fail for a folder a running bridge lives in: ask first.
    if (mover().in_use(path)) continue;
    _drop_folder(path + ".old");
    try {
      mover().move(path, path + ".old");
    } catch (const orx::OSError&) {
      continue;
    }
    _drop_folder(path + ".old");
    removed.push_back(others[i]);
  }
  return removed;
}

}  // namespace orvex_bridgepkg
