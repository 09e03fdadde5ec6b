// The body reflow: the narrow, two-column or three-column layout for the dialog's width, the
// list pane and settings column widths, and the preview's size in the room beside its strip.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/orvex_layout_p.h"

#include "core/orx_loader.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QDialog>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace orvex_layout {

namespace D = orvex_data;

namespace {
constexpr int kMaxSize = 16777215;  // Qt's widget size limit
}  // namespace

int height_16_9(long long w) { return static_cast<int>(std::nearbyint(static_cast<double>(w) * 9.0 / 16.0)); }

PreviewFit preview_fit(const PreviewInput& in) {
  const int strip_w = in.side3 || in.icon_by_width ? DialogLayoutMixin::STRIP_ICON_ONLY.first : D::ACTION_STRIP_W;
  const int strip_room = in.three && !in.side3 ? 0 : strip_w + 8;
  const int room_w = std::max(D::px(120), in.detail_w - D::px(2 * D::DETAIL_PAD + strip_room + D::SB_WIDTH) - 2);
  int width = room_w;
  int height = 0;
  if (in.narrow) {
    width = std::min(width, D::px(D::PREVIEW_MAX_W_NARROW));
    height = height_16_9(width);
  } else {
    const int cap = in.three ? in.cap3 : static_cast<int>(std::nearbyint(in.dialog_h * D::PREVIEW_MAX_H_RATIO));
    const int ideal = height_16_9(width);
    const int floor_h = std::min(ideal, D::px(D::PREVIEW_MAX_H));
    if (in.three) {
      height = std::max(cap, floor_h);  // may grow taller than 16:9, up to the column's room
    } else {
      height = std::max(floor_h, std::min(ideal, cap));
      if (height < ideal) width = static_cast<int>(std::nearbyint(height * 16.0 / 9.0));
    }
  }
  return {room_w, width, height};
}

// ---- The mixin's reflow operations -----------------------------------------------------------------

void DialogLayoutMixin::_reflow_body() {
  LegacyWidgetView& v = layout_view();
  QDialog& dlg = layout_dialog();
  const int W = dlg.width();
  const bool narrow = W < D::px(D::NARROW_LAYOUT_MAX_W);  // exactly 620 is wide
  auto* handle_w = v.opt<orvex_widgets::ColumnHandle>("_column_divider");
  if (narrow != _narrow_layout) {
    _narrow_layout = narrow;
    const auto dir = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    v.req<QBoxLayout>("body_layout")->setDirection(dir);
    if (handle_w) handle_w->set_draggable(!narrow);
    if (auto* footer = v.opt<QBoxLayout>("footer_layout")) footer->setDirection(dir);
    auto* pad = v.opt<QWidget>("w_set_why_pad");
    auto* why = v.opt<QWidget>("lbl_set_why");
    if (pad && why) pad->setVisible(!narrow && !why->isHidden());
    _apply_list_pane_size();
  }
  const ColumnPlan plan = _column_plan(narrow);
  _apply_three_columns(plan.three);
  const int handle = D::px(D::COLUMN_HANDLE_W);
  if (!narrow && !_scene_empty_layout && _list_w_dev != plan.list_w) {
    _list_w_dev = plan.list_w;
    v.req<QWidget>("list_widget")->setFixedWidth(plan.list_w);
  }
  if (plan.three) {
    auto* settings = v.req<QWidget>("cam_settings_scroll");
    if (settings->width() != plan.settings_w) settings->setFixedWidth(plan.settings_w);
  }
  const int detail_w = narrow ? W
                       : plan.three ? W - plan.list_w - plan.settings_w - 2 * handle
                                    : W - plan.list_w - handle;
  _reflow_responsive_buttons();
  const bool side3 = plan.three && _decide_strip_side3(detail_w);
  if (side3 != _strip_side3) {
    _strip_side3 = side3;
    _apply_preview_row_direction();
  }
  // The room of the strip under the preview, which the three-column height cap leaves free.
  int reserve = 0;
  if (plan.three && !side3) reserve = v.req<QWidget>("btn_view_camera")->height() + D::px(8);
  const int cap3 = plan.three ? _three_col_cap_h(reserve) : 0;
  const PreviewFit fit = preview_fit({.narrow = narrow,
                                      .three = plan.three,
                                      .side3 = side3,
                                      .icon_by_width = _strip_icon_by_width,
                                      .detail_w = detail_w,
                                      .dialog_h = dlg.height(),
                                      .cap3 = cap3});
  auto* row = v.req<QBoxLayout>("preview_row");
  row->setStretch(0, plan.three ? 0 : 1);
  v.req<orvex_widgets::HeroPreviewBox>("preview")->set_max_size(fit.width, fit.height);
  // The image-set board belongs to a module above this one: its `place` slot is reached by name.
  if (auto* board = v.opt<QWidget>("set_board"))
    QMetaObject::invokeMethod(board, "place", Q_ARG(int, fit.room_w), Q_ARG(int, narrow ? 1 : plan.three ? 3 : 2),
                              Q_ARG(int, dlg.height()), Q_ARG(int, cap3));
  if (orx::loader::is_loaded("orvex_core")) orvex_core::set_capture_max_width(orx::Json(fit.width));
  auto* zoom = v.opt<orvex_widgets::PreviewZoomOverlay>("zoom_overlay");
  if (zoom && zoom->isVisible()) zoom->sync_geometry();
  _update_output_summary();
}

void DialogLayoutMixin::_apply_list_pane_size() {
  auto* list = layout_view().req<QWidget>("list_widget");
  if (_scene_empty_layout) {
    list->setMinimumWidth(0);
    list->setMaximumWidth(kMaxSize);
    list->setMinimumHeight(0);
    list->setMaximumHeight(kMaxSize);
  } else if (_narrow_layout) {
    list->setMinimumWidth(0);
    list->setMaximumWidth(kMaxSize);
    list->setMinimumHeight(D::px(D::NARROW_LIST_MIN_H));
    list->setMaximumHeight(D::px(D::NARROW_LIST_H));
  } else {
    list->setMinimumHeight(0);
    list->setMaximumHeight(kMaxSize);
    list->setFixedWidth(_list_w_dev && *_list_w_dev ? *_list_w_dev : D::px(D::LIST_PANE_W));
  }
}

void DialogLayoutMixin::_apply_scene_empty_layout(bool empty) {
  if (empty == _scene_empty_layout) return;
  _scene_empty_layout = empty;
  LegacyWidgetView& v = layout_view();
  for (const char* name : {"details_panel", "_column_divider", "add_btn", "btn_add_type"})
    if (auto* w = v.opt<QWidget>(name)) w->setVisible(!empty);
  v.req<QBoxLayout>("body_layout")->setStretchFactor(v.req<QWidget>("list_widget"), empty ? 1 : 0);
  _apply_list_pane_size();
}

}  // namespace orvex_layout
