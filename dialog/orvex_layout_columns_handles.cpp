// The column handles: dragging the list pane's or the settings column's edge, and the double
// click that puts a column back to its default width. The widths go to the profile's cached
// column widths at once and to the settings store when a drag ends or a handle is reset.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/orvex_layout_p.h"

#include "core/orx_loader.h"
#include "foundation/orvex_log.h"

#include <QWidget>

namespace orvex_layout {

namespace D = orvex_data;

std::pair<int, int> DialogLayoutMixin::_drag_start_widths() {
  if (!_column_drag_start) {
    LegacyWidgetView& v = layout_view();
    _column_drag_start = {v.req<QWidget>("list_widget")->width(), v.req<QWidget>("cam_settings_scroll")->width()};
  }
  return *_column_drag_start;
}

void DialogLayoutMixin::_on_list_handle_dragged(int dx) {
  auto* handle = layout_view().opt<orvex_widgets::ColumnHandle>("_column_divider");
  if (handle && !handle->is_draggable()) return;  // the narrow layout
  _column_drag_kind = 0;
  _column_last_dragged = 0;
  _column_prefs()[0] = D::unpx(static_cast<double>(_drag_start_widths().first) + dx);
  _reflow_body();
}

void DialogLayoutMixin::_on_settings_handle_dragged(int dx) {
  _column_drag_kind = 1;
  _column_last_dragged = 1;
  // The settings column lies right of its handle: dragging right narrows it.
  _column_prefs()[1] = D::unpx(static_cast<double>(_drag_start_widths().second) - dx);
  _reflow_body();
}

void DialogLayoutMixin::_on_column_handle_released() {
  _column_drag_start.reset();
  const std::optional<int> kind = std::exchange(_column_drag_kind, std::nullopt);
  if (!kind) return;  // a press without a drag writes nothing
  LegacyWidgetView& v = layout_view();
  // The width the plan gave the column after its clamps, not the raw drag value.
  if (*kind == 0) _column_prefs()[0] = D::unpx(v.req<QWidget>("list_widget")->width());
  else if (_three_columns) _column_prefs()[1] = D::unpx(v.req<QWidget>("cam_settings_scroll")->width());
  _save_column_prefs();
}

void DialogLayoutMixin::_on_list_handle_reset() {
  _column_prefs()[0].reset();
  _save_column_prefs();
  _reflow_body();
}

void DialogLayoutMixin::_on_settings_handle_reset() {
  _column_prefs()[1].reset();
  _save_column_prefs();
  _reflow_body();
}

void DialogLayoutMixin::_save_column_prefs() {
  const auto& prefs = _column_prefs();
  try {
    layout_save_column_widths(layout_density_profile(), prefs[0], prefs[1]);
  } catch (const std::exception& e) {
    if (orx::loader::is_loaded("orvex_core")) orvex_log::_err(std::string("Column width save failed: ") + e.what());
  } catch (...) {
    if (orx::loader::is_loaded("orvex_core")) orvex_log::_err("Column width save failed: unknown failure");
  }
}

}  // namespace orvex_layout
