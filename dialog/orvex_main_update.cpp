// The dialog's share of plug-in updates and of the recipe preview's restore.
#include "dialog/orvex_main.h"

#include "foundation/orvex_core.h"
#include "ui_base/orvex_qt.h"

namespace orvex_main {
namespace {

// The host's version: the first item of `maxVersion()` as text; "" when it cannot be read.
QString host_version() noexcept {
  try {
    if (!orvex_core::HAS_MAX()) return {};
    const orvex_runtime::HostValue v = orvex_runtime::rt.call("maxVersion");
    if (!v.is_array() || v.as_array().empty()) return {};
    return QString::fromStdString(v.as_array().front().text());
  } catch (...) {
    return {};
  }
}

}  // namespace

void OrvexDialog::_start_update() {
  ctl::UpdateController::configure(PLUGIN_VERSION, host_version().toStdString());
  // A view without the settings dialog's update page (a test host) has nothing to show the
  // state on, so no check is started there.
  if (member("lbl_upd_state") != nullptr) {
    update_controller->refresh(*this);
    update_controller->start_check(*this);
  }
  QTimer::singleShot(1500, this, orvex_qt::qslot([this]() noexcept {
                       guarded("Stuck update warning", [&] { _warn_stuck_update(); });
                     }));
}

bool OrvexDialog::_warn_stuck_update() { return update_controller->warn_stuck_update(*this); }
void OrvexDialog::_on_update_check_clicked() {
  guarded("Update check", [&] { update_controller->handle_check(*this); });
}
void OrvexDialog::_on_update_download_clicked() {
  guarded("Update download", [&] { update_controller->handle_download(*this); });
}

void OrvexDialog::_on_update_auto_toggled(bool checked) {
  orvex_log::_dbg(std::string("UI Action: update auto-check -> ") + (checked ? "True" : "False"));
}

void OrvexDialog::_on_preview_restore_clicked() {
  guarded("Preview restore", [&] { recipe_controller_->handle_restore(*this); });
}
bool OrvexDialog::_ensure_preview_restored() { return recipe_controller_->ensure_restored(*this); }

}  // namespace orvex_main
