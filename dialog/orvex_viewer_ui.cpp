#include "dialog/orvex_viewer_ui.h"

#include "dialog/orvex_main.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orvex_viewer_ui {

using orvex_i18n::tq;

namespace {

QString plain_text_of(QObject* editor) { return editor ? editor->property("plainText").toString() : QString(); }

}  // namespace

orvex_main::OrvexDialog& CenterViewMixin::self() { return static_cast<orvex_main::OrvexDialog&>(*this); }

void CenterViewMixin::_center_retranslate() {
  auto& dlg = self();
  if (QObject* editor = dlg.member("txt_note")) _render_note_line(plain_text_of(editor));
}

bool CenterViewMixin::center_board_expand() { return false; }

void CenterViewMixin::_center_recapture() { self()._on_update_selected_thumbnail_clicked(); }

}  // namespace orvex_viewer_ui
