// Taking the host's frame-window image as a camera's test render: automatically after a
// "take" verdict, from the status line's offer, or on the user's request for a chosen camera.
#include "scene/orvex_maxrender.h"
#include "scene/orvex_maxrender_p.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_fileops.h"
#include "scene/orvex_batch.h"

#include <QImage>
#include <QString>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex_maxrender {

using namespace detail;
using orvex_runtime::HAS_MAX;
using orvex_runtime::HostValue;
using orvex_runtime::rt;
namespace fs = std::filesystem;

namespace {

constexpr const char* CORONA_DUMP =
    "(local b = CoronaRenderer.CoronaFp.getVfbContent 0 true false; if b == undefined then false else "
    "(b.filename = \"%s\"; save b; close b; true))";
constexpr const char* GENERIC_DUMP =
    "(local b = getLastRenderedImage(); if b == undefined then false else (b.filename = \"%s\"; save b; close b; "
    "true))";

[[noreturn]] void raise_os(int err, const std::string& path) {
  throw orx::OSError(err, "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'");
}

void remove_quietly(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

void status(WatchHost* host, std::string_view key, const std::string& cam = "") { host->show_status(cam_text(key, cam)); }

}  // namespace

namespace detail {

void make_private_folder(const std::string& path) {
  const fs::path folder = fs::absolute(path);
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) raise_os(errno, it->string());
  // Opened without following a link, so what is checked is what the name holds.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) raise_os(errno, folder.string());
  struct stat sb {};
  const bool own = ::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::geteuid() &&
                   ((sb.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
  ::close(fd);
  if (!own) raise_os(EACCES, folder.string());
}

}  // namespace detail

bool _one_colour(const std::string& path) {
  const QImage img = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
  if (img.isNull() || img.width() == 0 || img.height() == 0) return false;
  const QRgb first = img.pixel(0, 0);
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (line[x] != first) return false;
  }
  return true;
}

bool read_frame_window(const std::string& bmp_path) {
  if (!HAS_MAX()) return false;
  // Inside a MAXScript string literal: each backslash doubled, double quotes dropped.
  std::string target;
  for (const char c : bmp_path) {
    if (c == '"') continue;
    target += c;
    if (c == '\\') target += c;
  }
  std::vector<std::string> scripts;
  if (_renderer() == "corona") scripts.push_back(CORONA_DUMP);
  scripts.push_back(GENERIC_DUMP);
  for (std::string script : scripts) {
    script.replace(script.find("%s"), 2, target);
    try {
      remove_quietly(bmp_path);
      const HostValue done = rt.execute(script);
      std::error_code ec;
      if (done == HostValue(true) && fs::is_regular_file(bmp_path, ec) && fs::file_size(bmp_path, ec) > 0 && !ec)
        return true;
    } catch (const std::exception& e) {
      orvex_log::_dbg(std::string("max render: frame window not read: ") + e.what());
    }
  }
  return false;
}

std::string _name_of(WatchHost* host, std::int64_t handle) {
  try {
    if (host) {
      const auto cards = host->camera_cards();
      if (const auto it = cards.find(handle); it != cards.end()) {
        const Json n = orx::get(it->second, "name");
        if (orx::truthy(n)) return n.is_string() ? n.get<std::string>() : orx::text_of(n);
      }
    }
    const HostValue node = rt.call("getAnimByHandle", handle);
    if (node.is_none()) return "";
    const HostValue n = node.get("name");
    return orx::host_truth(n) ? n.text() : "";
  } catch (...) {
    return "";
  }
}

void _after_take(WatchHost* host) {
  try {
    if (RenderSourcePanel* panel = host->ai_prompt()) panel->refresh_render_source();
  } catch (const std::exception& e) {
    orvex_log::_err("max render: AI tab not refreshed: " + _trace(e));
  }
  try {
    if (const auto& sync = TESTROW_SYNC_()) sync(*host);
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("max render: footer not counted again: ") + e.what());
  }
}

