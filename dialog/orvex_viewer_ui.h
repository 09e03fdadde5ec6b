// The centre column of the main dialog, as a base of the dialog: the camera note (its line,
// its editor and the note dialog), the board of image sets, and the texts of the centre parts.
//
// No constructor logic; the members below are the dialog's.
#pragma once

#include "core/orx_json.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace orvex_main {
class OrvexDialog;
}

namespace orvex_viewer_ui {

class CenterViewMixin {
 public:
  virtual ~CenterViewMixin() = default;

  // Re-applies the texts of the centre parts that exist.
  void _center_retranslate();
  // Shows the note's first line after its label (or "note_add" when empty), the whole note or
  // "tt_note_line" as tooltip.
  void _render_note_line(const QString& text);
  // Shows the camera's note in the note editor (empty and disabled without a camera).
  void _show_camera_note(const std::optional<orx::Json>& cam);
  // Opens the board of image sets in its own window; false while there is no board.
  bool center_board_expand();
  // Re-captures the selected camera's preview.
  void _center_recapture();
  // Saves a pending note edit, then edits the camera's note in a modal dialog.
  void _edit_camera_note(const orx::Json& cam);
  // Saves an unsaved note edit at once.
  void _flush_camera_note();
  // Stores a camera's note; `from_editor` clears the editor's unsaved mark.
  void _save_camera_note(std::int64_t handle, const QString& text, bool from_editor = false);

  // ---- Members of the dialog ----
  bool _center_board_on = false;       // the centre shows the board of image sets
  bool _note_dirty = false;            // the note editor holds unsaved text
  std::optional<std::int64_t> _note_handle;  // the camera the note editor shows
  QPointer<QTimer> _note_timer;

 private:
  orvex_main::OrvexDialog& self();
};

}  // namespace orvex_viewer_ui
