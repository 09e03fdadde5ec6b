// Export of the chosen image versions into a new dated folder under the project's "export"
// folder, named by set and view, optionally folded to plain letters.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"


#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <map>

namespace orvex_aiproject {

namespace fs = std::filesystem;
using detail::camera_at;
using detail::text_at;

namespace {

// Tries of a free name when another export takes the one just found.
constexpr int CLAIM_TRIES = 50;

std::string local_day(double now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

// A new folder of its own: another export of the same day (this host or another) may take
// the name between the test and the creation, so the creation itself decides.
std::string claim_folder(const std::string& wanted) {
  for (int i = 0; i < CLAIM_TRIES; ++i) {
    const std::string out = _unique(wanted);
    if (fs::create_directory(out)) return out;
  }
  throw orx::OSError(EEXIST, "[Errno 17] File exists: '" + wanted + "'");
}

// Copies `src` into a new file at the first free name; never replaces a file.
void copy_new(const std::string& src, const std::string& wanted) {
  for (int i = 0;; ++i) {
    const std::string target = _unique(wanted);
    try {
      orx::platform::copy_file_synced(src, target, LLONG_MAX - 1);
      return;
    } catch (const orx::OSError& e) {
      if (e.error_number() != EEXIST || i + 1 >= CLAIM_TRIES) throw;
    }
  }
}

}  // namespace

std::string ascii_name(const Json& text) { return detail::without_marks(text_or_empty(text), false); }

std::string export_name(const Json& room, const Json& view, bool ascii_only) {
  const std::string r = orx::py_strip(text_or_empty(room));
  const std::string v = orx::py_strip(text_or_empty(view));
  const bool in_view = detail::casefold(ascii_name(v)).find(detail::casefold(ascii_name(r))) != std::string::npos;
  const std::string name = r.empty() || in_view ? v : r + " - " + v;
  return ascii_only ? ascii_name(name) : name;
}

std::pair<std::vector<Pick>, std::vector<std::string>> in_use_picks(const Json& data, const std::vector<std::string>& cams) {
  std::pair<std::vector<Pick>, std::vector<std::string>> out;
  std::set<std::string> seen;
  for (const std::string& id : cams) {
    if (!seen.insert(id).second) continue;
    const Json& cam = camera_at(data, id);
    if (!cam.is_object() || is_sample(data, id)) continue;
    if (const long long v = current_v(cam); v != 0)
      out.first.emplace_back(id, v);
    else
      out.second.push_back(id);
  }
  return out;
}

ExportResult export_images(const std::string& folder, const Json& data, const std::vector<Pick>& picks,
                           const Json& names, std::optional<double> now, std::optional<bool> ascii_only) {
  const bool ascii = ascii_only.value_or(orx::truthy(field(field(data, "settings"), "export_ascii")));
  std::map<std::string, std::string> rooms;
  for (const Json& space : spaces(data, names))
    for (const Json& id : field(space, "cams")) rooms[text_or_empty(id)] = text_at(space, "name");

  struct Item {
    std::string name, folded, source;
  };
  std::vector<Item> items;
  for (const auto& [id, v] : picks) {
    const Json& cam = camera_at(data, id);
    if (!cam.is_object() || is_sample(data, id)) continue;
    std::string source = version_path(folder, data, id, v);
    if (source.empty()) continue;
    std::string view = text_at(names, id);
    if (view.empty()) view = text_at(cam, "name");
    if (view.empty()) view = text_at(cam, "folder");
    std::string name = export_name(rooms[id], view, ascii);
    items.push_back({name, detail::casefold(name), std::move(source)});
  }

  // A source that went away since its version was found is left out, not counted.
  long long total = 0;
  std::erase_if(items, [&](const Item& item) {
    std::error_code ec;
    const auto size = fs::file_size(item.source, ec);
    if (ec) return true;
    total += static_cast<long long>(size);
    return false;
  });
  if (items.empty()) return {"", 0, "empty"};
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.folded < b.folded; });
  if (!enough_space(folder, total)) return {"", 0, "space"};

  const double when = now.value_or(orx::platform::wall_now());
  std::string out;
  try {
    const std::string exports = folder + "/export";
    fs::create_directories(exports);
    out = claim_folder(exports + "/" + local_day(when));
    for (const Item& item : items)
      copy_new(item.source, out + "/" + safe_name(item.name) + extension_of(file_name_of(item.source)));
  } catch (const std::exception& e) {
    orvex_log::_err("Export failed: " + std::string(e.what()));
    return {out, 0, "write"};
  }
  orvex_log::_dbg("AI project export: " + std::to_string(items.size()) + " images");
  return {out, static_cast<long long>(items.size()), ""};
}

ProjectResult set_export_ascii(const std::string& folder, bool flag) {
  return update_project(folder, [&](Json& data) {
    Json& settings = data["settings"];
    if (field(settings, "export_ascii") == Json(flag)) return false;
    settings["export_ascii"] = flag;
    return true;
  });
}

}  // namespace orvex_aiproject
