// The column plan: how wide the list pane and the settings column are, and whether three
// columns fit, from the dialog's width and the widths the user stored.
#include "dialog/orvex_layout_frame_p.h"

#include "ui_base/orvex_data.h"

#include <algorithm>

namespace orvex_layout {

namespace D = orvex_data;

std::optional<long long> usable_width(std::optional<long long> stored) {
  if (stored && *stored > 0) return stored;
  return std::nullopt;
}

ColumnPlan column_plan(const ColumnPlanInput& in) {
  const long long W = in.width;
  const long long handle = D::px(D::COLUMN_HANDLE_W);
  if (in.narrow || in.scene_empty)
    return {in.list_w_dev && *in.list_w_dev != 0 ? *in.list_w_dev : D::px(D::LIST_PANE_W), 0, false};

  const std::optional<long long> list_pref = usable_width(in.prefs.list_w);
  const std::optional<long long> settings_pref = usable_width(in.prefs.settings_w);
  const long long cap = static_cast<long long>(static_cast<double>(W) * D::LIST_PANE_MAX_RATIO);
  const long long list_min = D::px(D::LIST_PANE_W);

  if (W >= D::px(D::THREE_COL_MIN_W)) {
    long long list = list_pref ? px_wide(*list_pref) : D::px(D::LIST_PANE_W_WIDE);
    list = std::max(list_min, std::min(list, cap));
    const long long settings_min = D::px(D::SETTINGS_COL_MIN_W);
    long long settings = settings_pref ? px_wide(*settings_pref) : D::px(D::SETTINGS_COL_W);
    settings = std::max(settings_min, std::min(settings, static_cast<long long>(D::px(D::SETTINGS_COL_MAX_W))));
    long long deficit = D::px(D::PREVIEW_COL_MIN_W) - (W - list - settings - 2 * handle);
    const int last = in.last_dragged ? *in.last_dragged : (list_pref && !settings_pref ? 0 : 1);
    auto give_list = [&] {
      const long long take = std::min(deficit, list - list_min);
      list -= take;
      deficit -= take;
    };
    auto give_settings = [&] {
      const long long take = std::min(deficit, settings - settings_min);
      settings -= take;
      deficit -= take;
    };
    // The column dragged last keeps its width longest.
    if (last == 0) {
      if (deficit > 0) give_settings();
      if (deficit > 0) give_list();
    } else {
      if (deficit > 0) give_list();
      if (deficit > 0) give_settings();
    }
    if (deficit <= 0) return {static_cast<int>(list), static_cast<int>(settings), true};
  }

  long long list = list_pref ? px_wide(*list_pref) : list_min;
  list = std::max(list_min, std::min({list, cap, W - handle - D::px(D::DETAIL_MIN_W)}));
  return {static_cast<int>(list), 0, false};
}

}  // namespace orvex_layout
