// Thumbnail cache files: the per-camera cache name, scene-scope folder names and ids, and the
// store that keeps thumbnails across sessions by scene file and camera view, with its trim and
// its pruning of old sessions and old kept files. Walks never step through links.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_owned.h"
#include "scene/orvex_core_scene.h"

#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace orvex_controllers {

ThumbnailServices& thumbnail_services();

namespace {

ThumbnailServices& services() { return thumbnail_services(); }

std::optional<ThumbnailSignature> signature_of(Handle handle) {
  if (services().signature) return services().signature(handle);
  try {
    return orvex_core::camera_thumbnail_signature(handle);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

fs::file_status entry_status(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec);
}

std::string read_regular_file(const std::string& path) {
  if (!fs::is_regular_file(entry_status(path))) throw orx::OSError(2, "not a file: '" + path + "'");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw orx::OSError(errno, "cannot open '" + path + "'");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw orx::OSError(errno, "cannot read '" + path + "'");
  return std::move(bytes).str();
}

bool is_session_name(const std::string& name) {
  return name.size() == 32 &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Deletes a folder tree bottom-up: files and links go as entries, real folders are walked.
// A subfolder that cannot be listed is passed over; its parent then fails to go.
void remove_tree(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> subfolders;
  std::vector<fs::path> others;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    (fs::is_directory(entry_status(it->path())) ? subfolders : others).push_back(it->path());
  }
  if (ec) return;
  for (const auto& sub : subfolders) remove_tree(sub);
  for (const auto& f : others) fs::remove(f);  // throws fs::filesystem_error
  fs::remove(folder);
}

}  // namespace

std::string ThumbnailController::cache_path(const std::string& folder, Handle handle) {
  return orx::platform::join_path(folder, "orx_thumb_" + std::to_string(handle) + ".png");
}

bool ThumbnailController::preview_on() {
  try {
    return services().preview_on ? services().preview_on() : false;
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<std::string> ThumbnailController::_canonical_identity(const std::optional<std::string>& raw) {
  const std::string s = orx::py_strip(raw.value_or(""));
  if (s.empty()) return std::nullopt;
  const std::string upper = QString::fromStdString(s).toUpper().toStdString();
  if (upper == "UNSAVED" || upper == "MOCK") return upper;
  return orx::py_casefold(orx::platform::norm_path(s));
}

std::string ThumbnailController::scope_folder_name(long long epoch, const std::string& identity) {
  const std::string text = std::to_string(epoch) + "|" + identity;
  const QByteArray hex =
      QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex();
  return "scene_" + hex.left(20).toStdString();
}

std::string ThumbnailController::new_id() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

void ThumbnailController::secure_root(const std::string& root) { orx::platform::ensure_owned_folder(root); }

std::string ThumbnailController::_seed(const std::string& keep_root, const std::string& scope_dir, Handle handle) {
  const auto sig = signature_of(handle);
  if (!sig) return {};
  const std::string source = keep_root + sig->first + "/" + sig->second + ".png";
  if (!fs::is_regular_file(entry_status(source))) return {};
  const std::string dest = cache_path(scope_dir, handle);
  try {
    // A unique temporary beside the destination, renamed over it: a reader never sees half a PNG.
    orx::platform::atomic_write(dest, read_regular_file(source));
    try {
      orx::platform::set_entry_times(source, orx::platform::wall_now());
    } catch (const orx::OSError&) {
    }
    return dest;
  } catch (const std::exception& e) {
    orvex_log::_err("Thumbnail reuse failed for " + std::to_string(handle) + ": " + e.what());
    return {};
  }
}

void ThumbnailController::_keep(const std::string& keep_root, Handle handle, const std::string& path) {
  if (path.empty() || !fs::is_regular_file(entry_status(path))) return;
  if (preview_on()) return;
  const auto sig = signature_of(handle);
  if (!sig) return;
  try {
    const std::string folder = keep_root + sig->first;
    orx::platform::ensure_owned_folder(folder);
    orx::platform::atomic_write(folder + "/" + sig->second + ".png", read_regular_file(path));
    _trim_persist(folder);
  } catch (const std::exception& e) {
    orvex_log::_err("Thumbnail keep failed for " + std::to_string(handle) + ": " + e.what());
  }
}

void ThumbnailController::_trim_persist(const std::string& folder) {
  try {
    std::vector<std::pair<double, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        files.emplace_back(0.0, entry.path().string());
      }
    }
    if (files.size() <= static_cast<std::size_t>(PERSIST_MAX)) return;
    for (auto& [when, path] : files) when = orx::platform::entry_mtime(path);
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = PERSIST_MAX; i < files.size(); ++i) fs::remove(files[i].second);
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("Thumbnail keep trim skipped: ") + e.what());
  }
}

void ThumbnailController::_prune_cache(const std::string& root) {
  const double now = orx::platform::wall_now();
  std::vector<fs::path> entries;
  try {
    for (const auto& entry : fs::directory_iterator(root)) entries.push_back(entry.path());
  } catch (const std::exception&) {
    return;
  }
  for (const auto& path : entries) {
    const std::string name = path.filename().string();
    try {
      if (!is_session_name(name) || !fs::is_directory(entry_status(path))) continue;
      if (now - orx::platform::entry_mtime(path.string()) <= SESSION_DAYS * 86400.0) continue;
      remove_tree(path);
    } catch (const std::exception& e) {
      orvex_log::_dbg("Thumbnail cache prune skipped " + name + ": " + e.what());
    }
  }
  const fs::path keep_root = fs::path(root) / "persist";
  if (!fs::is_directory(entry_status(keep_root))) return;
  try {
    // The iterator never enters a linked folder; linked entries are judged by their own time.
    for (fs::recursive_directory_iterator it(keep_root), end; it != end; ++it) {
      if (fs::is_directory(entry_status(it->path()))) continue;
      if (now - orx::platform::entry_mtime(it->path().string()) > PERSIST_DAYS * 86400.0) fs::remove(it->path());
    }
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("Thumbnail keep prune skipped: ") + e.what());
  }
}

}  // namespace orvex_controllers
