// Interim bodies of the centre's board of image sets, edit mode, comments and navigation:
// enough for the view bar and the redraw to run (a chosen kind is taken as the preference, the
// edit mode never holds the centre). Each moves to its own file when built.
#include "dialog/orvex_viewer_ui.h"

#include "dialog/orvex_main.h"

namespace orvex_viewer_ui {

bool CenterViewMixin::center_board_expand() { return false; }

void CenterViewMixin::_center_board_apply(bool, const std::string&) {}

bool CenterViewMixin::_center_edit(std::optional<Handle>, const std::string&, const QString&, long long) { return false; }

void CenterViewMixin::_center_region(const std::string&, long long) {}

bool CenterViewMixin::_center_edit_holds(std::optional<Handle>, long long) { return false; }

void CenterViewMixin::_center_comments(const std::string&, long long) {}

void CenterViewMixin::_center_retranslate_parts() {}

void CenterViewMixin::center_choose(const QString& kind) {
  _center_pref = kind;
  center_sync();
}

void CenterViewMixin::center_step_ai(int) {}

void CenterViewMixin::center_show_ai(long long v) {
  if (const std::optional<Handle> h = _center_handle()) _center_ai_v[*h] = v;
  _center_pref = QStringLiteral("ai");
  center_sync();
}

void CenterViewMixin::_center_recapture() { self()._on_update_selected_thumbnail_clicked(); }

void CenterViewMixin::_center_layers_changed(const QString&) {}

}  // namespace orvex_viewer_ui
