// Option changes: most options plan again, the two-point switch re-captures only the pictures
// it changes, the camera class only changes the banner. Also the banner and the switch that
// holds the planning controls while the window is busy.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace orvex_revirazo_ui {

using orvex_i18n::tq;

void RevirAzoDialog::_on_options(std::optional<int>) noexcept {
  detail::guarded("options", [&] {
    if (phase == "planning") return;  // the plan under way is left to finish
    _timer->stop();
    queue.clear();
    _view_back();
    want_view.reset();
    _update_front();
    _update_summary();
    _plan();
  });
}

void RevirAzoDialog::_on_favor(std::optional<bool>) noexcept {
  detail::guarded("options", [&] {
    favor = sw_side->isChecked();
    _save_favor();
  });
  _on_options();
}

void RevirAzoDialog::_on_two_point(std::optional<bool>) noexcept {
  detail::guarded("options", [&] {
    two_point = sw_2pt->isChecked();
    _update_summary();
    std::vector<std::string> stale;
    for (const Item& it : items) {
      if (has_error(*it.second)) continue;
      const std::string before = image_signature(*it.second).text();
      it.second->two_point = two_point;
      if (image_signature(*it.second).text() != before) stale.push_back(it.first);
    }
    if (stale.empty() || phase != "done") {
      _render();
      return;
    }
    _timer->stop();
    for (const std::string& key : stale) pixmaps.erase(key);
    queue.assign(stale.begin(), stale.end());
    phase = "alt_previews";
    _busy(true);
    _render();
    _start_timer(STEP_MS);
  });
}

void RevirAzoDialog::_on_camera_type(std::optional<int>) noexcept {
  detail::guarded("options", [&] { _update_banner(); });
}

void RevirAzoDialog::_update_banner() {
  QStringList notes;
  const int index = std::clamp(pg_cam->currentIndex(), 0, static_cast<int>(CAMERA_CHOICES.size()) - 1);
  const std::string& cls = CAMERA_CHOICES[static_cast<std::size_t>(index)];
  const std::string family = host_side().current_renderer_family();
  if (cls == "VRayPhysicalCamera" && family != "vray") notes << tq("sc_note_vray_cam");
  if (cls == "CoronaCam" && family != "corona") notes << tq("sc_note_corona_cam");
  if (result && result->ok && result->no_floor) notes << tq("sc_no_floor_hint");
  lbl_banner->setText(notes.join(QStringLiteral("  \u00b7  ")));
  lbl_banner->setVisible(!notes.isEmpty());
  _update_front();
  _update_summary();
}

void RevirAzoDialog::_busy(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{pg_mode, pg_eye, pg_lens, pg_front, sw_side, sw_2pt, btn_all})
    if (w != nullptr) w->setEnabled(!on);
  _update_keep();
}

}  // namespace orvex_revirazo_ui
