// The file side of the module: the mover, the all-or-nothing move, the checks that keep
// moves inside the project and names within the file system's limit.
#include "ai_project/orvex_aimanage.h"
#include "ai_project/orvex_aimanage_p.h"

#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_folders.h"

#include <atomic>
#include <filesystem>

namespace orvex_aimanage {
namespace {

namespace fs = std::filesystem;

std::atomic<orx::platform::FileMover*>& mover_slot() {
  static std::atomic<orx::platform::FileMover*> m{nullptr};
  return m;
}

orx::platform::FileMover& mover() {
  auto* m = mover_slot().load();
  return m ? *m : orx::platform::system_file_mover();
}

}  // namespace

void set_mover_for_tests(orx::platform::FileMover* m) { mover_slot().store(m); }

std::string join(const std::string& folder, const std::string& name) {
  return folder + std::string(1, orx::platform::path_sep()) + name;
}

std::string cut_bytes(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // not inside a character
  return text.substr(0, n);
}

bool plain_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool plain_folder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

bool really_inside(const std::string& folder, const std::string& path) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  return orvex_aiproject::is_inside(root.string(), real.string());
}

std::string stamp(double now) {
  return orx::platform::local_text(now != 0 ? now : orx::platform::wall_now(), "%Y%m%d_%H%M%S");
}

std::string trash_dir(const std::string& folder) { return join(folder, TRASH_DIR); }

std::string _move_all(const MovePairs& pairs) {
  std::string error;
  std::size_t done = 0;
  for (; done < pairs.size(); ++done) {
    const auto& [source, target] = pairs[done];
    try {
      const fs::path parent = fs::path(target).parent_path();
      if (!parent.empty()) fs::create_directories(parent);
      std::error_code ec;
      if (fs::exists(fs::symlink_status(target, ec))) {
        error = "exists: " + target;
        break;
      }
      mover().move(source, target);
    } catch (const std::exception& e) {
      error = e.what();
      if (error.empty()) error = "move";
      break;
    }
  }
  if (done == pairs.size()) return "";
  while (done > 0) {
    const auto& [source, target] = pairs[--done];
    try {
      mover().move(target, source);
    } catch (const std::exception&) {
      orvex_log::_err("AI images: a move could not be taken back: " + target);
    }
  }
  return error;
}

MovePairs reversed(const MovePairs& pairs) {
  MovePairs back;
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) back.emplace_back(it->second, it->first);
  return back;
}

}  // namespace orvex_aimanage
