// Centre navigation: the operations that change what the centre column should show (the
// preferred view kind, the chosen AI version of a camera) and then redraw it.
//
// Version numbers come from the AI project and steps from signals: both go through the
// shared integer conversion, and a value that is no whole number changes nothing.
#include "dialog/orvex_viewer_ui.h"

#include "dialog/orvex_main.h"
#include "dialog/orvex_viewer_ui_p.h"
#include "widgets/orvex_widgets.h"

#include <algorithm>
#include <vector>

namespace orvex_viewer_ui {

void CenterViewMixin::center_choose(const QString& kind) {
  if (VIEW_KINDS.contains(kind) || kind == SET_KIND) _center_pref = kind;
  center_sync();
}

void CenterViewMixin::center_step_ai(int step) {
  const std::optional<Handle> h = _center_handle();
  const auto [cam_id, versions] = center_ai_versions(h);
  const std::vector<long long> numbers = detail_::version_numbers(versions);
  if (!h || numbers.empty()) return;
  const long long shown = center_ai_version(h);
  const auto found = std::find(numbers.begin(), numbers.end(), shown);
  long long i = found == numbers.end() ? static_cast<long long>(numbers.size()) - 1 : found - numbers.begin();
  // The first press while another kind shows only opens the AI view at the chosen version.
  if (!view_bar || view_bar->current() != QStringLiteral("ai")) step = 0;
  i = std::clamp<long long>(i + step, 0, static_cast<long long>(numbers.size()) - 1);
  _center_ai_v[*h] = numbers[static_cast<std::size_t>(i)];
  _center_pref = QStringLiteral("ai");
  center_sync();
}

void CenterViewMixin::center_show_ai(long long v) {
  const std::optional<Handle> h = _center_handle();
  if (!h || v == 0) return;
  // Stored as asked: a version the camera does not have yet shows the newest until it exists.
  _center_ai_v[*h] = v;
  _center_pref = QStringLiteral("ai");
  center_sync();
}

void CenterViewMixin::center_show_viewport(std::optional<Handle> handle) {
  if (handle && handle != _center_handle()) return;
  if (_center_pref != SET_KIND) _center_pref = QStringLiteral("viewport");
  center_sync();
}

void CenterViewMixin::_center_recapture() { self()._on_update_selected_thumbnail_clicked(); }

void CenterViewMixin::_center_layers_changed(const QString& layer) {
  if (layer == QStringLiteral("render")) {
    const std::optional<Handle> h = _center_handle();
    auto* box = self().preview.data();
    const QString label = box ? box->render_label() : QString();
    if (h && !label.isEmpty()) {
      const auto seen = _center_seen_render.find(*h);
      if (seen == _center_seen_render.end() || seen->second != label) {
        _center_seen_render[*h] = label;
        if (_center_pref != SET_KIND) _center_pref = QStringLiteral("render");
      }
    }
  }
  center_sync();
}

}  // namespace orvex_viewer_ui
