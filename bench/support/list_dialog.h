// The camera list benchmarks' two sides: the smallest dialog the list operations run on, and
// the bare-Qt anchor that builds the same number of list rows by hand.
#pragma once

#include "dialog/orvex_host.h"

#include <QDialog>

class QPixmap;

namespace orx_bench {

// A dialog carrying the view: search field, scroll area with its content, status line and
// progress bar; every dialog hook does nothing, selecting a camera only sets the selection.
class ListDialog : public QDialog, public orvex_host::LegacyWidgetView {
 public:
  ListDialog();
  void clear_layout(QLayout* layout) override;
  void _sync_ratio_combo() override {}
  void _on_camera_card_picked(const orx::Json&) override {}
  void _on_camera_card_live(const orx::Json&) override {}
  void _on_camera_card_context(QContextMenuEvent*, const orx::Json&) override {}
  void _on_camera_card_double_clicked(const orx::Json&) override {}
  void _on_camera_card_check_toggled(const orx::Json&, bool) override {}
  void _on_camera_card_action(const QString&, const orx::Json&) override {}
  void refresh_cameras(bool) override {}
  void _sync_active_camera_indicator() override {}
  bool _on_camera_card_clicked(const orx::Json& cam, bool) override;
  void _update_batch_summary() override {}
  void _update_list_header_state() override {}
  void _update_selected_summary(const orx::Json&) override {}
  void _update_recipe_summary(const orx::Json&) override {}
  void _update_empty_state(int, int) override {}
  void _refresh_shift_fix(bool, bool) override {}
};

// Bare Qt: a shown dialog with a scroll area whose content gets `rows` frames, each with the
// children a list card shows (thumbnail, name, meta line, batch box, more button), painting off
// while they are added; each thumbnail shows the pre-decoded `thumb` (none when null). Layout
// requests are delivered before it returns.
void bare_list(int rows, const QPixmap* thumb);

}  // namespace orx_bench
