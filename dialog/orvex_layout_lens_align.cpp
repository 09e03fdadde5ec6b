// The alignment buttons of the lens panel: the level (two-point) button follows the chosen
// camera's real state, also after a host undo or redo, and the look-along buttons tell what
// their action did.
#include "dialog/orvex_layout_p.h"

#include "scene/orvex_core_scene.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace orvex_layout {

using detail_::tr;
using orvex_host::fill;

void DialogLayoutMixin::_sync_look_buttons() {
  LegacyWidgetView& v = layout_view();
  const bool target = _look_has_target;
  for (const auto& [name, axis] : {std::pair{"btn_look_x", "X"}, std::pair{"btn_look_y", "Y"}}) {
    auto* button = v.opt<QPushButton>(name);
    if (!button) continue;
    button->setText(fill(tr("look_axis_btn"), {{"axis", axis}}));
    button->setEnabled(target);
    button->setToolTip(target ? fill(tr("tt_look_axis"), {{"axis", axis}}) : tr("tt_align_need_target"));
  }
  if (auto* hint = v.opt<QLabel>("lbl_look_hint")) hint->setText(tr(target ? "hint_align_front" : "tt_align_need_target"));
}

bool DialogLayoutMixin::_look_clicked(const QString& done, const QString& axis) {
  const char* key = done == "moved"       ? "status_look_ok"
                    : done == "same"      ? "status_look_same"
                    : done == "stacked"   ? "status_look_stacked"
                    : done == "no_target" ? "tt_align_need_target"
                                          : "status_look_fail";
  LegacyWidgetView& v = layout_view();
  v.show_status(fill(tr(key), {{"cam", QString::fromStdString(v._selected_cam_name)},
                               {"axis", axis},
                               {"other", axis == "X" ? QStringLiteral("Y") : QStringLiteral("X")}}));
  return done == "moved";
}

void DialogLayoutMixin::_sync_two_point_button(const QString& state) {
  _two_point_state = state == "on" || state == "off" || state == "unsupported" ? state : QString();
  auto* button = layout_view().opt<QPushButton>("btn_align_level");
  if (!button) return;
  {
    const QSignalBlocker quiet(button);
    button->setChecked(_two_point_state == "on");
  }
  button->setToolTip(tr(_two_point_state == "unsupported" ? "tt_2pt_unsupported" : "tt_level"));
}

bool DialogLayoutMixin::_two_point_clicked(const QString& state) {
  LegacyWidgetView& v = layout_view();
  const char* key = state == "off"           ? "status_2pt_off"
                    : state == "unsupported" ? "status_2pt_unsupported"
                    : !state.isEmpty()       ? "status_2pt_on"
                                             : "status_2pt_fail";
  v.show_status(tr(key));
  if (state == "on" || state == "off" || state == "unsupported") {
    _sync_two_point_button(state);
  } else {
    // After a failure the button shows what the camera really is.
    const auto handle = v._selected_cam_handle;
    _sync_two_point_button(QString::fromStdString(handle ? orvex_core::two_point_state(*handle) : std::string()));
  }
  return !state.isEmpty() && state != "unsupported";
}

void DialogLayoutMixin::_watch_two_point() {
  if (_two_point_watched) return;
  QPointer<QWidget> window(&layout_dialog());
  // The host calls this inside its undo or redo; the button is refreshed at the next turn of the
  // event loop, once the host has finished.
  auto follow = [window]() noexcept {
    if (!window) return;
    QTimer::singleShot(0, window.data(), orvex_qt::qslot([window]() noexcept { _two_point_follow(window); }));
  };
  orvex_core::watch_undo(follow);
  _two_point_watched = true;
}

void _two_point_follow(QPointer<QWidget> window) {
  QWidget* dialog = window.data();
  auto* view = dynamic_cast<LegacyWidgetView*>(dialog);
  auto* layout = dynamic_cast<DialogLayoutMixin*>(dialog);
  if (!view || !layout) return;
  const auto handle = view->_selected_cam_handle;
  if (!handle || !dialog->isVisible()) return;
  orvex_qt::contain("Two-point refresh failed: ", [&] {
    layout->_sync_two_point_button(QString::fromStdString(orvex_core::two_point_state(*handle)));
  });
}

}  // namespace orvex_layout
