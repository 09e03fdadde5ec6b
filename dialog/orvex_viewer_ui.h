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
  // Opens the board of image sets in its own window; false while there is no board.
  bool center_board_expand();
  // Re-captures the selected camera's preview.
  void _center_recapture();

  // ---- Members of the dialog ----
  bool _center_board_on = false;       // the centre shows the board of image sets

  // ---- Camera notes ----
  // The note of the shown camera lives in its data record; the inline editor saves what is
  // typed 800 ms after the last change, and at once when it loses the focus, when another camera
  // is shown, when the note dialog opens and before the dialog closes. Lengths are characters
  // (code points), so no cut ever splits a character.
  static constexpr int NOTE_SAVE_DELAY_MS = 800;
  static constexpr int NOTE_TOOLTIP_CHARS = 600;
  // The debounce timer, made on first use.
  QTimer* _note_timer_obj();
  // Hands the inline editor to the camera (or to none: empty and disabled), after saving what
  // was typed for the camera it held. The record is copied: nothing points into the list.
  void _show_camera_note(const std::optional<orx::Json>& cam);
  // The one-line note label: "Note: " and the first line, or the invitation to add one.
  void _render_note_line(const QString& text);
  void _on_note_text_changed();
  // Saves typed text now; true, or the result of the save.
  bool _flush_camera_note();
  // Stores the cleaned note and updates the in-memory copies, the card, the label and the
  // status; false when the store refused (nothing else changes then).
  bool _save_camera_note(std::int64_t handle, const QString& text, bool from_editor = false);
  void _on_note_line_clicked();
  // The modal note dialog; false when cancelled, else the result of the save.
  bool _edit_camera_note(const orx::Json& cam);
  bool _note_dirty = false;                  // the inline editor holds unsaved text
  std::optional<std::int64_t> _note_handle;  // the camera the inline editor belongs to
  bool _note_handle_set = false;             // `_note_handle` was written once (the centre's camera)
  QPointer<QTimer> _note_timer;

 private:
  orvex_main::OrvexDialog& self();
};

}  // namespace orvex_viewer_ui
