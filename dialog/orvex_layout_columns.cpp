// The column plan: how wide the list pane and the settings column are, and whether three
// columns fit, from the dialog's width and the widths the user stored; and the switch that moves
// the detail blocks into the settings column and back.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/orvex_layout_p.h"

#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QDialog>

#include <algorithm>

namespace orvex_layout {

namespace D = orvex_data;

std::optional<long long> usable_width(std::optional<long long> stored) {
  if (stored && *stored > 0) return stored;
  return std::nullopt;
}

ColumnSplit column_plan(const ColumnPlanInput& in) {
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

// ---- The mixin's column operations ---------------------------------------------------------------

std::array<std::optional<int>, 2>& DialogLayoutMixin::_column_prefs() {
  const std::string profile = layout_density_profile();
  auto it = _column_prefs_cache.find(profile);
  if (it != _column_prefs_cache.end()) return it->second;
  std::array<std::optional<int>, 2> entry{};
  try {
    const auto [list_w, settings_w] = layout_load_column_widths(profile);
    entry = {list_w, settings_w};
  } catch (...) {
    entry = {};  // the defaults until the dialog closes
  }
  return _column_prefs_cache.emplace(profile, entry).first->second;
}

DialogLayoutMixin::ColumnPlan DialogLayoutMixin::_column_plan(bool narrow) {
  ColumnPlanInput in;
  in.width = layout_dialog().width();
  in.narrow = narrow;
  in.scene_empty = _scene_empty_layout;
  in.list_w_dev = _list_w_dev;
  in.last_dragged = _column_last_dragged;
  if (!narrow && !_scene_empty_layout) {  // the stored widths are not consulted otherwise
    const auto& prefs = _column_prefs();
    in.prefs = {prefs[0], prefs[1]};
  }
  const ColumnSplit s = column_plan(in);
  return {s.list_w, s.settings_w, s.three};
}

void DialogLayoutMixin::_apply_three_columns(bool three) {
  if (three == _three_columns) return;
  _three_columns = three;
  LegacyWidgetView& v = layout_view();
  auto* prop = v.req<QBoxLayout>("prop_layout");
  auto* settings = v.req<QBoxLayout>("cam_settings_layout");
  const std::array<QWidget*, 3> blocks{v.req<QWidget>("w_detail_tabs"), v.req<QWidget>("w_indiv"),
                                       v.req<QWidget>("w_recipe")};
  std::array<bool, 3> hidden{};
  for (std::size_t i = 0; i < 3; ++i) hidden[i] = blocks[i]->isHidden();
  if (three) {
    for (std::size_t i = 0; i < 3; ++i) {
      prop->removeWidget(blocks[i]);
      settings->insertWidget(static_cast<int>(i), blocks[i]);
    }
  } else {
    const int start = prop->indexOf(v.req<QWidget>("w_shift_fix_box")) + 1;
    for (std::size_t i = 0; i < 3; ++i) {
      settings->removeWidget(blocks[i]);
      prop->insertWidget(start + static_cast<int>(i), blocks[i]);
    }
  }
  for (std::size_t i = 0; i < 3; ++i) blocks[i]->setVisible(!hidden[i]);
  v.req<QWidget>("_settings_divider")->setVisible(three);
  v.req<QWidget>("cam_settings_scroll")->setVisible(three);
  _sync_note_widgets();
  _apply_preview_row_direction();
}

void DialogLayoutMixin::_apply_preview_row_direction() {
  LegacyWidgetView& v = layout_view();
  const bool under = _three_columns && !_strip_side3;
  auto* row = v.req<QBoxLayout>("preview_row");
  row->setDirection(under ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  const Qt::Alignment align = under ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignTop;
  row->setAlignment(v.req<QWidget>("preview"), align);
  if (auto* board = v.opt<QWidget>("set_board")) row->setAlignment(board, align);
  _apply_preview_visibility(_preview_visible);
}

}  // namespace orvex_layout