bool take(WatchHost* host, std::int64_t handle, double seconds, bool shape_checked, const std::string& name_in) {
  const std::string name = !name_in.empty() ? name_in : _name_of(host, handle);
  TestRenderRecorder* thumbs = host ? host->thumbnail_controller() : nullptr;
  if (!thumbs || !HAS_MAX()) return false;
  std::string work, dump, check;
  // The work files never outlive the call, however it ends.
  struct Cleanup {
    std::string &work, &dump, &check;
    ~Cleanup() {
      for (const std::string* p : {&work, &dump, &check}) remove_quietly(*p);
    }
  } cleanup{work, dump, check};
  try {
    const std::string folder = thumbs->_test_render_folder(*host);
    make_private_folder(folder);
    const std::string safe = orvex_batch::_sanitize_filename(name.empty() ? "Camera" : name);
    const std::string path = (fs::path(folder) / (safe + "__h" + std::to_string(handle) + ".png")).string();
    const std::string base = _work_base(path);
    work = base + "__new.png";
    dump = base + "__max.bmp";
    check = base + "__chk.png";
    if (!read_frame_window(dump)) {
      status(host, "status_maxrender_none");
      return false;
    }
    const QImage img(QString::fromStdString(dump));
    if (img.isNull()) {
      status(host, "status_maxrender_none");
      return false;
    }
    const Json size = Json::array({img.width(), img.height()});
    if (!shape_checked) {
      const auto frame = _frame_of(handle, size);
      if (!same_shape(size, Json::array({frame.first, frame.second}))) {
        status(host, "status_maxrender_shape", name);
        return false;
      }
    }
    bool blank = false;
    try {
      const QImage small = img.width() <= CHECK_WIDTH ? img : img.scaledToWidth(CHECK_WIDTH);
      if (small.save(QString::fromStdString(check), "PNG")) {
        const auto& is_blank = AIFRAME_IS_BLANK_();
        blank = is_blank && is_blank(check);
      }
    } catch (const std::exception& e) {
      orvex_log::_dbg(std::string("max render: image not checked: ") + e.what());
    }
    if (blank) {
      status(host, "status_maxrender_blank", name);
      return false;
    }
    if (!img.save(QString::fromStdString(work), "PNG", PNG_QUALITY)) {
      status(host, "status_maxrender_failed", name);
      return false;
    }
    orx::platform::rename_replace(work, path);
    thumbs->note_test_render(*host, handle, path, seconds, BY_MAX);
    std::string text = cam_text("status_maxrender_taken", name);
    try {
      const auto cards = host->camera_cards();
      const auto card = cards.find(handle);
      RecipeLister* lister = host->camera_list_controller();
      if (card != cards.end() && lister && lister->has_recipe(card->second))
        text += orvex_i18n::t("status_maxrender_recipe");
    } catch (...) {
    }
    host->show_status(text);
    _log("max render: taken camera=" + std::to_string(handle) + " size=" + std::to_string(img.width()) + "x" +
         std::to_string(img.height()));
    _after_take(host);
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err("max render: image not taken: " + _trace(e));
    try {
      status(host, "status_maxrender_failed", name);
    } catch (...) {
    }
    return false;
  }
}

bool use_invite(WatchHost* host) {
  WatchState& w = W_();
  const std::shared_ptr<Json> run = std::exchange(w.invite, nullptr);  // an offer is used once
  if (!host || _esc_down()) return false;
  if (!run || orx::get(*run, "seq") != Json(w.seq)) {
    status(host, "status_maxrender_gone");
    return false;
  }
  const Json handle = orx::get(*run, "handle");
  if (_view(handle) != orx::get(*run, "view")) {
    status(host, "status_maxrender_moved", _name_of_run(*run));
    return false;
  }
  return take(host, orx::py_int(handle).value_or(0), _secs_of(*run), false);
}

void _use_invite_now() {
  if (WatchHost* host = _host()) use_invite(host);
}

bool grab_for(WatchHost* host, const Json& handle) {
  const auto h = orx::py_int(handle);
  if (!host || !h || _esc_down()) return false;
  const std::string name = _name_of(host, *h);
  const WatchState& w = W_();
  const Json last = w.last && orx::get(*w.last, "seq") == Json(w.seq) ? *w.last : Json(nullptr);
  const std::string refusal = grab_refusal(last, *h);
  if (refusal == "other") {
    status(host, "status_maxrender_other", w.last ? _name_of_run(*w.last) : "");
    return false;
  }
  if (refusal == "no_camera") {
    status(host, "status_maxrender_no_camera");
    return false;
  }
  return take(host, *h, 0, false, name);
}

}  // namespace orvex_maxrender
