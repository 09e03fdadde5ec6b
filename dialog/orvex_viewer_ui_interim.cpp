// Interim bodies of the centre's camera notes, board of image sets, edit mode, comments and
// navigation: enough for the view bar and the redraw to run (a chosen kind is taken as the
// preference, the edit mode never holds the centre). Each moves to its own file when built.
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

void CenterViewMixin::_render_note_line(const QString& text) {
  auto* line = self().opt<QLabel>("lbl_note_line");
  if (line == nullptr) return;
  const QString trimmed = text.trimmed();
  const QString first = trimmed.section('\n', 0, 0);
  line->setText(trimmed.isEmpty() ? tq("note_add") : first);
  line->setToolTip(trimmed.isEmpty() ? tq("tt_note_line") : trimmed);
  const char* role = trimmed.isEmpty() ? "text_muted" : "text_secondary";
  const char* color = orvex_data::COLORS.get(role);
  if (color == nullptr) color = orvex_data::COLORS["text_muted"];
  line->setStyleSheet(QString("color:%1; background:transparent;").arg(color));
}

void CenterViewMixin::_show_camera_note(const std::optional<orx::Json>& cam) {
  auto& dlg = self();
  const bool has_cam = cam && cam->is_object() && !cam->empty();
  _note_handle = has_cam ? orvex_host::handle_of(*cam) : std::nullopt;
  QString text;
  if (has_cam) {
    const orx::Json appdata = cam->contains("_appdata") ? (*cam)["_appdata"] : orx::Json::object();
    text = QString::fromStdString(orvex_core::camera_note_text(appdata));
  }
  if (auto* editor = dlg.opt<QWidget>("txt_note")) {
    const bool was = editor->blockSignals(true);
    editor->setProperty("plainText", text);
    editor->blockSignals(was);
    editor->setEnabled(has_cam);
  }
  _note_dirty = false;
  _note_shown = true;
  _render_note_line(text);
  center_sync();
}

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

void CenterViewMixin::_center_layers_changed(const QString&) {}

void CenterViewMixin::_center_recapture() { self()._on_update_selected_thumbnail_clicked(); }

void CenterViewMixin::_edit_camera_note(const orx::Json& cam) {
  _flush_camera_note();
  const std::optional<orvex_host::Handle> handle = orvex_host::handle_of(cam);
  if (!handle) return;
  auto& dlg = self();
  const QString name = QString::fromStdString(cam.value("name", std::string()));
  const orx::Json appdata = cam.contains("_appdata") ? cam["_appdata"] : orx::Json::object();
  QPointer<QDialog> box = new QDialog(&dlg);
  box->setWindowTitle(orvex_host::fill(tq("dlg_note_title"), {{"cam", name}}));
  auto* layout = new QVBoxLayout(box);
  auto* editor = new QPlainTextEdit(box);
  editor->setPlainText(QString::fromStdString(orvex_core::camera_note_text(appdata)));
  layout->addWidget(editor);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Save, box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
  layout->addWidget(buttons);
  const QPointer<QWidget> guard(&dlg);
  const int answer = orx_modal::exec(box);
  const QString text = box ? editor->toPlainText() : QString();
  delete box.data();
  if (guard.isNull() || answer != QDialog::Accepted) return;
  _save_camera_note(*handle, text);
}

void CenterViewMixin::_flush_camera_note() {
  if (_note_timer) _note_timer->stop();
  if (!_note_dirty || !_note_handle) return;
  _save_camera_note(*_note_handle, plain_text_of(self().member("txt_note")), true);
}

void CenterViewMixin::_save_camera_note(std::int64_t handle, const QString& text, bool from_editor) {
  auto& dlg = self();
  dlg.report_save_result(handle, orvex_core::set_camera_note(handle, text.toStdString()));
  if (from_editor) _note_dirty = false;
  if (_note_handle == handle) _render_note_line(text);
}

}  // namespace orvex_viewer_ui
