// The preview box and the frame section follow the resolution editor, and the footer's Render
// button follows the batch state (render, stop, or the Esc hint without an icon).
#include "dialog/orvex_layout_p.h"

#include "core/orx_error.h"
#include "dialog/orvex_sky.h"
#include "foundation/orvex_log.h"

// The test-render row's module arrives with the footer; until then the dialog has no test-row
// buttons and the steps that call it are skipped.
#if __has_include("dialog/orvex_testrow.h")
#include "dialog/orvex_testrow.h"
#define ORX_HAS_TESTROW 1
#endif

#include <QPushButton>
#include <QSpinBox>

#include <exception>
#include <string>

namespace orvex_layout {

using detail_::C;
using detail_::tr;
using orvex_host::current_index;
using orvex_host::fill;

void DialogLayoutMixin::_update_preview_frame() {
  LegacyWidgetView& v = layout_view();
  auto* preview = v.opt<orvex_widgets::HeroPreviewBox>("preview");
  if (!preview) return;
  const int width = v.req<QSpinBox>("w_spin")->value();
  const int height = v.req<QSpinBox>("h_spin")->value();
  preview->set_frame(width, height);
  const QString ratio = v.req<QWidget>("ratio_combo")->property("currentText").toString();
  preview->set_caption(fill(tr("frame_caption"), {{"w", QString::number(width)},
                                                  {"h", QString::number(height)},
                                                  {"ratio", ratio},
                                                  {"guide", _guide_caption()}}));
  const int guide = current_index(v.req<QWidget>("guide_combo"));
  const auto& keys = orvex_widgets::GUIDE_KEYS;
  preview->set_guide(guide >= 0 && guide < static_cast<int>(keys.size()) ? QString::fromUtf8(keys[guide])
                                                                          : QStringLiteral("Off"));
  QString summary = ratio + QStringLiteral(" \u00b7 ") + QString::number(width) + QStringLiteral("\u00d7") +
                    QString::number(height);
  if (v._editor_res_is_default) {
    auto* mode = v.opt<QWidget>("cmb_res_mode");
    summary += QStringLiteral(" \u00b7 ") + tr(mode && current_index(mode) == 1 ? "frame_default_fixed" : "frame_default_f10");
  }
  v.req<orvex_widgets::CollapsibleSection>("sec_frame")->set_summary(summary);
  _on_preview_image_changed(preview->has_image());
}

void DialogLayoutMixin::_on_editor_resolution_shown() {
  _sync_res_presets();
  _update_preview_frame();
}

void DialogLayoutMixin::_on_batch_action_changed(std::string_view kind) {
  LegacyWidgetView& v = layout_view();
  if (v.opt<QWidget>("btn_sky_remove")) {
    try {
      orvex_sky::sync(v);
    } catch (...) {
      _footer_sync_failed(QStringLiteral("sky"));
    }
  }
  if (kind == "capture") {
#ifdef ORX_HAS_TESTROW
    if (v.opt<QWidget>("btn_test_all")) {
      try {
        orvex_testrow::sync(v);
      } catch (...) {
        _footer_sync_failed(QStringLiteral("test row"));
      }
    }
#endif
    _reflow_responsive_buttons();
    return;
  }
  if (kind != "render") return;
  auto* render = v.req<QPushButton>("render_btn");
  const bool locked = v._batch_ui_locked;
  const bool esc_only = locked && v._test_stop_esc.value_or(false);
  orvex_widgets::set_hint_look(render, esc_only, false);
  const QString state = !locked ? QStringLiteral("render") : esc_only ? QString() : QStringLiteral("stop");
  if (_render_icon_state == state) return;
  _render_icon_state = state;
  render->setIcon(state.isEmpty() ? QIcon() : orvex_widgets::action_icon(state, C("on_primary"), 14));
}

// Called inside the handler of the failure: its report (type, message, line breaks as " | ")
// completes the line.
void DialogLayoutMixin::_footer_sync_failed(const QString& what) {
  std::string report;
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      report = orx::one_line_report(e);
    } catch (...) {
      report = "unknown failure";
    }
  }
  orvex_log::_err("Footer: " + what.toStdString() + " not updated: " + report);
}

}  // namespace orvex_layout
