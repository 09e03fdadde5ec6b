#include "scene/orvex_environment.h"

#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"

#include <filesystem>
#include <system_error>

namespace orvex_environment {

using orvex_runtime::rt;
using orx::Json;

namespace {

bool is_file(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string stored_text(const Json& app_data, const char* key) {
  const Json v = orx::get(app_data, key);
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

// The file name of a stored path, written with either separator.
std::string file_name(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::optional<std::string> resolve_hdri_path(const Json& app_data) {
  try {
    const std::string path = stored_text(app_data, "env_hdri_path");
    if (is_file(path)) return path;
    std::string name = stored_text(app_data, "env_hdri_filename");
    if (name.empty()) name = file_name(path);
    if (name.empty() || !orvex_runtime::HAS_MAX()) return std::nullopt;

    const orvex_runtime::HostValue found = rt.get("mapPaths").get("getFullFilePath").call(name);
    const std::string full = found.is_string() ? found.as_string() : std::string();
    if (!is_file(full)) return std::nullopt;
    orvex_log::_dbg("resolve_hdri_path: '" + name + "' found via mapPaths -> " + full);
    return full;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace orvex_environment
