// What the dialog's parts need of it: the window size and place through the settings
// controller, the centre column's note hooks, the group filter menu, and the plug-in's part of
// the host's shutdown.
#include "dialog/orvex_main.h"

#include "ai_services/orvex_ai.h"
#include "ai_services/orvex_aisetup.h"
#include "foundation/orvex_core.h"
#include "scene/orvex_core_scene.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"
#include "updater/orvex_updater.h"

#include <QMenu>

#include <chrono>

namespace orvex_main {

void OrvexDialog::density_save_window_size(const std::string& profile) {
  settings_controller->save_window_size(*this, profile);
}

QSize OrvexDialog::density_load_window_size(const std::string& profile, int default_w, int default_h) {
  const auto [w, h] = settings_controller->load_window_size(*this, profile, default_w, default_h);
  return {w, h};
}

void OrvexDialog::density_clear_window_size(const std::string& profile) {
  settings_controller->clear_window_size(profile);
}

void OrvexDialog::density_clear_column_prefs() { _column_prefs() = {}; }

std::optional<std::pair<int, int>> OrvexDialog::_density_preferred_size() {
  const QSize size = AdaptiveDensityMixin::_preferred_window_size();
  return std::make_pair(size.width(), size.height());
}

// ---- Camera notes ----
void OrvexDialog::_on_note_line_clicked() { CenterViewMixin::_on_note_line_clicked(); }

void OrvexDialog::_on_note_text_changed() { CenterViewMixin::_on_note_text_changed(); }

void OrvexDialog::_show_group_filter_menu() {
  guarded("Group filter", [&] { CameraGroupsMixin::_show_group_filter_menu(); });
}

// Whether the scene has any node selected (the smart-camera dialog works on the selection).
bool OrvexDialog::scene_has_selection() {
  if (!orvex_core::HAS_MAX()) return false;
  try {
    const orvex_runtime::HostValue sel = orvex_runtime::rt.get("selection");
    return sel.is_object() && !sel.as_object()->items().empty();
  } catch (const std::exception&) {
    return false;
  }
}

void shutdown_plugin() noexcept {
  try {
    if (OrvexDialog* dialog = current_dialog(); dialog && dialog->isVisible()) dialog->close();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Camera manager shutdown failed: ") + e.what());
  }
  try {
    orvex_ai::stop_jobs();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("AI jobs not stopped at shutdown: ") + e.what());
  }
  // Update transfers and sign-in calls run on their own threads: they are asked to end and
  // waited for, so none outlives the plug-in's code.
  try {
    if (!orvex_updater::shutdown_jobs(std::chrono::milliseconds(1000)))
      orvex_log::_err("Update jobs still running at shutdown");
    if (!orvex_aisetup::shutdown_calls()) orvex_log::_err("AI sign-in calls still running at shutdown");
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Background work not stopped at shutdown: ") + e.what());
  }
}

}  // namespace orvex_main
