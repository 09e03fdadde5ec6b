// Keeping the ticked shots as scene cameras: one undo step on the host side, each camera's
// render size from the setup size and the shot's aspect, its preview handed to the thumbnail
// controller, then the window closes and the main dialog shows the new cameras.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include "dialog/orvex_controllers.h"
#include "dialog/orvex_host.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_camera.h"
#include "widgets/orvex_widgets.h"

#include <QTimer>

#include <sys/stat.h>

#include <algorithm>

namespace orvex_revirazo_ui {

using orvex_i18n::tq;

namespace {

std::string text_or(const orx::Json& rec, const char* key, const std::string& fallback) {
  if (!rec.is_object() || !rec.contains(key) || rec[key].is_null()) return fallback;
  const std::string s = rec[key].is_string() ? rec[key].get<std::string>() : orx::text_of(rec[key]);
  return s.empty() ? fallback : s;
}

}  // namespace

void RevirAzoDialog::_on_keep() noexcept {
  detail::guarded("keep", [&] {
    KeepItems keep;
    for (const Item& it : items)
      if (checked.count(it.first) > 0) keep.emplace_back(it.first, static_cast<const orvex_revirazo::PlannedShot&>(*it.second));
    if (keep.empty() || phase == "planning") return;
    _timer->stop();
    queue.clear();
    if (preview) {
      preview->restore();
      preview.reset();
    }
    viewing.reset();
    const int index = std::clamp(pg_cam->currentIndex(), 0, static_cast<int>(CAMERA_CHOICES.size()) - 1);
    const std::string cls = CAMERA_CHOICES[static_cast<std::size_t>(index)];
    const orx::Json setup = host._cam_setup_prefs ? *host._cam_setup_prefs : orx::Json::object();

    std::vector<orvex_revirazo_max::KeptCamera> made;
    try {
      const orx::Json view_prefs = host.read_preferences();
      const std::string prefix = text_or(setup, "prefix", "Orvex_");
      const bool use_layer = view_prefs.is_object() && view_prefs.contains("auto_layer") ? orx::truthy(view_prefs["auto_layer"]) : true;
      const std::string layer = text_or(view_prefs, "layer_name", "VLM__CAMERAS");
      made = host_side().keep_shots(keep, cls, prefix, layer, use_layer, mode);
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("Smart camera keep failed: ") + e.what());
      host.show_message(QStringLiteral("error"), tq("sc_title"), tq("sc_err_keep"));
      // The window stays open: a capture run that the keep stopped goes on with the shots that
      // have no picture yet, so the status line and the options do not stay in their capture state.
      if (phase == "previews" || phase == "alt_previews") {
        for (const Item& it : items)
          if (!has_error(*it.second) && pixmaps.count(it.first) == 0) queue.push_back(it.first);
        if (!queue.empty() || phase == "previews")
          _start_timer(STEP_MS);
        else
          _finish();
      }
      _render();
      return;
    }
    const auto [w, h] = setup_size(setup);
    _set_resolutions(made, w, h);
    _drop_session(false);
    _hand_over_images(made);  // before the close deletes the picture files
    if (!made.empty()) host._target_new_camera = made.front().name;
    close();
    try {
      host.refresh_cameras(false);
    } catch (...) {
    }
    QStringList names;
    for (const auto& k : made) names << QString::fromStdString(k.name);
    host.show_status(tq("sc_kept")
                         .replace(QStringLiteral("{n}"), QString::number(made.size()))
                         .replace(QStringLiteral("{names}"), names.join(QStringLiteral(", "))));
  });
}

std::vector<std::int64_t> RevirAzoDialog::_set_resolutions(const std::vector<orvex_revirazo_max::KeptCamera>& kept,
                                                           int width, int height) {
  const int side = std::max(width > 0 ? width : 1920, height > 0 ? height : 1080);
  std::vector<std::int64_t> done;
  for (const auto& k : kept) {
    try {
      const auto [w, h] = resolution_for(side, k.shot.aspect);
      orvex_camera::set_camera_resolution(k.handle, w, h);
      done.push_back(k.handle);
    } catch (const std::exception& e) {
      orvex_log::_err("Smart camera resolution for " + std::to_string(k.handle) + " failed: " + e.what());
    }
  }
  return done;
}

void RevirAzoDialog::_hand_over_images(const std::vector<orvex_revirazo_max::KeptCamera>& kept) {
  for (const auto& k : kept) {
    try {
      Shot shot;
      static_cast<orvex_revirazo::PlannedShot&>(shot) = k.shot;
      const auto hit = img_cache.find(image_signature(shot).text());
      if (hit == img_cache.end()) continue;
      struct stat st {};
      if (::stat(hit->second.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      orvex_controllers::ThumbnailController::adopt_image(host, k.handle, hit->second);
    } catch (const std::exception& e) {
      orvex_log::_err("Smart camera image hand-over for " + std::to_string(k.handle) + " failed: " + e.what());
    }
  }
}

void RevirAzoDialog::_clear_tmp() noexcept { clear_files(tmp); }

}  // namespace orvex_revirazo_ui
