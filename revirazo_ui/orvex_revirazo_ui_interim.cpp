// Interim bodies of the window's operations that are not built yet: the planning run, the
// capture steps, items, ticks, selection, rendering, status line, option changes, keeping and
// the window lifecycle. Each does the least that keeps the window usable (nothing, or the base
// dialog's handling); whoever builds an operation moves it out of this file into its own.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace orvex_revirazo_ui {

RevirAzoDialog::~RevirAzoDialog() = default;

// ---- Planning run ----
void RevirAzoDialog::start(const std::vector<HostValue>& targets_) { targets = targets_; }
orx::Json RevirAzoDialog::_options() const { return orx::Json::object(); }
void RevirAzoDialog::_plan() {}
void RevirAzoDialog::_plan_failed(const std::string&) { phase = "error"; }
void RevirAzoDialog::_plan_step() {}

// ---- Run: steps, captures, alternatives ----
void RevirAzoDialog::_step() noexcept {}
void RevirAzoDialog::_capture(const std::string&) {}
void RevirAzoDialog::_run_alts() {}
void RevirAzoDialog::_finish() { phase = "done"; }

// ---- Result items and cards ----
void RevirAzoDialog::_clear_cards() {}
void RevirAzoDialog::_add_item(const std::string&, const ShotRef&) {}

// ---- Ticks and the keep button ----
void RevirAzoDialog::_set_checked(const std::string&, bool) {}
void RevirAzoDialog::_sync_checks() {}
void RevirAzoDialog::_update_keep() {}
void RevirAzoDialog::_on_tick_all() noexcept {}
void RevirAzoDialog::_toggle_current() noexcept {}

// ---- Selection, large view and viewport preview ----
void RevirAzoDialog::_select(const std::string&, bool) {}
void RevirAzoDialog::_open_big(const std::string&) {}
void RevirAzoDialog::_step_current(int) noexcept {}
void RevirAzoDialog::_on_big_clicked() noexcept {}
void RevirAzoDialog::_on_card_clicked(const std::string&) noexcept {}
void RevirAzoDialog::_view(const std::string&, bool) {}
void RevirAzoDialog::_view_back(bool) {}

// ---- Rendering and the status line ----
void RevirAzoDialog::_render() {}
void RevirAzoDialog::_render_status() {}

// ---- Option changes, banner ----
void RevirAzoDialog::_on_options(std::optional<int>) noexcept {}
void RevirAzoDialog::_on_favor(std::optional<bool>) noexcept {}
void RevirAzoDialog::_on_two_point(std::optional<bool>) noexcept {}
void RevirAzoDialog::_on_camera_type(std::optional<int>) noexcept {}
void RevirAzoDialog::_update_banner() {}
void RevirAzoDialog::_busy(bool) {}

// ---- Keeping shots as cameras ----
void RevirAzoDialog::_on_keep() noexcept {}
void RevirAzoDialog::_hand_over_images(const std::vector<orvex_revirazo_max::KeptCamera>&) {}
void RevirAzoDialog::_clear_tmp() noexcept {}
std::vector<std::int64_t> RevirAzoDialog::_set_resolutions(const std::vector<orvex_revirazo_max::KeptCamera>&, int,
                                                           int) {
  return {};
}

// ---- Preview session, save guards and window lifecycle ----
void RevirAzoDialog::_drop_session(bool) noexcept {}
void RevirAzoDialog::_guard_pre_save() noexcept {}
void RevirAzoDialog::_guard_post_save() noexcept {}
void RevirAzoDialog::_guard_leave() noexcept {}
void RevirAzoDialog::place_once() {}
void RevirAzoDialog::_save_place() noexcept {}
void RevirAzoDialog::done(int r) noexcept { detail::guarded("close", [&] { QDialog::done(r); }); }
void RevirAzoDialog::showEvent(QShowEvent* event) noexcept {
  detail::guarded("show", [&] {
    QDialog::showEvent(event);
    _reflow_head();
  });
}
void RevirAzoDialog::hideEvent(QHideEvent* event) noexcept { detail::guarded("hide", [&] { QDialog::hideEvent(event); }); }
void RevirAzoDialog::closeEvent(QCloseEvent* event) noexcept {
  detail::guarded("close", [&] { QDialog::closeEvent(event); });
}

}  // namespace orvex_revirazo_ui
