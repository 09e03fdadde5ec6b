// Prompt source images: a copy of the picture a prompt was written from, kept in the camera's
// "_src" folder under the local time of saving, found again by name or by time. Every path is
// confined to the project folder as the file system resolves it: a "_src" folder or a file
// that is a symbolic link is neither written through nor returned.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_fileops.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <tuple>

namespace orvex_aiproject {
namespace {

namespace fs = std::filesystem;
namespace pf = orx::platform;

constexpr int kNameTries = 100;

bool is_link(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool is_plain_file(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when `path` exists, is reached through no link at the "_src" level or below, and its
// resolved form lies inside the resolved project folder.
bool resolved_inside(const std::string& folder, const std::string& path) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path real = fs::canonical(path, ec);
  if (ec) return false;
  const std::string r = root.string(), p = real.string();
  return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/';
}

std::string join_path(const std::string& a, std::string_view b) { return (fs::path(a) / fs::path(b)).string(); }

// The source folder of a camera, or "" when the camera has none or the folder is unsafe to use.
std::string source_folder(const std::string& folder, const Json& data, const std::string& ai_id) {
  if (folder.empty() || !orx::truthy(data)) return "";
  const std::string dir = camera_dir(folder, data, ai_id);
  return dir.empty() ? "" : join_path(dir, SOURCE_DIR);
}

// The path when it names a regular file that is safe to hand on, else "".
std::string safe_file(const std::string& folder, const std::string& src_dir, const std::string& path) {
  if (!is_inside(folder, path) || is_link(src_dir) || !is_plain_file(path)) return "";
  return resolved_inside(folder, path) ? path : "";
}

}  // namespace

std::pair<std::string, std::string> save_prompt_source(const std::string& folder, const std::string& ai_id,
                                                       std::string_view image_bytes, std::string_view ext_in,
                                                       double now) {
  if (image_bytes.empty()) return {"", "missing"};
  const std::string ext = one_of(ext_in, IMAGE_EXTS) ? std::string(ext_in) : ".jpg";
  const ProjectResult read = read_project(folder);
  if (!read.error.empty()) return {"", read.error};
  const std::string dir = camera_dir(folder, *read.record, ai_id);
  if (dir.empty()) return {"", "camera"};
  const std::string src_dir = join_path(dir, SOURCE_DIR);
  if (!is_inside(folder, src_dir) || !enough_space(folder, Json(static_cast<long long>(image_bytes.size()))))
    return {"", "space"};
  const std::string stamp = pf::local_text(now != 0 ? now : pf::wall_now(), "%Y%m%d_%H%M%S");
  std::string tmp;
  try {
    std::error_code ec;
    fs::create_directories(src_dir, ec);
    if (ec) throw orx::OSError(ec.value(), "[Errno " + std::to_string(ec.value()) + "] " + ec.message() + ": '" + src_dir + "'");
    if (is_link(src_dir) || !resolved_inside(folder, src_dir)) return {"", "space"};
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
      const std::string path = _unique(join_path(src_dir, "src_" + stamp + ext));
      tmp = path + "." + new_space_id() + ".tmp";
      pf::write_new_synced(tmp, image_bytes);
      try {
        pf::rename_noreplace(tmp, path);
      } catch (const orx::OSError& e) {
        if (e.error_number() != EEXIST) throw;
        fs::remove(tmp, ec);  // another writer took the name meanwhile: the next free one
        tmp.clear();
        continue;
      }
      tmp.clear();
      pf::fsync_folder(src_dir);
      return {fs::path(path).filename().string(), ""};
    }
    throw orx::OSError(EEXIST, "[Errno 17] File exists: '" + src_dir + "'");
  } catch (const orx::OSError& e) {
    if (!tmp.empty()) {
      std::error_code ec;
      fs::remove(tmp, ec);
    }
    orvex_log::_err("AI prompt source not copied: " + std::string(e.what()));
    return {"", "write"};
  }
}

std::string source_before(const std::string& folder, const Json& data, const std::string& ai_id, double when) {
  static const QRegularExpression stamp_re("^src_(\\d{8}_\\d{6})(?:_(\\d+))?\\.[A-Za-z]+$");
  const std::string src_dir = source_folder(folder, data, ai_id);
  std::error_code ec;
  if (src_dir.empty() || when == 0 || is_link(src_dir) || !fs::is_directory(src_dir, ec)) return "";
  std::string best;
  std::optional<std::pair<double, long long>> best_key;
  for (const auto& entry : fs::directory_iterator(src_dir, ec)) {
    const std::string name = entry.path().filename().string();
    const QRegularExpressionMatch m = stamp_re.match(QString::fromStdString(name));
    if (!m.hasMatch() || !one_of(extension_of(name), IMAGE_EXTS)) continue;
    const std::string s = m.captured(1).toStdString();
    const std::optional<double> t =
        pf::local_epoch(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)),
                        std::stoi(s.substr(9, 2)), std::stoi(s.substr(11, 2)), std::stoi(s.substr(13, 2)));
    if (!t) continue;
    long long n = 1;
    if (m.hasCaptured(2)) {
      bool ok = false;
      n = m.captured(2).toLongLong(&ok);
      if (!ok) continue;
    }
    const std::pair<double, long long> key{*t, n};
    if (*t <= when + 1 && (!best_key || key > *best_key)) {
      best = name;
      best_key = key;
    }
  }
  if (best.empty()) return "";
  return safe_file(folder, src_dir, join_path(src_dir, best));
}

std::string prompt_source_path(const std::string& folder, const Json& data, const std::string& ai_id, const Json& name) {
  const std::string file = file_name_of(name.is_null() ? "" : text_form(name));
  const std::string src_dir = source_folder(folder, data, ai_id);
  if (file.empty() || src_dir.empty() || file == "." || file == "..") return "";
  return safe_file(folder, src_dir, join_path(src_dir, file));
}

}  // namespace orvex_aiproject
