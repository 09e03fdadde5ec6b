// The resolution editor: ratio and preset pills, the ratio lock, the shared resolution of the
// settings page, and the debounced save of an edited size with its follow-up.
#include "dialog/orvex_main.h"

#include "core/orx_numbers.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_core_scene.h"
#include "widgets/orvex_widgets.h"

#include <QAbstractButton>
#include <QSpinBox>

#include <cmath>

namespace orvex_main {

namespace {

// Sets both spin boxes with their signals blocked (unblocked afterwards).
void set_pair(QSpinBox* w, QSpinBox* h, int width, int height) {
  w->blockSignals(true);
  h->blockSignals(true);
  w->setValue(width);
  h->setValue(height);
  w->blockSignals(false);
  h->blockSignals(false);
}

// A product cut toward zero, kept within int.
int cut(double v) { return orx::trunc_int32(v).value_or(v < 0 ? 0 : std::numeric_limits<int>::max()); }

// The preset size for a long edge: the short side rounds half to even, both at least 1.
std::pair<int, int> preset_size(int edge, int w, int h) {
  if (w >= h) return {edge, std::max(1, cut(std::nearbyint(double(edge) * h / w)))};
  return {std::max(1, cut(std::nearbyint(double(edge) * w / h))), edge};
}

}  // namespace

void OrvexDialog::_on_ratio_changed(int index) {
  guarded("Ratio pill", [&] {
    if (index < 0 || index >= int(_RATIOS.size())) return;
    auto* w = opt<QSpinBox>("w_spin");
    auto* h = opt<QSpinBox>("h_spin");
    if (!w || !h) return;
    const RatioEntry& r = _RATIOS[std::size_t(index)];
    const int edge = std::max(w->value(), h->value());
    int width = edge, height = edge;
    if (r.w >= r.h) height = cut(edge * (r.h / r.w));
    else width = cut(edge * (r.w / r.h));
    _locked_ratio = r.w / r.h;
    set_pair(w, h, width, height);
    _sync_res_presets();
    _update_preview_frame();
    if (_selected_cam_handle) {
      orvex_log::_dbg("Ratio pill changed, starting debounce timer");
      _trigger_res_save();
    }
  });
}

void OrvexDialog::_on_res_preset_changed(int index) {
  guarded("Resolution preset", [&] {
    if (index < 0 || index >= int(_RES_PRESETS.size())) return;
    auto* w = opt<QSpinBox>("w_spin");
    auto* h = opt<QSpinBox>("h_spin");
    if (!w || !h || w->value() <= 0 || h->value() <= 0) return;
    const auto [width, height] = preset_size(_RES_PRESETS[std::size_t(index)].edge, w->value(), h->value());
    set_pair(w, h, width, height);
    _sync_ratio_combo();
    _update_preview_frame();
    _trigger_res_save();
  });
}

void OrvexDialog::_on_res_fixed_preset(int index) {
  guarded("Shared resolution preset", [&] {
    if (index < 0 || index >= int(_RES_PRESETS.size())) return;
    auto* w = opt<QSpinBox>("spin_res_fixed_w");
    auto* h = opt<QSpinBox>("spin_res_fixed_h");
    if (!w || !h || w->value() <= 0 || h->value() <= 0) return;
    const auto [width, height] = preset_size(_RES_PRESETS[std::size_t(index)].edge, w->value(), h->value());
    w->setValue(width);
    h->setValue(height);
    _refresh_default_resolution_view();
  });
}

void OrvexDialog::_on_w_changed(int value) {
  guarded("Width edit", [&] {
    orvex_log::_dbg("UI Action: Width spinbox changed -> " + std::to_string(value));
    auto* lock = opt<QAbstractButton>("btn_lock");
    if (auto* h = opt<QSpinBox>("h_spin"); h && lock && lock->isChecked() && _locked_ratio > 0) {
      h->blockSignals(true);
      h->setValue(cut(value / _locked_ratio));
      h->blockSignals(false);
    }
    _sync_ratio_combo();
    _sync_res_presets();
    _update_preview_frame();
    _trigger_res_save();
  });
}

void OrvexDialog::_on_h_changed(int value) {
  guarded("Height edit", [&] {
    orvex_log::_dbg("UI Action: Height spinbox changed -> " + std::to_string(value));
    auto* lock = opt<QAbstractButton>("btn_lock");
    if (auto* w = opt<QSpinBox>("w_spin"); w && lock && lock->isChecked() && _locked_ratio > 0 && value > 0) {
      w->blockSignals(true);
      w->setValue(cut(value * _locked_ratio));
      w->blockSignals(false);
    }
    _sync_ratio_combo();
    _sync_res_presets();
    _update_preview_frame();
    _trigger_res_save();
  });
}

void OrvexDialog::_on_lock_toggled() {
  guarded("Ratio lock", [&] {
    auto* lock = opt<QAbstractButton>("btn_lock");
    const bool on = lock && lock->isChecked();
    orvex_log::_dbg(std::string("UI Action: Ratio Lock toggled -> ") + (on ? "True" : "False"));
    auto* w = opt<QSpinBox>("w_spin");
    auto* h = opt<QSpinBox>("h_spin");
    if (on && w && h && h->value() > 0) _locked_ratio = double(w->value()) / double(h->value());
  });
}

void OrvexDialog::_sync_ratio_combo() {
  auto* combo = opt<orvex_widgets::PillGroup>("ratio_combo");
  auto* w = opt<QSpinBox>("w_spin");
  auto* h = opt<QSpinBox>("h_spin");
  if (!combo || !w || !h) return;
  int index = int(_RATIOS.size());
  const double wv = w->value(), hv = h->value();
  if (hv > 0)
    for (std::size_t i = 0; i < _RATIOS.size(); ++i)
      if (std::abs(wv / hv - _RATIOS[i].w / _RATIOS[i].h) < 0.01) {
        index = int(i);
        break;
      }
  combo->blockSignals(true);
  combo->setCurrentIndex(index);
  combo->blockSignals(false);
}

namespace {

void sync_presets(orvex_widgets::PillGroup* group, QSpinBox* w, QSpinBox* h, const std::vector<PresetEntry>& presets) {
  if (!group || !w || !h) return;
  const int edge = std::max(w->value(), h->value());
  int index = -1;
  for (std::size_t i = 0; i < presets.size(); ++i)
    if (presets[i].edge == edge) {
      index = int(i);
      break;
    }
  const bool was = group->blockSignals(true);
  group->setCurrentIndex(index);
  group->blockSignals(was);
}

}  // namespace

void OrvexDialog::_sync_res_presets() {
  sync_presets(opt<orvex_widgets::PillGroup>("res_presets"), opt<QSpinBox>("w_spin"), opt<QSpinBox>("h_spin"),
               _RES_PRESETS);
}

void OrvexDialog::_sync_fixed_res_presets() {
  sync_presets(opt<orvex_widgets::PillGroup>("res_fixed_presets"), opt<QSpinBox>("spin_res_fixed_w"),
               opt<QSpinBox>("spin_res_fixed_h"), _RES_PRESETS);
}

void OrvexDialog::_on_res_mode_changed(int) {
  guarded("Shared resolution mode", [&] {
    auto* mode = opt<orvex_widgets::PillGroup>("cmb_res_mode");
    if (QWidget* fixed = opt<QWidget>("w_res_fixed")) fixed->setVisible(mode && mode->currentIndex() == 1);
    _sync_fixed_res_presets();
    _refresh_default_resolution_view();
  });
}

void OrvexDialog::_on_res_fixed_changed() {
  guarded("Shared resolution", [&] {
    _sync_fixed_res_presets();
    _refresh_default_resolution_view();
  });
}

void OrvexDialog::_refresh_default_resolution_view() {
  if (!_selected_cam_handle || !_editor_res_is_default) return;
  int width = 0, height = 0;
  if (const auto fallback = output_settings().res_fallback) std::tie(width, height) = *fallback;
  if (width <= 0 || height <= 0) {
    const auto [w, h] = orvex_core::get_camera_resolution(*_selected_cam_handle);
    width = orx::trunc_int32(double(w)).value_or(0);
    height = orx::trunc_int32(double(h)).value_or(0);
  }
  show_editor_resolution(width, height, true);
}

void OrvexDialog::_trigger_res_save() {
  if (!_selected_cam_handle) return;
  auto* w = opt<QSpinBox>("w_spin");
  auto* h = opt<QSpinBox>("h_spin");
  if (!w || !h) return;
  ++_res_update_generation;
  Json pending = Json::object();
  pending["handle"] = *_selected_cam_handle;
  pending["width"] = w->value();
  pending["height"] = h->value();
  pending["generation"] = _res_update_generation;
  _pending_res_update = pending;
  orvex_log::_dbg("Spinbox changed, queued resolution generation " + std::to_string(_res_update_generation));
  if (_res_timer) _res_timer->start();
}

void OrvexDialog::_flush_pending_resolution_update() {
  if (!_pending_res_update) return;
  if (_res_timer) _res_timer->stop();
  _delayed_res_update();
}

void OrvexDialog::flush_pending_resolution_quietly() {
  if (!_pending_res_update) return;
  if (_res_timer) _res_timer->stop();
  commit_pending_resolution(false);
}

void OrvexDialog::_delayed_res_update() { commit_pending_resolution(true); }

void OrvexDialog::commit_pending_resolution(bool capture) {
  if (!_pending_res_update) return;
  const Json pending = *_pending_res_update;
  _pending_res_update.reset();
  const Handle handle = pending["handle"].get<Handle>();
  const int width = pending["width"].get<int>(), height = pending["height"].get<int>();
  orvex_log::_dbg("Debounce timer FIRED for handle " + std::to_string(handle) + ", generation " +
                  std::to_string(pending["generation"].get<long long>()));
  const std::optional<bool> ok = report_save_result(
      handle, ctl::CameraEditorController::commit_resolution(*this, handle, width, height));
  if (ok == true && _selected_cam_handle == handle && _editor_res_is_default) {
    _editor_res_is_default = false;
    _update_preview_frame();
  }
  if (!capture) return;

  const std::string path = thumbnail_controller->capture_for_host(*this, handle);
  QString kind = "Camera";
  if (QPointer<orvex_host::CameraCard>* card = _camera_cards.find(handle); card && *card) {
    Json& payload = (*card)->_payload;
    if (payload.contains("class") && payload["class"].is_string()) kind = QString::fromStdString(payload["class"].get<std::string>());
    std::vector<ctl::CameraEditorController::Ratio> ratios;
    for (const RatioEntry& r : _RATIOS) ratios.emplace_back(r.label, r.w, r.h);
    payload["resolution"] = std::to_string(width) + "\u00d7" + std::to_string(height);
    payload["aspect"] = ctl::CameraEditorController::aspect_label(width, height, ratios);
    (*card)->refresh_tags();
    if (!path.empty()) (*card)->set_preview(QString::fromStdString(path));
  }
  if (!path.empty() && _selected_cam_handle == handle && preview) preview->set_item(QString::fromStdString(path), kind);
  if (orvex_core::get_active_camera_handle() == handle) _update_hud();
}

}  // namespace orvex_main
