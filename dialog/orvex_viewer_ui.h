// The centre column of the main dialog: the view bar above the large preview (`ViewBar`) and,
// as a base of the dialog, the centre's state and operations (`CenterViewMixin`): which
// picture the preview holds (viewport capture, last render, an AI version or the board of
// image sets), the AI versions and tags of the centre camera, the camera note and the redraw
// of the whole column from its state (`center_sync`).
//
// The AI side is reached only through the interfaces of dialog/orvex_center_links.h; while no
// AI module registered them, the centre offers the viewport and the render only.
#pragma once

#include "core/orx_json.h"
#include "dialog/orvex_center_links.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QResizeEvent;
class QVBoxLayout;

namespace orvex_main {
class OrvexDialog;
}

namespace orvex_viewer_ui {

using Handle = std::int64_t;

// The view kinds of the kind buttons, left to right, and the kind of the image-set board.
inline const QStringList VIEW_KINDS{QStringLiteral("viewport"), QStringLiteral("render"), QStringLiteral("ai")};
inline const QString SET_KIND = QStringLiteral("set");

// The display name of a kind ("view_ai_label" for "ai", else "view_" + kind).
QString view_name(const QString& kind);

// ---- View bar ---------------------------------------------------------------------------------

// What the bar shows; every field has the bar's default.
struct ViewBarState {
  QString current = QStringLiteral("viewport");
  std::optional<QMap<QString, bool>> enabled;  // kind -> usable; a missing "viewport" is usable
  std::optional<QMap<QString, QString>> tips;  // kind -> tooltip
  QString ai_text;                             // label of the "ai" button when not empty
  QStringList dots;                            // kinds marked as holding unseen content
  bool can_prev = false;
  bool can_next = false;
  bool steps = false;        // the two step buttons show
  bool set_item = false;     // the set segment and the file button show
  bool set_enabled = false;  // the set button can be pressed
  QString set_tip;
};

// The strip above the large preview: a caption, a segmented control (one button per view kind,
// then the two version steps), a one-button segment for the image-set board and the file-menu
// button. It decides nothing; it reports clicks and shows the state it is handed, fitting
// itself into one row, a tight row or two rows by its width.
class ViewBar : public QWidget {
  Q_OBJECT
 public:
  explicit ViewBar(QWidget* parent = nullptr);

  void set_state(const ViewBarState& state = {});
  // The kind of the last state; "viewport" before any.
  QString current() const;
  void retranslate();
  static void _fill(QPushButton* button);

  // ---- Fitting ----
  void _fit_label();
  int _row1_need();
  // `minimum`: the minimum size hints instead of the preferred ones.
  int _wraps_width(bool minimum);
  void _set_tight(bool tight);
  void _set_two_rows(bool two);
  QSize minimumSizeHint() const override;

  QLabel* lbl = nullptr;
  QFrame* frame = nullptr;
  std::map<QString, QPushButton*> buttons;  // by kind
  QPushButton* btn_prev = nullptr;
  QPushButton* btn_next = nullptr;
  QFrame* frame_set = nullptr;
  QPushButton* btn_set = nullptr;
  QPushButton* btn_file = nullptr;
  QButtonGroup* group = nullptr;
  QHBoxLayout* _row = nullptr;
  QHBoxLayout* _row2 = nullptr;
  bool _two_rows = false;
  bool _tight = false;
  // Normal-padding preferred width of the segmented control by (labels, steps hidden, font height).
  std::map<std::tuple<QStringList, bool, int>, int> _need;
  std::array<QString, 2> _seg_sheets;  // normal, tight
  std::optional<ViewBarState> _state;

 Q_SIGNALS:
  void kindChosen(const QString& kind);
  void stepAi(int step);
  void fileMenuAsked();

 protected:
  void resizeEvent(QResizeEvent* event) noexcept override;

 private:
  QVBoxLayout* outer_ = nullptr;
};

// ---- The centre column, as a base of the dialog --------------------------------------------

// The set-board offer of the view bar.
struct SetItem {
  bool set_item = false;
  bool set_enabled = false;
  QString set_tip;
  friend bool operator==(const SetItem&, const SetItem&) = default;
};

// A shown AI version's tag line, caption, warning flag and tag icon.
struct AiTags {
  QString tags;
  QString caption;
  bool warn = false;
  QString icon;
  friend bool operator==(const AiTags&, const AiTags&) = default;
};

class CenterViewMixin {
 public:
  virtual ~CenterViewMixin() = default;

  // ---- State and view bar ----
  // Creates the centre state and the view bar, appends the bar to `layout` and wires the
  // preview when there is one. Runs once, while the layout builds the detail header.
  void _build_view_bar(QVBoxLayout* layout);
  // The camera's record by handle: its card's record when not empty, else the first of the
  // list with that handle; null when none. The record lives in the card or the list: the
  // pointer dies with the next list rebuild, card drop or refresh, so never keep it across a
  // nested event loop, a timer or a centre sync: keep the handle (or a copy) and look up again.
  orx::Json* _camera_payload(std::optional<Handle> handle);
  SetItem _center_set_item();
  void _on_file_menu();

  // ---- AI versions and tags ----
  void _on_goto_ai_clicked();
  void _center_retranslate();
  std::optional<Handle> _center_handle();
  // The hub while it has an open project, else null.
  orvex_center_links::CenterHub* _center_hub();
  // (AI camera id, the camera's versions in stored order); none given: the centre camera.
  std::pair<std::string, std::vector<orx::Json>> center_ai_versions(std::optional<Handle> handle = std::nullopt);
  long long center_ai_version(std::optional<Handle> handle = std::nullopt);
  AiTags _center_ai_tags(const std::string& cam_id, const std::vector<orx::Json>& versions, long long v);

  // ---- Sync ----
  // Redraws the centre column from its state; never fails towards the caller, ignores calls
  // from inside a running redraw.
  void center_sync();
  void _center_sync();

  // ---- Board of image sets, edit mode and comments, navigation ----
  bool center_board_expand();
  void _center_board_apply(bool on, const std::string& cam_id);
  bool _center_edit(std::optional<Handle> handle, const std::string& cam_id, const QString& kind, long long v);
  void _center_region(const std::string& cam_id, long long v);
  bool _center_edit_holds(std::optional<Handle> handle, long long newest);
  void _center_comments(const std::string& cam_id, long long v);
  // The texts of the centre's board, comments and edit parts after a language change.
  void _center_retranslate_parts();
  void center_choose(const QString& kind);
  void center_step_ai(int step);
  void center_show_ai(long long v);
  void _center_recapture();
  void _center_layers_changed(const QString& layer);

  // ---- Members of the dialog ----
  // Centre state, reset by `_build_view_bar`.
  QString _center_pref = QStringLiteral("viewport");
  std::map<Handle, long long> _center_ai_v;
  std::map<Handle, QString> _center_seen_render;
  std::map<Handle, long long> _center_seen_ai;
  // (centre camera, its newest AI version; none without a hub with a project) of the last sync.
  std::optional<std::pair<std::optional<Handle>, std::optional<long long>>> _center_last;
  bool _center_busy = false;
  QPointer<ViewBar> view_bar;

  bool _center_board_on = false;  // the centre shows the board of image sets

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
