// The camera note panel: an always-open note editor that fills the detail column in the
// three-column layout, in place of the one-line note line of the detail header.
#include "dialog/orvex_layout_p.h"

#include "core/orx_error.h"

#include <QBoxLayout>
#include <QDialog>
#include <QVBoxLayout>

#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;
using namespace orvex_widgets;

void DialogLayoutMixin::_build_note_panel() {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();
  const int pad = px(orvex_data::DETAIL_PAD);

  auto panel = std::make_unique<QWidget>();
  put(view, "w_note", panel.get());
  panel->setObjectName(QStringLiteral("OrxNotePanel"));
  auto* lay = new QVBoxLayout(panel.get());
  lay->setContentsMargins(pad, px(4), pad, pad);
  lay->setSpacing(px(4));

  auto* title = put(view, "lbl_note_title", new QLabel(tr("sec_note").toUpper()));
  title->setStyleSheet(qss("color:" + C("primary") + "; font-size:" + F("s") + "; font-weight:bold; background:transparent;"));
  lay->addWidget(title);

  auto* edit = put(view, "txt_note", new NoteEdit);
  lay->addWidget(edit, 1);
  edit->setObjectName(QStringLiteral("OrxNoteEdit"));
  edit->setPlaceholderText(tr("note_placeholder"));
  edit->setTabChangesFocus(true);
  edit->setMinimumHeight(px(orvex_data::NOTE_EDIT_MIN_H));
  edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  edit->setStyleSheet(qss("QPlainTextEdit#OrxNoteEdit { background:" + C("bg_dark") + "; color:" + C("text") +
                          "; border:1px solid " + C("border") + "; border-radius:" + orvex_data::RADIUS +
                          "; padding:4px; font-size:" + F("m") + "; }QPlainTextEdit#OrxNoteEdit:focus { border:1px solid " +
                          C("primary") + "; }"));
  QObject::connect(edit, &NoteEdit::textChanged, &dlg, guarded<>("note typing", [this] { _on_note_text_changed(); }));
  QObject::connect(edit, &NoteEdit::editingFinished, &dlg, guarded<>("note focus out", [this] { _flush_camera_note(); }));

  panel->hide();
  _keep_unplaced("w_note", std::move(panel));
}

bool DialogLayoutMixin::_note_panel_wanted() {
  return _three_columns && layout_view()._selected_cam_handle.value_or(0) != 0 && !layout_center_board_on() &&
         !layout_edit_on();
}

void DialogLayoutMixin::_sync_note_widgets() {
  LegacyWidgetView& view = layout_view();
  QWidget* panel = view.opt<QWidget>("w_note");
  QWidget* line = view.opt<QWidget>("lbl_note_line");
  auto* prop = view.opt<QBoxLayout>("prop_layout");
  if (panel == nullptr || line == nullptr || prop == nullptr)
    throw orx::RuntimeError("the camera note panel is not built yet");
  QDialog& dlg = layout_dialog();

  const bool want = _note_panel_wanted();
  bool changed = false;
  if (panel->isVisibleTo(&dlg) != want) {
    panel->setVisible(want);
    changed = true;
  }
  const bool line_want = !_three_columns && view._selected_cam_handle.value_or(0) != 0 && !want;
  if (line->isVisibleTo(&dlg) != line_want) {
    line->setVisible(line_want);
    changed = true;
  }
  if (changed) sync_dialog_accessibility(view, [](std::string_view key) { return orvex_i18n::t(key); });
  prop->setStretch(prop->count() - 1, want ? 0 : 1);
}

}  // namespace orvex_layout
